#include "data/THRcalculateAccountBalance.h"

#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "data/AccountBalances.h"
#include "data/BalanceKinds.h"
#include "data/BalancesPending.h"
#include "data/LedgerMoney.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "data/ModPrefs.h"

#include "LedgerFixture.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QTimer>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

// Runs the real stored-balance workers against the temporary company file.
class THRcalculateAccountBalanceTest : public LedgerFixture {
protected:
    THRcalculateAccountBalanceTest() { AfterChange::setRecalculator(nullptr); }
    ~THRcalculateAccountBalanceTest() override {
        release = true;
        workers().waitForAll();
        workers().setComputation(nullptr);
        settle();
    }
    static StoredBalanceWorkers& workers() { return StoredBalanceWorkers::instance(); }
    // Waits for every run and lets their results reach the main thread.
    static void settle() {
        workers().waitForAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    double storedElsewhere(qint64 id, const char* column = "CurrentBalance") {
        db::Database other;
        EXPECT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
        return other.scalar(QStringLiteral("SELECT %1 FROM Dorivori WHERE ID = ?").arg(QLatin1String(column)), {id})
            .toDouble();
    }
    // A computation that waits for `release` and then stores `value`.
    void blockingComputation() {
        workers().setComputation([this](BackgroundJob::Context&, qint64 account, qint64 year) {
            years.push_back(year);
            const double value = ++started == 1 ? 111.0 : 222.0;
            while (value == 111.0 && !release)
                QThread::msleep(2);
            BalanceCache::Write w;
            w.accountID = account;
            w.hasCurrentBalance = true;
            w.currentBalance = value;
            return std::vector<BalanceCache::Write>{w};
        });
    }
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    std::vector<qint64> years;  // written by one run at a time
};

}  // namespace

TEST_F(THRcalculateAccountBalanceTest, StoresTheFullRecomputationAndListsTheAccountOnceAfterItIsCommitted) {
    const qint64 bank = ledger.account(AccountType::Bank), income = ledger.account(AccountType::Income),
                 card = ledger.account(AccountType::CreditCard);
    ledger.transaction({.from = income, .to = bank, .amount = 100, .date = "2024-05-01 00:00:00"});
    ledger.transaction({.from = bank, .to = card, .amount = 30, .date = "2025-02-01 00:00:00"});
    db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2024), (2025)"));
    commit();

    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);  // a second change before the tick
    Globals::UpdateAccountBalances(income, ModYearSplit::EveryYear, false);
    Globals::UpdateAccountBalances(card, ModYearSplit::EveryYear, true);
    EXPECT_TRUE(main.log.contains(QStringLiteral("main.IRFLoadTransactions")));  // at once, not waiting
    settle();

    QVector<qint64> listed = Globals::AccountBalanceUpdatedID();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QVector<qint64>{bank, income, card}));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 70.0);
    EXPECT_DOUBLE_EQ(storedElsewhere(card), -30.0);  // a card owes what it paid
    // The worker's figures are those the main thread computes itself.
    BalanceCache::CollectingSink sink;
    EXPECT_EQ(AccountBalances::CalculateMyBalance(db(), sink, bank, BalanceKinds::Balance, {}, {}, {}, false, {},
                                                  ModYearSplit::AllTime),
              QStringLiteral("70.00"));
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT YearStartBalances FROM Dorivori WHERE ID = ?"), {bank})
                     .toString()
                     .isEmpty());

    main.log.clear();
    EXPECT_TRUE(Globals::CheckUpdateAccountListBalances());
    EXPECT_EQ(main.log, (QStringList{QStringLiteral("main.UpdateBalances"), QStringLiteral("main.RepaintList")}));
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
}

