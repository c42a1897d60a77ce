#pragma once

#include "platform/PlatformServices.h"

// The platform services over Qt and the freedesktop interfaces.
class DesktopServices : public PlatformServices {
public:
    bool optionKeyDown() override;
    bool controlKeyDown() override;
    QString hardwareAddress() override;
    void openUrl(const QUrl& url) override;
    void setClipboardText(const QString& text) override;
};
