/*
 * Tests the balance figures of an account: how its rows, opening balance, type and currency make
 * up the text shown, and what is stored in the account row for later reading. Tests write accounts
 * and transactions into a temporary company file, ask for a figure, and compare both the returned
 * text and the stored columns. Rows have to be committed before a figure is asked if it is to be
 * stored. Clock, locale and currencies are fixed by the fixture, since periods, number texts and
 * conversions depend on them. Later tests cover the worker thread, the cash total and the export
 * value.
 */
#include "data/AccountBalances.h"
#include "data/BalancesPending.h"
#include "data/BalanceCache.h"
#include "data/BalanceKinds.h"
#include "data/CashTotal.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"
#include "data/ModPrefs.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace {

QDateTime t(int y, int m, int d, int hh = 0) { return QDateTime(QDate(y, m, d), QTime(hh, 0)); }

class BalanceComputationTest : public ::testing::Test {
protected:
    // The fixed time, 15 February 2025 at noon, decides what counts as today, this month and last
    // month. The locale decides texts such as 1,048.00 and .00, which the tests compare literally.
    BalanceComputationTest() : clock(2025, 2, 15, 12), locale("en_US") {
        // Two currencies: one CU-2222 is worth two of the default CU-1111.
        ModCurrency::setcurrencies({{QStringLiteral("CU-1111"), QStringLiteral("$"), QStringLiteral("USD"),
                                     QStringLiteral("1"), {}, {}, {}},
                                    {QStringLiteral("CU-2222"), QStringLiteral("E"), QStringLiteral("EUR"),
                                     QStringLiteral("2"), {}, {}, {}}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    }
    // The currency table is shared by the process, so it is cleared for the tests that follow.
    ~BalanceComputationTest() override { ModCurrency::reset(); }

    // The listed years decide which entries YearStartBalances gets; transactions alone do not add
    // one.
    void listYears(std::initializer_list<int> years) {
        for (int y : years)
            db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"), {y});
    }
    // Puts the arguments in an order that suits the tests: by default all years, no currency
    // asked, no sub-accounts and no dates. The empty currency means the account's own.
    QString calc(qint64 id, int kind, qint64 fiscalYear = ModYearSplit::AllTime, const QString& currency = {},
                 bool subs = false, const QDateTime& asOf = {}, const QDateTime& from = {}, const QDateTime& to = {}) {
        return AccountBalances::CalculateMyBalance(id, kind, asOf, from, to, subs, currency, fiscalYear);
    }
    // Reads the column straight from the row, past any balance logic. A column name cannot be
    // bound as a parameter, so it is put into the SQL text; callers pass literals.
    QVariant stored(qint64 id, const char* column) {
        return db().scalar(QStringLiteral("SELECT %1 FROM Dorivori WHERE ID = ?").arg(QLatin1String(column)), {id});
    }
    db::Database& db() { return file.db(); }

    PinnedClock clock;
    PinnedLocale locale;
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
};

}  // namespace

TEST_F(BalanceComputationTest, RunningHighAndLowAndTheSignOfEachType) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 income = ledger.account(AccountType::Income);
    const qint64 card = ledger.account(AccountType::CreditCard);
    const qint64 expense = ledger.account(AccountType::Expense);
    ledger.transaction({.from = income, .to = bank, .amount = 50, .date = "2024-01-05"});
    ledger.transaction({.from = bank, .to = income, .amount = 80, .date = "2024-01-06"});
    ledger.transaction({.from = income, .to = bank, .amount = 40, .date = "2024-01-07 14:30:00"});
    ledger.transaction({.from = card, .to = expense, .amount = 25, .date = "2024-01-08"});
    // The bank account runs 50, then 50 - 80 = -30, then -30 + 40 = 10, which gives the balance,
    // the high and the low.
    EXPECT_EQ(calc(bank, BalanceKinds::Balance), QStringLiteral("10.00"));
    EXPECT_EQ(calc(bank, BalanceKinds::AllTimeHigh), QStringLiteral("50.00"));
    EXPECT_EQ(calc(bank, BalanceKinds::AllTimeLow), QStringLiteral("-30.00"));
    EXPECT_EQ(calc(bank, BalanceKinds::FilteredBalance), QStringLiteral("10.00"));
    // Income shows what it brought in, and so do its high and low marks.
    EXPECT_EQ(calc(income, BalanceKinds::Balance), QStringLiteral("10.00"));
    // The card gave 25 and the expense received 25, yet both show a positive 25: a card shows what
    // is owed, an expense what was spent.
    EXPECT_EQ(calc(card, BalanceKinds::Balance), QStringLiteral("25.00"));
    EXPECT_EQ(calc(expense, BalanceKinds::Balance), QStringLiteral("25.00"));

    const qint64 income2 = ledger.account(AccountType::Income);
    ledger.transaction({.from = income2, .to = bank, .amount = 200, .date = "2024-02-01"});
    EXPECT_EQ(calc(income2, BalanceKinds::Balance), QStringLiteral("200.00"));
    EXPECT_EQ(calc(income2, BalanceKinds::AllTimeHigh), QStringLiteral("200.00"));
    // The marks start from the opening balance, here 0, so a balance that only rises keeps 0 as
    // its low.
    EXPECT_EQ(calc(income2, BalanceKinds::AllTimeLow), QStringLiteral(".00"));
}

