/*
 * Exercises the totals bar from the stored kinds through the worker to the drawn fields. A pass of
 * the worker computes one text per field; its end reaches the main thread through the event loop,
 * and the bar's timer then copies the texts into the bar if they belong to the bar's account. So
 * the tests settle the worker first and tick the timer second. The recorder set by the fixture
 * answers with account and kind, which shows whose result arrived; tests that need real figures
 * remove it and use the ledger.
 */
#include "mainwindow/MainWindowFixture.h"

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "data/BalanceKinds.h"
#include "register/THRCanvTotalsBar.h"
#include "register/TotalsBarLayout.h"
#include "register/TotalsBarStore.h"
#include "register/ui/CANVtotalsbar.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QProgressBar>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace {

using namespace TotalsBarLayout;

// One call of the balance computation as the worker made it.
struct Call {
    qint64 account;
    int kind;
    // True only if all three dates passed to the computation were invalid.
    bool datesAbsent;
    bool includeSubs;
    QString currency;
    qint64 fiscalYear;
};

// A company file, the worker's computation replaced by a recorder that can
// hold a pass at its first field, and the main window counted as open so the
// bar's timer hands results over.
class TotalsBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag, the menu hook, the failure report and the computation outlive a test, so what
        // was there is kept here and put back in TearDown; the computation goes back to null.
        savedOpened = RunState::instance().HASOPENEDMAINWIN;
        RunState::instance().HASOPENEDMAINWIN = true;
        savedPopUp = CANVtotalsbar::popUpMenu;
        savedReport = OpenCompany::instance().unhandledFailure;
        OpenCompany::instance().unhandledFailure = [this](const std::exception* e) {
            failures << QString::fromUtf8(e ? e->what() : "?");
        };
        // Runs on the worker's threads. The call is recorded before started goes up, so a test
        // that has seen the count knows the call is in the list.
        THRCanvTotalsBar::computation() = [this](BackgroundJob::Context&, BalanceCache::Sink&, qint64 account,
                                                 int kind, const QDateTime& asOf, const QDateTime& start,
                                                 const QDateTime& end, bool subs, const QString& currency,
                                                 qint64 year) -> QString {
            {
                // Two passes can run at once after a restart. The lock ends before the wait below;
                // a held pass that kept it would block the pass that replaces it.
                QMutexLocker lock(&mutex);
                calls.push_back({account, kind, !asOf.isValid() && !start.isValid() && !end.isValid(), subs,
                                 currency, year});
            }
            ++started;
            // Only a pass for the held account waits here, so a later pass for another account can
            // overtake it.
            while (account == heldAccount && !release)
                QThread::msleep(1);
            if (failOnKind == kind)
                throw std::runtime_error("the field failed");
            // Account 42 with kind 2 gives "42:2".
            return QStringLiteral("%1:%2").arg(account).arg(kind);
        };
    }
    void TearDown() override {
        // Lets a pass that is still held leave its loop, also when a failed assertion ended the
        // test early.
        release = true;
        THRCanvTotalsBar::computation() = nullptr;
        CANVtotalsbar::popUpMenu = savedPopUp;
        OpenCompany::instance().unhandledFailure = savedReport;
        RunState::instance().HASOPENEDMAINWIN = savedOpened;
    }
    // Lets every pass end and its result reach the main thread.
    static void settle(THRCanvTotalsBar& worker) {
        // The order matters: once the passes have ended, what they posted to the main thread is in
        // the queue, and the two calls after this deliver it.
        worker.waitForAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void waitForStarted(int count) {
        // Counts fields begun, not passes: a pass over three fields adds three. There is no
        // deadline, so the caller must have started enough work.
        while (started < count)
            QThread::msleep(1);
    }
    QStringList computedTexts(const THRCanvTotalsBar& worker, int upTo) const {
        QStringList out;
        for (int i = 0; i < upTo; ++i)
            out << worker.MyCalculatedTotals.at(i);
        return out;
    }

    TempCompanyFile file;
    LedgerBuilder ledger;
    QMutex mutex;
    // Written under the mutex by the worker's threads; the tests read it without the lock, after
    // settle.
    std::vector<Call> calls;
    // Atomic, like the switches below, because the main thread and the worker's threads both use
    // them while a pass runs.
    std::atomic<int> started{0};
    std::atomic<qint64> heldAccount{-1};  // a pass for it waits in its first field until release
    std::atomic<bool> release{false};
    std::atomic<int> failOnKind{-1};
    QStringList failures;
    bool savedOpened = false;
    std::function<QAction*(QMenu&, const QPoint&)> savedPopUp;
    std::function<void(const std::exception*)> savedReport;
};

