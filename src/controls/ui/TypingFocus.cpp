#include "controls/ui/TypingFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace TypingFocus {

namespace {

const char* const kArmName = "TypingFocusArm";

// The widget that really receives the focus events of a control: a combo
// box's line edit hands its focus to the box, and so does a spin box's.
QWidget* focusReceiver(QWidget* control) {
    QWidget* w = control;
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Selects the field's text when the focus the program gave it arrives: the
// window was not active yet, so the focus came later and not by Tab. One per
// window: a later move forgets an earlier one.
class SelectWhenFocused : public QObject {
public:
    SelectWhenFocused(QWidget* window, QWidget* receiver, QLineEdit* line) : QObject(window), receiver_(receiver), line_(line) {
        setObjectName(QLatin1String(kArmName));
        receiver->installEventFilter(this);
    }
    ~SelectWhenFocused() override {
        if (receiver_)
            receiver_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == receiver_ && event->type() == QEvent::FocusIn) {
            // Before the field handles the event: it keeps a selection made
            // before a focus that comes with the window's activation.
            if (line_)
                line_->selectAll();
            receiver_->removeEventFilter(this);
            receiver_ = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> receiver_;
    QPointer<QLineEdit> line_;
};

void disarm(QWidget* window) {
    for (QObject* arm : window->findChildren<QObject*>(QLatin1String(kArmName), Qt::FindDirectChildrenOnly))
        delete arm;
}

}  // namespace

QLineEdit* lineOf(QWidget* control) {
    if (!control)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

bool takesText(const QWidget* control) {
    if (QLineEdit* line = lineOf(const_cast<QWidget*>(control)))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(control))
        return !text->isReadOnly();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return !text->isReadOnly();
    return false;
}

namespace {

// Brings the tab a control lies on to the front, at every level: a field
// the program gives the keys to (a refusal's) is one the user can see, and
// the keys typed next land in it, not in a hidden page's field.
void reveal(QWidget* control) {
    for (QWidget* page = control; page && !page->isWindow(); page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0 && tabs->currentWidget() != page)
            tabs->setCurrentWidget(page);
    }
}

}  // namespace

void moveInto(QWidget* control) {
    if (!control || !control->isEnabled())
        return;
    reveal(control);
    QWidget* window = control->window();
    disarm(window);
    QWidget* receiver = focusReceiver(control);
    control->setFocus(Qt::OtherFocusReason);
    QLineEdit* line = lineOf(control);
    if (!line)
        return;
    line->selectAll();
    if (!receiver->hasFocus())
        new SelectWhenFocused(window, receiver, line);
}

QWidget* firstField(QWidget* window) {
    if (!window)
        return nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // A control's inner line edit comes after the control itself, which
        // takes its focus.
        if (w->focusProxy() || w->window() != window)
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && takesText(w))
            return w;
    }
    return nullptr;
}

void openOn(QWidget* window, QWidget* control) {
    if (QWidget* field = control ? control : firstField(window))
        moveInto(field);
}

}  // namespace TypingFocus