// The high and the low are those of the balance each type shows: earning 100
// and 50 and refunding 30 shows 120, after a high of 150 and a low of 0; an
// Expense, a card and a bank account keep theirs as they were.
TEST_F(BalanceComputationTest, HighAndLowAreThoseOfTheBalanceShown) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 sales = ledger.account(AccountType::Income);
    const qint64 card = ledger.account(AccountType::CreditCard);
    const qint64 supplies = ledger.account(AccountType::Expense);
    ledger.transaction({.from = sales, .to = bank, .amount = 100, .date = "2024-01-05"});
    ledger.transaction({.from = sales, .to = bank, .amount = 50, .date = "2024-01-06"});
    ledger.transaction({.from = bank, .to = sales, .amount = 30, .date = "2024-01-07"});
    // Card and supplies both run 40, then 40 - 15 = 25. The bank account is the other side of the
    // sales and runs 100, 150, 120.
    ledger.transaction({.from = card, .to = supplies, .amount = 40, .date = "2024-01-08"});
    ledger.transaction({.from = supplies, .to = card, .amount = 15, .date = "2024-01-09"});
    const struct {
        qint64 account;
        const char *balance, *high, *low;
    } cases[] = {
        {sales, "120.00", "150.00", ".00"},
        {supplies, "25.00", "40.00", ".00"},
        {card, "25.00", "40.00", ".00"},
        {bank, "120.00", "150.00", ".00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(calc(c.account, BalanceKinds::Balance), QLatin1String(c.balance));
        EXPECT_EQ(calc(c.account, BalanceKinds::AllTimeHigh), QLatin1String(c.high));
        EXPECT_EQ(calc(c.account, BalanceKinds::AllTimeLow), QLatin1String(c.low));
    }
}

// The high and low marks follow the rows in date, then ID order, across the
// rows the account receives and the rows it gives: same-day rows by ID (not by
// amount), a time of day after the bare day, undated rows first.
TEST_F(BalanceComputationTest, HighAndLowMarksFollowDateThenIdAcrossBothSides) {
    const qint64 income = ledger.account(AccountType::Income);
    const qint64 sameDay = ledger.account(AccountType::Bank);
    // In ID order the account runs 30, -70, -50. Sorted by amount it would run 20, 50, -50 and
    // give a high of 50, so the expected marks tell the two orders apart.
    ledger.transaction({.from = income, .to = sameDay, .amount = 30, .date = "2024-03-01"});
    ledger.transaction({.from = sameDay, .to = income, .amount = 100, .date = "2024-03-01"});
    ledger.transaction({.from = income, .to = sameDay, .amount = 20, .date = "2024-03-01"});
    const qint64 timesOfDay = ledger.account(AccountType::Bank);
    // Written first but latest in time. The right order is the undated 50, then 200 at midnight
    // for 250, then minus 300 for -50. Plain ID order would start at -300 and give a wrong low.
    ledger.transaction({.from = timesOfDay, .to = income, .amount = 300, .date = "2024-03-01 09:00:00"});
    ledger.transaction({.from = income, .to = timesOfDay, .amount = 200, .date = "2024-03-01 00:00:00"});
    ledger.transaction({.from = income, .to = timesOfDay, .amount = 50, .date = QVariant()});  // undated

    const struct {
        qint64 account;
        const char* balance;
        const char* high;
        const char* low;
    } cases[] = {
        {sameDay, "-50.00", "30.00", "-70.00"},
        {timesOfDay, "-50.00", "250.00", "-50.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(calc(c.account, BalanceKinds::Balance), QLatin1String(c.balance));
        EXPECT_EQ(calc(c.account, BalanceKinds::AllTimeHigh), QLatin1String(c.high));
        EXPECT_EQ(calc(c.account, BalanceKinds::AllTimeLow), QLatin1String(c.low));
    }
}

TEST_F(BalanceComputationTest, PeriodKindsCountWholeDaysAndEveryRow) {
    const qint64 bank =
        ledger.account({.type = AccountType::Bank, .startingBalance = 1000, .startDate = "2024-05-01 00:00:00"});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 7, .date = "2024-04-30"});  // before the start date
    ledger.transaction({.from = income, .to = bank, .amount = 11, .date = "2025-02-01"});
    // Today, later than now.
    ledger.transaction({.from = income, .to = bank, .amount = 13, .date = "2025-02-15 16:45:00"});
    ledger.transaction({.from = income, .to = bank, .amount = 17, .date = "2025-01-31 23:00:00"});
    // 1000 + 7 + 11 + 13 + 17 = 1048: the row before the start date and the one later than now
    // both count.
    EXPECT_EQ(calc(bank, BalanceKinds::Balance), QStringLiteral("1,048.00"));
    // The row is at 16:45 and the clock stands at noon, so a period ending today reaches to the
    // end of the day.
    EXPECT_EQ(calc(bank, BalanceKinds::Today), QStringLiteral("13.00"));
    // 11 from 1 February and 13 from the 15th. The 17 from 23:00 on 31 January still belongs to
    // last month.
    EXPECT_EQ(calc(bank, BalanceKinds::ThisMonth), QStringLiteral("24.00"));
    EXPECT_EQ(calc(bank, BalanceKinds::LastMonth), QStringLiteral("17.00"));
    // The filtered balance leaves the opening balance out: 1048 - 1000 = 48.
    EXPECT_EQ(calc(bank, BalanceKinds::FilteredBalance), QStringLiteral("48.00"));
    // An as-of date ends the period there.
    EXPECT_EQ(calc(bank, BalanceKinds::Balance, ModYearSplit::AllTime, {}, false, t(2025, 1, 1)),
              QStringLiteral("1,007.00"));
    // The range starts at 09:00 and ends at midnight on the 15th, yet the bare row of 1 February
    // and the 16:45 row both count, 11 + 13 = 24. Times in the limits are widened to whole days.
    EXPECT_EQ(calc(income, BalanceKinds::ExplicitRange, ModYearSplit::AllTime, {}, false, {}, t(2025, 2, 1, 9),
                   t(2025, 2, 15)),
              QStringLiteral("24.00"));
}