TEST_F(THRcalculateAccountBalanceTest, StartingAgainCancelsTheFirstRunAndOnlyTheLastRunsFiguresAreWritten) {
    const qint64 bank = ledger.account(AccountType::Bank);
    commit();
    blockingComputation();
    Globals::UpdateAccountBalances(bank, 2025, true);
    while (started < 1)
        QThread::msleep(1);
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);  // the first run is still going
    while (started < 2)
        QThread::msleep(1);
    // The second run ends first and is stored.
    EXPECT_TRUE(waitForWork([&] { return storedElsewhere(bank) == 222.0; }));
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 222.0);
    // The first run ends late: its figures are dropped.
    release = true;
    settle();
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 222.0);
    EXPECT_EQ(Globals::AccountBalanceUpdatedID(), (QVector<qint64>{bank}));
    // The replacing run covered every year the first one was asked for.
    EXPECT_EQ(years, (std::vector<qint64>{2025, ModYearSplit::EveryYear}));
}

TEST_F(THRcalculateAccountBalanceTest, ResultsWaitWhileAnotherActionsWritesArePending) {
    const qint64 bank = ledger.account(AccountType::Bank);
    commit();
    blockingComputation();
    release = true;
    db().execute(QStringLiteral("UPDATE Dorivori SET Name = 'pending' WHERE ID = ?"), {bank});
    Globals::UpdateAccountBalances(bank, 2025, true);
    settle();
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
    EXPECT_TRUE(db().inTransaction());  // nothing committed the other action's write
    db().rollback();
    // The waiting figures are stored at the next try after the rollback.
    ASSERT_TRUE(waitForWork([&] { return !Globals::AccountBalanceUpdatedID().isEmpty(); }));
    EXPECT_EQ(Globals::AccountBalanceUpdatedID(), (QVector<qint64>{bank}));
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 111.0);
}

TEST_F(THRcalculateAccountBalanceTest, ClosingTheCompanyWhileItRunsIsSafe) {
    const qint64 bank = ledger.account(AccountType::Bank);
    commit();
    blockingComputation();
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    while (started < 1)
        QThread::msleep(1);
    AppCore& app = AppCore::instance();
    std::unique_ptr<db::Database> closed = std::move(app.OrdersDB);
    closed->close();
    release = true;
    settle();
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
    EXPECT_TRUE(ui.shown.isEmpty());
    // Reopened, the file holds nothing from the run.
    app.OrdersDB = std::make_unique<db::Database>();
    ASSERT_TRUE(app.OrdersDB->open(file.path()));
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 0.0);
}

TEST_F(THRcalculateAccountBalanceTest, AFailedComputationIsReportedOnTheMainThreadAndListsNothing) {
    const qint64 bank = ledger.account(AccountType::Bank);
    commit();
    workers().setComputation([](BackgroundJob::Context&, qint64, qint64) -> std::vector<BalanceCache::Write> {
        throw OutOfBoundsException();
    });
    const bool warnings = ModPrefs::ShowErrorWarnings;
    ModPrefs::ShowErrorWarnings = true;
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    settle();
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Tallymoor has encountered an OutOfBoundsException error"));
    ModPrefs::ShowErrorWarnings = warnings;
}

