#pragma once

#include "platform/FileManagerBridge.h"

// Reveals a file through the freedesktop file-manager interface
// (org.freedesktop.FileManager1 ShowItems) on the session bus; when no file
// manager answers there, opens the folder that holds the file instead.
class DbusFileManager : public DesktopFileManager {
public:
    void reveal(const QString& filePath) override;
};
