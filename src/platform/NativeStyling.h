#pragma once

#include <optional>

class QObject;

// The native window styling the main window asks for (a translucent backdrop
// under a transparent title bar, content reaching under it, the window
// toolbar's visibility) and the system version that decides between the
// current and the old-style arrangement. Linux has no such calls: the
// default answers a current-style version and styles nothing. Tests install
// their own to pin the version and record the calls.
class NativeStyling {
public:
    virtual ~NativeStyling() = default;

    // The system's minor version (10 and more: current style); nothing when
    // the system cannot tell.
    virtual std::optional<int> systemMinorVersion() const = 0;

    virtual void addFullSizeContentFlag(QObject* window) = 0;
    virtual void addTranslucentBackdrop(QObject* window, int width, int height) = 0;
    virtual void setTitlebarTransparent(QObject* window) = 0;
    virtual void hideNativeToolbar(QObject* window) = 0;
};

namespace Platform {
// The version the default styling reports: the first current-style one.
inline constexpr int kCurrentStyleMinorVersion = 10;
// Never null: the default until another is installed.
NativeStyling& styling();
void installStyling(NativeStyling* styling);  // not owned; nullptr restores the default
}  // namespace Platform
