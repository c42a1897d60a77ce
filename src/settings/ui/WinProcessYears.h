#pragma once

#include "controls/ui/LocalizedWindow.h"

#include <functional>

class ProgressWheel;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The waiting window shown while the fiscal-year pass runs on the main
// thread. One shared instance, destroyed when it closes. A caller either
// runs the pass itself between show and close (notice only), or sets
// DoDelayedStart after showing it and the next tick runs the pass, reloads
// the main window's account list and closes the window.
class WinProcessYears : public LocalizedWindow {
    Q_OBJECT
public:
    // The shared window, made when none is open: never one closed a moment
    // ago, which the next events taken would delete under its caller.
    static WinProcessYears* instance();
    // The open window, or none; never makes one.
    static WinProcessYears* existing();

    // Shows the window and paints it before the caller blocks the event loop
    // with its work.
    void showNow();

    bool DoDelayedStart = false;

    // Long work the user may stop shows a Cancel button; the work reads
    // cancelPressed() after letting the window take its events.
    void offerCancel(bool offered);
    bool cancelPressed() const { return cancelPressed_; }

    // Shows how far the work has come where it can tell (done of total), and
    // hides where it cannot.
    void showShare(qint64 done, qint64 total);

    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;
    // Turns by the clock whenever the window takes its events, whether or
    // not the work has counted anything since: a count of rows moves the bar
    // by a pixel only every few seconds on a large file.
    ProgressWheel* ProgressWheel1 = nullptr;
    // The share of the work done, under the label; hidden while the work
    // cannot tell it.
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CancelButton = nullptr;

    // The timer's tick: with DoDelayedStart set it clears the flag first and
    // runs the work; the window closes whatever the work does, so a failure
    // never leaves a window without a close box up.
    void Timer1_Action();

    // The delayed start's work; tests replace it to record calls. The
    // defaults run the ledger's pass and the main window's account reload.
    struct Work {
        std::function<bool()> PutYearsIntoTransactions;
        std::function<bool(bool selectCurrentYear)> ProcessAndSplitYears;
        std::function<void()> IRFLoadDorivori;
    };
    static Work& work();
    static void resetWork();

protected:
    // The window system's close (a window manager's close, Alt+F4) is the
    // Cancel button where Cancel is offered, and otherwise asks nothing: the
    // work under the window goes on, and so does the window, taking events,
    // until the work closes it.
    void closeEvent(QCloseEvent* event) override;

private:
    WinProcessYears();
    bool cancelPressed_ = false;
    // Closed, and waiting for its deletion at the next turn of the loop.
    bool closed_ = false;
};
