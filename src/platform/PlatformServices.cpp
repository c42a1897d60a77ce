#include "platform/PlatformServices.h"

#include "base/RunState.h"

#include <QFileInfo>

namespace {

class SilentPlatform : public PlatformServices {
public:
    // Both HeldKeys flags default to false, so empty braces mean no key is held.
    HeldKeys heldKeys() override { return {}; }
    QString hardwareAddress() override { return {}; }
    void openUrl(const QUrl&) override {}
    void setClipboardText(const QString&) override {}
    void revealFile(const QString&) override {}
    void openFolder(const QString&) override {}
};

SilentPlatform silentPlatform;
PlatformServices* current = nullptr;

}  // namespace

namespace Platform {

PlatformServices& services() { return current ? *current : silentPlatform; }

// Keeps the bare pointer: the object must outlive its use here, or be replaced first.
void install(PlatformServices* services) { current = services; }

}  // namespace Platform

namespace Globals {

void RevealInFinder(const QString& filePath) {
    if (filePath.isEmpty())
        return;
    auto& platform = Platform::services();
    // With the flag set, /home/a/b.pdf opens as the folder /home/a.
    if (RunState::instance().APPSTOREBUILD)
        platform.openFolder(QFileInfo(filePath).absolutePath());
    else
        platform.revealFile(filePath);
}

}  // namespace Globals
