/*
 * Fills a company database with about three years of made-up bookkeeping. Accounts and people go
 * in first, because the transactions refer to their IDs; rent, sales with their fees, and
 * professional fees follow, each in its own loop over the dates. Random figures in the rows come
 * through the `draw` callback, so a caller that fixes it and the clock gets the same amounts and
 * dates again. DoGenerateRandomData() supplies a real generator, runs the insertion as one ledger
 * action, and calls the chart hook only once that has succeeded.
 */
#include "companyfile/SampleData.h"

#include "base/Clock.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"

#include <QRandomGenerator>

#include <array>

namespace {

// Built on first use, so the hook can be set from start-up code whatever the order of static
// initialisation. It is empty until set, so test it before calling.
std::function<void()>& chartWindow() {
    static std::function<void()> hook;
    return hook;
}

const QString kIncomeExpenseTotals = QStringLiteral("7,17,13,20,9,18,");

// The returned row ID is the ID inserted here, since the table's integer primary key is SQLite's
// rowid. Income and expense accounts pass empty values for the start date and balance.
qint64 insertAccount(db::Database& db, const char* name, AccountType type, const QString& totals,
                     const QVariant& startDate, const QVariant& startingBalance, bool taxable) {
    db.execute(QStringLiteral("INSERT INTO Dorivori (Name, Type, TotalsFields, StartDate, StartingBalance, Taxable, "
                              "Inactive, Association, AccountAttachedTo, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {localizations::getlocalstring(QString::fromLatin1(name)), AccountTypes::code(type), totals, startDate,
                startingBalance, taxable ? 1 : 0, 0, QStringLiteral("None"), -1,
                RecordIds::Next(db, RecordIds::Table::Accounts)});
    return db.lastInsertRowId();
}

qint64 insertPerson(db::Database& db, int type, const QString& first, const QString& last) {
    db.execute(QStringLiteral("INSERT INTO People (Type, FirstName, LastName, ID) VALUES (?, ?, ?, ?)"),
               {type, first, last, RecordIds::Next(db, RecordIds::Table::People)});
    return db.lastInsertRowId();
}

// `to` comes before `from`, and both are plain integers, so swapped arguments compile and reverse
// the booking. The fiscal year is worked out from the date, which keeps the two in step.
qint64 insertTransaction(db::Database& db, const QDateTime& date, qint64 to, qint64 from, double amount,
                         qint64 attachedTo, qint64 payee) {
    db.execute(QStringLiteral("INSERT INTO Transactions (DateCreated, FiscalYear, AccountTo, AccountFrom, Amount, "
                              "TransactionAttachedTo, Payee, Currency, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {date, ModYearSplit::GetFiscalYearForDate(date), to, from, amount, attachedTo, payee,
                LedgerMoney::storedCurrency(ModCurrency::defaultcurrency()),
                RecordIds::Next(db, RecordIds::Table::Transactions)});
    return db.lastInsertRowId();
}

}  // namespace

namespace SampleData {

void setShowChartWindow(std::function<void()> show) {
    chartWindow() = std::move(show);
}

// Does not commit; that is left to the caller.
void Insert(db::Database& db, const WholeNumber& draw) {
    // Read once, so the three loops below end at the same moment.
    const QDateTime now = Clock::now();
    // On 29 February Qt gives the 28th three years back: within a day.
    const QDateTime start = now.addYears(-3);

    const qint64 bank =
        insertAccount(db, "Bank Account", AccountType::Bank, QStringLiteral("0,2,3,5,7,4,"), start, 10000.0, false);
    const qint64 rent = insertAccount(db, "Office Rent", AccountType::Expense, kIncomeExpenseTotals, {}, {}, true);
    const qint64 fees =
        insertAccount(db, "Payment Processing Fees", AccountType::Expense, kIncomeExpenseTotals, {}, {}, true);
    const qint64 professional =
        insertAccount(db, "Professional Fees", AccountType::Expense, kIncomeExpenseTotals, {}, {}, true);
    const qint64 sales = insertAccount(db, "General Sales", AccountType::Income, kIncomeExpenseTotals, {}, {}, true);
    // The ID is dropped because no sample transaction uses this account.
    insertAccount(db, "Misc Income", AccountType::Income, kIncomeExpenseTotals, {}, {}, true);

    const qint64 landlord = insertPerson(db, 0, QStringLiteral("Office Leasing Agency, LLC"), QStringLiteral(""));
    const qint64 customer = insertPerson(db, 2, QStringLiteral("Sample"), QStringLiteral("Customer"));
    const qint64 feePayee = insertPerson(db, 0, QStringLiteral("Fee"), QStringLiteral(""));
    const qint64 attorney = insertPerson(db, 0, QStringLiteral("Attorney"), QStringLiteral(""));

    // Rent on the first of every month, at the start's time of day.
    for (QDateTime d(QDate(start.date().year(), start.date().month(), 1), start.time()); d <= now; d = d.addMonths(1))
        insertTransaction(db, d, rent, bank, 850.0, 0, landlord);

    std::array<int, 12> monthFactor{};
    // Drawn once per calendar month, not per year, so a strong March is strong in each year of the
    // sample.
    for (int& factor : monthFactor) factor = draw(3, 10);

    // Sales rise by a step each calendar year and carry a factor per month;
    // each has a processing fee split off.
    const int firstYear = start.date().year();
    for (QDateTime d = start; d <= now; d = d.addDays(4)) {
        const int k = draw(30, 50);
        // With a start in 2021, a sale in March 2023, a March factor of 5 and k of 40, this gives
        // (2 * 2 + 5) * 40 = 360. The year difference is at most 3, so amounts run from 90 to 800.
        const int amount = ((d.date().year() - firstYear) * 2 + monthFactor[d.date().month() - 1]) * k;
        const qint64 sale = insertTransaction(db, d, bank, sales, double(amount), -2, customer);
        // Needs the sale's ID to attach to, so the sale goes in first. The bank is again the `to`
        // account, and the negative amount takes the fee off what it received.
        insertTransaction(db, d, bank, fees, -3.5, sale, feePayee);
    }

    for (QDateTime d = start; d <= now;) {
        const int amount = draw(30, 2500);
        insertTransaction(db, d, professional, bank, double(amount), 0, attorney);
        // The step must stay above zero or the loop would not end. Being drawn after the insert,
        // it leaves the first payment on the start date itself.
        d = d.addDays(draw(15, 65));
    }
}

}  // namespace SampleData

bool SampleData::DoGenerateRandomData() {
    QRandomGenerator generator(QRandomGenerator::global()->generate());
    // One action: nothing of a half-made sample stays pending for the next
    // writer's commit.
    const bool made = LedgerAction::Run([&generator](db::Database& orders, LedgerAction::Owed& owed) {
        // bounded() leaves out its upper limit, so the added 1 lets draw(3, 10) return 10 as well.
        SampleData::Insert(orders, [&generator](int low, int high) { return int(generator.bounded(low, high + 1)); });
        // The sample's rows and opening balances are behind every stored
        // balance until the recalculation stores them.
        owed.addEveryAccount(ModYearSplit::EveryYear);
        return true;
    });
    if (!made)
        return false;
    // Called after the action has ended, so the hook does not run in the middle of the insertion.
    if (chartWindow()) chartWindow()();
    return true;
}