// ---- the worker ---------------------------------------------------------------------------

TEST_F(TotalsBarTest, APassComputesOneFieldMoreThanShownWithTheFixedArguments) {
    struct Case {
        int fieldsvishere;
        int computed;
    };
    // One field more than the visible ones is computed, so 0 gives 1 and 7 gives 8; 150 is cut to
    // the number of positions.
    for (const Case c : {Case{0, 1}, Case{7, 8}, Case{150, kPositions}}) {
        SCOPED_TRACE(c.fieldsvishere);
        calls.clear();
        THRCanvTotalsBar worker;
        worker.MyAccountFor = 42;
        worker.MyTotalTypes[0] = 2;
        worker.MyTotalTypes[1] = 17;
        worker.fieldsvishere = c.fieldsvishere;
        worker.Run();
        // No events have been processed since Run, so the end of the pass cannot have been taken
        // in yet, however fast it was.
        EXPECT_TRUE(worker.runningnow);
        settle(worker);
        ASSERT_EQ(int(calls.size()), c.computed);
        for (int i = 0; i < c.computed; ++i) {
            const Call& call = calls.at(size_t(i));
            EXPECT_EQ(call.account, 42);
            // Positions without a chosen kind hold 0 and are computed like the others.
            EXPECT_EQ(call.kind, i == 0 ? 2 : i == 1 ? 17 : 0);
            EXPECT_TRUE(call.datesAbsent);
            EXPECT_TRUE(call.includeSubs);
            EXPECT_TRUE(call.currency.isEmpty());
            EXPECT_EQ(call.fiscalYear, -1);
        }
        EXPECT_TRUE(worker.hasFinished);
        EXPECT_FALSE(worker.runningnow);
        // The list keeps its full size after a short pass; the positions not computed hold empty
        // texts.
        EXPECT_EQ(worker.MyCalculatedTotals.size(), kPositions);
        EXPECT_EQ(worker.MyCalculatedTotals.at(0), "42:2");
        for (int i = c.computed; i < kPositions; ++i)
            EXPECT_TRUE(worker.MyCalculatedTotals.at(i).isEmpty()) << i;
    }
}

TEST_F(TotalsBarTest, ARestartWhileAPassRunsDeliversOnlyTheNewPass) {
    THRCanvTotalsBar worker;
    worker.MyAccountFor = 1;
    worker.fieldsvishere = 2;
    int delivered = 0;
    worker.Finished = [&] { ++delivered; };
    heldAccount = 1;
    worker.Run();
    // Without this wait the restart could come before the first pass had begun, and the two would
    // not overlap.
    waitForStarted(1);
    // The first pass is held inside its first field; the second replaces it
    // and ends while the first still runs.
    worker.MyAccountFor = 2;
    worker.Run();
    EXPECT_FALSE(worker.hasFinished);
    // Waits with the event loop running, since the flag is set only when the end of the pass is
    // delivered to the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.hasFinished; }, kWorkDeadlineMs));
    // The first pass is still in its loop, although the second has already delivered.
    EXPECT_TRUE(worker.isRunning());
    release = true;
    settle(worker);
    // Two visible fields mean three computed ones. A text starting with "1:" would come from the
    // replaced pass.
    EXPECT_EQ(computedTexts(worker, 4), (QStringList{"2:0", "2:0", "2:0", ""}));
    EXPECT_EQ(delivered, 1);
}

