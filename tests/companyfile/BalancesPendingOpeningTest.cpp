#include "OpeningFixture.h"

#include "companyfile/CompanySchema.h"
#include "data/AccountBalances.h"
#include "data/AfterChange.h"
#include "data/BalanceCache.h"
#include "data/BalancesPending.h"
#include "data/LedgerDuplicate.h"
#include "data/LedgerRemovals.h"
#include "data/RowCurrencies.h"
#include "format/ModCurrency.h"
#include "support/LedgerBuilder.h"

#include <functional>

namespace {

// Stands for a session killed after an action's commit: the recalculation is
// asked for and never stored.
class NeverStores : public BalanceRecalculator {
public:
    void recalculate(qint64, qint64) override { ++requests; }
    int requests = 0;
};

class BalancesPendingOpeningTest : public OpeningFixture {
protected:
    void SetUp() override {
        OpeningFixture::SetUp();
        AfterChange::setRecalculator(&never);
    }
    void TearDown() override {
        AfterChange::reset();
        OpeningFixture::TearDown();
    }

    static db::Database& db() { return core().db(); }
    LedgerBuilder ledger;
    // The accounts listed as owed, as another connection reads them.
    QString mark(const QString& file) const {
        return readFrom(file, QStringLiteral("SELECT SettingStringValue FROM CompanySettings WHERE SettingName = ?"),
                        {BalancesPending::kAccountsSettingName})
            .toString();
    }
    // The explanations of the windows shown, in order.
    std::string windowsShown() const {
        QStringList windows;
        for (const auto& shown : ui.shown)
            windows << shown.explanation;
        return windows.join(QStringLiteral(" | ")).toStdString();
    }
    // Commits what the test wrote and opens the file again as a start with
    // the file named does: no currency table loaded yet, and only that
    // opening's windows listed.
    bool openedAgain(const QString& file) {
        if (!db().commit())
            return false;
        core().OrdersDB.reset();
        ModCurrency::reset();
        ui.shown.clear();
        ui.progressShown = 0;
        return core().LoadDataBase(file, false, false);
    }
    static double storedOnDisk(const QString& file, qint64 id) {
        db::Database other;
        EXPECT_TRUE(other.open(file, db::Database::Mode::ReadOnly));
        return other.scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {id}).toDouble();
    }

    NeverStores never;
};

}  // namespace

// The action commits its rows, the session ends before the recalculated
// balances are stored; the next opening puts every stored balance right.
TEST_F(BalancesPendingOpeningTest, AnOpeningAfterAKillBetweenTheTwoCommitsRecomputesEveryStoredBalance) {
    struct Ids {
        qint64 bank, card, expense, paid, toCard;
    };
    struct Case {
        const char* name;
        std::function<bool(const Ids&)> act;
        double bankAfter;
    };
    const std::vector<Case> cases{
        {"a removed transaction", [](const Ids& ids) { return Globals::RemoveTransaction(ids.paid, false, false); },
         80.0},
        {"a removed account", [](const Ids& ids) { return Globals::RemoveAccount(ids.card); }, 70.0},
        {"a duplicated transaction",
         [](const Ids& ids) { return Globals::DuplicateTransaction(ids.paid, false, false); }, 20.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeCompany(QStringLiteral("Kill %1.rudo").arg(++n));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        Ids ids{};
        ids.bank = ledger.account(AccountType::Bank);
        ids.card = ledger.account(AccountType::CreditCard);
        const qint64 income = ledger.account(AccountType::Income);
        ids.expense = ledger.account(AccountType::Expense);
        ledger.transaction({.from = income, .to = ids.bank, .amount = 100, .date = QStringLiteral("2024-05-01 00:00:00")});
        ids.paid = ledger.transaction({.from = ids.bank, .to = ids.expense, .amount = 30, .date = QStringLiteral("2025-02-01 00:00:00")});
        ids.toCard = ledger.transaction({.from = ids.bank, .to = ids.card, .amount = 20, .date = QStringLiteral("2025-02-02 00:00:00")});
        db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2024), (2025)"));
        // The stored balances as the last recalculation left them.
        db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 50 WHERE ID = ?"), {ids.bank});
        db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = -20 WHERE ID = ?"), {ids.card});
        ASSERT_TRUE(db().commit());
        // Every other stored balance current too: only the action's accounts
        // are owed.
        ASSERT_TRUE(BalancesPending::RecomputeAll());

        never.requests = 0;
        ASSERT_TRUE(c.act(ids));
        EXPECT_GT(never.requests, 0);
        // The mark went to disk with the rows, naming the bank among the
        // accounts; the balances did not follow.
        EXPECT_TRUE(mark(file).split(QLatin1Char(',')).contains(QString::number(ids.bank))) << mark(file).toStdString();
        EXPECT_DOUBLE_EQ(storedOnDisk(file, ids.bank), 50.0);
        core().OrdersDB.reset();

        ui.shown.clear();
        ui.progressShown = 0;
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        EXPECT_EQ(ui.progressShown, 1);
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_FALSE(db().inTransaction());
        EXPECT_TRUE(mark(file).isEmpty());
        EXPECT_DOUBLE_EQ(storedOnDisk(file, ids.bank), c.bankAfter);
        expectEveryStoredBalanceCurrent();

        // Once recomputed, the next opening has nothing to do.
        core().OrdersDB.reset();
        ui.progressShown = 0;
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        EXPECT_EQ(ui.progressShown, 0);
        core().OrdersDB.reset();
    }
}

