#include "app/ui/WindowRegistry.h"

#include "app/AppCore.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent) {
    if (qApp)
        qApp->installEventFilter(this);
}

bool WindowRegistry::counts(const QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) {
            order_.removeAll(w);
            order_.prepend(w);
        }
        break;
    case QEvent::Polish:
        // Return belongs to a window's default button alone. Qt lets any
        // button of a dialog take it while the button has the focus, and
        // a dialog without a default button gives its first one the part.
        if (auto* button = qobject_cast<QPushButton*>(watched))
            button->setAutoDefault(false);
        break;
    case QEvent::Show:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
            keepUsableUnderModal(w);
        break;
    case QEvent::Hide:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
            checkForNoWindowLeft();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowRegistry::checkForNoWindowLeft() {
    if (noWindowCheckPending_)
        return;
    noWindowCheckPending_ = true;
    QTimer::singleShot(0, this, [this] {
        noWindowCheckPending_ = false;
        // Only the window list the program goes by speaks for it.
        if (&Windows::service() == this && frontToBack().isEmpty())
            AppCore::instance().noWindowLeft();
    });
}

void WindowRegistry::keepUsableUnderModal(QWidget* w) {
    // Qt blocks every window outside an application-modal one, so a window
    // opened from it (an editor from the setup assistant) would take no
    // input until it ends. As the modal window's transient child it is
    // usable; the show event comes before the window reaches the screen.
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return;
    if (w->isModal())
        return;  // a modal window is never blocked by one opened before it
    // The main window shown while the open-file window closes is no child of it.
    if (w->property("isMainWindow").toBool() || w->objectName() == QLatin1String("WinMain"))
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == w)
        return;
    QWindow* own = w->windowHandle();
    QWindow* over = modal->window()->windowHandle();
    if (!own || !over || over == own || over->isAncestorOf(own, QWindow::IncludeTransients))
        return;
    own->setTransientParent(over);
}

void WindowRegistry::keepUsableUnderModal(QObject* window) {
    if (auto* w = qobject_cast<QWidget*>(window); w && w->isWindow() && w->isVisible())
        keepUsableUnderModal(w);
}

QList<QObject*> WindowRegistry::frontToBack() {
    QList<QObject*> out;
    order_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : order_)
        if (counts(w))
            out << w.data();
    // Windows never activated (shown without focus) go behind the others.
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (counts(w) && !out.contains(w))
            out << w;
    return out;
}

FrameKind WindowRegistry::frameKind(QObject* window) {
    const QVariant stated = window ? window->property("frameKind") : QVariant();
    if (stated.isValid())
        return static_cast<FrameKind>(stated.toInt());
    auto* w = qobject_cast<QWidget*>(window);
    if (!w)
        return FrameKind::Document;
    if (w->windowType() == Qt::Tool)
        return FrameKind::Floating;
    if (w->windowModality() == Qt::WindowModal)
        return FrameKind::Sheet;
    if (w->windowModality() == Qt::ApplicationModal)
        return FrameKind::ModalDialog;
    return FrameKind::Document;
}

bool WindowRegistry::isMainWindow(QObject* window) {
    return window && (window->property("isMainWindow").toBool() || window->objectName() == QLatin1String("WinMain"));
}

bool WindowRegistry::carriesMenus(QObject* window) {
    return window && window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void WindowRegistry::show(QObject* window) {
    if (auto* w = qobject_cast<QWidget*>(window)) {
        // A window already open gets no show event when brought forward.
        if (w->isVisible())
            keepUsableUnderModal(w);
        if (w->isMinimized())
            w->showNormal();
        else
            w->show();
        w->raise();
        w->activateWindow();
    }
}

void WindowRegistry::showAsSheet(QObject* window, QObject* parentWindow) {
    auto* w = qobject_cast<QWidget*>(window);
    if (!w)
        return;
    if (auto* parent = qobject_cast<QWidget*>(parentWindow))
        w->setParent(parent, Qt::Dialog | Qt::Sheet);
    w->setWindowModality(Qt::WindowModal);
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->open();
    else
        w->show();
}

void WindowRegistry::hide(QObject* window) {
    if (auto* w = qobject_cast<QWidget*>(window))
        w->hide();
}

void WindowRegistry::close(QObject* window) {
    if (auto* w = qobject_cast<QWidget*>(window))
        w->close();
}

void WindowRegistry::minimize(QObject* window) {
    if (auto* w = qobject_cast<QWidget*>(window))
        w->showMinimized();
}

void WindowRegistry::moveTopLeft(QObject* window, const QPoint& topLeft) {
    if (auto* w = qobject_cast<QWidget*>(window))
        w->move(topLeft);
}

void WindowRegistry::setTitle(QObject* window, const QString& title) {
    if (auto* w = qobject_cast<QWidget*>(window))
        w->setWindowTitle(title);
}

QWidget* WindowRegistry::topLevelNamed(const QString& name) const {
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QObject* WindowRegistry::mainWindow() { return topLevelNamed(QStringLiteral("WinMain")); }

QObject* WindowRegistry::companySettingsWindow() { return topLevelNamed(QStringLiteral("WinCompanySettings")); }
