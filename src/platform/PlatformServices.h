#pragma once

#include <QString>
#include <QUrl>

// Desktop services the program needs that Linux offers in its own way (or
// not at all): key state, the hardware address, the browser, the clipboard
// and the file manager. The application installs the real one; tests install
// a fake. Beeps go through the UI seam (Ui::service().beep()).
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Key state at this moment, both keys at once: where the keys are read
    // from the window system, each reading waits for its answer. Option on
    // the keyboards the program was designed for is Alt here.
    struct HeldKeys {
        bool option = false;
        bool control = false;
    };
    virtual HeldKeys heldKeys() = 0;

    // The machine's primary hardware address as "AA:BB:CC:DD:EE:FF", or empty.
    // Never logged: it only decides whether a developer-only item shows.
    virtual QString hardwareAddress() = 0;

    // Opens a web page in the user's browser.
    virtual void openUrl(const QUrl& url) = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // Shows the file selected in a file-manager window.
    virtual void revealFile(const QString& filePath) = 0;
    // Opens a folder in the file manager.
    virtual void openFolder(const QString& folderPath) = 0;
};

namespace Platform {
// Never null: until the application installs its own, a silent default
// answers (no keys held, no address, nothing opened).
PlatformServices& services();
void install(PlatformServices* services);  // not owned; nullptr restores the default
}  // namespace Platform

namespace Globals {
// Shows the file in the file manager (the sandboxed edition opens the folder
// that holds it instead). An empty path does nothing; failures are silent.
void RevealInFinder(const QString& filePath);
}  // namespace Globals
