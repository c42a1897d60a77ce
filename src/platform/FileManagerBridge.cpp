/*
 * Sends requests to show files, folders and pages to the installed bridge, or to the desktop's
 * default handler while none is installed.
 */
#include "platform/FileManagerBridge.h"

#include "app/AppCore.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
DesktopFileManager fallback;
FileManagerBridge* installed = nullptr;
}  // namespace

FileManagerBridge& FileManagerBridge::current() { return installed ? *installed : fallback; }

// Only the pointer is kept, so the bridge must stay alive until another, or nullptr, replaces it.
void FileManagerBridge::install(FileManagerBridge* bridge) { installed = bridge; }

// For /home/a/b.pdf this opens /home/a, without selecting the file.
void DesktopFileManager::reveal(const QString& filePath) { openFolder(QFileInfo(filePath).absolutePath()); }

void DesktopFileManager::openFolder(const QString& folderPath) {
    // fromLocalFile keeps characters such as # as part of the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath));
}

void DesktopFileManager::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

namespace Globals {

void RevealInFinder(const QString& filePath) {
    if (filePath.isEmpty())
        return;
    auto& bridge = FileManagerBridge::current();
    if (AppCore::instance().APPSTOREBUILD)
        bridge.openFolder(QFileInfo(filePath).absolutePath());
    else
        bridge.reveal(filePath);
}

}  // namespace Globals