namespace {

// The balances-pending list as another connection sees it: only what is
// committed counts.
class BalancesPendingMarkTest : public THRcalculateAccountBalanceTest {
protected:
    void mark(const QVector<qint64>& accounts) {
        BalancesPending::MarkAccounts(db(), accounts);
        commit();
    }
    QVector<qint64> markedElsewhere() {
        db::Database other;
        EXPECT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
        QVector<qint64> out = BalancesPending::MarkedAccounts(other);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<BalanceCache::Write> balanceOf(qint64 account, double value) {
        BalanceCache::Write w;
        w.accountID = account;
        w.hasCurrentBalance = true;
        w.currentBalance = value;
        return {w};
    }
    // Lets results in until the account is listed as stored.
    static void deliveredFor(qint64 account) {
        for (int i = 0; i < 2000 && !Globals::AccountBalanceUpdatedID().contains(account); ++i) {
            QThread::msleep(1);
            QCoreApplication::sendPostedEvents();
        }
        ASSERT_TRUE(Globals::AccountBalanceUpdatedID().contains(account));
    }
};

}  // namespace

TEST_F(BalancesPendingMarkTest, EachAccountsStoredFiguresTakeItOffTheListInTheSameCommit) {
    const qint64 bank = ledger.account(AccountType::Bank), income = ledger.account(AccountType::Income);
    commit();
    mark({bank, income});
    workers().setComputation([this, bank](BackgroundJob::Context&, qint64 id, qint64) {
        if (id != bank)
            return balanceOf(id, 3.0);
        while (!release)
            QThread::msleep(2);
        return balanceOf(bank, 70.0);
    });
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    Globals::UpdateAccountBalances(income, ModYearSplit::EveryYear, true);
    deliveredFor(income);
    // The bank's figures are still to come: its stored balance is behind.
    EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
    release = true;
    settle();
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 70.0);
    EXPECT_TRUE(markedElsewhere().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(BalancesPendingMarkTest, FiguresAskedForBeforeTheAccountWasNamedAgainAreDroppedAndLeaveItListed) {
    const qint64 bank = ledger.account(AccountType::Bank);
    commit();
    mark({bank});
    workers().setComputation([this](BackgroundJob::Context&, qint64 id, qint64) {
        while (!release)
            QThread::msleep(2);
        return balanceOf(id, 5.0);
    });
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    // Another action names the bank while the run reads the older rows.
    mark({bank});
    release = true;
    settle();
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 0.0);
    EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
    // Its own run settles it.
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    settle();
    EXPECT_TRUE(markedElsewhere().isEmpty());
}

TEST_F(BalancesPendingMarkTest, FiguresThatAreNeverStoredKeepTheMark) {
    const qint64 bank = ledger.account(AccountType::Bank), cash = ledger.account(AccountType::Cash);
    commit();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const std::vector<Case> cases{
        {"the run fails",
         [&] {
             workers().setComputation([](BackgroundJob::Context&, qint64, qint64) -> std::vector<BalanceCache::Write> {
                 throw OutOfBoundsException();
             });
         },
         [] {}},
        {"the write fails",
         [&] {
             db().execute(QStringLiteral("CREATE TRIGGER injected BEFORE UPDATE OF CurrentBalance ON Dorivori "
                                         "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
             commit();
         },
         [&] {
             db().execute(QStringLiteral("DROP TRIGGER injected"));
             commit();
         }},
        {"the commit is refused",
         [&] { BalanceCache::SetStoreRefused([] { return true; }); },
         [] { BalanceCache::SetStoreRefused(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark({bank});
        workers().setComputation([](BackgroundJob::Context&, qint64 id, qint64) { return balanceOf(id, 5.0); });
        c.arrange();
        Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
        settle();
        EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
        EXPECT_FALSE(db().inTransaction());
        c.undo();
        // Another account's figures leave the bank listed; a later run that
        // stores the bank's takes it off.
        workers().setComputation([](BackgroundJob::Context&, qint64 id, qint64) { return balanceOf(id, 9.0); });
        Globals::UpdateAccountBalances(cash, ModYearSplit::EveryYear, true);
        settle();
        EXPECT_DOUBLE_EQ(storedElsewhere(cash), 9.0);
        EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
        Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
        settle();
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), 9.0);
        EXPECT_TRUE(markedElsewhere().isEmpty());
    }
}

// A save's figures are asked for after its commit; a later save into the same
// account that fails (a full disk at its balances-pending write or its commit)
// leaves the marks as they were, so the earlier run still stores its figures
// and takes the accounts off the list. A failure before the mark is the
// control.
TEST_F(BalancesPendingMarkTest, AFailedActionLeavesTheFiguresOfAnEarlierSaveToBeStored) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 100});
    const qint64 income = ledger.account(AccountType::Income), card = ledger.account(AccountType::CreditCard);
    commit();
    ASSERT_TRUE(BalancesPending::RecomputeAll());
    // The runs read what is committed once released: the first save's row.
    workers().setComputation([this](BackgroundJob::Context& ctx, qint64 id, qint64 year) {
        while (!release)
            QThread::msleep(2);
        THRcalculateAccountBalance run;
        run.MyAccountForID = id;
        run.FiscalYearSelectionToDealWith = year;
        return run.Run(ctx).value_or(std::vector<BalanceCache::Write>{});
    });
    const auto save = [this](qint64 from, qint64 to, double amount) {
        return LedgerAction::Run([&](db::Database&, LedgerAction::Owed& owed) {
            ledger.transaction({.from = from, .to = to, .amount = amount, .date = "2025-03-01 00:00:00"});
            owed.add(from, 2025);
            owed.add(to, 2025);
            return true;
        });
    };
    const auto refuseTheCommit = [this] {
        sqlite3_commit_hook(db().handle(), [](void*) { return 1; }, nullptr);
    };
    const struct {
        const char* where;
        std::function<void()> plant;
    } cases[] = {
        {"the row's write, before the mark",
         [this] { db().plantFailure(db::Database::PlantedFailure{"INSERT INTO Transactions", 13, true}); }},
        {"the balances-pending write",
         [this] { db().plantFailure(db::Database::PlantedFailure{"UPDATE CompanySettings", 13, false}); }},
        {"the balances-pending write on a full disk",
         [this] { db().plantFailure(db::Database::PlantedFailure{"UPDATE CompanySettings", 13, true}); }},
        {"the commit", refuseTheCommit},
    };
    double expected = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        release = false;
        ASSERT_TRUE(save(income, bank, 10));
        expected += 10;
        c.plant();
        ui.shown.clear();
        EXPECT_FALSE(save(bank, card, 20));
        sqlite3_commit_hook(db().handle(), nullptr, nullptr);
        db().plantFailure(std::nullopt);
        EXPECT_EQ(ui.messages().size(), 1);  // the database error
        release = true;
        settle();
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), expected);
        EXPECT_TRUE(markedElsewhere().isEmpty());
        // What the account list shows, straight from the stored balance.
        EXPECT_EQ(AccountBalances::GetMyBalanceWithoutRows(db(), bank, {}, {}),
                  std::optional<QString>(LedgerMoney::moneyText(expected)));
        EXPECT_FALSE(db().inTransaction());
        Globals::CheckUpdateAccountListBalances();
    }
}

