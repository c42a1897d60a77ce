#include "controls/ui/EventClock.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace {

EventClock::Source& pinned() {
    static EventClock::Source source;
    return source;
}

quint32& pinnedMarks() {
    static quint32 marks = 0;
    return marks;
}

bool underX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* xConnection() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native && underX()
               ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration(QByteArrayLiteral("connection")))
               : nullptr;
}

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

// Pointer input as the window system handed it, the latest last.
struct Noted {
    quint64 time = 0;
    bool press = false;
    quint32 order = 0;
};
struct NotedInput {
    std::array<Noted, 32> ring{};
    size_t next = 0;
    size_t count = 0;
};
NotedInput& noted() {
    static NotedInput input;
    return input;
}

// Every X event carries the low 16 bits of the number of the program's last
// request the server had handled when it sent the event.
class XInputOrder : public QAbstractNativeEventFilter {
public:
    explicit XInputOrder(xcb_connection_t* connection) {
        const char name[] = "XInputExtension";
        const xcb_query_extension_cookie_t cookie =
            xcb_query_extension(connection, quint16(std::strlen(name)), name);
        if (xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr)) {
            if (reply->present)
                xinput_ = reply->major_opcode;
            free(reply);
        }
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* bytes = static_cast<const uchar*>(message);
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        quint32 time = 0;
        bool press = false;
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
            press = kind == XCB_BUTTON_PRESS;
            std::memcpy(&time, bytes + 4, sizeof time);
        } else if (kind == XCB_GE_GENERIC && xinput_ && bytes[1] == *xinput_) {
            // An XInput 2 device event: its type at 8, its time at 12.
            quint16 xiType = 0;
            std::memcpy(&xiType, bytes + 8, sizeof xiType);
            constexpr quint16 kXIButtonPress = 4;
            constexpr quint16 kXIButtonRelease = 5;
            if (xiType != kXIButtonPress && xiType != kXIButtonRelease)
                return false;
            press = xiType == kXIButtonPress;
            std::memcpy(&time, bytes + 12, sizeof time);
        } else {
            return false;
        }
        EventClock::noteInput(time, press, event->sequence);
        return false;
    }

private:
    std::optional<uint8_t> xinput_;
};

// The places the window system gives input are read from its events from
// the first mark on.
bool watchingInputOrder() {
    static bool watching = [] {
        xcb_connection_t* connection = xConnection();
        if (!connection || !QCoreApplication::instance())
            return false;
        QCoreApplication::instance()->installNativeEventFilter(new XInputOrder(connection));
        return true;
    }();
    return watching;
}

// Places more than this far apart in time may have wrapped the 16 bits the
// events carry: time alone orders them.
constexpr quint64 kOrderedWithinMs = 1000;

}  // namespace

std::optional<quint64> EventClock::now() {
    if (const Source& source = pinned())
        return source();
    return windowSystemNow();
}

bool EventClock::related() { return pinned() || underX(); }

std::optional<quint32> EventClock::mark() {
    if (pinned())
        return ++pinnedMarks();
    if (!underX() || !watchingInputOrder())
        return std::nullopt;
    // A request the server handles and forgets; its number is the place.
    return xcb_no_operation(xConnection()).sequence;
}

EventClock::Moment EventClock::input(quint64 time, bool press) {
    Moment moment{time, std::nullopt};
    const NotedInput& in = noted();
    for (size_t i = 1; i <= in.count; ++i) {
        const Noted& n = in.ring[(in.next + in.ring.size() - i) % in.ring.size()];
        if (n.time == (time & 0xffffffffu) && n.press == press) {
            moment.order = n.order;
            break;
        }
    }
    return moment;
}

bool EventClock::madeBefore(const Moment& input, const Moment& moment) {
    const quint64 apart = input.time > moment.time ? input.time - moment.time : moment.time - input.time;
    // The number an input carries is the program's last request the server
    // had handled when it handed the input on: handed on before the mark,
    // it was made before it. Handed on later, it may still have been made
    // before (the server hands input on in its own time): its stamp tells.
    if (input.order && moment.order && apart <= kOrderedWithinMs &&
        qint16(quint16(*input.order) - quint16(*moment.order)) < 0)
        return true;
    return input.time < moment.time;
}

void EventClock::setSource(Source source) {
    pinned() = std::move(source);
    pinnedMarks() = 0;
    noted() = {};
}

void EventClock::noteInput(quint64 time, bool press, quint32 order) {
    NotedInput& in = noted();
    in.ring[in.next] = {time & 0xffffffffu, press, order};
    in.next = (in.next + 1) % in.ring.size();
    in.count = std::min(in.count + 1, in.ring.size());
}