TEST_F(TotalsBarTest, AFailedPassLeavesItsFlagsAndReachesTheFailureReport) {
    THRCanvTotalsBar worker;
    worker.MyAccountFor = 5;
    worker.fieldsvishere = 3;
    // The failure comes at the third field, after two fields have been computed.
    worker.MyTotalTypes[2] = 9;
    failOnKind = 9;
    worker.Run();
    settle(worker);
    EXPECT_FALSE(worker.hasFinished);
    // After a failure runningnow stays true, so it does not prove that a pass is still at work.
    // Run must start a new one regardless, as the second half of the test does.
    EXPECT_TRUE(worker.runningnow);
    EXPECT_EQ(failures, QStringList{"the field failed"});
    // The next pass starts afresh and completes.
    failOnKind = -1;
    worker.Run();
    settle(worker);
    EXPECT_TRUE(worker.hasFinished);
    EXPECT_EQ(worker.MyCalculatedTotals.at(2), "5:9");
}

TEST_F(TotalsBarTest, TheBalanceAFieldComputesIsStoredByTheMainThreadOnceNothingElseIsPending) {
    THRCanvTotalsBar::computation() = nullptr;  // the ledger's own computation
    const qint64 bank = ledger.account({.type = AccountType::Bank, .startingBalance = 100});
    const qint64 rent = ledger.account(AccountType::Expense);
    ledger.transaction({.from = bank, .to = rent, .amount = 30});
    file.db().commit();

    THRCanvTotalsBar worker;
    worker.MyAccountFor = bank;
    worker.fieldsvishere = 1;
    worker.MyTotalTypes[1] = BalanceKinds::AllTimeHigh;
    // Another action's write is pending: it must not be committed with the
    // stored balance.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET Name = 'Pending' WHERE ID = ?"), {rent});
    worker.Run();
    settle(worker);
    // The opening 100 less the payment of 30 leaves 70; the high is the 100 held before the
    // payment.
    EXPECT_EQ(computedTexts(worker, 2), (QStringList{"70.00", "100.00"}));
    EXPECT_TRUE(file.db().inTransaction());
    // A second connection sees only what has been committed, whereas the fixture's own connection
    // would also see its open transaction.
    auto storedElsewhere = [&] {
        db::Database other;
        EXPECT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
        return other.scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {bank}).toDouble();
    };
    // The 70 is computed but not yet written, because the pending rename still holds the
    // transaction open.
    EXPECT_DOUBLE_EQ(storedElsewhere(), 0.0);
    // Ends the other action. The stored balance may now be written, in a transaction of its own.
    file.db().rollback();
    EXPECT_TRUE(waitForWork([&] { return storedElsewhere() == 70.0; }));
    EXPECT_DOUBLE_EQ(storedElsewhere(), 70.0);
    EXPECT_FALSE(file.db().inTransaction());
    // The rename is gone, so it was not carried along by the commit of the balance. "Account 2" is
    // the name the account was created with.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), {rent}).toString(),
              QStringLiteral("Account 2"));
}

// ---- the stored kinds --------------------------------------------------------------------

