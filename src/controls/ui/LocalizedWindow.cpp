#include "controls/ui/LocalizedWindow.h"

#include "base/OpenCompany.h"
#include "base/WindowService.h"
#include "base/localizations.h"
#include "controls/ControlKeys.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/EditUnderway.h"
#include "controls/ui/KeyEventText.h"
#include "controls/ui/PressEndsEdit.h"
#include "controls/ui/RefusalHold.h"
#include "controls/Localizing.h"
#include "controls/ui/TypingFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <utility>

LocalizedWindow::LocalizedWindow(QWidget* parent, Frame frame) : QDialog(parent), frame_(frame) {
    PressEndsEdit::install();
    EditUnderway::install();
    setFrame(frame);
    setMouseTracking(true);
}

void LocalizedWindow::setFrame(Frame frame) {
    frame_ = frame;
    switch (frame) {
    case Sheet:
        setWindowFlags(Qt::Dialog);
        setWindowModality(Qt::WindowModal);
        break;
    case MovableModal:
    case ModalDialog:
        setWindowFlags(Qt::Dialog);
        setWindowModality(Qt::ApplicationModal);
        break;
    case Floating:
    case GlobalFloating:
        setWindowFlags(Qt::Tool);
        setWindowModality(Qt::NonModal);
        break;
    case Document:
        setWindowFlags(Qt::Window);
        setWindowModality(Qt::NonModal);
        break;
    }
}

bool LocalizedWindow::isFloating(const QWidget* window) {
    return window && window->isWindow() && window->windowType() == Qt::Tool;
}

void LocalizedWindow::openEvent() {
    // The controls open before their window, in layout order.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* control = dynamic_cast<OpensOnce*>(child))
            control->ensureOpened();

    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001196"));
    if (frame_ == Sheet) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            QPointer<QWidget> window = windows.at(i);
            if (window && window != this && isFloating(window) && window->isVisible())
                window->close();
        }
    }
    setWindowTitle(localizations::getlocalstring(windowTitle()));
    raiseOpen();
}

void LocalizedWindow::raiseOpen() {
    if (Open)
        Open();
}

bool LocalizedWindow::raiseKeyDown(const QString& key) { return KeyDown ? KeyDown(key) : false; }

void LocalizedWindow::raiseMouseMove(int x, int y) {
    if (MouseMove)
        MouseMove(x, y);
}

void LocalizedWindow::centerme() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect full = screen->geometry();
    QRect frame = geometry();
    frame.moveTo(Localizing::centeredStart(full.width(), frame.width()),
                 Localizing::centeredStart(full.height(), frame.height()));
    setGeometry(frame);
}

void LocalizedWindow::setVisible(bool visible) {
    const bool opening = visible && !isVisible();
    const bool hiding = !visible && isVisible();
    const QPointer<QWidget> chosen = opening ? focusWidget() : nullptr;
    const bool modal = windowModality() != Qt::NonModal || testAttribute(Qt::WA_ShowModal);
    // A document window (an editor, the settings) the user opened and
    // closes hands the keys back too, as they were: no window manager does
    // on a bare X display, and the next keys went to no window.
    const bool document = !modal && frame_ == Document;
    if (opening && (unasked_ || modal || document))
        keysBack_ = AskingWindow::keepKeys(modal && !unasked_);
    // A window that opened by itself and never got the keys leaves them
    // where the user has them now; so does a document window closed from
    // another one.
    const bool hadKeys = hiding && ((modal && !unasked_) || QApplication::activeWindow() == this);
    QDialog::setVisible(visible);
    if (hiding && !isVisible()) {
        unasked_ = false;
        if (const std::function<void()> back = std::exchange(keysBack_, {}); back && hadKeys)
            back();
        return;
    }
    if (!opening || !isVisible())
        return;
    // A dialog without a default button hands the focus to its first
    // auto-default button as it shows.
    if (!chosen)
        TypingFocus::openOn(this);
    else if (focusWidget() != chosen)
        TypingFocus::moveInto(chosen);
}

void LocalizedWindow::showEvent(QShowEvent* event) {
    ensureOpened();
    QDialog::showEvent(event);
}

void LocalizedWindow::keyPressEvent(QKeyEvent* event) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001195"));
    const QString key = ControlKeys::keyText(*event);
    if (event->key() == Qt::Key_Escape && frame_ == Sheet) {
        event->accept();
        close();
        return;
    }
    if (raiseKeyDown(key)) {
        event->accept();
        return;
    }
    // Only sheets close on Escape; the dialog's own Escape handling would
    // close every window.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LocalizedWindow::mouseMoveEvent(QMouseEvent* event) {
    raiseMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    QDialog::mouseMoveEvent(event);
}

