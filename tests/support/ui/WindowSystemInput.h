#pragma once

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <utility>
#include <vector>

// Input sent through the window system (events on a QWindow), where Qt
// drops what reaches a window that a modal window blocks. Events sent to a
// widget directly bypass that check.

inline void clickThroughWindowSystem(QWidget* target) {
    QWidget* top = target->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, target->rect().center()));
}

// Whether a press on the button reaches it. The release lands off the
// button, so nothing is clicked.
inline bool takesPress(QPushButton* button) {
    int presses = 0;
    const QMetaObject::Connection c = QObject::connect(button, &QPushButton::pressed, [&] { ++presses; });
    QWidget* top = button->window();
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
    QObject::disconnect(c);
    return presses == 1;
}

// The text the window system gives a key pressed with Control: the control
// character its chord makes (Ctrl+C carries "\x03", Ctrl+[ "\x1b"). QTest's
// key clicks give the plain letter ("c") instead.
inline QString controlChordText(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    if (key >= Qt::Key_BracketLeft && key <= Qt::Key_BracketRight)  // [ \ ]
        return QString(QChar(key - Qt::Key_BracketLeft + 27));
    return {};
}

// Ctrl (with `more`) and the key, pressed through the window system with the
// text the platform gives that chord.
inline void pressControlChord(QWindow* window, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QTest::sendKeyEvent(QTest::Click, window, key, controlChordText(key), Qt::ControlModifier | more);
}

// Text typed as the window system delivers it: to the window that has the
// keys, whatever control of it holds the focus. False when no window has
// them: the keys are lost, as they are on a display where nothing gave them
// back.
[[nodiscard]] inline bool typeThroughWindowSystem(const QString& text) {
    for (const QChar c : text) {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            return false;
        QTest::keyClick(window, c.toLatin1());
    }
    return true;
}

// The roads a user leaves a field of `window` by, each named: Tab, Return,
// and a click at `elsewhere` (a point of the window outside the field).
inline std::vector<std::pair<const char*, std::function<void()>>> leavingRoads(QWindow* window, QPoint elsewhere) {
    return {{"Tab", [=] { QTest::keyClick(window, Qt::Key_Tab); }},
            {"Return", [=] { QTest::keyClick(window, Qt::Key_Return); }},
            {"a click elsewhere", [=] { QTest::mouseClick(window, Qt::LeftButton, {}, elsewhere); }}};
}
