#include "controls/ui/RefusalHold.h"

#include "controls/ui/EditUnderway.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTimer>

#include <utility>

namespace RefusalHold {

namespace {

struct Pending {
    QPointer<QWidget> field;
    // The modal window up when it was refused: the message is another.
    QPointer<QWidget> modalBefore;
    bool answered = false;
    int generation = 0;
    // Waiting for the hold to end.
    QList<QPair<QPointer<QObject>, std::function<void()>>> waiting;
};

Pending& pending() {
    static Pending held;
    return held;
}

// The controls whose edit is being ended, the innermost last.
QList<QPointer<QWidget>>& endings() {
    static QList<QPointer<QWidget>> open;
    return open;
}

bool fieldHeld() {
    const Pending& held = pending();
    return held.field && held.field->isVisible();
}

// Whether `window` is `owner` or one of the windows it made itself.
bool ownedBy(QWidget* window, QWidget* owner) {
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == owner)
            return true;
    return false;
}

// Keeps every mouse button, and every key meant for another window, from the
// controls while a refusal holds: only the message's window takes them.
class Keeper : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                            type == QEvent::MouseButtonDblClick || type == QEvent::ContextMenu;
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        if ((!button && !key) || !receiver->isWidgetType() || !fieldHeld())
            return false;
        QWidget* window = static_cast<QWidget*>(receiver)->window();
        // Only the message itself, and what it opens, is answered meanwhile:
        // a window shown over it since (one the program opened by itself)
        // is as held as any other.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != pending().modalBefore && ownedBy(window, modal->window()))
            return false;
        if (key && window == pending().field->window())
            return false;
        event->accept();
        return true;
    }
};

Keeper* keeper() {
    static QPointer<Keeper> made;
    if (!made && qApp) {
        made = new Keeper;
        made->setParent(qApp);
    }
    return made;
}

void release() {
    Pending& held = pending();
    held.field = nullptr;
    held.modalBefore = nullptr;
    held.answered = false;
    if (Keeper* k = keeper())
        qApp->removeEventFilter(k);
    for (const auto& [context, then] : std::exchange(held.waiting, {}))
        if (context)
            then();
}

// The press and release on their way when the message was answered come
// before the loop turns.
void releaseOnceTheLoopTurns() {
    const int generation = ++pending().generation;
    QTimer::singleShot(0, qApp, [generation] {
        if (pending().generation == generation)
            release();
    });
}

}  // namespace

namespace {

void hold(QWidget* field) {
    Pending& held = pending();
    held.field = field;
    held.modalBefore = QApplication::activeModalWidget();
    // An edit ending tells its refusal there and then (a list's cell): the
    // message was answered already, or none was told. Either way nothing is
    // left to wait for but the click on its way.
    held.answered = !endings().isEmpty();
    ++held.generation;
    if (Keeper* k = keeper()) {
        qApp->removeEventFilter(k);
        qApp->installEventFilter(k);
    }
    if (held.answered)
        releaseOnceTheLoopTurns();
}

}  // namespace

void refused(QWidget* field) {
    if (!field || !qApp)
        return;
    // What was typed is over: refused, and once answered the field starts
    // anew.
    EditUnderway::ended();
    hold(field);
}

void kept(QWidget* field) {
    if (!field || !qApp)
        return;
    hold(field);
}

Ending::Ending(QWidget* control) { endings().append(control); }

Ending::~Ending() { endings().removeLast(); }

bool holding() { return fieldHeld(); }

QWidget* subject() {
    if (fieldHeld() && !pending().answered)
        return pending().field;
    if (endings().isEmpty())
        return nullptr;
    QWidget* control = endings().last();
    if (!control || !control->isVisible())
        return nullptr;
    QWidget* keys = QApplication::focusWidget();
    return keys && keys->window() == control->window() ? nullptr : control;
}

void answered(QWidget* subject) {
    Pending& held = pending();
    if (!subject || held.field != subject || held.answered)
        return;
    held.answered = true;
    releaseOnceTheLoopTurns();
}

void afterHold(QObject* context, std::function<void()> then) {
    if (!fieldHeld()) {
        then();
        return;
    }
    pending().waiting.append({context, std::move(then)});
}

}  // namespace RefusalHold
