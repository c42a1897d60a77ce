/*
 * Sends one blocking ShowItems call over the session bus and returns only on a real method reply;
 * a bus that is not connected, an error or a timeout all fall through to the base class.
 */
#include "platform/ui/DbusFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

void DbusFileManager::reveal(const QString& filePath) {
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                                   QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("ShowItems"));
        // Another process resolves this URL, so the path is made absolute first.
        call << QStringList{QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString()}
             << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    DesktopFileManager::reveal(filePath);
}
