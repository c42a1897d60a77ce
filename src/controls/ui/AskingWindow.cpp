#include "controls/ui/AskingWindow.h"

#include "base/UiService.h"
#include "controls/ui/RefusalHold.h"
#include "controls/ui/TypingFocus.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace AskingWindow {

namespace {

// The window `w` was opened over, by widget parent or as the window
// system's transient child; null for none.
QWidget* openedOver(QWidget* w) {
    if (QWidget* parent = w->parentWidget())
        return parent->window();
    const QWindow* own = w->windowHandle();
    const QWindow* over = own ? own->transientParent() : nullptr;
    if (!over)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == over)
            return top;
    return nullptr;
}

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

// The window an About names, while it can still be asked over.
QPointer<QWidget>& aboutWindow() {
    static QPointer<QWidget> window;
    return window;
}

QWidget* askedAbout() {
    QWidget* about = aboutWindow();
    return about && about->isVisible() && !blockedBy(about, QApplication::activeModalWidget()) ? about : nullptr;
}

// The control the keys are in: the focus of the window that has them, which
// Qt knows before the window system has made it active; that of the window
// asked about, which is the user's once the question is answered.
QWidget* keysNow() {
    if (QWidget* about = askedAbout())
        return about->focusWidget() ? about->focusWidget() : about;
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

// What a control that takes text holds, put back exactly after a message
// that does not refuse it: the window's activation and Qt's focus events may
// move the caret or drop the selection on the way.
class TypingState {
public:
    explicit TypingState(QWidget* control) : line_(TypingFocus::lineOf(control)) {
        if (line_) {
            text_ = line_->text();
            caret_ = line_->cursorPosition();
            anchor_ = !line_->hasSelectedText() ? caret_
                      : caret_ == line_->selectionStart() ? line_->selectionEnd()
                                                          : line_->selectionStart();
        } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
            cursor_ = text->textCursor();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            cursor_ = plain->textCursor();
        }
    }
    void restore(QWidget* control) const {
        if (line_) {
            // A text changed meanwhile (a reload) keeps Qt's caret.
            if (line_->text() != text_)
                return;
            if (anchor_ == caret_)
                line_->setCursorPosition(caret_);
            else
                line_->setSelection(anchor_, caret_ - anchor_);
        } else if (auto* text = qobject_cast<QTextEdit*>(control); text && !cursor_.isNull()) {
            text->setTextCursor(cursor_);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control); plain && !cursor_.isNull()) {
            plain->setTextCursor(cursor_);
        }
    }

private:
    QPointer<QLineEdit> line_;
    QString text_;
    int caret_ = 0;
    int anchor_ = 0;
    QTextCursor cursor_;  // follows the document's changes by itself
};

}  // namespace

About::About(QWidget* window) : before_(aboutWindow()) {
    window = window ? window->window() : nullptr;
    if (window && window->isVisible() && QApplication::activeWindow() != window) {
        window->raise();
        window->activateWindow();
    }
    aboutWindow() = window;
}

About::~About() { aboutWindow() = before_; }

void showUnasked(QWidget* window, const std::function<void()>& show) {
    const auto shown = [window, &show] {
        if (show)
            show();
        else
            window->show();
        window->raise();
    };
    // Only a sheet takes the keys, and only from no field: it holds its
    // window, whose next keys would go nowhere. Any other window leaves them
    // where the user has them (a register list, a field, another window it
    // does not hold).
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    if (window->windowModality() != Qt::NonModal && !QApplication::activeModalWidget() &&
        !(focus && TypingFocus::takesText(focus)) && (!active || blockedBy(active, window))) {
        shown();
        window->activateWindow();
        return;
    }
    const std::function<void()> keysBack = keepKeys(false);
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    shown();
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    // Only the activation that comes with the showing: past that moment the
    // user may have gone into the window.
    constexpr int kMomentMs = 500;
    auto* watch = new QObject(window);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [watch, window, keysBack](QWindow* now) {
        if (now && now == window->windowHandle()) {
            keysBack();
            watch->deleteLater();
        }
    });
    QTimer::singleShot(kMomentMs, watch, [watch] { watch->deleteLater(); });
}

QWidget* current() {
    if (QWidget* about = askedAbout())
        return about;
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
    if (modal->windowModality() != Qt::WindowModal)
        return modal->windowModality() != Qt::NonModal;
    // Qt blocks every window of the tree the modal one is opened in: the
    // window under it, those it was opened over, and the other windows
    // opened over any of them (an editor opened from the main window, under
    // a sheet of the main window).
    for (QWidget* under = openedOver(modal); under; under = openedOver(under))
        if (opensOver(window, under))
            return true;
    return false;
}

std::function<void()> keepKeys(bool select) {
    // A refused field, or the control whose edit ended as the user went to
    // another window, takes the keys back in its window, brought to the front.
    const QPointer<QWidget> about = RefusalHold::subject();
    const QPointer<QWidget> field = about ? about.data() : keysNow();
    const QPointer<QWidget> window = field ? field->window() : nullptr;
    const auto typed = std::make_shared<const TypingState>(field);
    return [field, window, select, about, typed] {
        const auto answered = qScopeGuard([about] { RefusalHold::answered(about); });
        if (!window || !window->isVisible() || blockedBy(window, QApplication::activeModalWidget()))
            return;
        if (about)
            window->raise();
        giveKeysBack(window);
        if (!field || !field->isVisible() || !field->isEnabled())
            return;
        if (select || about) {
            TypingFocus::moveInto(field);
            return;
        }
        field->setFocus(Qt::OtherFocusReason);
        typed->restore(field);
    };
}

}  // namespace AskingWindow
