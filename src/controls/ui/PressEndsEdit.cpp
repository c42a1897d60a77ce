#include "controls/ui/PressEndsEdit.h"

#include "controls/ui/AskingWindow.h"
#include "controls/ui/CANVimagebutton.h"
#include "controls/ui/RefusalHold.h"
#include "controls/ui/TypingFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace PressEndsEdit {

namespace {

// The button the press is on when a click does not take the focus to it:
// one that takes none, or takes it by Tab only (a tool button's own way).
// Looking up from the pressed control within its window, as Qt looks for
// the control a click gives the focus to; null where Qt finds one first.
QWidget* buttonLeavingTheFocus(QWidget* pressed) {
    for (QWidget* w = pressed; w && !w->isWindow(); w = w->parentWidget()) {
        const bool button = qobject_cast<QAbstractButton*>(w) || qobject_cast<CANVimagebutton*>(w);
        if (button)
            return !(w->focusPolicy() & Qt::ClickFocus) && w->isEnabled() ? w : nullptr;
        if (w->focusPolicy() & Qt::ClickFocus)
            return nullptr;
    }
    return nullptr;
}

bool ordinaryWindow(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// A window a press on which takes the keys: not a floating one (the month
// calendar works for the field being typed in) nor one that never takes them.
bool takesTheKeys(const QWidget* window) {
    return ordinaryWindow(window) && window->windowType() != Qt::Tool &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

class Watcher : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) || !receiver->isWidgetType() ||
            busy_)
            return false;
        auto* pressed = static_cast<QWidget*>(receiver);
        const QPointer<QWidget> field = QApplication::focusWidget();
        if (!field || !TypingFocus::takesText(field) || QApplication::activePopupWidget())
            return false;
        if (pressed == field || field->isAncestorOf(pressed) || pressed->isAncestorOf(field))
            return false;
        QWidget* window = pressed->window();
        QWidget* own = field->window();
        if (!ordinaryWindow(window) || !ordinaryWindow(own) ||
            AskingWindow::blockedBy(window, QApplication::activeModalWidget()))
            return false;
        const bool elsewhere = window != own;
        if (elsewhere ? !takesTheKeys(window) : !buttonLeavingTheFocus(pressed))
            return false;
        const QPointer<QWidget> target = pressed;
        const QPointer<QWidget> fieldWindow = own;
        busy_ = true;
        if (elsewhere)
            QApplication::setActiveWindow(window);
        else
            field->clearFocus();
        busy_ = false;
        // Refused, or what was pressed went with the edit's end (a row's
        // reload): the press goes nowhere.
        if (RefusalHold::holding() || !target) {
            event->accept();
            return true;
        }
        // The button acts on the value finished; the keys stay where they
        // were going, the field's text selected as Tab leaves it.
        if (!elsewhere && field && fieldWindow && field->isVisible() && field->isEnabled() &&
            !fieldWindow->focusWidget())
            TypingFocus::moveInto(field);
        return false;
    }

private:
    // A press delivered while the edit ends (a message's own button) is
    // the message's.
    bool busy_ = false;
};

}  // namespace

void install() {
    static QPointer<Watcher> made;
    if (made || !qApp)
        return;
    made = new Watcher;
    made->setParent(qApp);
    qApp->installEventFilter(made);
}

}  // namespace PressEndsEdit
