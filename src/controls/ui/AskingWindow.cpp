#include "controls/ui/AskingWindow.h"

#include "base/UiService.h"
#include "controls/ui/RefusalHold.h"
#include "controls/ui/TypingFocus.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>

namespace AskingWindow {

namespace {

// Whether `child` is `window` or was opened over it, by widget parent or as
// the window system's transient child.
bool opensOver(QWidget* child, QWidget* window) {
    for (QWidget* w = child; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window)
            return true;
    const QWindow* own = child->windowHandle();
    const QWindow* over = window->windowHandle();
    return own && over && over->isAncestorOf(own, QWindow::IncludeTransients);
}

// The window given the keys back whose activation the window system has not
// delivered yet: until then Qt knows no active window, and a window opened
// in the meantime (an account window after "does not exist?") would know
// no window to give them back to.
QPointer<QWidget>& keysOnTheirWay() {
    static QPointer<QWidget> window;
    return window;
}

// Qt makes the parent of a window closed its active window by itself, but
// the window system may still take the keys from it as the closed window
// goes (the offscreen platform does, after Qt has moved them): a window given
// the keys back asks for them again if, in the moment after, no window has
// them. Only that moment: later, the user may have gone to another program.
void watchKeysGiven(QWidget* over) {
    constexpr int kMomentMs = 500;
    auto* watch = new QObject(over);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [watch, over](QWindow* now) {
        if (!now && over->isVisible() && !blockedBy(over, QApplication::activeModalWidget()))
            over->activateWindow();
        watch->deleteLater();
    });
    QTimer::singleShot(kMomentMs, watch, [watch] { watch->deleteLater(); });
}

// The window of a field whose value was refused as the user left it for
// another window: what is asked then is that field's, over its window.
QWidget* refusedWindow(QWidget* modal) {
    QWidget* about = RefusalHold::subject();
    QWidget* window = about ? about->window() : nullptr;
    return window && window->isVisible() && !blockedBy(window, modal) ? window : nullptr;
}

// The control the keys are in: the focus of the window that has them, which
// Qt knows before the window system has made it active.
QWidget* keysNow() {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    QWidget* window = current();
    if (!window)
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

// Every message and question keeps the keys where they were.
const bool kept = [] {
    Ui::KeysKept::setKeeper([](bool select) { return keepKeys(select); });
    return true;
}();

}  // namespace

QWidget* current() {
    QWidget* modal = QApplication::activeModalWidget();
    if (QWidget* about = refusedWindow(modal))
        return about;
    QWidget* active = QApplication::activeWindow();
    if (active && !blockedBy(active, modal))
        return active;
    if (modal)
        return modal;
    QWidget* onTheirWay = keysOnTheirWay();
    return onTheirWay && onTheirWay->isVisible() ? onTheirWay : nullptr;
}

void giveKeysBack(QWidget* over) {
    if (!over || !over->isVisible() || blockedBy(over, QApplication::activeModalWidget()))
        return;
    watchKeysGiven(over);
    if (QApplication::activeWindow() == over && QGuiApplication::focusWindow() == over->windowHandle())
        return;
    over->activateWindow();
    if (QApplication::activeWindow() != over)
        keysOnTheirWay() = over;
}

bool blockedBy(QWidget* window, QWidget* modal) {
    if (!window || !modal)
        return false;
    window = window->window();
    modal = modal->window();
    if (window == modal || opensOver(window, modal))
        return false;
    QWidget* under = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
    if (modal->windowModality() == Qt::WindowModal && under)
        return opensOver(under, window);
    return modal->windowModality() != Qt::NonModal;
}

std::function<void()> keepKeys(bool select) {
    // A refused field, or the control whose edit ended as the user went to
    // another window, takes the keys back in its window, brought to the front.
    const QPointer<QWidget> about = RefusalHold::subject();
    const QPointer<QWidget> field = about ? about.data() : keysNow();
    const QPointer<QWidget> window = field ? field->window() : nullptr;
    return [field, window, select, about] {
        const auto answered = qScopeGuard([about] { RefusalHold::answered(about); });
        if (!window || !window->isVisible() || blockedBy(window, QApplication::activeModalWidget()))
            return;
        if (about)
            window->raise();
        giveKeysBack(window);
        if (!field || !field->isVisible() || !field->isEnabled())
            return;
        if (select || about)
            TypingFocus::moveInto(field);
        else
            field->setFocus(Qt::OtherFocusReason);
    };
}

}  // namespace AskingWindow