// One account, one balance: a row dated before the account's opening date (a
// bank file reaching back before the opening, a draw typed with last month's
// date) counts in the stored balance, at every date and in the money moved
// over a period, so what the reports and the cash total read at a date is
// what the account list shows, and the moves of a period lead from one to
// the other.
TEST_F(BalanceComputationTest, RowsBeforeTheOpeningDateCountInEveryFigure) {
    const qint64 bank =
        ledger.account({.type = AccountType::Bank, .startingBalance = 1000, .startDate = "2024-12-01 00:00:00"});
    const qint64 fees = ledger.account(AccountType::Expense);
    ledger.transaction({.from = bank, .to = fees, .amount = 5, .date = "2024-11-20 00:00:00"});
    ledger.transaction({.from = bank, .to = fees, .amount = 10, .date = "2024-12-05 00:00:00"});
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(AccountBalances::GetMyBalance(bank, {}, {}), QStringLiteral("985.00"));
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 985);
    // The opening 1000 counts at every date, even before its own. From 20 November 5 is taken off,
    // giving 995, and from 5 December another 10, giving 985.
    const struct {
        QDateTime at;
        const char* balance;
    } dates[] = {
        {t(2025, 2, 15, 12), "985.00"},
        {t(2024, 12, 5), "985.00"},
        {t(2024, 12, 4), "995.00"},
        {t(2024, 11, 25), "995.00"},  // before the opening date
        {t(2024, 11, 19), "1,000.00"},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.at.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(AccountBalances::GetMyBalance(bank, d.at, {}), QLatin1String(d.balance));
        // This is the only account that counts as cash at this point, so the cash total has to
        // equal its balance. The thousands comma is removed because the text could not be read as
        // a number with it.
        EXPECT_DOUBLE_EQ(Globals::GetCashTotalAtDate(d.at), QString::fromLatin1(d.balance).remove(u',').toDouble());
    }
    BalanceCache::CollectingSink sink;
    // Only the 5 of 20 November falls into the month; the opening balance is no movement and stays
    // out.
    EXPECT_EQ(AccountBalances::CalculateMovedInRange(db(), sink, bank, t(2024, 11, 1), t(2024, 11, 30), {}),
              QStringLiteral("-5.00"));

    // Every kind, with and without an as-of date and over a range, gives the
    // figure of a twin account that has no opening date at all.
    const qint64 twin = ledger.account({.type = AccountType::Bank, .startingBalance = 1000});
    ledger.transaction({.from = twin, .to = fees, .amount = 5, .date = "2024-11-20 00:00:00"});
    ledger.transaction({.from = twin, .to = fees, .amount = 10, .date = "2024-12-05 00:00:00"});
    ASSERT_TRUE(db().commit());
    QList<int> kinds;
    // Taking the kinds from the name list brings a newly added one into the comparison without a
    // change here. The explicit range is appended separately.
    for (int kind = 0; kind < BalanceKinds::Names().size(); ++kind)
        kinds << kind;
    kinds << BalanceKinds::ExplicitRange;
    for (const int kind : kinds)
        for (const QDateTime& asOf : {QDateTime(), t(2024, 11, 25), t(2024, 12, 31)}) {
            SCOPED_TRACE(QStringLiteral("kind %1 as of %2").arg(kind).arg(asOf.toString(Qt::ISODate)).toStdString());
            EXPECT_EQ(calc(bank, kind, ModYearSplit::AllTime, {}, false, asOf, t(2024, 11, 1), t(2024, 12, 31)),
                      calc(twin, kind, ModYearSplit::AllTime, {}, false, asOf, t(2024, 11, 1), t(2024, 12, 31)));
        }
    // The account runs 1000, 995, 985. The marks start at the opening balance and not at 0,
    // otherwise the low would read .00.
    EXPECT_EQ(calc(bank, BalanceKinds::AllTimeLow), QStringLiteral("985.00"));
    EXPECT_EQ(calc(bank, BalanceKinds::AllTimeHigh), QStringLiteral("1,000.00"));
}

