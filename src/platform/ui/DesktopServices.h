#pragma once

#include "platform/PlatformServices.h"

// The platform services over Qt and the freedesktop interfaces.
class DesktopServices : public PlatformServices {
public:
    HeldKeys heldKeys() override;
    QString hardwareAddress() override;
    void openUrl(const QUrl& url) override;
    void setClipboardText(const QString& text) override;
    // Asks the file manager on the session bus (org.freedesktop.FileManager1
    // ShowItems); when none answers there, opens the folder that holds it.
    void revealFile(const QString& filePath) override;
    void openFolder(const QString& folderPath) override;
};
