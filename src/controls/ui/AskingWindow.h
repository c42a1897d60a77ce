#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

// The window a dialog or window the program opens is opened over: the one
// that asked for it, which gets the keys back once it closes. Where no window
// manager hands them back (a bare X display), the keys typed next went to no
// window at all after a window opened without one.
namespace AskingWindow {

// Whether `modal` keeps input from `window`, as Qt blocks it: an
// application-modal window blocks every window but itself and those opened
// over it (its children and transient children); a window-modal one the
// window it is opened over. False when either is null.
bool blockedBy(QWidget* window, QWidget* modal);

// The window that has the keys now: the active window, unless a modal window
// blocks it (the modal one then). A window opened over a modal one (an
// editor from the setup assistant) is the one the user works in, not the
// modal window behind it. While no window is active yet, the window the
// program last gave the keys back to and that the window system has not
// made active yet (its activation comes as a later event); null when none.
QWidget* current();

// Gives `over` the keys back once a window opened over it has closed: not
// while a modal window that blocks it is still up, which keeps them. Qt's
// active window is not enough: the window system must have it in front.
void giveKeysBack(QWidget* over);

// Takes note of the control that has the keys now (in the window that has
// them) and answers what gives them back to it, its text selected unless
// `select` is false, once a message, a question or a modal window opened
// from it is done: its window activated again where no modal window blocks
// it. Nothing is given back to a control gone or hidden meanwhile; its
// window still gets the keys.
std::function<void()> keepKeys(bool select = true);

// Runs `run` (the own loop of a modal window made without a parent) with the
// window over the asking one, kept in front of it by the window system, and
// gives that window, and the control in it that had them, the keys back once
// it closes. The window may be gone when `run` returns; what `run` answers
// is answered.
template <typename Run>
auto runOver(QWidget& window, Run run) {
    const QPointer<QWidget> over = current();
    const std::function<void()> keysBack = keepKeys();
    if (over && over != &window && !window.parentWidget()) {
        window.winId();
        if (QWindow* own = window.windowHandle())
            own->setTransientParent(over->window()->windowHandle());
    }
    auto answer = run();
    giveKeysBack(over);
    keysBack();
    return answer;
}

}  // namespace AskingWindow
