/*
 * Checks how dates are turned into fiscal years, how those years are stored with transactions and
 * listed, and how each account's balance at the start of a year is written and read back. The
 * first tests call the numbering, list and text functions directly. The fixture tests fill a
 * temporary company file and run the whole pass: PutYearsIntoTransactions numbers the rows, then
 * ProcessAndSplitYears rebuilds the list and the year starts. The numbering has to come first,
 * because the list is made from the years the rows hold. The last tests make the pass fail midway
 * and check that the file is unchanged.
 */
#include "data/AccountBalances.h"
#include "data/CompanySettings.h"
#include "data/LedgerDates.h"
#include "format/DateHelper.h"
#include "data/ModYearSplit.h"

#include "base/OpenCompany.h"

#include "support/AsideGate.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// 2020 is a leap year, so a start of 29 February, which one test uses, can be stored as a real
// date.
void setFiscalStart(int month, int day = 1) {
    Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"), at(2020, month, day));
}

// Takes the first column of each row, in the order of the query. A NULL comes out as 0, so 0 in an
// expected list can mean that the row has no year.
QVector<qint64> yearsIn(db::Database& db, const QString& sql) {
    QVector<qint64> out;
    for (const auto& row : db.query(sql))
        out << row.values.value(0).toLongLong();
    return out;
}

}  // namespace

// A fiscal year is named after the calendar year it ends in: under a July start, 30 June 2023 is
// in 2023 and 1 July 2023 in 2024. Under a January start the two are the same.
// ModFiscalDates::GetFiscalQuarterAndYear counts the other way, by the year of the start, so the
// two numbers must not be mixed.
TEST(FiscalYearNumberingTest, ClosedRuleWhateverToday) {
    struct Case {
        int startMonth;
        QDateTime date;
        qint64 year;
    };
    // The rows stand on both sides of a year's boundary, with 29 February as the last day of a
    // March year, and some lie decades away from the pinned days. A null date gives 0.
    const Case cases[] = {
        {1, at(2023, 12, 31, 23, 59, 59), 2023},
        {1, at(2024, 1, 1), 2024},
        {7, at(2023, 6, 30, 23, 59, 59), 2023},
        {7, at(2023, 7, 1), 2024},
        {3, at(2024, 2, 29), 2024},
        {3, at(2024, 3, 1), 2025},
        {3, at(2025, 2, 28), 2025},
        {7, at(1961, 8, 1), 1962},
        {7, at(2091, 5, 1), 2091},
        {7, QDateTime(), 0},
    };
    // The number depends on the date and the start alone, so every row must give the same answer
    // whatever today is.
    for (const QDateTime& today : {at(2025, 2, 15, 12), at(1990, 9, 1, 12), at(2070, 1, 1)}) {
        PinnedClock clock(today);
        for (const Case& c : cases)
            EXPECT_EQ(ModYearSplit::FiscalYearForDate(c.date, c.startMonth, 1), c.year)
                << c.startMonth << " " << c.date.toString().toStdString();
    }
}