// The opening balance counts only where the account's type shows it; a
// hidden one stays stored and counts again once the type shows it again.
// A file whose stored figures were summed by the earlier rules (rows before
// an opening date left out, a hidden opening balance counted) is recomputed
// once when opened.
TEST_F(BalanceComputationTest, TheOpeningStepRecountsFiguresStoredByEarlierRules) {
    listYears({2024, 2025});
    const qint64 bank =
        ledger.account({.type = AccountType::Bank, .startingBalance = 1000, .startDate = "2025-01-01 00:00:00"});
    // Four types that do not show an opening balance. Income goes last because the checks further
    // down leave it out by position.
    QVector<qint64> hidden;
    for (const AccountType type : {AccountType::Asset, AccountType::DorivoriReceivable, AccountType::DorivoriPayable,
                                   AccountType::Income})
        hidden << ledger.account({.type = type, .startingBalance = 40, .startDate = "2025-02-15 00:00:00"});
    // A negative amount reverses the direction: each account gains 250 and the bank account loses
    // 250, four times in all.
    for (const qint64 account : hidden)
        ledger.transaction({.from = account, .to = bank, .amount = -250, .date = "2024-12-10 00:00:00"});
    // As an earlier version stored them: the rows before the dates left out,
    // the hidden opening balances counted.
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 40 WHERE ID <> ?"), {bank});
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1000 WHERE ID = ?"), {bank});
    ASSERT_TRUE(db().commit());
    // Marking only notes that a recount is due; the figures change in RecomputeIfMarked. Both
    // steps are checked so that a mark without a recount would be noticed.
    ASSERT_TRUE(BalancesPending::MarkOpeningFieldsRecount());
    EXPECT_TRUE(BalancesPending::IsMarked());
    ASSERT_TRUE(BalancesPending::RecomputeIfMarked());
    for (const qint64 account : hidden) {
        SCOPED_TRACE(account);
        // The sign shown depends on the type, so only the size is compared. A figure of 250 means
        // that the December row is in and the hidden opening balance of 40 is out.
        EXPECT_DOUBLE_EQ(std::abs(stored(account, "CurrentBalance").toDouble()), 250);
        EXPECT_DOUBLE_EQ(AccountBalances::GetStartingBalance(account, {}, ModYearSplit::AllTime), 0);
        EXPECT_EQ(stored(account, "StartingBalance").toDouble(), 40) << "kept for a switch back";
    }
    // Leaves out Income, the last of the four, for which GetMyBalance answers with empty text.
    for (const qint64 account : hidden.mid(0, 3)) {
        EXPECT_EQ(AccountBalances::GetMyBalance(account, {}, {}).remove(u'-'), QStringLiteral("250.00"));
        EXPECT_EQ(AccountBalances::GetMyBalance(account, t(2025, 1, 1), {}).remove(u'-'), QStringLiteral("250.00"));
        // The row is from December 2024, so 2024 starts at 0 and 2025 at 250. A counted opening
        // balance would show in the 2024 entry.
        EXPECT_EQ(stored(account, "YearStartBalances").toString().remove(u'-'),
                  QStringLiteral("2024<colSep>0<rowsep>2025<colSep>250"));
    }
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 0);  // 1,000 less the four payments
    // 2024 starts at 1000 although the opening is dated January 2025, and 2025 starts after the
    // four payments: 1000 - 4 x 250 = 0.
    EXPECT_EQ(stored(bank, "YearStartBalances").toString(), QStringLiteral("2024<colSep>1000<rowsep>2025<colSep>0"));
    // Once per file: nothing is marked at the next opening.
    ASSERT_TRUE(BalancesPending::MarkOpeningFieldsRecount());
    EXPECT_FALSE(BalancesPending::IsMarked());

    // Switched back to a type that shows it, the stored opening balance counts.
    db().execute(QStringLiteral("UPDATE Dorivori SET Type = ? WHERE ID = ?"),
                 {AccountTypes::code(AccountType::Bank), hidden.first()});
    ASSERT_TRUE(db().commit());
    // The stored 40 and the 250 of the row.
    EXPECT_EQ(calc(hidden.first(), BalanceKinds::Balance), QStringLiteral("290.00"));
}