// A row stored without a currency into an account kept in another currency
// is in that account's currency: the first opening writes it into the row and
// recomputes the stored balances of both its accounts, once.
TEST_F(BalancesPendingOpeningTest, RowsWithoutACurrencyGetTheirAccountsAndTheirBalancesAreRecomputedOnce) {
    const QString file = makeCompany(QStringLiteral("Currencies.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-2222", "C$", "CAD", "0.72"}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    ModCurrency::savecurrenciestodb();
    const qint64 dollars = ledger.account({.type = AccountType::Bank, .currentBalance = 72});
    const qint64 canadian = ledger.account({.type = AccountType::Bank, .currency = "CU-2222", .currentBalance = 72});
    const qint64 income = ledger.account(AccountType::Income);
    // An earlier version's recurring item's Create wrote them without a
    // currency, and that version knew no step that gives them one.
    ledger.transaction({.from = income, .to = dollars, .amount = 72});
    ledger.transaction({.from = income, .to = canadian, .amount = 72});
    db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"), {RowCurrencies::kWrittenName});
    ASSERT_TRUE(db().commit());
    core().OrdersDB.reset();
    ModCurrency::reset();

    ui.progressShown = 0;
    ui.shown.clear();
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    // One window, shown once: it counts the rows given a currency, then
    // tells the balances recomputed.
    EXPECT_EQ(ui.progressShown, 1);
    EXPECT_EQ(windowsShown(), (QStringList{CompanySchema::processYearsLabel(),
                                           QStringLiteral("Transactions given the currency of their accounts: 1"),
                                           QStringLiteral("Updating account balances...")})
                                  .join(QStringLiteral(" | "))
                                  .toStdString());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_DOUBLE_EQ(storedOnDisk(file, canadian), 72.0);
    EXPECT_DOUBLE_EQ(storedOnDisk(file, dollars), 72.0);
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE Currency = 'CU-2222'"), {})
                  .toLongLong(),
              1);
    EXPECT_TRUE(mark(file).isEmpty());

    // Listed once: the stored balance is left alone from then on.
    db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1 WHERE ID = ?"), {canadian});
    ASSERT_TRUE(db().commit());
    core().OrdersDB.reset();
    ui.progressShown = 0;
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    EXPECT_EQ(ui.progressShown, 0);
    EXPECT_DOUBLE_EQ(storedOnDisk(file, canadian), 1.0);
    core().OrdersDB.reset();
    ModCurrency::reset();
}

// The first opening of a file of an older version sums every account for the
// years it lists, in the file's own currencies, and that one summing is the
// recomputation the currency step owes its accounts: nothing is summed twice.
TEST_F(BalancesPendingOpeningTest, AnOlderFilesFirstOpeningSumsEveryAccountOnceInItsOwnCurrencies) {
    const QString years = CompanySchema::processYearsLabel();
    const QString count = QStringLiteral("Transactions given the currency of their accounts: 1");
    struct Case {
        const char* name;
        bool currencyStepDone;
        QStringList windows;
    };
    const std::vector<Case> cases{
        {"rows still without a currency", false, {years, count, years}},
        {"every row with its currency", true, {years}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeCompany(QStringLiteral("Older %1.rudo").arg(++n));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-2222", "C$", "CAD", "0.72"}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        ModCurrency::savecurrenciestodb();
        const qint64 canadian = ledger.account({.type = AccountType::Bank, .currency = "CU-2222"});
        const qint64 income = ledger.account(AccountType::Income);
        // 72.00 dollars are 100.00 Canadian dollars.
        ledger.transaction({.from = income, .to = canadian, .amount = 72, .currency = "CU-1111"});
        if (c.currencyStepDone)
            ledger.transaction({.from = income, .to = canadian, .amount = 72, .currency = "CU-2222"});
        else
            ledger.transaction({.from = income, .to = canadian, .amount = 72});
        db().execute(QStringLiteral("UPDATE Transactions SET Currency = NULL WHERE Currency = ''"));
        if (!c.currencyStepDone)
            db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"),
                         {RowCurrencies::kWrittenName});
        db().execute(QStringLiteral("DELETE FROM DatabaseVersion"));
        ASSERT_TRUE(openedAgain(file));
        // One window for the opening, shown once, going from step to step.
        EXPECT_EQ(ui.progressShown, 1);
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_EQ(windowsShown(), c.windows.join(QStringLiteral(" | ")).toStdString());
        EXPECT_DOUBLE_EQ(storedOnDisk(file, canadian), 172.0);
        EXPECT_TRUE(mark(file).isEmpty());
        core().OrdersDB.reset();
        ModCurrency::reset();
    }
}