TEST(FiscalYearNumberingTest, RangesAreContiguousWholeDays) {
    struct Case {
        int startMonth;
        qint64 year;
        QDateTime start, end;
    };
    const Case cases[] = {
        {1, 2024, at(2024, 1, 1), at(2024, 12, 31, 23, 59, 59)},
        {7, 2024, at(2023, 7, 1), at(2024, 6, 30, 23, 59, 59)},
        {3, 2024, at(2023, 3, 1), at(2024, 2, 29, 23, 59, 59)},
        {3, 2025, at(2024, 3, 1), at(2025, 2, 28, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        QDateTime s, e;
        // The end is the last second of the last day and belongs to the year. Under a March start,
        // 2024 ends on 29 February and 2025 on 28 February.
        ModYearSplit::FiscalYearDateRange(c.year, c.startMonth, 1, s, e);
        EXPECT_EQ(s, c.start) << c.year;
        EXPECT_EQ(e, c.end) << c.year;
    }
    // Every day of a range numbers back to that range's year, and the next
    // range starts one second after this one ends.
    for (int month : {1, 3, 7, 12}) {
        for (qint64 y = 2019; y <= 2026; ++y) {
            QDateTime s, e, s2, e2;
            ModYearSplit::FiscalYearDateRange(y, month, 1, s, e);
            ModYearSplit::FiscalYearDateRange(y + 1, month, 1, s2, e2);
            // Exactly one second apart means that the years neither overlap nor leave a gap into
            // which a transaction could fall.
            EXPECT_EQ(e.addSecs(1), s2);
            EXPECT_EQ(ModYearSplit::FiscalYearForDate(s, month, 1), y);
            EXPECT_EQ(ModYearSplit::FiscalYearForDate(e, month, 1), y);
        }
    }
}

TEST(FiscalYearNumberingTest, YearZeroAndNegativeYearsFollowTheSameArithmetic) {
    // The year before 1 is 0, and before that -1, each a whole fiscal year;
    // the calendar has no year 0, so year 0 is the one Qt numbers -1.
    QDateTime s, e;
    ModYearSplit::FiscalYearDateRange(0, 1, 1, s, e);
    EXPECT_EQ(s, QDateTime(QDate(-1, 1, 1), QTime(0, 0)));
    EXPECT_EQ(e, QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59)));
    // Year 1 under a July start begins in the calendar year before 1, which Qt numbers -1, and
    // ends on 30 June of year 1.
    ModYearSplit::FiscalYearDateRange(1, 7, 1, s, e);
    EXPECT_EQ(s, QDateTime(QDate(-1, 7, 1), QTime(0, 0)));
    EXPECT_EQ(e, QDateTime(QDate(1, 6, 30), QTime(23, 59, 59)));
    for (int month : {1, 3, 7, 12}) {
        for (qint64 y = -3; y <= 3; ++y) {
            QDateTime s1, e1, s2, e2;
            ModYearSplit::FiscalYearDateRange(y, month, 1, s1, e1);
            ModYearSplit::FiscalYearDateRange(y + 1, month, 1, s2, e2);
            // Stops at an invalid date, because two invalid date-times can compare equal and the
            // checks below would then prove nothing.
            ASSERT_TRUE(s1.isValid() && e1.isValid()) << y << " " << month;
            EXPECT_EQ(e1.addSecs(1), s2) << y << " " << month;
            EXPECT_EQ(ModYearSplit::FiscalYearForDate(s1, month, 1), y) << month;
            EXPECT_EQ(ModYearSplit::FiscalYearForDate(e1, month, 1), y) << month;
        }
    }
}

TEST(FiscalYearNumberingTest, ReadsTheStartFromTheCompanySettings) {
    TempCompanyFile file;
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(at(2023, 8, 15)), 2023);  // default: 1 January
    // From here on 15 August 2023 lies after the start, so the same date moves from 2023 to 2024.
    setFiscalStart(7);
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(at(2023, 8, 15)), 2024);
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(QDateTime()), 0);
    QDateTime s, e;
    ModYearSplit::GetFiscalYearDateRange(2024, s, e);
    EXPECT_EQ(s, at(2023, 7, 1));
    EXPECT_EQ(e, at(2024, 6, 30, 23, 59, 59));
}

TEST(FiscalYearListTest, DistinctSortedAndGapFilled) {
    TempCompanyFile file;
    auto& db = file.db();
    // A file without any listed year gives empty lists, with or without gap filling, and 0 as the
    // highest year.
    EXPECT_TRUE(ModYearSplit::GetListOfFiscalYears(false).isEmpty());
    EXPECT_TRUE(ModYearSplit::GetListOfFiscalYears(true).isEmpty());
    EXPECT_EQ(ModYearSplit::MaxFiscalYear(), 0);

    db.execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2022)"));
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(true), (QVector<qint64>{2022}));
    db.execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2019)"));
    // 2022 is now stored twice and after 2019 was added: the list must drop the repeat and sort by
    // year, not by the order of insertion.
    db.execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2022)"));
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(false), (QVector<qint64>{2019, 2022}));
    // True fills in the years between the first and the last, here 2020 and 2021, which have no
    // row in the table.
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(true), (QVector<qint64>{2019, 2020, 2021, 2022}));
    EXPECT_EQ(ModYearSplit::MaxFiscalYear(), 2022);
    // A year no row can have, as an earlier version listed it, is no year
    // to list, nor one to fill the gap from.
    db.execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (0)"));
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(true), (QVector<qint64>{2019, 2020, 2021, 2022}));
}

