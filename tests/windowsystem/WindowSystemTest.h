#pragma once

#include "XTestInput.h"

#include "MainWindowHomeTest.h"

#include "app/ui/QtUiService.h"
#include "base/UiService.h"
#include "support/Pins.h"
#include "support/Waits.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

// While it lives, presses `key` through the server once the window `up`
// answers is up with the keys: the answer to a window that runs its own
// loop (a menu, a question) while the test's step that opened it has not
// returned. `before` looks at the screen first. Gone with its scope, it
// answers nothing of a later step.
class AnswerWhenUp {
public:
    AnswerWhenUp(XTestInput& input, std::function<QWidget*()> up, Qt::Key key, std::function<void()> before = {});
    bool answered() const { return answered_; }

private:
    QTimer timer_;
    bool answered_ = false;
};

// A company opened the program's way with its main window on the X server of
// the test, the program's real message boxes, and input made by the server
// (XTest). Every step waits for what the input should show, with the work
// deadline; a step that asserts something does not happen waits its own
// short time after the program has read the input.
class WindowSystemTest : public MainWindowHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The company written by `fill`, opened with its main window mapped and
    // holding the keys.
    void openCompany(const QString& name, const std::function<void(LedgerBuilder&)>& fill);

    // Returns once the program has read every input made so far: a mark sent
    // after them comes back through the program's own connection.
    void readInput();

    static QPoint globalOf(QWidget* w, QPoint local) { return w->mapToGlobal(local); }
    static QPoint centerOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

    void click(QWidget* w) { click(w, w->rect().center()); }
    void click(QWidget* w, QPoint local);
    // A cell of a list, scrolled into view first.
    void clickCell(LocalizedListBox& list, int row, int column);
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {});
    void type(const QString& text);

    // The visible top-level window of the kind, mapped on the server; none
    // after the work deadline.
    template <class W>
    static W* waitForWindow(const std::function<bool(W*)>& which = {}) {
        W* found = nullptr;
        (void)waitForWork([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<W*>(w);
                    candidate && candidate->isVisible() && candidate->windowHandle() &&
                    candidate->windowHandle()->isExposed() && (!which || which(candidate))) {
                    found = candidate;
                    return true;
                }
            return false;
        });
        return found;
    }
    static QMessageBox* waitForMessageBox() { return waitForWindow<QMessageBox>(); }
    static QMessageBox* messageBoxUp() { return visibleWindow<QMessageBox>(); }
    static QWidget* popupUp() { return QApplication::activePopupWidget(); }
    template <class W>
    static W* visibleWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<W*>(w); candidate && candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // The window has the keys as the server gave them.
    static bool waitForKeys(QWidget* window) {
        return waitForWork([window] {
            return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
        });
    }
    // Lets the program run for `ms` after reading the input; true when
    // `happened` never held meanwhile.
    bool stillNotAfter(int ms, const std::function<bool()>& happened);
    bool withOpenbox() const;

    XTestInput input;
    QtUiService real;
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};

private:
    class MarkFilter;
    MarkFilter* filter_ = nullptr;
    // A question or menu nothing answered would hold the test for ever:
    // after the work deadline it is closed and the test fails.
    QTimer watchdog_;
    QPointer<QWidget> held_;
    QElapsedTimer heldSince_;
    uint32_t marks_ = 0;
    const bool confirmed_ = ModPrefs::ConfirmSavingChanges;
};
