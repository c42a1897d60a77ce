#pragma once

#include "platform/PlatformServices.h"

#include <QStringList>

// Installed for its lifetime: answers the key state and hardware address it
// is given and records what was asked of the desktop. `calls` holds the
// browser and file-manager requests in order ("url …", "reveal …",
// "folder …"); `urls` the pages alone.
class FakePlatform : public PlatformServices {
public:
    FakePlatform() { Platform::install(this); }
    ~FakePlatform() override { Platform::install(nullptr); }
    HeldKeys heldKeys() override { return {option, control}; }
    QString hardwareAddress() override { return address; }
    void openUrl(const QUrl& url) override {
        urls << url.toString();
        calls << QStringLiteral("url ") + url.toString();
    }
    void setClipboardText(const QString& text) override {
        clipboard = text;
        clipboardSet = true;
    }
    void revealFile(const QString& p) override { calls << QStringLiteral("reveal ") + p; }
    void openFolder(const QString& p) override { calls << QStringLiteral("folder ") + p; }

    bool option = false;
    bool control = false;
    QString address;
    QStringList urls;
    QStringList calls;
    QString clipboard;
    bool clipboardSet = false;
};