namespace {

// The runs' results wait while another action's writes are pending; the
// first run stores 111 and the later ones, held until `release`, 222.
class DeferredResultTest : public BalancesPendingMarkTest {
protected:
    DeferredResultTest() {
        bank = ledger.account(AccountType::Bank);
        other = ledger.account(AccountType::Cash);
        commit();
    }
    // The first run's figures arrive while another action's write is
    // pending, and wait.
    void firstRunWaits() {
        mark({bank});
        started = 0;
        release = false;
        years.clear();
        workers().setComputation([this](BackgroundJob::Context&, qint64 id, qint64 year) {
            years.push_back(year);
            const int n = ++started;
            while (n > 1 && !release)
                QThread::msleep(2);
            return balanceOf(id, n == 1 ? 111.0 : 222.0);
        });
        db().execute(QStringLiteral("UPDATE Dorivori SET Name = 'pending' WHERE ID = ?"), {other});
        Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
        settle();
        ASSERT_TRUE(db().inTransaction());
    }
    // Lets the wait for the other action run out: the waiting figures are
    // tried again on a timer due within a tenth of a second, and timers fire
    // in the order they are due, however late the event loop takes them. A
    // timer due after three such tries marks the moment.
    static void retried() {
        bool passed = false;
        QObject moment;
        QTimer::singleShot(360, Qt::PreciseTimer, &moment, [&passed] { passed = true; });
        ASSERT_TRUE(waitForWork([&] { return passed; }));
    }
    qint64 bank = 0, other = 0;
};

}  // namespace

