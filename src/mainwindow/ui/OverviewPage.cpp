/*
 * Runs the overview computation and moves its result into the canvas. IRFLoadOverview() cancels
 * the previous run, sets up a new timer and starts the worker. The hand-over,
 * TIMEROverview::Event_Action(), is reached either from the worker's Delivered callback or from
 * the timer's tick. HasFinishedLoading guards it, so whichever comes first does the work and the
 * other finds nothing to do.
 */
#include "mainwindow/ui/OverviewPage.h"

#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/WinMain.h"
#include "base/OpenCompany.h"

#include <QProgressBar>

TIMEROverview::TIMEROverview(QObject* parent) : QTimer(parent) {
    setInterval(kPeriodMs);
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
}

void TIMEROverview::Event_Action() {
    // Returning here leaves the timer running, so the next tick tries again.
    if (!MyThread || !MyCanvas || !MyThread->HasFinishedLoading)
        return;
    const OverviewFigures& f = MyThread->figures;
    OverviewCanvasData& d = MyCanvas->data;
    d.MyAccountBalances = f.MyAccountBalances;
    d.SortedBalanceDorivori = f.balancedDorivori;
    d.SortedExpenseDorivori = f.incomeDorivori;
    d.MyMaxExpenseAmount = f.MaxExpenseAmount;
    d.MyMaxAccountChange = f.MaxAccountChange;
    d.TotalIncome = f.TotalIncome;
    d.TotalExpense = f.TotalExpense;
    d.NumberOfTransactions = f.NumberOfTransactions;
    d.CouldNotBeRead = f.CouldNotBeRead;
    // Stored along with the figures: the canvas draws them only while this matches the current
    // opening.
    MyCanvas->dataOpening = opening;
    MyCanvas->update();
    // Marks the result as consumed, so a later call cannot hand it over twice.
    MyThread->HasFinishedLoading = false;
    if (MyProgressWheel)
        MyProgressWheel->setVisible(false);
    stop();
}

OverviewPage::OverviewPage(WinMain& window) : QObject(&window), w_(window) {
    setObjectName(QStringLiteral("OverviewPage"));
}

OverviewPage::~OverviewPage() {
    // The run is cancelled before the members, the worker among them, are destroyed.
    if (MyOverviewThread)
        MyOverviewThread->Kill();
}

// Looks among the window's direct children only and gives null if the page has not been created.
OverviewPage* OverviewPage::of(const WinMain& window) {
    return window.findChild<OverviewPage*>(QStringLiteral("OverviewPage"), Qt::FindDirectChildrenOnly);
}

void OverviewPage::IRFLoadOverview() {
    if (!MyOverviewThread) {
        MyOverviewThread = std::make_unique<THROverview>();
        // The hand-over runs as soon as the run is delivered.
        MyOverviewThread->Delivered = [this] {
            if (MyOverviewTimer)
                MyOverviewTimer->Event_Action();
        };
    }
    // A run going, or one delivered but not handed over, is dropped.
    MyOverviewThread->Kill();
    w_.ProgressWheelOverview->setVisible(true);
    // Cleared after Kill(), so a result left from the old run cannot pass for the new one.
    MyOverviewThread->HasFinishedLoading = false;
    if (MyOverviewTimer) {
        // deleteLater() keeps the old timer alive until the event loop gets to it, so it is
        // stopped first to prevent another tick.
        MyOverviewTimer->stop();
        MyOverviewTimer->deleteLater();
    }
    auto* timer = new TIMEROverview(this);
    timer->MyProgressWheel = w_.ProgressWheelOverview;
    timer->MyCanvas = w_.CanvOverview;
    timer->MyThread = MyOverviewThread.get();
    // Taken at the start of the run, so figures that arrive after a change of company keep the old
    // opening.
    timer->opening = OpenCompany::instance().opening();
    // Set before Run(), because Delivered reaches the timer through this pointer and must find the
    // new one.
    MyOverviewTimer = timer;
    timer->start();
    MyOverviewThread->SetupToStart();
    MyOverviewThread->Run();
}
