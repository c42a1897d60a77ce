#include "app/ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>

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
    if (event->type() == QEvent::WindowActivate) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) {
            order_.removeAll(w);
            order_.prepend(w);
        }
    }
    return QObject::eventFilter(watched, event);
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

void WindowRegistry::show(QObject* window) {
    if (auto* w = qobject_cast<QWidget*>(window)) {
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
