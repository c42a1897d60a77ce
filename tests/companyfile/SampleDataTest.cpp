/*
 * Checks the sample business written into a new company file: its accounts, its people and three
 * years of transactions up to a pinned clock. The generator takes its random numbers from a
 * function passed in, so the main test records the draws in order and works out the expected
 * amounts and dates from them. That ties the test to the order of drawing as well as to the rows.
 * The remaining tests cover fiscal years, then the whole command through AppCore, where the charts
 * callback must run after a commit and stay silent after a failure.
 */
#include "companyfile/SampleData.h"

#include "app/AppCore.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

namespace {

// One request to the generator: the bounds it asked for, both inclusive, and the number it got.
// The bounds tell which kind of draw it was, such as 3 to 10 for a month factor.
struct Draw {
    int low, high, value;
};

// GoogleTest builds a new fixture for each test, so the file, the generator and the recorded draws
// start afresh. What lives outside the fixture, the currency table and the charts callback, has to
// be reset by hand.
class SampleDataTest : public ::testing::Test {
protected:
    // A new company's currency table, whatever a test before this one left.
    void SetUp() override { ModCurrency::reset(); }
    // The callbacks set below capture a local counter by reference, so none may stay registered
    // once its test has returned.
    void TearDown() override { SampleData::setShowChartWindow({}); }
    // A seeded generator that records every draw.
    SampleData::WholeNumber recordingDraw() {
        // The returned function keeps a pointer to this fixture and must not outlive it.
        // QRandomGenerator::bounded leaves out its upper limit, so high + 1 is what lets high
        // itself come up.
        return [this](int low, int high) {
            const int value = int(generator.bounded(low, high + 1));
            draws.push_back({low, high, value});
            return value;
        };
    }
    // Text in another format parses to an invalid date, so the comparisons on the result also pin
    // how dates are stored.
    QDateTime stored(const QVariant& text) {
        return QDateTime::fromString(text.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // SQL can bind a value but not a table or column name, so those two go into the text and must
    // be plain names from the test itself.
    qint64 idOf(const QString& table, const QString& column, const QString& value) {
        return file.db()
            .scalar(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ?").arg(table, column), {value})
            .toLongLong();
    }
    TempCompanyFile file;
    // The fixed seed repeats the same draws at every run. The expectations still read the recorded
    // values, so no amount that depends on a draw is written out below.
    QRandomGenerator generator{20240517};
    std::vector<Draw> draws;
};

// Three years back from 17 May 2024 noon is 1096 days (with 29 February), an
// exact number of 4-day steps: the last sale falls on "now" itself.
TEST_F(SampleDataTest, GeneratesTheSampleBusiness) {
    // Pinned before the insert, because the number of rents, sales and fees follows from the
    // current time.
    PinnedClock clock(2024, 5, 17, 12, 0, 0);
    const QDateTime now = Clock::now();
    const QDateTime start(QDate(2021, 5, 17), QTime(12, 0));
    SampleData::Insert(file.db(), recordingDraw());

    // Accounts, with exactly their columns.
    const auto accounts = file.db().query(QStringLiteral("SELECT * FROM Dorivori ORDER BY ID"));
    // An assertion rather than an expectation, since the loop below indexes six rows.
    ASSERT_EQ(accounts.size(), 6u);
    const struct {
        const char* name;
        AccountType type;
        const char* totals;
        int taxable;
    } expectedAccounts[] = {
        {"Bank Account", AccountType::Bank, "0,2,3,5,7,4,", 0},
        {"Office Rent", AccountType::Expense, "7,17,13,20,9,18,", 1},
        {"Payment Processing Fees", AccountType::Expense, "7,17,13,20,9,18,", 1},
        {"Professional Fees", AccountType::Expense, "7,17,13,20,9,18,", 1},
        {"General Sales", AccountType::Income, "7,17,13,20,9,18,", 1},
        {"Misc Income", AccountType::Income, "7,17,13,20,9,18,", 1},
    };
    // Columns outside this list must be NULL in all six rows, so an insert that starts filling
    // another one fails here until the list names it.
    const QStringList setColumns = {"ID",        "Name",           "Type",        "TotalsFields",
                                    "Taxable",   "Inactive",       "Association", "AccountAttachedTo",
                                    "StartDate", "StartingBalance"};
    for (size_t i = 0; i < 6; ++i) {
        const db::Row& row = accounts[i];
        EXPECT_EQ(row.value("Name").toString(), QString::fromLatin1(expectedAccounts[i].name));
        EXPECT_EQ(row.value("Type").toInt(), AccountTypes::code(expectedAccounts[i].type));
        EXPECT_EQ(row.value("TotalsFields").toString(), QString::fromLatin1(expectedAccounts[i].totals));
        EXPECT_EQ(row.value("Taxable").toInt(), expectedAccounts[i].taxable);
        EXPECT_EQ(row.value("Inactive").toInt(), 0);
        EXPECT_EQ(row.value("Association").toString(), QStringLiteral("None"));
        EXPECT_EQ(row.value("AccountAttachedTo").toInt(), -1);
        // The bank account comes first and is the one with a start date and a starting balance;
        // the other five leave both NULL.
        EXPECT_EQ(row.value("StartDate").isNull(), i != 0);
        EXPECT_EQ(row.value("StartingBalance").isNull(), i != 0);
        for (int c = 0; c < row.names.size(); ++c)
            if (!setColumns.contains(row.names[c])) {
                EXPECT_TRUE(row.values[c].isNull()) << row.names[c].toStdString();
            }
    }
    // The date is read back through AccountInfo, given just the ID, so it must be stored in a form
    // the program itself can read.
    AccountInfo bankInfo;
    bankInfo.AccountNumber = accounts[0].value("ID").toLongLong();
    EXPECT_EQ(bankInfo.GetStartDate(), start);
    EXPECT_DOUBLE_EQ(accounts[0].value("StartingBalance").toDouble(), 10000.0);

    const auto people = file.db().query(QStringLiteral("SELECT Type, FirstName, LastName FROM People ORDER BY ID"));
    ASSERT_EQ(people.size(), 4u);
    EXPECT_EQ(people[0].value("FirstName").toString(), QStringLiteral("Office Leasing Agency, LLC"));
    EXPECT_EQ(people[1].value("Type").toInt(), 2);
    EXPECT_EQ(people[1].value("LastName").toString(), QStringLiteral("Customer"));

    const qint64 bank = bankInfo.AccountNumber;
    const qint64 rent = idOf("Dorivori", "Name", "Office Rent");
    const qint64 feesAccount = idOf("Dorivori", "Name", "Payment Processing Fees");
    const qint64 professional = idOf("Dorivori", "Name", "Professional Fees");
    const qint64 sales = idOf("Dorivori", "Name", "General Sales");
    const qint64 misc = idOf("Dorivori", "Name", "Misc Income");

    // The draws: twelve month factors, one per sale, then amount and step per fee.
    ASSERT_GE(draws.size(), 12u + 275u + 2u);
    for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(draws[i].low == 3 && draws[i].high == 10);
    for (size_t i = 12; i < 12 + 275; ++i) EXPECT_TRUE(draws[i].low == 30 && draws[i].high == 50);
    // After the first 287 draws come pairs: the even places are fee amounts up to 2500, the odd
    // ones the days to the next fee, up to 65.
    for (size_t i = 12 + 275; i < draws.size(); ++i) EXPECT_EQ(draws[i].high, (i - 12 - 275) % 2 == 0 ? 2500 : 65);

    // Ordering by ID gives the rows in the order of their IDs, which is what lets the nth sale be
    // matched with the nth sale draw.
    const auto rows = file.db().query(QStringLiteral(
        "SELECT ID, DateCreated, FiscalYear, AccountTo, AccountFrom, Amount, TransactionAttachedTo, Payee, Memo, "
        "Currency FROM Transactions ORDER BY ID"));
    std::vector<QDateTime> rentDates, saleDates, professionalDates;
    // Counts processing fees by the ID in TransactionAttachedTo; 275 different IDs with one fee
    // apiece are expected at the end.
    std::map<qint64, int> feesPerSale;
    double bankIn = 0, bankOut = 0;
    for (const db::Row& row : rows) {
        const QDateTime date = stored(row.value("DateCreated"));
        const double amount = row.value("Amount").toDouble();
        const qint64 to = row.value("AccountTo").toLongLong();
        const qint64 from = row.value("AccountFrom").toLongLong();
        EXPECT_LE(date, now);
        EXPECT_EQ(row.value("FiscalYear").toInt(), date.date().year());  // January fiscal years
        EXPECT_TRUE(row.value("Memo").isNull() && row.value("Currency").isNull());
        EXPECT_NE(to, misc);
        EXPECT_NE(from, misc);
        (to == bank ? bankIn : bankOut) += amount;
        if (to == rent) {
            EXPECT_EQ(amount, 850.0);
            rentDates.push_back(date);
        } else if (from == sales) {
            EXPECT_EQ(row.value("TransactionAttachedTo").toInt(), -2);
            // The size is read before this sale is added, so it is the sale's own index. With a
            // May factor of 5 and a draw of 40, a sale in May 2023 comes to (2 * 2 + 5) * 40 =
            // 360.
            const int k = draws[12 + saleDates.size()].value;
            const int factor = draws[size_t(date.date().month() - 1)].value;
            EXPECT_EQ(amount, double(((date.date().year() - 2021) * 2 + factor) * k));
            // The ends follow from the bounds: 3 * 30 = 90 in 2021, and (3 * 2 + 10) * 50 = 800 in
            // 2024. Without the yearly growth, 2021 stops at 10 * 50 = 500.
            EXPECT_TRUE(amount >= 90 && amount <= 800);
            if (date.date().year() == 2021) {
                EXPECT_LE(amount, 500);
            }
            saleDates.push_back(date);
        } else if (from == feesAccount) {
            // The fee is a negative amount paid into the bank, so it lowers bankIn instead of
            // adding to bankOut.
            EXPECT_EQ(amount, -3.5);
            EXPECT_EQ(to, bank);
            ++feesPerSale[row.value("TransactionAttachedTo").toLongLong()];
        } else {
            // Whatever is not rent, a sale or a processing fee must be a professional fee; a row
            // of an unknown kind ends the test here.
            ASSERT_EQ(to, professional);
            const size_t fee = professionalDates.size();
            EXPECT_EQ(amount, double(draws[12 + 275 + 2 * fee].value));
            if (fee > 0) {
                // The step drawn after one fee sets the date of the next: the second fee is
                // checked against draws[288], the step following the first amount at draws[287].
                EXPECT_EQ(professionalDates.back().daysTo(date), draws[12 + 275 + 2 * fee - 1].value);
            }
            professionalDates.push_back(date);
        }
    }
    // May 2021 to May 2024, both included, makes 37 rents. The first falls on 1 May, before the
    // sales begin on the 17th.
    ASSERT_EQ(rentDates.size(), 37u);
    EXPECT_EQ(rentDates.front(), QDateTime(QDate(2021, 5, 1), QTime(12, 0)));
    EXPECT_EQ(rentDates.back(), QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    ASSERT_EQ(saleDates.size(), 275u);
    EXPECT_EQ(saleDates.front(), start);
    EXPECT_EQ(saleDates.back(), now);  // a step landing on now is inserted
    EXPECT_EQ(feesPerSale.size(), 275u);
    for (const auto& [sale, count] : feesPerSale) EXPECT_EQ(count, 1) << sale;
    ASSERT_FALSE(professionalDates.empty());
    EXPECT_EQ(professionalDates.front(), start);
    // The final fee has a step too, drawn although no fee follows it, so the draws come out in
    // whole pairs.
    EXPECT_EQ(draws.size(), 12 + 275 + 2 * professionalDates.size());
    // The last step went past now.
    EXPECT_GT(professionalDates.back().addDays(draws.back().value), now);

    // The bank's money adds up from the parts: rent and fees out, sales less
    // their processing fees in.
    double salesTotal = 0, professionalTotal = 0;
    for (size_t i = 0; i < saleDates.size(); ++i)
        salesTotal += draws[12 + i].value * double((saleDates[i].date().year() - 2021) * 2 +
                                                   draws[size_t(saleDates[i].date().month() - 1)].value);
    for (size_t i = 0; i < professionalDates.size(); ++i) professionalTotal += draws[12 + 275 + 2 * i].value;
    EXPECT_DOUBLE_EQ(bankIn, salesTotal - 3.5 * 275);
    EXPECT_DOUBLE_EQ(bankOut, 37 * 850.0 + professionalTotal);
}

// With a year starting on 1 July, the fiscal year is named after the calendar year it ends in: the
// rent of 1 June 2021 belongs to 2021, that of 1 July 2021 to 2022.
TEST_F(SampleDataTest, FiscalYearsFollowTheCompanyStart) {
    Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"), QDateTime(QDate(2000, 7, 1), QTime(0, 0)));
    PinnedClock clock(2023, 2, 28, 9, 30, 0);
    SampleData::Insert(file.db(), [](int low, int) { return low; });
    const auto rows = file.db().query(QStringLiteral("SELECT DateCreated, FiscalYear FROM Transactions"));
    ASSERT_FALSE(rows.empty());
    for (const db::Row& row : rows) {
        const QDate date = stored(row.value("DateCreated")).date();
        EXPECT_EQ(row.value("FiscalYear").toInt(), date.month() >= 7 ? date.year() + 1 : date.year())
            << date.toString(Qt::ISODate).toStdString();
    }
    // On 28 February the rent still runs from the first of the month three years back.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT MIN(DateCreated) FROM Transactions")).toString(),
              QStringLiteral("2020-02-01 09:30:00"));
}

TEST_F(SampleDataTest, GeneratingCommitsOnceThenShowsTheCharts) {
    PinnedClock clock(2024, 1, 10);
    int chartsShown = 0;
    SampleData::setShowChartWindow([&] { ++chartsShown; });
    ASSERT_TRUE(AppCore::instance().DoGenerateRandomData());
    EXPECT_EQ(chartsShown, 1);
    EXPECT_FALSE(file.db().inTransaction());
    // A second connection sees committed rows alone, so these counts show that the data reached
    // the file.
    db::Database reader;
    ASSERT_TRUE(reader.open(file.path(), db::Database::Mode::ReadOnly));
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori")).toInt(), 6);
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 4);
    EXPECT_EQ(reader
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountTo = "
                                         "(SELECT ID FROM Dorivori WHERE Name = 'Office Rent')"))
                  .toInt(),
              37);
}

TEST_F(SampleDataTest, AFailureMidwayLeavesNothingAndShowsNoCharts) {
    ScriptedUi ui;
    PinnedClock clock(2024, 1, 10);
    int chartsShown = 0;
    SampleData::setShowChartWindow([&] { ++chartsShown; });
    // People can't be inserted, after the accounts went in.
    ASSERT_TRUE(file.db().executeScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON People BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Committed beforehand, so that undoing the failed generation cannot take the trigger with it.
    ASSERT_TRUE(file.db().commit());
    EXPECT_FALSE(AppCore::instance().DoGenerateRandomData());
    EXPECT_EQ(chartsShown, 0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_FALSE(file.db().inTransaction());
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so an empty
    // account table means the whole transaction was rolled back.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori")).toInt(), 0);
}

}  // namespace
