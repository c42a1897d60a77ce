/*
 * Hands out the installed styling, or a default that reports the current-style version and ignores
 * every styling request.
 */
#include "platform/NativeStyling.h"

namespace {

class PlainStyling : public NativeStyling {
public:
    std::optional<int> systemMinorVersion() const override { return Platform::kCurrentStyleMinorVersion; }
    void addFullSizeContentFlag(QObject*) override {}
    void addTranslucentBackdrop(QObject*, int, int) override {}
    void setTitlebarTransparent(QObject*) override {}
    void hideNativeToolbar(QObject*) override {}
};

PlainStyling plainStyling;
NativeStyling* current = nullptr;

}  // namespace

namespace Platform {

NativeStyling& styling() { return current ? *current : plainStyling; }

// Takes effect at the next styling() call; a reference fetched earlier still names the former
// object.
void installStyling(NativeStyling* styling) { current = styling; }

}  // namespace Platform
