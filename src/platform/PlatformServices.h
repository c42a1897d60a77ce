#pragma once

#include <QString>
#include <QUrl>

// Desktop services the application object needs that Linux offers in its own
// way (or not at all). The application installs the real one; tests install
// a fake. Beeps go through the UI seam (Ui::service().beep()).
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Key state at this moment. Option on the keyboards the program was
    // designed for is Alt here.
    virtual bool optionKeyDown() = 0;
    virtual bool controlKeyDown() = 0;

    // The machine's primary hardware address as "AA:BB:CC:DD:EE:FF", or empty.
    // Never logged: it only decides whether a developer-only item shows.
    virtual QString hardwareAddress() = 0;

    virtual void openUrl(const QUrl& url) = 0;
    virtual void setClipboardText(const QString& text) = 0;
};

namespace Platform {
// Never null: until the application installs its own, a silent default
// answers (no keys held, no address, nothing opened).
PlatformServices& services();
void install(PlatformServices* services);  // not owned; nullptr restores the default
}  // namespace Platform