TEST(FiscalYearListTest, FilterAndStoredYearOfATransaction) {
    TempCompanyFile file;
    // The selected year is shared by the whole program, so the value found here is put back once
    // the filter has been checked.
    const qint64 saved = ModYearSplit::CurrentSelectedFiscalYear;
    ModYearSplit::CurrentSelectedFiscalYear = 2024;
    // The clause begins with AND, so it can be added only behind a condition that a query already
    // has; its outer spaces keep it apart from the text around it.
    EXPECT_EQ(ModYearSplit::GetFiscalYearSQLFilter(), QStringLiteral(" AND FiscalYear = '2024' "));
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
    // AllYears and AllTime both mean no restriction, and so an empty filter.
    EXPECT_EQ(ModYearSplit::GetFiscalYearSQLFilter(), QString());
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
    EXPECT_EQ(ModYearSplit::GetFiscalYearSQLFilter(), QString());
    ModYearSplit::CurrentSelectedFiscalYear = saved;

    auto& db = file.db();
    db.execute(QStringLiteral("INSERT INTO Transactions (ID, FiscalYear) VALUES (5, 2023)"));
    db.execute(QStringLiteral("INSERT INTO Transactions (ID, FiscalYear) VALUES (6, NULL)"));
    EXPECT_EQ(ModYearSplit::GetFiscalYearFromTransactionID(5), 2023);
    // A stored NULL and an ID that no row has give the same answer, 0.
    EXPECT_EQ(ModYearSplit::GetFiscalYearFromTransactionID(6), 0);
    EXPECT_EQ(ModYearSplit::GetFiscalYearFromTransactionID(99), 0);
}

TEST(YearStartTextTest, WriterGivesTheStoredForm) {
    const QVector<qint64> two{2023, 2024};
    // The second balance is negative and whole: it is written as -20, with no decimals added.
    const QVector<double> balances{1500.25, -20};
    EXPECT_EQ(ModYearSplit::GetCombinedYearStartBalanceString(two, balances),
              QStringLiteral("2023<colSep>1500.25<rowsep>2024<colSep>-20"));
    // There is one balance fewer than there are years; the year left over gets 0 and is not
    // dropped.
    EXPECT_EQ(ModYearSplit::GetCombinedYearStartBalanceString({2022, 2023, 2024}, {1, 2}),
              QStringLiteral("2022<colSep>1<rowsep>2023<colSep>2<rowsep>2024<colSep>0"));
    EXPECT_EQ(ModYearSplit::GetCombinedYearStartBalanceString({}, {}), QString());
    // The pointer form accepts a null list and then gives an empty text, even though years were
    // passed.
    EXPECT_EQ(ModYearSplit::GetCombinedYearStartBalanceString(&two, nullptr), QString());
}

TEST(YearStartTextTest, ReaderFindsTheFirstMatchingYear) {
    // The separators are written in different letter cases on purpose, since the reader has to
    // accept each of them. 2024 appears twice, and the first entry, 7, wins over the 9.
    const QString text = QStringLiteral("2022<colSep>10<rowsep>2023<COLSEP>110.5<rowsep>2024<colsep>7<rowsep>2024<colSep>9");
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(text, 2023), 110.5);
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(text, 2024), 7);
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(text, 2021), 0);
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(QString(), 2021), 0);
    // A number followed by other text counts up to where it stops being a number; text that does
    // not start with one counts as 0.
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(QStringLiteral("2024<colSep>12.5abc"), 2024), 12.5);
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(QStringLiteral("2024<colSep>abc"), 2024), 0);
}

TEST(YearStartTextTest, RoundTripIgnoresTheUserLocale) {
    PinnedLocale locale("de_DE");
    // German writes a comma as the decimal sign. The text is stored in the file and read back, so
    // it must have the point whatever locale is set.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QString text = ModYearSplit::GetCombinedYearStartBalanceString({2024}, {1234567.89});
    // Qt's default locale holds for the whole process, so it goes back to C before the text is
    // read and before other tests run.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text, QStringLiteral("2024<colSep>1234567.89"));
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(text, 2024), 1234567.89);
}

// Shared ground for the tests of the whole pass. The file is declared first, so it is made before
// the scripted windows and the ledger builder and outlives both.
class FiscalYearSplitTest : public ::testing::Test {
protected:
    // ProcessAndSplitYears(true) changes the selected year, which outlives the test; without this,
    // a later test would start with a single year selected.
    void TearDown() override { ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears; }
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
};

// With no transaction to take a year from, the list still gets today's: 15 February 2025 lies in
// the July year that ends in 2025. The argument true also makes it the selected year.
TEST_F(FiscalYearSplitTest, EmptyFileListsTodaysYearAndSelectsIt) {
    PinnedClock clock(2025, 2, 15);
    setFiscalStart(7);
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    EXPECT_EQ(yearsIn(file.db(), QStringLiteral("SELECT YearNumber FROM FiscalYears ORDER BY ID")),
              (QVector<qint64>{2025}));
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2025);
}

