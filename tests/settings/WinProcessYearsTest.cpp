#include "settings/ui/WinProcessYears.h"

#include "app/ui/QtUiService.h"
#include "base/AppServices.h"

#include "data/ModYearSplit.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

#include <gtest/gtest.h>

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
