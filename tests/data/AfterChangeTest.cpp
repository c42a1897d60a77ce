#include "data/AfterChange.h"

#include "LedgerFixture.h"

namespace {

// Plays the separate window and its register at once by returning itself from ListTransactions, so
// calls on either interface land in the same log under one name.
class RecordingSeparateWindow : public SeparateAccountView, public RegisterView {
public:
    RecordingSeparateWindow(qint64 account, QString name, QStringList& log) : account_(account), name_(std::move(name)), log_(log) {}
    qint64 myaccountviewing() const override { return account_; }
    RegisterView& ListTransactions() override { return *this; }
    qint64 MyAccountFrom() const override { return account_; }
    void LoadRecordBack(qint64 id, bool putBalances) override {
        log_ << QStringLiteral("%1.LoadRecordBack %2 %3").arg(name_).arg(id).arg(putBalances);
    }
    void IRFLoadTransactions() override { log_ << name_ + QStringLiteral(".IRFLoadTransactions"); }
    void ReloadAfterAccountChange() override { log_ << name_ + QStringLiteral(".ReloadAfterAccountChange"); }
    void LoadTotals(bool force) override { log_ << QStringLiteral("%1.LoadTotals %2").arg(name_).arg(force); }
    void RepaintTotals() override { log_ << name_ + QStringLiteral(".RepaintTotals"); }

private:
    qint64 account_;
    QString name_;
    // Held by reference: the list has to outlive the window.
    QStringList& log_;
};

class AfterChangeTest : public LedgerFixture {
protected:
    AfterChangeTest() {
        // The list is built anew at each request, so windows opened later in a test are found. It
        // hands out plain pointers; the windows vector keeps ownership.
        AfterChange::setSeparateWindows([this] {
            QList<SeparateAccountView*> list;
            for (auto& w : windows)
                list << w.get();
            return list;
        });
    }
    void openWindow(qint64 account, const QString& name) {
        windows.push_back(std::make_unique<RecordingSeparateWindow>(account, name, main.log));
    }
    std::vector<std::unique_ptr<RecordingSeparateWindow>> windows;
};

}  // namespace

TEST_F(AfterChangeTest, ABroadcastReachesTheRegistersThatShowOneOfTheRowsAccounts) {
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense),
                 c = ledger.account(AccountType::Cash);
    // Still uncommitted: read through the writer's connection.
    const qint64 tx = ledger.transaction({.from = a, .to = b, .amount = 10});
    openWindow(a, QStringLiteral("A"));
    openWindow(c, QStringLiteral("C"));
    openWindow(b, QStringLiteral("B"));
    // The main register shows an account the transaction does not touch, so neither it nor window
    // C may appear in the log.
    main.account = c;
    Globals::BroadCastTransaction(tx);
    EXPECT_EQ(main.log, (QStringList{QStringLiteral("A.LoadRecordBack %1 1").arg(tx),
                                     QStringLiteral("B.LoadRecordBack %1 1").arg(tx)}));

    main.log.clear();
    main.account = a;
    Globals::BroadCastTransaction(tx);
    // Once the main register shows one of the accounts it is told first, and the total of three is
    // main, A and B.
    EXPECT_EQ(main.log.first(), QStringLiteral("main.LoadRecordBack %1 1").arg(tx));
    EXPECT_EQ(main.log.size(), 3);

    main.log.clear();
    Globals::BroadCastTransaction(tx + 100);  // no such row
    EXPECT_TRUE(main.log.isEmpty());
}

TEST_F(AfterChangeTest, TheRefreshRunsOnceOnTheLastRequestAndReachesEverySeparateWindow) {
    openWindow(5, QStringLiteral("W1"));
    openWindow(9, QStringLiteral("W2"));
    // The true holds the refresh back: the account is recalculated, but no window is touched. The
    // next call passes false, which recalculates its own account and then runs the one refresh for
    // both.
    Globals::UpdateAccountBalances(5, 2025, true);
    EXPECT_EQ(main.log, (QStringList{QStringLiteral("recalc 5")}));
    Globals::UpdateAccountBalances(9, 2025, false);
    EXPECT_EQ(main.log, (QStringList{QStringLiteral("recalc 5"), QStringLiteral("recalc 9"),
                                     QStringLiteral("main.IRFLoadTransactions"), QStringLiteral("main.UpdateBalances"),
                                     QStringLiteral("main.LoadTotals 1"), QStringLiteral("main.RepaintTotals"),
                                     QStringLiteral("W1.IRFLoadTransactions"), QStringLiteral("W1.LoadTotals 1"),
                                     QStringLiteral("W1.RepaintTotals"), QStringLiteral("W2.IRFLoadTransactions"),
                                     QStringLiteral("W2.LoadTotals 1"), QStringLiteral("W2.RepaintTotals")}));

    // Without a main window the separate windows still reload.
    AfterChange::setMainWindow(nullptr);
    main.log.clear();
    Globals::UpdateAllTotals();
    // Two windows with three calls each: load, totals, repaint.
    EXPECT_EQ(main.log.size(), 6);
    EXPECT_EQ(main.log.first(), QStringLiteral("W1.IRFLoadTransactions"));
}

TEST_F(AfterChangeTest, TheTimerRereadsTheListsBalancesBeforeRepaintingAndEmptiesTheList) {
    EXPECT_FALSE(Globals::CheckUpdateAccountListBalances());
    EXPECT_TRUE(main.log.isEmpty());

    Globals::ListAccountBalanceUpdated(4);
    Globals::ListAccountBalanceUpdated(7);
    // Account 4 is reported twice but listed once, at the place of its first report.
    Globals::ListAccountBalanceUpdated(4);
    EXPECT_EQ(Globals::AccountBalanceUpdatedID(), (QVector<qint64>{4, 7}));
    EXPECT_TRUE(Globals::CheckUpdateAccountListBalances());
    // One re-read and one repaint, whatever the number of accounts.
    EXPECT_EQ(main.log, (QStringList{QStringLiteral("main.UpdateBalances"), QStringLiteral("main.RepaintList")}));
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
    // False again, because the previous call emptied the list; the timer has nothing to do until
    // another account is reported.
    EXPECT_FALSE(Globals::CheckUpdateAccountListBalances());
}