// Rows without a currency in the accounts of two other currencies, in a file
// of this version and in one of an older version: the progress window
// counts the rows as they are written, each currency's a range of IDs at a
// time (one row lies far beyond the others), and the opening leaves every
// stored balance as the rows sum now, nothing owed.
TEST_F(BalancesPendingOpeningTest, TheCountGrowsAsEachCurrencysRowsAreWritten) {
    const QString balances = QStringLiteral("Updating account balances...");
    const QString years = CompanySchema::processYearsLabel();
    const auto given = [](int rows) {
        return QStringLiteral("Transactions given the currency of their accounts: %1").arg(rows);
    };
    struct Case {
        const char* name;
        bool olderVersion;
        QStringList windows;
    };
    const std::vector<Case> cases{
        {"this version", false, {years, given(2), given(3), given(4), balances}},
        {"an older version", true, {years, given(2), given(3), given(4), years}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeCompany(QStringLiteral("Two currencies %1.rudo").arg(++n));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        ModCurrency::setcurrencies(
            {{"CU-1111", "$", "USD", "1"}, {"CU-2222", "C$", "CAD", "0.72"}, {"CU-3333", "E", "EUR", "1.25"}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        ModCurrency::savecurrenciestodb();
        const qint64 canadian = ledger.account({.type = AccountType::Bank, .currency = "CU-2222"});
        const qint64 euro = ledger.account({.type = AccountType::Bank, .currency = "CU-3333"});
        const qint64 dollars = ledger.account(AccountType::Bank);
        const qint64 income = ledger.account(AccountType::Income);
        ledger.transaction({.from = income, .to = canadian, .amount = 72});
        ledger.transaction({.from = canadian, .to = dollars, .amount = 10});
        ledger.transaction({.from = income, .to = euro, .amount = 40});
        // A row the step leaves alone: no account of another currency.
        ledger.transaction({.from = income, .to = dollars, .amount = 5});
        const qint64 far = ledger.transaction({.from = income, .to = canadian, .amount = 8});
        const QString columns = QStringLiteral(
            "TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, Payee, DateCreated, Amount, ExchangeRate, "
            "Currency, Reconciled");
        db().execute(QStringLiteral("INSERT INTO Transactions (ID, %1) SELECT ?, %1 FROM Transactions WHERE ID = ?")
                         .arg(columns),
                     {far + 200000, far});
        db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {far});
        db().execute(QStringLiteral("UPDATE Transactions SET Currency = NULL"));
        db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"),
                     {RowCurrencies::kWrittenName});
        if (c.olderVersion)
            db().execute(QStringLiteral("DELETE FROM DatabaseVersion"));
        ASSERT_TRUE(openedAgain(file));
        EXPECT_EQ(windowsShown(), c.windows.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(ui.progressShown, 1);
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_EQ(readFrom(file, QStringLiteral("SELECT group_concat(coalesce(Currency, '-'), ' ') FROM (SELECT "
                                                "Currency FROM Transactions ORDER BY ID)"))
                      .toString()
                      .toStdString(),
                  "CU-2222 CU-2222 CU-3333 - CU-2222");
        // 10.00 Canadian dollars are 7.20 dollars; 40.00 euros are 50.00.
        EXPECT_DOUBLE_EQ(storedOnDisk(file, canadian), 70.0);
        EXPECT_DOUBLE_EQ(storedOnDisk(file, dollars), 12.2);
        EXPECT_DOUBLE_EQ(storedOnDisk(file, euro), 40.0);
        expectEveryStoredBalanceCurrent();
        EXPECT_TRUE(mark(file).isEmpty());
        core().OrdersDB.reset();
        ModCurrency::reset();
    }
}