TEST_F(TotalsBarTest, StoredKindsAreReadForTheAccountAndWrittenAsOneAction) {
    const qint64 bank = ledger.account(AccountType::Bank);
    file.db().commit();
    struct Case {
        const char* name;
        QVariant stored;
        QVector<int> head;
    };
    const Case cases[] = {
        {"created", QString("0,2,3,5,7,4,"), {0, 2, 3, 5, 7, 4}},
        {"fraction", QString("5.9"), {5}},
        {"empty", QString(""), {}},
        {"null", QVariant(), {}},
        {"out of range", QString("-1,25,"), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.db().execute(QStringLiteral("UPDATE Dorivori SET TotalsFields = ? WHERE ID = ?"), {c.stored, bank});
        QVector<int> expected = c.head;
        expected.resize(kPositions, 0);
        EXPECT_EQ(TotalsBarStore::LoadFieldsFromAccount(bank), expected);
    }
    // An account number without a row reads as zeros in every position, the same as an empty text.
    EXPECT_EQ(TotalsBarStore::LoadFieldsFromAccount(bank + 100), QVector<int>(kPositions, 0));  // no row

    QVector<int> kinds(kPositions, 0);
    kinds[3] = 19;
    kinds[40] = 6;  // beyond the stored fields
    ASSERT_TRUE(TotalsBarStore::SaveFieldsToAccount(bank, kinds));
    EXPECT_FALSE(file.db().inTransaction());
    // Position 40 was not stored and reads back as 0, so the expected list must hold 0 there too.
    kinds[40] = 0;
    EXPECT_EQ(TotalsBarStore::LoadFieldsFromAccount(bank), kinds);

    // A refused write is rolled back and shown.
    ScriptedUi ui;
    // Makes the database itself refuse a write to this column, which drives the save into its
    // failure path.
    file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF TotalsFields ON Dorivori "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Committed first, so that the rollback of the refused save undoes that save and not the
    // trigger.
    file.db().commit();
    EXPECT_FALSE(TotalsBarStore::SaveFieldsToAccount(bank, QVector<int>(kPositions, 4)));
    EXPECT_FALSE(file.db().inTransaction());
    EXPECT_EQ(TotalsBarStore::LoadFieldsFromAccount(bank), kinds);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Database Error: ")) << ui.messages().first().toStdString();
}

// ---- the bar and its timer ------------------------------------------------------------------

// A bar 567 wide (four fields) with its wheel, opened.
struct Bar {
    // Parent of the bar and the wheel, which it deletes with itself; it is declared first because
    // both are constructed with its address.
    QWidget holder;
    CANVtotalsbar* bar = new CANVtotalsbar(&holder);
    QProgressBar* wheel = new QProgressBar(&holder);
    Bar() {
        bar->resize(567, 24);
        // Must be set before ensureOpened, which runs it; it gives the bar its wheel.
        bar->Open = [this] { bar->myProgressWheel = wheel; };
        bar->ensureOpened();
    }
    // Runs the timer's action at once instead of waiting out its interval of 500 milliseconds.
    void tick() { bar->MyTimer->Event_Action(); }
};

TEST_F(TotalsBarTest, TheTimerHandsOverTheBarsOwnAccountsTotalsOnly) {
    Bar b;
    CANVtotalsbar& bar = *b.bar;
    EXPECT_EQ(bar.ItemTypeDescriptions, kindNames());
    EXPECT_EQ(b.wheel, bar.myProgressWheel.data());

    // Shown first, so that the hand-over has something to hide.
    b.wheel->show();
    bar.MyAccountFor = 7;
    bar.LoadTotals(true);
    EXPECT_TRUE(bar.IsLoading);
    EXPECT_EQ(bar.totalsloaded, 4);
    ASSERT_TRUE(bar.MyTimer);
    EXPECT_EQ(bar.MyTimer->interval(), 500);
    EXPECT_TRUE(bar.MyTimer->isActive());
    b.tick();  // still running: nothing yet
    settle(*bar.myThr);
    b.tick();
    EXPECT_FALSE(bar.IsLoading);
    EXPECT_TRUE(b.wheel->isHidden());
    EXPECT_EQ(bar.MyCalculatedTotals.at(4), "7:0");  // the field just past the edge
    EXPECT_TRUE(bar.MyCalculatedTotals.at(5).isEmpty());
    // The hand-over takes the flag back, so one result is not handed over twice.
    EXPECT_FALSE(bar.myThr->hasFinished);

    // The register moves the bar to another account while a pass for the
    // first one runs: its totals never show under the second.
    heldAccount = 7;
    // The first pass has already raised the count to 5. Unless it is reset before the load, the
    // wait below would return at once.
    started = 0;
    bar.LoadTotals(true);
    waitForStarted(1);
    bar.MyAccountFor = 8;
    bar.LoadFieldsFromAccount();
    release = true;
    settle(*bar.myThr);
    b.tick();
    // The finished pass was for account 7 and the bar now stands on 8, so the tick drops the
    // result and the bar goes on loading until totals for 8 are asked for.
    EXPECT_TRUE(bar.IsLoading);
    EXPECT_EQ(bar.MyCalculatedTotals.at(0), "7:0");  // the earlier hand-over, not drawn while loading
    bar.LoadTotals(true);
    settle(*bar.myThr);
    b.tick();
    EXPECT_FALSE(bar.IsLoading);
    EXPECT_EQ(bar.MyCalculatedTotals.at(0), "8:0");
}

TEST_F(TotalsBarTest, ClearingTheBarDuringAPassLeavesItEmpty) {
    Bar b;
    CANVtotalsbar& bar = *b.bar;
    b.wheel->show();
    bar.MyAccountFor = 7;
    heldAccount = 7;
    bar.LoadTotals(true);
    waitForStarted(1);
    // Sets the account to 0 while the pass for 7 is held, so the late result no longer matches.
    // The tick must still end the loading state and hide the wheel, though there is nothing to
    // show.
    bar.ClearStuff();
    EXPECT_EQ(bar.MyAccountFor, 0);
    release = true;
    settle(*bar.myThr);
    b.tick();
    EXPECT_FALSE(bar.IsLoading);
    EXPECT_TRUE(b.wheel->isHidden());
    for (const QString& text : bar.MyCalculatedTotals)
        EXPECT_TRUE(text.isEmpty());
}

TEST_F(TotalsBarTest, TheTimerSwitchesItselfOffWhileTheMainWindowIsNotFilled) {
    Bar b;
    CANVtotalsbar& bar = *b.bar;
    bar.MyAccountFor = 7;
    bar.LoadTotals(true);
    settle(*bar.myThr);
    // Changed only after the result is ready, so the tick has something it could hand over and
    // must leave alone.
    RunState::instance().HASOPENEDMAINWIN = false;
    b.tick();
    EXPECT_FALSE(bar.MyTimer->isActive());
    EXPECT_TRUE(bar.IsLoading);
    EXPECT_TRUE(bar.MyCalculatedTotals.at(0).isEmpty());
    EXPECT_TRUE(bar.myThr->hasFinished);  // kept for the next start to empty
}

TEST_F(TotalsBarTest, APressPicksTheKindOfTheFieldUnderItAndStoresIt) {
    const qint64 bank = ledger.account(AccountType::Bank);
    file.db().execute(QStringLiteral("UPDATE Dorivori SET TotalsFields = '0,2,3,5,7,4,' WHERE ID = ?"), {bank});
    file.db().commit();
    Bar b;
    CANVtotalsbar& bar = *b.bar;
    // Three fields are visible at this width; the fourth starts at 450 and has only 70 of the 80
    // pixels it needs.
    bar.resize(520, 24);

    QStringList opened;
    QString choose;  // the caption to choose, empty to dismiss
    // Stands in for the menu on screen. It notes the checked entry, which is the field's present
    // kind, and returns the action to choose or null to dismiss.
    CANVtotalsbar::popUpMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            if (a->isChecked())
                opened << a->text();
            if (a->text() == choose)
                chosen = a;
        }
        EXPECT_EQ(menu.actions().size(), kKindCount);
        return chosen;
    };
    auto press = [&](int x) { QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(x, 12)); };

    press(10);  // no account yet: nothing opens
    EXPECT_TRUE(opened.isEmpty());

    bar.MyAccountFor = bank;
    bar.LoadFieldsFromAccount();
    press(149);
    press(150);
    press(460);  // the fourth field, hidden in a bar this wide
    // The presses hit fields 0, 1 and 3, whose stored kinds are 0, 2 and 5.
    EXPECT_EQ(opened, (QStringList{"Balance", "All Time High", "This Week"}));
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT TotalsFields FROM Dorivori WHERE ID = ?"), {bank}).toString(),
              "0,2,3,5,7,4,");  // dismissed: nothing stored
    // Neither loading the kinds nor a dismissed menu creates the worker.
    EXPECT_EQ(bar.myThr, nullptr);

    choose = "Last Fiscal Year";
    press(460);
    EXPECT_EQ(bar.MyTotalTypes.at(3), 19);
    EXPECT_TRUE(bar.IsLoading);
    ASSERT_TRUE(bar.myThr);
    settle(*bar.myThr);
    // One choice rewrites the whole text: the old short form becomes 21 entries with two decimals,
    // and only the fourth has a new kind, 19 in place of 5.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT TotalsFields FROM Dorivori WHERE ID = ?"), {bank}).toString(),
              "0.00,2.00,3.00,19.00,7.00,4.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
              "0.00,");
    EXPECT_FALSE(file.db().inTransaction());
}

