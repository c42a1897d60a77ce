#include "settings/ui/WinProcessYears.h"

#include "app/ui/QtUiService.h"
#include "base/AppServices.h"

#include "controls/ui/ProgressWheel.h"
#include "data/LedgerDates.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "settings/CompanySettingsRules.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/AsideGate.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"
#include "support/ui/HeldWork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The delayed start's work replaced by a recorder; put decides what the
// first step answers (or throws).
class WinProcessYearsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WinProcessYears::work() = {
            [this] {
                calls << "put";
                if (putThrows) throw std::runtime_error("put failed");
                return putSucceeds;
            },
            [this](bool select) {
                calls << QString("process %1").arg(select);
                return true;
            },
            [this] { calls << "reload"; },
        };
    }
    void TearDown() override {
        WinProcessYears::resetWork();
        delete WinProcessYears::existing();
    }

    bool gone(const QPointer<WinProcessYears>& w) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }

    QStringList calls;
    bool putSucceeds = true;
    bool putThrows = false;
};

}  // namespace

TEST_F(WinProcessYearsTest, TicksDoNothingUntilArmed) {
    QPointer<WinProcessYears> w = WinProcessYears::instance();
    w->showNow();
    for (int i = 0; i < 5; ++i) w->Timer1_Action();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(600, 196));
    EXPECT_EQ(w->windowTitle(), QString());
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(w->Label1->text(),
              "Updating Database. This may take several minutes depending on the size of your database.");
}

TEST_F(WinProcessYearsTest, AnArmedTickRunsThePassInOrderAndCloses) {
    WinCompanySettings::installHooks();
    AppServices::instance().ShowProcessYears();  // shows and arms, as the year pop-up does
    QPointer<WinProcessYears> w = WinProcessYears::existing();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->DoDelayedStart);
    w->Timer1_Action();
    EXPECT_EQ(calls, QStringList({"put", "process 1", "reload"}));
    EXPECT_TRUE(gone(w));
}

TEST_F(WinProcessYearsTest, AFailingPassStillClosesAndIsNotRetried) {
    for (const bool throws : {false, true}) {
        calls.clear();
        putSucceeds = false;
        putThrows = throws;
        QPointer<WinProcessYears> w = WinProcessYears::instance();
        w->showNow();
        w->DoDelayedStart = true;
        if (throws)
            EXPECT_THROW(w->Timer1_Action(), std::runtime_error);
        else
            w->Timer1_Action();
        EXPECT_FALSE(w.isNull() || w->DoDelayedStart);
        if (w) w->Timer1_Action();
        EXPECT_EQ(calls, QStringList({"put"}));
        EXPECT_TRUE(gone(w));
    }
}

TEST_F(WinProcessYearsTest, TheRealPassOnAnEmptyLedgerListsTodaysYear) {
    WinProcessYears::resetWork();
    TempCompanyFile file;
    PinnedClock clock(2024, 5, 10);
    QPointer<WinProcessYears> w = WinProcessYears::instance();
    w->DoDelayedStart = true;
    w->Timer1_Action();
    EXPECT_EQ(ModYearSplit::GetListOfFiscalYears(false), QVector<qint64>({2024}));
    EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, 2024);
    EXPECT_TRUE(gone(w));
}

// A waiting window closed a moment ago waits for its deletion until the
// loop turns again: asked for the window before then, as a pass run right
// after another piece of work is, the program makes a new one. On the old
// code the closed one was handed out, and the first events the pass took
// deleted it under the pass.
TEST_F(WinProcessYearsTest, AWindowClosedAMomentAgoIsNeverHandedOutAgain) {
    QtUiService ui;
    ui.showProgress(QString(), QStringLiteral("Updating Database."));
    QPointer<WinProcessYears> closed = WinProcessYears::existing();
    ui.hideProgress();
    ASSERT_TRUE(closed) << "its deletion waits for the loop";
    QPointer<WinProcessYears> w = WinProcessYears::instance();
    w->showNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w) << "the window handed out outlives the events taken";
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(closed.isNull());
    w->close();
    EXPECT_TRUE(gone(w));
}

// Work the user may stop shows Cancel on the waiting window; the work sees a
// press at its next look, and a plain waiting window shown next offers none.
TEST_F(WinProcessYearsTest, CancelOnTheWaitingWindowReachesTheWork) {
    QtUiService ui;
    ui.showCancellableProgress(QStringLiteral("Import"), QStringLiteral("Reading the file..."));
    QPointer<WinProcessYears> w = WinProcessYears::existing();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->CancelButton->isVisible());
    EXPECT_FALSE(ui.progressCancelled());
    w->grab().save(picturePath(QStringLiteral("waiting-window-with-cancel.png")));
    QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(ui.progressCancelled());
    ui.hideProgress();
    EXPECT_FALSE(ui.progressCancelled());

    ui.showProgress(QString(), QStringLiteral("Updating Database."));
    ASSERT_TRUE(WinProcessYears::existing());
    EXPECT_FALSE(WinProcessYears::existing()->CancelButton->isVisible());
    EXPECT_FALSE(ui.progressCancelled());
    ui.hideProgress();
}