TEST_F(FiscalYearSplitTest, RenumbersRowsAndListsOnlyUsedYears) {
    PinnedClock clock(2025, 2, 15);
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 10});
    // The account starts with a text from an earlier state; the pass must replace it with a full
    // one, not add to it.
    const qint64 income = ledger.account({.type = AccountType::Income, .yearStartBalances = "2020<colSep>5"});
    // Stored as 2023, but 15 August is past the July start, so the pass has to move this row to
    // 2024. The next row, from March, rightly stays in 2023.
    ledger.transaction({.from = income, .to = bank, .amount = 100, .date = "2023-08-15 00:00:00", .fiscalYear = 2023});
    ledger.transaction({.from = income, .to = bank, .amount = 50, .date = "2023-03-15 10:00:00", .fiscalYear = 2023});
    // Undated: keeps its year.
    ledger.transaction({.from = income, .to = bank, .amount = 1, .date = QVariant(), .fiscalYear = 1999});
    // A date without a time of day is numbered like the others: May 2019 comes before July and
    // stays in 2019.
    ledger.transaction({.from = income, .to = bank, .amount = 7, .date = "2019-05-01", .fiscalYear = 2019});
    // Undated and without a year: no year a row can have, so none listed
    // (listed, 0 would make the list run from it to today).
    ledger.transaction({.from = income, .to = bank, .amount = 0, .date = QVariant()});
    // Committed first, so that the pass starts with nothing pending.
    file.db().commit();
    setFiscalStart(7);

    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    EXPECT_EQ(yearsIn(file.db(), QStringLiteral("SELECT FiscalYear FROM Transactions ORDER BY ID")),
              (QVector<qint64>{2024, 2023, 1999, 2019, 0}));
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    // 2025 has no transaction and is listed because today falls in it. Ordering by ID shows that
    // the years were also inserted in rising order.
    EXPECT_EQ(yearsIn(file.db(), QStringLiteral("SELECT YearNumber FROM FiscalYears ORDER BY ID")),
              (QVector<qint64>{1999, 2019, 2023, 2024, 2025}));

    // Every account has a start for each year from first to last, Income
    // included: its register starts a chosen year there too.
    const QString bankText =
        file.db().scalar(QStringLiteral("SELECT YearStartBalances FROM Dorivori WHERE ID = ?"), {bank}).toString();
    // 26 separators stand between 27 entries: the text runs through every year from 1999 to 2025,
    // not just the five that are listed.
    EXPECT_EQ(bankText.count(QStringLiteral("<rowsep>")), 2025 - 1999);
    // The start of 2024 is the opening 10 plus what came in during earlier years: 1 in 1999, 7 in
    // 2019 and 50 in 2023, together 68. The 100 belongs to 2024 itself, so it first shows in the
    // start of 2025, making 168.
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(bankText, 2024), 10 + 1 + 7 + 50);
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(bankText, 2025), 168);
    const QString incomeText =
        file.db().scalar(QStringLiteral("SELECT YearStartBalances FROM Dorivori WHERE ID = ?"), {income}).toString();
    EXPECT_EQ(incomeText.count(QStringLiteral("<rowsep>")), 2025 - 1999);
    // The other side of the same transactions with the sign turned, and no opening balance: -58
    // for 2024 and -158 for 2025.
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(incomeText, 2024), -(1 + 7 + 50));
    EXPECT_DOUBLE_EQ(ModYearSplit::GetYearStartBalanceFromString(incomeText, 2025), -158);
    EXPECT_DOUBLE_EQ(file.db().scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {bank})
                         .toDouble(),
                     168);

    // A second run changes nothing.
    const auto before = file.db().query(QStringLiteral("SELECT * FROM Dorivori ORDER BY ID"));
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    const auto after = file.db().query(QStringLiteral("SELECT * FROM Dorivori ORDER BY ID"));
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].values, after[i].values);
    // Both steps must leave no transaction open behind them.
    EXPECT_FALSE(file.db().inTransaction());
}