TEST_F(BalanceComputationTest, YearStartsAndTheStoredBalanceCoverEveryRow) {
    // 2025 is left off the list on purpose, so that a row dated later than the last listed year
    // can be tried below.
    listYears({2022, 2023, 2024});
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 10});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 100, .date = "2022-06-01"});
    // Rows are committed before their balances are stored, as every writer
    // does: figures computed over pending rows are not stored.
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(calc(bank, BalanceKinds::Balance, ModYearSplit::EveryYear), QStringLiteral("110.00"));
    // Each entry is a year and the balance that year starts with: 2022 starts with the opening 10,
    // 2023 with 10 + 100 = 110, and 2024 with the same since 2023 has no rows.
    EXPECT_EQ(stored(bank, "YearStartBalances").toString(),
              QStringLiteral("2022<colSep>10<rowsep>2023<colSep>110<rowsep>2024<colSep>110"));
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 110);
    // Storing the figures commits them, so asking for a balance leaves no transaction open.
    EXPECT_FALSE(db().inTransaction());

    // Falls after the start of 2024, so it moves the balance to 160 but none of the year starts.
    ledger.transaction({.from = income, .to = bank, .amount = 50, .date = "2024-03-01"});
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(calc(bank, BalanceKinds::Balance, ModYearSplit::EveryYear), QStringLiteral("160.00"));
    EXPECT_EQ(stored(bank, "YearStartBalances").toString(),
              QStringLiteral("2022<colSep>10<rowsep>2023<colSep>110<rowsep>2024<colSep>110"));
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 160);
    // A listed year answers with its year start and an unlisted one with 0. The three special
    // values mean no single year and give the account's opening balance.
    EXPECT_DOUBLE_EQ(AccountBalances::GetStartingBalance(bank, {}, 2024), 110);
    EXPECT_DOUBLE_EQ(AccountBalances::GetStartingBalance(bank, {}, 2021), 0);
    for (qint64 year : {ModYearSplit::AllYears, ModYearSplit::AllTime, ModYearSplit::EveryYear})
        EXPECT_DOUBLE_EQ(AccountBalances::GetStartingBalance(bank, {}, year), 10);

    // A row dated after the latest listed year, then a change recomputed with
    // that latest year: the stored balance still counts every row.
    ledger.transaction({.from = income, .to = bank, .amount = 30, .date = "2025-01-10", .fiscalYear = 2025});
    ledger.transaction({.from = income, .to = bank, .amount = 5, .date = "2024-07-01"});
    ASSERT_TRUE(db().commit());
    // 160 + 30 + 5 = 195. Although 2024 is asked, the row of 2025 is included, because the stored
    // balance belongs to the account and not to the year.
    calc(bank, BalanceKinds::Balance, 2024);
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 195);
    EXPECT_EQ(stored(bank, "YearStartBalances").toString(),
              QStringLiteral("2022<colSep>10<rowsep>2023<colSep>110<rowsep>2024<colSep>110"));

    // An older year recomputes every year.
    db().execute(QStringLiteral("UPDATE Dorivori SET YearStartBalances = '' WHERE ID = ?"), {bank});
    ASSERT_TRUE(db().commit());
    // The column was emptied first, so all three entries coming back shows that they were rebuilt,
    // not just the year asked for.
    calc(bank, BalanceKinds::Balance, 2023);
    EXPECT_EQ(stored(bank, "YearStartBalances").toString(),
              QStringLiteral("2022<colSep>10<rowsep>2023<colSep>110<rowsep>2024<colSep>110"));

    // A row of a year before the first listed one (imported before the year
    // list was refreshed) is part of where the first listed year starts, so
    // a year's register ends at the balance.
    ledger.transaction({.from = income, .to = bank, .amount = 7, .date = "2020-05-01", .fiscalYear = 2020});
    ASSERT_TRUE(db().commit());
    // 195 + 7 = 202. The row of 2020 has no listed year of its own, so it is added to each start:
    // 10 becomes 17 and 110 becomes 117.
    EXPECT_EQ(calc(bank, BalanceKinds::Balance, ModYearSplit::EveryYear), QStringLiteral("202.00"));
    EXPECT_EQ(stored(bank, "YearStartBalances").toString(),
              QStringLiteral("2022<colSep>17<rowsep>2023<colSep>117<rowsep>2024<colSep>117"));

    // The latest year on Income: no figure and no write.
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 42 WHERE ID = ?"), {income});
    // The 42 set above is no real figure; finding it again afterwards proves that nothing was
    // written.
    EXPECT_EQ(calc(income, BalanceKinds::Balance, 2024), QString());
    EXPECT_DOUBLE_EQ(stored(income, "CurrentBalance").toDouble(), 42);
}