// The checks made when a run's figures arrive are made again when they are
// stored after waiting: what changed meanwhile decides.
TEST_F(DeferredResultTest, AWaitingResultIsCheckedAgainWhenItIsStored) {
    const struct {
        const char* meanwhile;
        std::function<void()> act;
    } cases[] = {
        {"an action names the account again", [this] { mark({bank}); }},
        {"an action names it and asks for a run that is still going",
         [this] {
             mark({bank});
             Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
         }},
        {"every run is dropped", [] { workers().cancelAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        firstRunWaits();
        db().rollback();
        c.act();
        retried();
        // The older figures are neither stored nor take the account off.
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), 0.0);
        EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
        EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
        release = true;
        settle();
        // A current run stores and settles.
        Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
        settle();
        EXPECT_GT(storedElsewhere(bank), 0.0);
        EXPECT_TRUE(markedElsewhere().isEmpty());
        db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 0 WHERE ID = ?"), {bank});
        commit();
        Globals::CheckUpdateAccountListBalances();
    }
}

// A request made while an earlier run's figures wait covers every year: the
// waiting figures may never be stored, and the latest-year shortcut would
// start from the year start they were to rewrite.
TEST_F(DeferredResultTest, ARequestWhileFiguresWaitCoversEveryYear) {
    firstRunWaits();
    Globals::UpdateAccountBalances(bank, 2025, true);
    release = true;
    settle();
    db().rollback();
    retried();
    EXPECT_EQ(years, (std::vector<qint64>{ModYearSplit::EveryYear, ModYearSplit::EveryYear}));
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 222.0);
    EXPECT_TRUE(markedElsewhere().isEmpty());
    // Once stored, a request for one year is a request for that year.
    Globals::UpdateAccountBalances(bank, 2025, true);
    settle();
    EXPECT_EQ(years.back(), 2025);
}

// The account editor and the fiscal-year pass store fresh figures on the
// main thread after their change; a run asked before the change must not
// overwrite them.
TEST_F(BalancesPendingMarkTest, AnOlderRunNeverOverwritesFiguresTheCallerStored) {
    const qint64 bank = ledger.account(AccountType::Bank), income = ledger.account(AccountType::Income);
    commit();
    mark({bank});
    workers().setComputation([this](BackgroundJob::Context&, qint64 id, qint64) {
        while (!release)
            QThread::msleep(2);
        return balanceOf(id, 111.0);
    });
    Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
    ASSERT_TRUE(LedgerAction::Run([&](db::Database&, LedgerAction::Owed& owed) {
        owed.recomputedByCaller();
        owed.add(bank, ModYearSplit::EveryYear);
        ledger.transaction({.from = income, .to = bank, .amount = 70, .date = "2025-02-01 00:00:00"});
        return true;
    }));
    AccountBalances::CalculateMyBalance(bank, BalanceKinds::Balance, {}, {}, {}, false, {}, ModYearSplit::EveryYear);
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 70.0);
    EXPECT_TRUE(markedElsewhere().isEmpty());
    release = true;
    settle();
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 70.0);
    EXPECT_TRUE(markedElsewhere().isEmpty());
}

