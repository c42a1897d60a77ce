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
// window it is opened over, the windows that one was opened over, and every
// other window opened over any of them. False when either is null.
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
// them) and answers what gives them back to it once a message, a question or
// a modal window opened from it is done: its window activated again where no
// modal window blocks it. With `select` its text is selected (a refusal of
// its value, a window opened from it); without, its text, caret and
// selection are as they were, so the next key continues what was typed.
// Nothing is given back to a control gone or hidden meanwhile; its window
// still gets the keys.
std::function<void()> keepKeys(bool select = true);

// Shows `window`, which the program opens by itself (a companion's reply, an
// update offer, the recurring items due), by `show` (the plain show when
// none), in front of the others. It opens without the keys, and a window
// system that makes it active anyway gives them back at once, text, caret
// and selection as they were: the rest of a word never lands in it. Only a
// window-modal or modal one (a sheet) takes them, when no field has them
// and no message is up.
void showUnasked(QWidget* window, const std::function<void()>& show = {});

// Held while the program asks about a window that need not be the one in
// front (a row typed in a separate register window, settled by a command of
// the main window): the messages and questions asked meanwhile are that
// window's, opened over it, which is brought in front; the keys it holds are
// the ones given back. A window manager delivers the activation later than
// the question opens, so the active window cannot tell.
class About {
public:
    explicit About(QWidget* window);
    ~About();
    About(const About&) = delete;
    About& operator=(const About&) = delete;

private:
    QPointer<QWidget> before_;
};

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