TEST_F(BalanceComputationTest, HistoricalDataCountForIncomeAndExpenseOnly) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 expense = ledger.account(AccountType::Expense);
    const qint64 income = ledger.account(AccountType::Income);
    // The month is stored as text without a day. The amount has a third decimal, so the results
    // also show the rounding to 25.00.
    for (qint64 id : {bank, expense, income})
        db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 25.004, '2024-3')"),
                     {id});
    EXPECT_EQ(
        calc(expense, BalanceKinds::ExplicitRange, ModYearSplit::AllTime, {}, false, {}, t(2024, 3, 1), t(2024, 3, 31)),
        QStringLiteral("25.00"));
    // A month's figure counts on its first day. A range starting on 2 March misses it entirely,
    // and no share is worked out for the remaining days.
    EXPECT_EQ(
        calc(expense, BalanceKinds::ExplicitRange, ModYearSplit::AllTime, {}, false, {}, t(2024, 3, 2), t(2024, 3, 31)),
        QStringLiteral(".00"));
    EXPECT_EQ(calc(income, BalanceKinds::Balance), QStringLiteral("25.00"));
    // The same historical row exists for the bank account but is ignored there.
    EXPECT_EQ(calc(bank, BalanceKinds::Balance), QStringLiteral(".00"));

    // In this mode DateInfo holds a year alone, which counts on 1 January: a range ending that day
    // includes it and one starting on the 2nd does not.
    Globals::SaveCompanySetting(QStringLiteral("HistoricalDataMode"), 1);
    db().execute(QStringLiteral("UPDATE HistoricalData SET DateInfo = '2023'"));
    EXPECT_EQ(
        calc(expense, BalanceKinds::ExplicitRange, ModYearSplit::AllTime, {}, false, {}, t(2022, 12, 1), t(2023, 1, 1)),
        QStringLiteral("25.00"));
    EXPECT_EQ(calc(expense, BalanceKinds::ExplicitRange, ModYearSplit::AllTime, {}, false, {}, t(2023, 1, 2),
                   t(2023, 12, 31)),
              QStringLiteral(".00"));
}

TEST_F(BalanceComputationTest, SubAccountsAndTheirCurrencies) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .startingBalance = 100, .currency = "CU-1111"});
    const qint64 child =
        ledger.account({.type = AccountType::Bank, .parent = parent, .startingBalance = 10, .currency = "CU-2222"});
    // Has no currency of its own, so it is taken to be in the default one when the tree is
    // converted.
    const qint64 grandchild = ledger.account({.type = AccountType::Bank, .parent = child, .startingBalance = 1});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = child, .amount = 20, .date = "2024-01-01", .currency = "CU-2222"});
    // A stored loop must not recurse for ever.
    db().execute(QStringLiteral("UPDATE Dorivori SET AccountAttachedTo = ? WHERE ID = ?"), {grandchild, parent});
    ASSERT_TRUE(db().commit());

    // The preference has to be on as well as the argument; either one alone does not add the
    // sub-accounts. The plain sum is 100 + (10 + 20) + 1 = 131, each account once in spite of the
    // loop.
    ModPrefs::IncludeSubAccountTotalsinTicker = true;
    // Empty currency: each sub-account in its own currency, added as it is.
    EXPECT_EQ(calc(parent, BalanceKinds::Balance, ModYearSplit::AllTime, {}, true), QStringLiteral("131.00"));
    // "trans": the sub-accounts convert into the parent's currency.
    EXPECT_EQ(calc(parent, BalanceKinds::Balance, ModYearSplit::AllTime, QStringLiteral("trans"), true),
              calc(parent, BalanceKinds::Balance, ModYearSplit::AllTime, QStringLiteral("CU-1111"), true));
    // One CU-2222 is worth two CU-1111, so the child's 30 becomes 60: 100 + 60 + 1 = 161.
    EXPECT_EQ(calc(parent, BalanceKinds::Balance, ModYearSplit::AllTime, QStringLiteral("trans"), true),
              QStringLiteral("161.00"));
    // The child's cache stays in its own currency whatever the parent asked.
    EXPECT_DOUBLE_EQ(stored(child, "CurrentBalance").toDouble(), 30);
    // With the preference off, asking for sub-accounts has no effect and the parent's own 100
    // remains.
    ModPrefs::IncludeSubAccountTotalsinTicker = false;
    EXPECT_EQ(calc(parent, BalanceKinds::Balance, ModYearSplit::AllTime, {}, true), QStringLiteral("100.00"));
    // Shared by all tests and not reset by the fixture, so it is put back by hand.
    ModPrefs::IncludeSubAccountTotalsinTicker = true;
}

// Rows a recurring item's Create or an import wrote carry no currency: they
// are in the default currency wherever they convert, as the register's
// "none" rows are, in an account of another currency as in a balance asked
// in one.
TEST_F(BalanceComputationTest, ARowWithoutACurrencyIsInTheDefaultCurrency) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 euros = ledger.account({.type = AccountType::Bank, .currency = "CU-2222"});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 20});
    ledger.transaction({.from = income, .to = euros, .amount = 20});
    ledger.transaction({.from = income, .to = euros, .amount = 20, .currency = "none"});
    ASSERT_TRUE(db().commit());
    // 20 in the default currency is 10 in CU-2222, which is worth twice as much.
    EXPECT_EQ(calc(bank, BalanceKinds::Balance, ModYearSplit::AllTime, QStringLiteral("CU-2222")),
              QStringLiteral("10.00"));
    // Both rows are converted on their way into the account, 10 each. An empty currency and the
    // word none are treated alike; taken as CU-2222 they would add up to 40.
    EXPECT_EQ(calc(euros, BalanceKinds::Balance), QStringLiteral("20.00"));
    EXPECT_DOUBLE_EQ(stored(euros, "CurrentBalance").toDouble(), 20);
    // All three rows are in the default currency, 60 in total, or 30 when asked in CU-2222.
    EXPECT_EQ(calc(income, BalanceKinds::Balance, ModYearSplit::AllTime, QStringLiteral("CU-2222")),
              QStringLiteral("30.00"));
    EXPECT_EQ(calc(income, BalanceKinds::Balance), QStringLiteral("60.00"));
}