// A read that fails in a run looks like nothing else: no figures are stored
// from it and the account stays listed, until a run that reads everything.
TEST_F(BalancesPendingMarkTest, ARunWhoseReadsFailLeavesTheAccountListed) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 10});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 20, .date = "2025-02-01 00:00:00"});
    db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2025)"));
    commit();
    for (const char* table : {"Transactions", "FiscalYears"}) {
        SCOPED_TRACE(table);
        mark({bank});
        db().execute(QStringLiteral("ALTER TABLE %1 RENAME TO Unreadable").arg(QLatin1String(table)));
        commit();
        Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
        settle();
        EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
        EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), 0.0);
        db().execute(QStringLiteral("ALTER TABLE Unreadable RENAME TO %1").arg(QLatin1String(table)));
        commit();
        Globals::UpdateAccountBalances(bank, ModYearSplit::EveryYear, true);
        settle();
        EXPECT_TRUE(markedElsewhere().isEmpty());
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), 30.0);
        db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 0, YearStartBalances = NULL"));
        commit();
        Globals::CheckUpdateAccountListBalances();
    }
}

// The opening's repair takes off only the accounts it recomputed; one whose
// rows cannot be read stays listed and the failure is shown.
TEST_F(BalancesPendingMarkTest, TheRepairSettlesOnlyTheAccountsItRecomputed) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 10});
    const qint64 cash = ledger.account({.type = AccountType::Cash, .startingBalance = 4});
    commit();
    const struct {
        const char* mark;
        std::function<void()> arrange;
    } cases[] = {
        {"listed accounts", [&] { mark({bank, cash}); }},
        {"the whole-file mark",
         [&] {
             BalancesPending::Mark(db());
             commit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        c.arrange();
        AccountBalances::SetBeforeRowsAreRead([bank](db::Database& conn, qint64 id) {
            if (id == bank)
                conn.execute(QStringLiteral("SELECT * FROM \"a damaged page\""));
        });
        ui.shown.clear();
        EXPECT_FALSE(BalancesPending::RecomputeIfMarked());
        AccountBalances::SetBeforeRowsAreRead(nullptr);
        EXPECT_EQ(ui.messages().size(), 1);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
        EXPECT_DOUBLE_EQ(storedElsewhere(cash), 4.0);
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), 0.0);
        // The next repair reads it.
        EXPECT_TRUE(BalancesPending::RecomputeIfMarked());
        EXPECT_FALSE(BalancesPending::IsMarked());
        EXPECT_DOUBLE_EQ(storedElsewhere(bank), 10.0);
        db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 0, YearStartBalances = NULL"));
        commit();
    }
}

// A balance computed on the main thread settles an account only with all it
// stores: an all-time balance leaves the year starts owed.
TEST_F(BalancesPendingMarkTest, TheMainThreadSettlesOnlyAccountsWhoseFiguresItStoredWhole) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 10});
    const qint64 income = ledger.account(AccountType::Income);
    ledger.transaction({.from = income, .to = bank, .amount = 20, .date = "2024-02-01 00:00:00"});
    db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (2024), (2025)"));
    commit();
    mark({bank});
    AccountBalances::CalculateMyBalance(bank, BalanceKinds::Balance, {}, {}, {}, false, {}, ModYearSplit::AllTime);
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 30.0);
    EXPECT_EQ(markedElsewhere(), QVector<qint64>{bank});
    AccountBalances::CalculateMyBalance(bank, BalanceKinds::Balance, {}, {}, {}, false, {}, ModYearSplit::EveryYear);
    EXPECT_TRUE(markedElsewhere().isEmpty());
}

// Figures computed on the main thread while another action's rows are pending
// count rows that action may undo: they are not stored, and nothing of the
// action is committed.
TEST_F(BalancesPendingMarkTest, FiguresComputedOverAnotherActionsPendingRowsAreNotStored) {
    const qint64 bank = ledger.account(AccountType::Bank), income = ledger.account(AccountType::Income);
    commit();
    ledger.transaction({.from = income, .to = bank, .amount = 20, .date = "2025-02-01 00:00:00"});
    EXPECT_EQ(AccountBalances::CalculateMyBalance(bank, BalanceKinds::Balance, {}, {}, {}, false, {},
                                                  ModYearSplit::EveryYear),
              QStringLiteral("20.00"));
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), 0);
    EXPECT_DOUBLE_EQ(storedElsewhere(bank), 0.0);
}