// The window system's close (a window manager's close button, Alt+F4) on the
// waiting window is Cancel where Cancel is offered, and asks nothing where
// it is not: either way the window stays up over the work, which alone
// closes it. On the old code the window went and the work ran on unseen.
TEST_F(WinProcessYearsTest, TheWindowSystemsCloseIsCancelOrNothing) {
    QtUiService ui;
    for (const bool cancellable : {true, false}) {
        SCOPED_TRACE(cancellable ? "Cancel offered" : "no Cancel");
        if (cancellable)
            ui.showCancellableProgress(QStringLiteral("Printing"), QStringLiteral("Printing..."));
        else
            ui.showProgress(QStringLiteral("Opening"), QStringLiteral("Updating Database."));
        QPointer<WinProcessYears> w = WinProcessYears::existing();
        ASSERT_TRUE(w && w->isVisible());
        ASSERT_TRUE(w->windowHandle());
        // As the platform delivers a window manager's close: an event on
        // the window, not a call of close().
        QCloseEvent request;
        QSpontaneKeyEvent::setSpontaneous(&request);
        QCoreApplication::sendEvent(w->windowHandle(), &request);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible()) << "the window stays up over the work";
        EXPECT_EQ(ui.progressCancelled(), cancellable);
        ui.hideProgress();
        EXPECT_TRUE(gone(w)) << "the work closes it";
    }
}

// Long work under the waiting window runs its slices aside: while one is
// held in flight the window goes on taking its events, its wheel turns by
// the clock though no row is counted, and a click on Cancel stops the work,
// which leaves the file as it was. On the old code the slices ran on the
// window's own thread and nothing moved or answered until each ended.
TEST_F(WinProcessYearsTest, TheWheelTurnsWhileASliceIsHeldAndCancelUndoesTheWork) {
    WinProcessYears::resetWork();
    QtUiService ui;
    Ui::install(&ui);
    struct Uninstall {
        ~Uninstall() { Ui::install(nullptr); }
    } uninstall;
    PinnedClock clock(2024, 9, 10);
    struct Case {
        const char* name;
        const char* heldStatement;
        // Runs the work as its command does, on the busy account; answers
        // its result.
        std::function<bool(qint64 account)> run;
    };
    const std::vector<Case> cases{
        {"the fiscal-year pass of a new first month", "UPDATE Transactions SET FiscalYear",
         [&ui](qint64) {
             ui.showCancellableProgress(QString(), QStringLiteral("Updating Database."));
             const bool done = CompanySettingsRules::RunFiscalYearPass(
                 QDateTime(QDate(2024, 7, 1), QTime(0, 0)), [&ui] { ui.progressCancelTakenAway(); });
             ui.hideProgress();
             return done;
         }},
        {"removing the busiest account", "DELETE FROM Transactions WHERE ID IN",
         [](qint64 account) { return Globals::RemoveAccount(account); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCompanyFile file;
        LedgerBuilder ledger;
        const qint64 bank = ledger.account(AccountType::Bank);
        const qint64 income = ledger.account(AccountType::Income);
        // Under a January start both rows are in 2024; under July the
        // second is in 2025.
        const qint64 march = ledger.transaction({.from = income, .to = bank, .amount = 10, .date = "2024-03-05 00:00:00"});
        const qint64 august = ledger.transaction({.from = income, .to = bank, .amount = 20, .date = "2024-08-01 00:00:00"});
        ASSERT_TRUE(file.db().commit());
        int monthBefore = 0, dayBefore = 0;
        LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), monthBefore, dayBefore);
        ASSERT_EQ(monthBefore, 1);

        HeldWork held;
        AsideGate gate(file.db(), QString::fromLatin1(c.heldStatement), [&held, &gate] { held.watch(gate); });
        EXPECT_FALSE(c.run(bank));
        EXPECT_TRUE(gate.held()) << "the slice ran aside";
        EXPECT_TRUE(held.turned) << "the wheel turned while the slice was held";
        EXPECT_TRUE(held.clicked);
        ASSERT_TRUE(waitForWork([] { return !WinProcessYears::existing() || !WinProcessYears::existing()->isVisible(); }));

        // Undone whole: the rows, their years, the account and the month.
        EXPECT_FALSE(file.db().inTransaction());
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT count(*) FROM Transactions")).toLongLong(), 2);
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT count(*) FROM Dorivori WHERE ID = ?"), {bank}).toLongLong(), 1);
        EXPECT_EQ(ModYearSplit::GetFiscalYearFromTransactionID(march), 2024);
        EXPECT_EQ(ModYearSplit::GetFiscalYearFromTransactionID(august), 2024);
        int month = 0, day = 0;
        LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), month, day);
        EXPECT_EQ(month, monthBefore);
    }
}