TEST_F(BalanceComputationTest, GetMyBalanceAnswersFromTheCacheWhenItCan) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 5});
    const qint64 foreign = ledger.account({.type = AccountType::Bank, .startingBalance = 5, .currency = "CU-2222"});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 20, .date = "2024-01-01"});
    db().commit();
    // A zero cache recomputes and rewrites it.
    EXPECT_EQ(AccountBalances::GetMyBalance(bank, {}, {}), QStringLiteral("25.00"));
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 25);
    // A non-zero cache in the asked currency is answered as it is.
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1234.5 WHERE ID IN (?, ?)"), {bank, foreign});
    // 1234.5 differs from the real balance of 25 on purpose, so the answer tells whether it came
    // from the cache or was computed.
    EXPECT_EQ(AccountBalances::GetMyBalance(bank, {}, {}), QStringLiteral("1,234.50"));
    // Another currency ID (empty text included) recomputes.
    EXPECT_EQ(AccountBalances::GetMyBalance(foreign, {}, {}),
              AccountBalances::CalculateMyBalance(foreign, BalanceKinds::Balance, {}, {}, {}, false, {},
                                                  ModYearSplit::AllTime));
    // Set again because the recomputation just before may have replaced it.
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1234.5 WHERE ID = ?"), {foreign});
    // The currency is compared without regard to case, so the lower-case ID still matches and the
    // cache answers.
    EXPECT_EQ(AccountBalances::GetMyBalance(foreign, {}, QStringLiteral("cu-2222")), QStringLiteral("1,234.50"));
    // Income has no balance to show here, so the answer is empty text and not a zero.
    EXPECT_EQ(AccountBalances::GetMyBalance(income, {}, {}), QString());
    // The cache holds today's figure only. With a date the balance is computed, and before the row
    // of 1 January 2024 that is the opening 5.
    EXPECT_EQ(AccountBalances::GetMyBalance(bank, t(2023, 12, 31), {}), QStringLiteral("5.00"));
}

TEST_F(BalanceComputationTest, AWorkerCollectsItsCacheWritesForTheMainThread) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 5});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 20, .date = "2024-01-01"});
    db().commit();

    std::vector<BalanceCache::Write> collected;
    QString text;
    // Taken before the worker starts and handed to Store with the results, so the request carries
    // the moment it was asked and not the moment it ended.
    const BalanceCache::Token asked = BalanceCache::TakeToken();
    // The worker opens its own read-only connection, so it can compute figures but has to leave
    // the writing to the main thread. A failed assertion in here leaves only the lambda; the
    // collected list then stays empty and the size check below fails the test.
    std::thread worker([&] {
        db::Database readOnly;
        ASSERT_TRUE(readOnly.open(file.path(), db::Database::Mode::ReadOnly));
        text =
            AccountBalances::CalculateMyBalance(readOnly, BalanceCache::ForCurrentThread(), bank, BalanceKinds::Balance,
                                                {}, {}, {}, false, {}, ModYearSplit::EveryYear);
        // Taken inside the worker, because the writes were gathered for the thread that computed
        // them.
        collected = BalanceCache::TakeCollected();
    });
    // The text and the collected writes are filled without a lock, so they may be read only after
    // the join.
    worker.join();
    EXPECT_EQ(text, QStringLiteral("25.00"));
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 0);  // nothing written yet
    // One write carries both the balance and the year starts of the account.
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_TRUE(collected[0].hasCurrentBalance && collected[0].hasYearStarts);
    QObject context;
    std::vector<qint64> written;
    // Runs on the main thread, which owns the writing connection. The list of written accounts is
    // checked directly after the call, so the callback has to have run by the time Store returns.
    BalanceCache::Store({collected, asked, {}, {}, [&](const std::vector<qint64>& accounts) { written = accounts; }},
                        &context);
    EXPECT_EQ(written, (std::vector<qint64>{bank}));
    EXPECT_DOUBLE_EQ(stored(bank, "CurrentBalance").toDouble(), 25);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(BalanceComputationTest, CashTotalConvertsEachBankAndCashBalance) {
    // Asked before any account exists: the sum over no accounts is 0, not an error.
    EXPECT_DOUBLE_EQ(Globals::GetCashTotalAtDate(t(2025, 1, 1)), 0);
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 1234.5});
    // A sub-account counts as an account of its own: 1234.5 - 34.5 = 1200. It must be added once,
    // not again through its parent.
    ledger.account({.type = AccountType::Bank, .parent = bank, .startingBalance = -34.5});
    const qint64 cash = ledger.account({.type = AccountType::Cash, .startingBalance = 100, .currency = "CU-2222"});
    // Card and asset must stay out of the total, and their 999 would show at once if either were
    // counted.
    ledger.account({.type = AccountType::CreditCard, .startingBalance = 999});
    ledger.account({.type = AccountType::Asset, .startingBalance = 999});
    // Without a valid date the answer is 0 even though there are accounts with balances by now.
    EXPECT_DOUBLE_EQ(Globals::GetCashTotalAtDate(QDateTime()), 0);
    const double foreignInDefault =
        AccountBalances::GetStartingBalance(cash, QStringLiteral("CU-1111"), ModYearSplit::AllTime);
    EXPECT_DOUBLE_EQ(Globals::GetCashTotalAtDate(t(2025, 1, 1)), 1200 + foreignInDefault);
    EXPECT_DOUBLE_EQ(foreignInDefault, 200);
    // German texts swap the point and the comma, 1.234,50 for 1,234.50. The total has to stay the
    // same, so it may not depend on how a balance is written.
    PinnedLocale german("de_DE");
    EXPECT_DOUBLE_EQ(Globals::GetCashTotalAtDate(t(2025, 1, 1)), 1200 + foreignInDefault);
}

