/*
 * Answers each platform request on the spot through Qt and keeps no state between calls. Opening a
 * folder goes through the desktop's URL handler, and revealing a file ends there too when the bus
 * call brings no reply.
 */
#include "platform/ui/DesktopServices.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInterface>

PlatformServices::HeldKeys DesktopServices::heldKeys() {
    // Asks the window system for the keys held at this moment, where keyboardModifiers() would
    // give the state of the last event Qt received.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return {held.testFlag(Qt::AltModifier), held.testFlag(Qt::ControlModifier)};
}

QString DesktopServices::hardwareAddress() {
    // The first interface that is up and not the loopback stands for the
    // machine, as the primary interface does elsewhere.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = iface.hardwareAddress();
        // An interface with no address, or one of zeros only, is passed over and the search goes
        // on; an empty string comes back when no interface qualifies.
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00"))
            return address.toUpper();
    }
    return {};
}

void DesktopServices::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

void DesktopServices::setClipboardText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void DesktopServices::revealFile(const QString& filePath) {
    // Made absolute once, for both the URL sent to the other process and the folder opened as the
    // fallback.
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                                   QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
        // Blocks the calling thread for up to 3 seconds; an error or a timeout is not a
        // ReplyMessage and leads to the folder instead.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    openFolder(QFileInfo(absolute).absolutePath());
}

void DesktopServices::openFolder(const QString& folderPath) { QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath)); }
