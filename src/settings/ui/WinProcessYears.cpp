/*
 * Runs long fiscal-year work behind a small window that the user cannot close. Callers reach the
 * single window through instance() and paint it with showNow(); they then do their own work or set
 * DoDelayedStart, which the timer looks for once a second. The work shares the window's thread, so
 * Cancel only sets a flag that the work has to read after letting events through. A close by the
 * program marks the window closed, and instance() then replaces it.
 */
#include "settings/ui/WinProcessYears.h"

#include "controls/LayoutFont.h"
#include "controls/ui/ProgressWheel.h"
#include "base/localizations.h"
#include "data/AfterChange.h"
#include "data/ModYearSplit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Becomes null by itself when the window is destroyed, so deletion on close leaves no dangling
// pointer.
QPointer<WinProcessYears> s_window;

// The functions fill Work by position, so they must keep the order of its fields.
WinProcessYears::Work defaultWork() {
    return {
        [] { return ModYearSplit::PutYearsIntoTransactions(); },
        [](bool selectCurrentYear) { return ModYearSplit::ProcessAndSplitYears(selectCurrentYear); },
        [] { Globals::FiscalYearsChanged(); },
    };
}

}  // namespace

WinProcessYears::Work& WinProcessYears::work() {
    static Work w = defaultWork();
    return w;
}

void WinProcessYears::resetWork() {
    work() = defaultWork();
}

WinProcessYears* WinProcessYears::instance() {
    // A closed window lives on until the event loop deletes it. Deleting it here empties s_window,
    // so the next check makes a new one.
    if (s_window && s_window->closed_)
        delete s_window.data();
    if (!s_window) {
        s_window = new WinProcessYears();
        s_window->ensureOpened();
    }
    return s_window;
}

WinProcessYears* WinProcessYears::existing() {
    return s_window;
}

WinProcessYears::WinProcessYears() : LocalizedWindow(nullptr, MovableModal) {
    setObjectName(QStringLiteral("WinProcessYears"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A title bar and nothing to close, shrink or grow it with.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString());
    setFixedSize(600, 196);

    Label1 = new QLabel(
        localizations::getlocalstring(
            QStringLiteral("Updating Database. This may take several minutes depending on the size of your database.")),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 113, 560, 20);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(LayoutFont::font(12));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &WinProcessYears::Timer1_Action);
    // Ticks from construction on and idles until DoDelayedStart is set, so the work begins up to
    // about a second after that.
    Timer1->start();

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(284, 57, 32, 32);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(150, 140, 300, 8);
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    CancelButton = new QPushButton(localizations::getlocalstring(QStringLiteral("Cancel")), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setFont(LayoutFont::font(13));
    CancelButton->setGeometry(480, 148, 100, 30);
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        cancelPressed_ = true;
        // One press is enough; the disabled button also tells closeEvent that there is nothing
        // left to click.
        CancelButton->setEnabled(false);
    });
}

void WinProcessYears::offerCancel(bool offered) {
    // Forgets an earlier press, so call this before the work starts; during it, a cancel not yet
    // read would be lost.
    cancelPressed_ = false;
    CancelButton->setEnabled(true);
    CancelButton->setVisible(offered);
}

void WinProcessYears::showShare(qint64 done, qint64 total) {
    if (total <= 0) {
        ProgressBar1->hide();
        return;
    }
    // Scales to the bar's 0 to 1000, multiplying first because whole-number division would give 0
    // until the end: 250 of 2000 gives 125. A count past the total stops at 1000.
    ProgressBar1->setValue(int(std::clamp<qint64>(done, 0, total) * 1000 / total));
    ProgressBar1->show();
}

void WinProcessYears::closeEvent(QCloseEvent* event) {
    // Spontaneous events come from the window system; close() called by the program is not one and
    // goes on below.
    if (event->spontaneous()) {
        event->ignore();
        if (CancelButton->isVisible() && CancelButton->isEnabled())
            CancelButton->click();
        return;
    }
    LocalizedWindow::closeEvent(event);
    // The base class may still refuse the close, so the mark waits for its answer.
    if (event->isAccepted())
        closed_ = true;
}

void WinProcessYears::showNow() {
    show();
    raise();
    // The work that follows blocks the event loop: paint first.
    repaint();
    // A timer tick can arrive in here too; it does nothing as long as DoDelayedStart is set only
    // after showNow().
    QApplication::processEvents();
}

void WinProcessYears::Timer1_Action() {
    if (!DoDelayedStart) return;
    // Cleared before the work: the timer keeps running, and a tick taken while the work lets
    // events through would start it again.
    DoDelayedStart = false;
    // Closes the window from its destructor, so the early return and the normal end both do it.
    struct CloseAfter {
        WinProcessYears* window;
        ~CloseAfter() { window->close(); }
    } closeAfter{this};
    Work& w = work();
    // The second step runs only if the first succeeded, and the reload below only after both.
    if (!w.PutYearsIntoTransactions() || !w.ProcessAndSplitYears(true))
        return;  // the failed step has shown its database error
    w.IRFLoadDorivori();
}