TEST_F(BalanceComputationTest, ValueOfATransactionForTheExport) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 incomeA = ledger.account(AccountType::Income);
    const qint64 incomeB = ledger.account(AccountType::Income);
    const qint64 expense = ledger.account(AccountType::Expense);
    const qint64 card = ledger.account(AccountType::CreditCard);
    const qint64 loan = ledger.account(AccountType::Liability);
    const qint64 deposit = ledger.transaction({.from = incomeA, .to = bank, .amount = 100, .date = "2024-01-01"});
    const qint64 purchase = ledger.transaction({.from = bank, .to = expense, .amount = 40, .date = "2024-01-02"});
    const qint64 charge = ledger.transaction({.from = card, .to = expense, .amount = 25, .date = "2024-01-03"});
    const qint64 payment = ledger.transaction({.from = bank, .to = card, .amount = 200, .date = "2024-01-04"});
    const qint64 borrowed = ledger.transaction({.from = loan, .to = bank, .amount = 1000, .date = "2024-01-05"});
    // Head and part pay into the same bank account from two income accounts, 60 + 40. The bank
    // account sees one deposit, the income accounts each see their own share.
    const qint64 head = ledger.transaction(
        {.from = incomeA, .to = bank, .amount = 60, .date = "2024-01-06", .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part =
        ledger.transaction({.from = incomeB, .to = bank, .amount = 40, .date = "2024-01-06", .attachedTo = head});
    // The reverse case: one expense paid from two accounts, 50 from the bank and 30 from the card.
    const qint64 buyHead = ledger.transaction(
        {.from = bank, .to = expense, .amount = 50, .date = "2024-01-07", .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = card, .to = expense, .amount = 30, .date = "2024-01-07", .attachedTo = buyHead});
    const qint64 self = ledger.transaction({.from = bank, .to = bank, .amount = 9, .date = "2024-01-08"});
    const QString bankName = stored(bank, "Name").toString();
    const QString split = QStringLiteral("- split -");
    struct Case {
        qint64 transaction, account;
        double value;
        bool include;
        QString other;
    };
    // The split's total appears once, on the head: 100 for the bank account, while the part gives
    // 0 and is left out. Seen from its own income account the part counts with 40. The expense
    // gets -(50 + 30) = -80. The two last cases, an account not in the transaction and an unknown
    // transaction, give 0 and are not included.
    const Case cases[] = {
        {deposit, bank, 100, true, stored(incomeA, "Name").toString()},
        {deposit, incomeA, 100, true, bankName},
        {purchase, bank, -40, true, stored(expense, "Name").toString()},
        {purchase, expense, -40, true, bankName},
        {charge, card, -25, true, stored(expense, "Name").toString()},
        {payment, card, 200, true, bankName},
        {payment, bank, -200, true, stored(card, "Name").toString()},
        {borrowed, loan, 1000, true, bankName},
        {borrowed, bank, 1000, true, stored(loan, "Name").toString()},
        {head, bank, 100, true, split},
        {part, bank, 0, false, split},
        {head, incomeA, 60, true, bankName},
        {part, incomeB, 40, true, split},
        {buyHead, expense, -80, true, split},
        {self, bank, 9, true, bankName},
        {deposit, expense, 0, false, QStringLiteral("untouched")},
        {9999, bank, 0, false, QStringLiteral("untouched")},
    };
    for (const Case& c : cases) {
        // Both outputs start with a value the call has to change where it matters: a false include
        // must have been set by the call, and the word untouched shows where the other name was
        // left alone.
        bool include = true;
        QString other = QStringLiteral("untouched");
        EXPECT_DOUBLE_EQ(AccountBalances::ValueForAccount(c.transaction, c.account, include, other), c.value)
            << c.transaction << "/" << c.account;
        EXPECT_EQ(include, c.include) << c.transaction << "/" << c.account;
        EXPECT_EQ(other, c.other) << c.transaction << "/" << c.account;
    }
}