// The bar over a sample account, drawn with the ledger's own figures.
TEST_F(TotalsBarTest, RendersTheFieldsOfAnAccount) {
    PinnedClock clock(2026, 6, 15);
    PinnedLocale locale("en_US");
    THRCanvTotalsBar::computation() = nullptr;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking", .startingBalance = 2500});
    const qint64 rent = ledger.account(AccountType::Expense);
    ledger.transaction({.from = bank, .to = rent, .amount = 850, .date = "2026-06-01 00:00:00"});
    ledger.transaction({.from = bank, .to = rent, .amount = 120.5, .date = "2026-06-14 00:00:00"});
    // Balance, high, this month and today; the fifth field, computed past the edge, has no stored
    // kind and falls back to the balance.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET TotalsFields = '0,2,7,4,' WHERE ID = ?"), {bank});
    file.db().commit();

    Bar b;
    CANVtotalsbar& bar = *b.bar;
    b.holder.resize(600, 24);
    b.holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.holder, kWorkDeadlineMs));
    bar.repaint();
    ASSERT_TRUE(bar.HasUpdated);  // the first paint has asked for its computation
    bar.MyAccountFor = bank;
    bar.LoadFieldsFromAccount();
    bar.LoadTotals(true);
    settle(*bar.myThr);
    b.tick();
    ASSERT_FALSE(bar.IsLoading);
    // 2,500 less 850 and 120.50 leaves 1,529.50. Both payments fall in June, hence -970.50 for the
    // month; nothing is dated on the pinned day, hence .00. The sixth field is not computed.
    EXPECT_EQ(computedTexts(*bar.myThr, 6), (QStringList{"1,529.50", "2,500.00", "-970.50", ".00", "1,529.50", ""}));
    EXPECT_EQ(bar.MyCalculatedTotals.mid(0, 4), (QVector<QString>{"1,529.50", "2,500.00", "-970.50", ".00"}));

    const QImage image = bar.grab().toImage();
    EXPECT_TRUE(image.save(QDir(picturesFolder(file.folder())).filePath("CanvTotals.png")));
    EXPECT_EQ(image.pixelColor(int(image.width() / bar.width() * 75), 3), QColor(241, 240, 242));
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(184, 184, 184));  // the left border
    // The grabbed image can have more pixels than the bar has units, so the position is scaled by
    // the ratio of the two widths.
    const int sep = int(149 * image.width() / bar.width());
    EXPECT_EQ(image.pixelColor(sep, image.height() / 2), QColor(184, 184, 184));
    // Texts are drawn in the first field (some pixel darker than the border).
    bool dark = false;
    // Columns 4 to 99 lie inside the first field, clear of the left border and the separator. The
    // border's grey has a lightness of 184, so the limit of 100 leaves it out.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 4; x < 100; ++x)
            dark = dark || image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
}

