#include "controls/ui/EventClock.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace {

EventClock::Source& pinned() {
    static EventClock::Source source;
    return source;
}

bool underX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

std::optional<quint64> windowSystemNow() {
    // Under X the stamps are the server's time: its answer to a round trip
    // says what time it is there, whatever events are still queued on the
    // way to the program.
    if (!underX())
        return std::nullopt;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return std::nullopt;
    // The platform answers it per screen: asked of the integration it says 0.
    const auto stamp = quint64(reinterpret_cast<quintptr>(native->nativeResourceForScreen("gettimestamp", screen)));
    if (stamp == 0)
        return std::nullopt;
    return stamp;
}

}  // namespace

std::optional<quint64> EventClock::now() {
    if (const Source& source = pinned())
        return source();
    return windowSystemNow();
}

bool EventClock::related() { return pinned() || underX(); }

void EventClock::setSource(Source source) { pinned() = std::move(source); }
