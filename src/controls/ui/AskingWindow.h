#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// The window a dialog or window the program opens is opened over: the one
// that asked for it, which gets the keys back once it closes. Where no window
// manager hands them back (a bare X display), the keys typed next went to no
// window at all after a window opened without one.
namespace AskingWindow {

// The window that has the keys now: the modal window in front, else the
// active window; null when none has them.
inline QWidget* current() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Gives `over` the keys back once a window opened over it has closed: not
// while another modal window is still up, which keeps them.
inline void giveKeysBack(QWidget* over) {
    if (!over)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (over->isVisible() && QApplication::activeWindow() != over && (!modal || modal == over))
        over->activateWindow();
}

// Runs `run` (the own loop of a modal window made without a parent) with the
// window over the asking one, kept in front of it by the window system, and
// gives that window the keys back once it closes. The window may be gone
// when `run` returns; what `run` answers is answered.
template <typename Run>
auto runOver(QWidget& window, Run run) {
    const QPointer<QWidget> over = current();
    if (over && over != &window && !window.parentWidget()) {
        window.winId();
        if (QWindow* own = window.windowHandle())
            own->setTransientParent(over->window()->windowHandle());
    }
    auto answer = run();
    giveKeysBack(over);
    return answer;
}

}  // namespace AskingWindow