// An Income account's bar agrees with itself: earning 100 and 50, then
// refunding 30, shows a balance of 120 after a high of 150 and a low of 0.
TEST_F(TotalsBarTest, AnIncomeAccountsHighAndLowAreThoseOfTheBalanceItShows) {
    PinnedClock clock(2026, 6, 15);
    PinnedLocale locale("en_US");
    THRCanvTotalsBar::computation() = nullptr;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    ledger.transaction({.from = sales, .to = bank, .amount = 100, .date = "2026-01-05 00:00:00"});
    ledger.transaction({.from = sales, .to = bank, .amount = 50, .date = "2026-01-06 00:00:00"});
    // The refund runs the other way, from the bank to the income account, and so lowers its
    // balance.
    ledger.transaction({.from = bank, .to = sales, .amount = 30, .date = "2026-01-07 00:00:00"});
    file.db().execute(QStringLiteral("UPDATE Dorivori SET TotalsFields = '0,2,3,' WHERE ID = ?"), {sales});
    file.db().commit();

    Bar b;
    CANVtotalsbar& bar = *b.bar;
    b.holder.resize(600, 24);
    b.holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.holder, kWorkDeadlineMs));
    bar.MyAccountFor = sales;
    bar.LoadFieldsFromAccount();
    bar.LoadTotals(true);
    settle(*bar.myThr);
    b.tick();
    ASSERT_FALSE(bar.IsLoading);
    const QStringList shown(bar.MyCalculatedTotals.begin(), bar.MyCalculatedTotals.begin() + 3);
    // The balance runs 0, 100, 150, 120. The low is the 0 before the first sale, and a zero is
    // written without a leading digit.
    EXPECT_EQ(shown, (QStringList{"120.00", "150.00", ".00"}));
    EXPECT_TRUE(bar.grab().toImage().save(QDir(picturesFolder(file.folder())).filePath("CanvTotalsIncome.png")));
}

}  // namespace
