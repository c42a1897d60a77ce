#include "platform/PlatformServices.h"

namespace {

class SilentPlatform : public PlatformServices {
public:
    bool optionKeyDown() override { return false; }
    bool controlKeyDown() override { return false; }
    QString hardwareAddress() override { return {}; }
    void openUrl(const QUrl&) override {}
    void setClipboardText(const QString&) override {}
};

SilentPlatform silentPlatform;
PlatformServices* current = nullptr;

}  // namespace

namespace Platform {

PlatformServices& services() { return current ? *current : silentPlatform; }

void install(PlatformServices* services) { current = services; }

}  // namespace Platform