TEST_F(FiscalYearSplitTest, EveryRowGetsTheYearOfTheRowByRowRule) {
    // Stored dates as files hold them: month ends, leap days, the first
    // years of the calendar, shorter and broken forms, none at all.
    const QVariant dates[] = {
        "2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-02-28 12:00:00", "2024-02-29 00:00:00",
        "2024-02-29 23:59:59", "2024-03-01 00:00:00", "2023-02-28 23:59:59", "2023-03-01 00:00:00",
        "2100-02-28 00:00:00", "2100-03-01 00:00:00", "2000-02-29 00:00:00", "2023-06-30 23:59:59",
        "2023-07-01 00:00:00", "2023-09-30 00:00:00", "2023-10-31 00:00:00", "2023-11-30 00:00:00",
        "0001-01-01 00:00:00", "0001-03-01 00:00:00", "0001-06-30 23:59:59", "0001-12-31 00:00:00",
        "0000-12-31 00:00:00", "-001-07-01 00:00:00", "9999-12-31 23:59:59", "2019-05-01",
        "2023-08-15T10:00:00", "2023-13-01 00:00:00", "2023-02-30 00:00:00", "garbage", "",
        QVariant(), QVariant(qint64(20230101)), QVariant(2023.5)};
    // What the rows held before: the right year, a wrong one, text, nothing.
    const QVariant oldYears[] = {QVariant(qint64(1999)), QVariant(), QVariant(QStringLiteral("2024")),
                                 QVariant(qint64(0))};
    // Each of the 32 dates is stored with each of the four old years, 128 rows in all. One
    // prepared statement serves them all and is reset before new values are bound.
    auto insert = file.db().prepare(QStringLiteral("INSERT INTO Transactions (DateCreated, FiscalYear) VALUES (?, ?)"));
    int n = 0;
    for (const QVariant& date : dates) {
        for (const QVariant& year : oldYears) {
            insert.reset();
            insert.bindAll({date, year});
            insert.run();
            ++n;
        }
    }
    file.db().commit();
    // The indexes that carry the year are kept up as the rows change: they
    // stay as they were, and agree with the rows.
    const QString indexes = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    // Kept for comparison after every round; the check below makes sure that there are indexes to
    // compare at all.
    const auto indexesBefore = file.db().query(indexes);
    ASSERT_FALSE(indexesBefore.empty());
    // The pass loosens settings for its bulk work; a user's later deletes
    // must again overwrite what they delete.
    const QString settings = QStringLiteral("SELECT * FROM pragma_secure_delete, pragma_temp_store, "
                                            "pragma_cache_size, pragma_threads");
    const auto settingsBefore = file.db().query(settings);
    const struct {
        // Starts on the last day of a month and on 29 February are the hard ones, because other
        // months or years lack that day. The first start is repeated at the end, so the rows also
        // have to find their way back after all the changes in between.
        int month, day;
    } starts[] = {{1, 1}, {7, 1}, {3, 1}, {2, 29}, {12, 31}, {10, 31}, {3, 31}, {1, 1}};
    for (const auto& start : starts) {
        // The rule applied to each row alone, on what the rows hold now.
        std::vector<QVariant> expected;
        const QString before = QStringLiteral("SELECT DateCreated, FiscalYear FROM Transactions ORDER BY ID");
        // Worked out before the pass runs, since a row whose date cannot be read must keep exactly
        // what it holds now, whether a number, a text or NULL. The pass would otherwise already
        // have changed what is compared.
        for (const auto& row : file.db().query(before)) {
            const QDateTime when = DateHelper::fromSqlText(row.values.value(0).toString());
            expected.push_back(when.isValid()
                                   ? QVariant(ModYearSplit::FiscalYearForDate(when, start.month, start.day))
                                   : row.values.value(1));
        }
        setFiscalStart(start.month, start.day);
        ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
        const auto rows =
            file.db().query(QStringLiteral("SELECT FiscalYear, DateCreated FROM Transactions ORDER BY ID"));
        // The pass may change rows but neither add nor lose any; this also keeps the index below
        // within both lists.
        ASSERT_EQ(rows.size(), size_t(n));
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].values.value(0), expected[i])
                << start.month << "/" << start.day << " " << rows[i].values.value(1).toString().toStdString();
        EXPECT_FALSE(file.db().inTransaction());
        const auto indexesAfter = file.db().query(indexes);
        ASSERT_EQ(indexesAfter.size(), indexesBefore.size());
        for (size_t i = 0; i < indexesAfter.size(); ++i)
            EXPECT_EQ(indexesAfter[i].values, indexesBefore[i].values);
        // SQLite's own check compares the index entries with the table, so a year changed in a row
        // but not in its index would show here.
        EXPECT_EQ(file.db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(file.db().query(settings).front().values, settingsBefore.front().values);
    }
}