namespace {

// Whether the user is in the middle of something a window opening by itself
// would come over: a refusal waiting for its answer or the press after it,
// a question or message up, a value being typed in any field (the window
// opens once it is stored, left or refused and answered), or, for a sheet,
// the keys in a field of the window the sheet would cover (it would keep
// the next keys from it).
bool userBusy(const LocalizedWindow* window) {
    if (LocalizedWindow::userBusyAnywhere())
        return true;
    if (!window || window->frame() != LocalizedWindow::Sheet || window->isVisible() || !window->parentWidget())
        return false;
    // Another window it would hold, that the user works in, whatever control
    // of it has the keys: the sheet would take them from it.
    QWidget* own = window->parentWidget()->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != own && AskingWindow::blockedBy(active, const_cast<LocalizedWindow*>(window)))
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == own && TypingFocus::takesText(focus);
}

// A window the program asked to open by itself (or other work that would
// bring windows up by itself, with no window of its own: `window` null),
// held until the user is free:
// looked at again whenever the keys move (a question answered, a field left),
// as soon as a refusal's hold ends (the refused field has the keys back with
// nothing typed yet: the window opens before the correction is typed), and
// every moment meanwhile (a list's editor moved on to another cell). The
// company it was asked for is noted: once that company is closed the window
// is dropped, never shown over another.
class UnaskedWait : public QObject {
public:
    UnaskedWait(QObject* owner, LocalizedWindow* window, std::function<void()> open)
        : QObject(owner), window_(window), open_(std::move(open)), opening_(OpenCompany::instance().opening()) {
        setObjectName(QLatin1String(kName));
        connect(qApp, &QApplication::focusChanged, this, [this] {
            look();
            // The question whose box hands the keys back is still up as
            // they move.
            QTimer::singleShot(0, this, [this] { look(); });
        });
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(kPollMs);
    }
    static constexpr const char* kName = "UnaskedWait";
    void replace(std::function<void()> open) { open_ = std::move(open); }
    void look() {
        if (done_)
            return;
        if (RefusalHold::holding() && !afterHold_) {
            afterHold_ = true;
            RefusalHold::afterHold(this, [this] {
                afterHold_ = false;
                look();
            });
        }
        if (userBusy(window_))
            return;
        done_ = true;
        poll_.stop();
        deleteLater();
        // Work with no window of its own looks at the company itself.
        if (window_ && opening_ != 0 && opening_ != OpenCompany::instance().opening()) {
            if (!window_->isVisible() && window_->testAttribute(Qt::WA_DeleteOnClose))
                window_->deleteLater();
            return;
        }
        open_();
    }

private:
    static constexpr int kPollMs = 200;
    LocalizedWindow* window_;
    std::function<void()> open_;
    quint64 opening_;
    QTimer poll_;
    bool done_ = false;
    bool afterHold_ = false;
};

}  // namespace

bool LocalizedWindow::userBusyAnywhere() {
    if (RefusalHold::holding())
        return true;
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return true;
    return EditUnderway::underway();
}

void LocalizedWindow::bringForwardUnasked(LocalizedWindow* window, const std::function<void()>& show) {
    const QPointer<LocalizedWindow> guarded = window;
    const auto open = [guarded, show] {
        if (!guarded)
            return;
        LocalizedWindow* w = guarded;
        Windows::service().keepUsableUnderModal(w);
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        if (!w->isVisible())
            w->unasked_ = true;
        AskingWindow::showUnasked(w, show);
    };
    // One wait per window: a later request (more rows found) takes the
    // earlier's place.
    if (auto* waiting = window->findChild<UnaskedWait*>(QLatin1String(UnaskedWait::kName), Qt::FindDirectChildrenOnly)) {
        waiting->replace(open);
        return;
    }
    if (!userBusy(window)) {
        open();
        return;
    }
    new UnaskedWait(window, window, open);
}

void LocalizedWindow::whenUserFree(QObject* owner, const std::function<void()>& then) {
    if (!userBusy(nullptr)) {
        then();
        return;
    }
    new UnaskedWait(owner, nullptr, then);
}

void LocalizedWindow::bringForward(QWidget* window) {
    Windows::service().keepUsableUnderModal(window);
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
