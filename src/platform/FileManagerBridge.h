#pragma once

#include <QString>
#include <QUrl>

// How the program shows things in the desktop's file manager and browser.
// The desktop session answers through D-Bus where it can (installed by the
// UI layer); without one, the folder is opened with the desktop's handler.
// Tests install a fake that records what was asked.
class FileManagerBridge {
public:
    virtual ~FileManagerBridge() = default;
    // Shows the file selected in a file-manager window.
    virtual void reveal(const QString& filePath) = 0;
    // Opens a folder in the file manager.
    virtual void openFolder(const QString& folderPath) = 0;
    // Opens a web page in the user's browser.
    virtual void openUrl(const QUrl& url) = 0;

    static FileManagerBridge& current();
    static void install(FileManagerBridge* bridge);  // not owned; nullptr: the default
};

// The fallback: the desktop's handler for folders and pages, and revealing a
// file by opening the folder that holds it.
class DesktopFileManager : public FileManagerBridge {
public:
    void reveal(const QString& filePath) override;
    void openFolder(const QString& folderPath) override;
    void openUrl(const QUrl& url) override;
};

namespace Globals {
// Shows the file in the file manager (the sandboxed edition opens the folder
// that holds it instead). An empty path does nothing; failures are silent.
void RevealInFinder(const QString& filePath);
}  // namespace Globals