// A large ledger is written a range of IDs at a time, the ranges growing as
// the work goes: every row must end with its year, many rows moving or a
// few scattered over the ranges.
TEST_F(FiscalYearSplitTest, ALargeLedgerGetsEveryYearRightAcrossItsRanges) {
    // Under a January start the 2023 stored with every row is right, so the rows move only when
    // the start changes.
    setFiscalStart(1);
    auto insert = file.db().prepare(QStringLiteral("INSERT INTO Transactions (ID, DateCreated, FiscalYear) "
                                                   "VALUES (?, ?, ?)"));
    constexpr int kRows = 16400;
    for (int id = 1; id <= kRows; ++id) {
        insert.reset();
        // Under a July start, a row in the year's second half belongs to the next year.
        const int month = 1 + id % 12;
        insert.bindAll({id, QStringLiteral("2023-%1-15 00:00:00").arg(month, 2, 10, QLatin1Char('0')), 2023});
        insert.run();
    }
    file.db().commit();
    // Repeats the month rule of the insert. ID 5 gives June and stays in 2023 under a July start,
    // ID 6 gives July and goes to 2024, and ID 12 is back at January.
    const auto expectedYears = [&](int start) {
        QVector<qint64> years;
        for (int id = 1; id <= kRows; ++id)
            years << (start == 7 && 1 + id % 12 >= 7 ? 2024 : 2023);
        return years;
    };
    const QString stored = QStringLiteral("SELECT FiscalYear FROM Transactions ORDER BY ID");
    // Half the rows move.
    setFiscalStart(7);
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    EXPECT_EQ(yearsIn(file.db(), stored), expectedYears(7));
    // A row in sixteen is wrong, in every range.
    file.db().execute(QStringLiteral("UPDATE Transactions SET FiscalYear = 1999 WHERE ID % 16 = 3"));
    file.db().commit();
    // IDs 3, 19, 35 and so on now hold 1999, 1025 rows in all. This time most rows are already
    // right, and the pass has to find the scattered wrong ones without disturbing the rest.
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    EXPECT_EQ(yearsIn(file.db(), stored), expectedYears(7));
    EXPECT_EQ(file.db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// With nothing pending, the year starts of every account are summed on the
// workers' connections side by side; with writes pending, in turn on the
// main connection. Both must store the same figures.
TEST_F(FiscalYearSplitTest, YearStartsSummedSideBySideEqualThoseSummedInTurn) {
    // Today's year, 2025 under the July start, is the last one for which a year start is written.
    PinnedClock clock(2025, 2, 15);
    setFiscalStart(7);
    std::vector<qint64> accounts;
    const AccountType types[] = {AccountType::Bank, AccountType::CreditCard, AccountType::Asset,
                                 AccountType::Liability, AccountType::Equity, AccountType::Bank};
    for (const AccountType type : types)
        accounts.push_back(ledger.account({.type = type, .startingBalance = 12.5}));
    const qint64 income = ledger.account(AccountType::Income);
    // The transactions run through six calendar years and all twelve months. Days stop at 28, so
    // each combination is a real date.
    for (int i = 0; i < 400; ++i) {
        const QString date = QStringLiteral("%1-%2-%3 00:00:00")
                                 .arg(2019 + i % 6)
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const qint64 to = accounts[size_t(i) % accounts.size()];
        // Every third transaction comes from income, the others from the account after the
        // receiving one: for i = 4 the receiver is number 4 and the sender 29 % 6 = 5. Sender and
        // receiver are therefore never the same account.
        const qint64 from = i % 3 == 0 ? income : accounts[size_t(i * 7 + 1) % accounts.size()];
        // The amounts lie between 1 and 10.99. Most of them, such as 1.37 for i = 1, have no exact
        // binary form, so the two ways are compared on sums that involve rounding.
        ledger.transaction({.from = from, .to = to, .amount = 0.01 * (i * 37 % 1000) + 1, .date = date});
    }
    file.db().commit();
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    const QString figures = QStringLiteral("SELECT ID, YearStartBalances, CurrentBalance FROM Dorivori ORDER BY ID");

    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    const auto sideBySide = file.db().query(figures);

    // This does two things at once. It wipes the figures, so that equal results cannot be
    // leftovers of the first run, and it leaves a write pending, which sends the next call to the
    // main connection.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET YearStartBalances = '', CurrentBalance = 0"));
    ASSERT_TRUE(file.db().inTransaction());
    ASSERT_TRUE(ModYearSplit::GrabAllAccountYearStartingBalances());
    // The pending write has been committed together with the new figures.
    EXPECT_FALSE(file.db().inTransaction());
    const auto inTurn = file.db().query(figures);

    ASSERT_EQ(sideBySide.size(), inTurn.size());
    for (size_t i = 0; i < inTurn.size(); ++i)
        EXPECT_EQ(sideBySide[i].values, inTurn[i].values);
    // The figures were computed, not left empty.
    const QString bankText = sideBySide.front().values.value(1).toString();
    // Six separators mean seven entries, from 2019, where the earliest transactions fall, to 2025.
    EXPECT_EQ(bankText.count(QStringLiteral("<rowsep>")), 2025 - 2019);
}

TEST_F(FiscalYearSplitTest, AFailedRebuildKeepsTheOldListAndSaysSo) {
    PinnedClock clock(2025, 2, 15);
    // The list as it stood before the failing run; today's year, 2025, is not in it, so a rebuilt
    // list would look different.
    file.db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2024)"));
    file.db().commit();
    // A trigger makes every insert fail after the DELETE has run.
    file.db().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON FiscalYears BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    file.db().commit();
    EXPECT_FALSE(ModYearSplit::ProcessAndSplitYears(true));
    // The delete had already emptied the table, so finding 2024 again shows that it was rolled
    // back.
    EXPECT_EQ(yearsIn(file.db(), QStringLiteral("SELECT YearNumber FROM FiscalYears")), (QVector<qint64>{2024}));
    ASSERT_FALSE(ui.messages().isEmpty());
    EXPECT_TRUE(ui.messages().last().startsWith(QStringLiteral("Database Error: ")));
    // The call asked for the current year to be selected, but a failed rebuild leaves the
    // selection alone.
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, ModYearSplit::AllYears);
}

namespace {

// Reads the stored setting afresh on each call. The month starts at 0, which matches no real month
// if the setting fills in nothing.
int storedStartMonth() {
    int month = 0, day = 0;
    LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), month, day);
    return month;
}

}  // namespace

// A new first month goes in with the years it gives the rows and the list of
// those years, in one commit, or not at all: a failure anywhere in the pass,
// swallowed on the way or not, leaves month, rows, list and the indexes that
// carry the year as they were, and is shown. A session that ends after the
// pass's commit finds the list already right.
TEST_F(FiscalYearSplitTest, ANewFirstMonthGoesInWithItsYearsOrNotAtAll) {
    // 15 March 2024 lies in fiscal year 2024 under a January start and under a July start alike,
    // so today's year adds nothing to the list after the change.
    PinnedClock clock(2024, 3, 15);
    setFiscalStart(1);
    const qint64 bank = ledger.account({.type = AccountType::Bank});
    const qint64 income = ledger.account({.type = AccountType::Income});
    for (int month = 1; month <= 12; ++month)
        ledger.transaction({.from = income,
                            .to = bank,
                            .amount = 10,
                            .date = QStringLiteral("2024-%1-10 00:00:00").arg(month, 2, 10, QLatin1Char('0'))});
    file.db().commit();
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    const QString rows = QStringLiteral("SELECT FiscalYear FROM Transactions ORDER BY ID");
    const QString list = QStringLiteral("SELECT YearNumber FROM FiscalYears ORDER BY YearNumber");
    const QString indexes = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    const QVector<qint64> rowsBefore = yearsIn(file.db(), rows);
    ASSERT_EQ(yearsIn(file.db(), list), (QVector<qint64>{2024}));
    const auto indexesBefore = file.db().query(indexes);

    struct Case {
        const char* what;
        const char* failing;  // a statement of the pass that contains this
        // True makes the planted failure end the transaction as well, as SQLite may do by itself
        // when the disk is full. The pass then finds no transaction left to roll back and must
        // still report the error and keep nothing.
        bool endsTransaction;
    };
    const Case cases[] = {
        {"writing a range of rows' years", "UPDATE Transactions SET FiscalYear", false},
        {"writing a range of rows' years on a full disk", "UPDATE Transactions SET FiscalYear", true},
        {"reading a range's years", "SELECT DISTINCT FiscalYear FROM Transactions WHERE ID BETWEEN", false},
        {"listing the years", "INSERT INTO FiscalYears", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.shown.clear();
        // Makes the matching statement fail with code 13, SQLite's code for a full disk or
        // database, which the message has to carry.
        file.db().plantFailure(
            db::Database::PlantedFailure{QString::fromLatin1(c.failing), 13, c.endsTransaction});
        // The date given is the new start of the fiscal year, here 1 July. The pass stores it
        // together with the years, where the call without an argument works from the stored one.
        EXPECT_FALSE(ModYearSplit::PutYearsIntoTransactions(at(2020, 7, 1)));
        // Taken away before the checks, so that neither they nor the next case can run into it.
        file.db().plantFailure(std::nullopt);
        EXPECT_FALSE(file.db().inTransaction());
        EXPECT_EQ(storedStartMonth(), 1);
        EXPECT_EQ(yearsIn(file.db(), rows), rowsBefore);
        EXPECT_EQ(yearsIn(file.db(), list), (QVector<qint64>{2024}));
        const auto indexesAfter = file.db().query(indexes);
        ASSERT_EQ(indexesAfter.size(), indexesBefore.size());
        for (size_t i = 0; i < indexesAfter.size(); ++i)
            EXPECT_EQ(indexesAfter[i].values, indexesBefore[i].values);
        // One failure gives one message, even if several steps see it on the way out.
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("Database Error: 13")));
    }

    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions(at(2020, 7, 1)));
    EXPECT_EQ(storedStartMonth(), 7);
    // January to June stay in 2024, while July to December now belong to the year that ends in
    // 2025.
    EXPECT_EQ(yearsIn(file.db(), rows),
              (QVector<qint64>{2024, 2024, 2024, 2024, 2024, 2024, 2025, 2025, 2025, 2025, 2025, 2025}));
    // The list already has 2025, although ProcessAndSplitYears has not been called since the
    // change.
    EXPECT_EQ(yearsIn(file.db(), list), (QVector<qint64>{2024, 2025}));
    EXPECT_EQ(file.db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The pass's read of the rows' dates runs aside while its window takes its
// events; one of them closes the company, or opens its file again (a Save
// As answered meanwhile goes on with another file the same way). The pass
// stops with one message saying why, and the file holds what was committed
// before it: not its new first month, nor a year of its rows or its list.
TEST_F(FiscalYearSplitTest, ACompanyClosedWhileThePassReadsStopsItWithOneErrorAndNothingOfIt) {
    // The same start as in the test before: a January year, one transaction a month, and 2024 as
    // the only year listed.
    PinnedClock clock(2024, 3, 15);
    setFiscalStart(1);
    const qint64 bank = ledger.account({.type = AccountType::Bank});
    const qint64 income = ledger.account({.type = AccountType::Income});
    for (int month = 1; month <= 12; ++month)
        ledger.transaction({.from = income,
                            .to = bank,
                            .amount = 10,
                            .date = QStringLiteral("2024-%1-10 00:00:00").arg(month, 2, 10, QLatin1Char('0'))});
    file.db().commit();
    ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
    ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
    const QString rows = QStringLiteral("SELECT FiscalYear FROM Transactions ORDER BY ID");
    const QString list = QStringLiteral("SELECT YearNumber FROM FiscalYears ORDER BY YearNumber");
    const QVector<qint64> rowsBefore = yearsIn(file.db(), rows);
    ASSERT_EQ(yearsIn(file.db(), list), (QVector<qint64>{2024}));

    OpenCompany& company = OpenCompany::instance();
    // The first round leaves the company closed when the pass goes on. The second gives it an open
    // database again, so a pass that merely asked whether one is open would carry on with its old
    // work.
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "opened again" : "closed");
        ui.shown.clear();
        bool closed = false;
        // Declared before the gate is made, because the function handed to the gate uses this
        // variable to open it.
        std::unique_ptr<AsideGate> gate;
        gate = std::make_unique<AsideGate>(
            *company.OrdersDB, QStringLiteral("SELECT DISTINCT DateCreated"), [&] {
                gate->open();
                company.CloseCompanyFile();
                closed = true;
                // A failed ASSERT in here leaves just this function, not the test, so the checks
                // after the pass still run.
                if (reopen)
                    ASSERT_TRUE(company.OrdersDB->open(file.path()) && company.OrdersDB->enableWal());
            });
        // The company is closed from inside this call, while the pass is waiting for the dates.
        EXPECT_FALSE(ModYearSplit::PutYearsIntoTransactions(at(2020, 7, 1)));
        // Removed before the checks and before the next round makes its own. The function it holds
        // refers to variables of this round, which end with it.
        gate.reset();
        // Had the function not run, the checks below would say nothing about a company closed
        // during the read.
        ASSERT_TRUE(closed) << "the window took no event while the dates were read";
        EXPECT_EQ(company.hasOpenCompany(), reopen);
        ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join(QStringLiteral(" | ")).toStdString();
        // The whole text is compared, so the message has to name the closing as the reason and not
        // some later error that follows from it.
        EXPECT_EQ(ui.messages().first(), QStringLiteral("Database Error: 4\n\n") +
                                             QString::fromLatin1(db::Database::kClosedUnderWork));
        // In the round that left the company closed, the file is opened again here, for the checks
        // that read it and for the next round.
        if (!reopen)
            ASSERT_TRUE(company.OrdersDB->open(file.path()) && company.OrdersDB->enableWal());
        EXPECT_FALSE(file.db().inTransaction());
        // Read from the file as it was opened again, so this shows what was really committed: the
        // January start, the old years and the old list.
        EXPECT_EQ(storedStartMonth(), 1);
        EXPECT_EQ(yearsIn(file.db(), rows), rowsBefore);
        EXPECT_EQ(yearsIn(file.db(), list), (QVector<qint64>{2024}));
    }
}
