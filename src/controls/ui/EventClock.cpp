#include "controls/ui/EventClock.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <array>
#include <cstring>
#include <vector>

namespace EventClock {

// Pixels handed out and not yet reported on the window.
struct PixelsOnTheirWay {
    std::weak_ptr<Pixels> pixels;
    // Under X: the window, the part of it in its own pixels, and the number
    // of a request sent just ahead of them.
    quint32 window = 0;
    QRect area;
    quint32 mark = 0;
    // Under a pinned clock: the window handing them out.
    const QWidget* pinnedWindow = nullptr;

    static void reached(Pixels& pixels, Moment moment, qint64 programMs) {
        pixels.shown_ = moment;
        pixels.shownAtProgramMs_ = programMs;
    }
};

}  // namespace EventClock

namespace {

using EventClock::Moment;
using EventClock::Pointer;

// Serial numbers: `a` came before `b` when the way from `a` to `b` is the
// shorter one forward.
bool serialBefore(quint32 a, quint32 b) { return qint32(b - a) > 0; }

EventClock::Source& pinned() {
    static EventClock::Source source;
    return source;
}

// The program's own clock, in milliseconds: it never wraps. A pinned
// clock stands for it too, whole.
qint64 programMs() {
    if (const EventClock::Source& source = pinned())
        if (const std::optional<quint64> now = source())
            return qint64(*now);
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Input waits to be read for seconds at the most, not for this long.
constexpr qint64 kLongAgoMs = 10 * 60 * 1000;

quint32& pinnedCount() {
    static quint32 count = 0;
    return count;
}

std::vector<EventClock::PixelsOnTheirWay>& onTheirWay() {
    static std::vector<EventClock::PixelsOnTheirWay> pixels;
    return pixels;
}

// Pixels nobody waits for any more are forgotten.
void forgetUnwatched() {
    auto& all = onTheirWay();
    std::erase_if(all, [](const EventClock::PixelsOnTheirWay& p) { return p.pixels.expired(); });
}

// Pointer input as the window system made it, the latest last.
struct Noted {
    quint32 time = 0;
    Pointer kind = Pointer::Press;
    quint32 order = 0;
};
struct NotedInput {
    // Moves come many to a press: enough are kept for the input still queued.
    std::array<Noted, 128> ring{};
    size_t next = 0;
    size_t count = 0;
};
NotedInput& noted() {
    static NotedInput input;
    return input;
}

bool underX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* xConnection() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native && underX()
               ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration(QByteArrayLiteral("connection")))
               : nullptr;
}

// Reads, from the events the program takes from the X server, the numbers
// of pointer input and the damage the program's own pixels did to its
// windows.
class XEvents : public QAbstractNativeEventFilter {
public:
    explicit XEvents(xcb_connection_t* connection) : connection_(connection) {
        const char name[] = "XInputExtension";
        const xcb_query_extension_cookie_t cookie =
            xcb_query_extension(connection, quint16(std::strlen(name)), name);
        if (xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr)) {
            if (reply->present)
                xinput_ = reply->major_opcode;
            free(reply);
        }
        // Asked once, as the first window reading input by its time is made:
        // no paint waits for the server.
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
        if (damage && damage->present) {
            xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
                connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
                nullptr);
            if (version) {
                damageEvent_ = damage->first_event;
                free(version);
            }
        }
    }

    bool tellsPixels() const { return damageEvent_.has_value(); }

    // The window's damage is reported from now on, each rectangle drawn as
    // the server draws it.
    void watch(xcb_window_t window) {
        if (damages_.contains(window))
            return;
        const xcb_damage_damage_t damage = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        damages_.insert(window, damage);
        ours_.insert(damage);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* bytes = static_cast<const uchar*>(message);
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        // The whole number of the program's last request the server had
        // handled, as the client library counts it; an extension's event
        // longer than 32 bytes carries it in the same place.
        const quint32 order = event->full_sequence;
        if (damageEvent_ && kind == uint8_t(*damageEvent_ + XCB_DAMAGE_NOTIFY)) {
            const auto* notify = static_cast<const xcb_damage_notify_event_t*>(message);
            if (!ours_.contains(notify->damage))
                return false;
            reached(notify->drawable, QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height),
                    {notify->timestamp, order});
            return true;
        }
        quint32 time = 0;
        Pointer pointer = Pointer::Press;
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE || kind == XCB_MOTION_NOTIFY) {
            pointer = kind == XCB_BUTTON_PRESS ? Pointer::Press
                      : kind == XCB_BUTTON_RELEASE ? Pointer::Release
                                                   : Pointer::Move;
            std::memcpy(&time, bytes + 4, sizeof time);
        } else if (kind == XCB_GE_GENERIC && xinput_ && bytes[1] == *xinput_) {
            // An XInput 2 device event: its type at 8, its time at 12.
            quint16 xiType = 0;
            std::memcpy(&xiType, bytes + 8, sizeof xiType);
            constexpr quint16 kXIButtonPress = 4;
            constexpr quint16 kXIButtonRelease = 5;
            constexpr quint16 kXIMotion = 6;
            if (xiType != kXIButtonPress && xiType != kXIButtonRelease && xiType != kXIMotion)
                return false;
            pointer = xiType == kXIButtonPress ? Pointer::Press
                      : xiType == kXIButtonRelease ? Pointer::Release
                                                   : Pointer::Move;
            std::memcpy(&time, bytes + 12, sizeof time);
        } else {
            return false;
        }
        // The number as read must agree with the 16 bits the event itself
        // carries; where it does not, the input goes without one.
        if (quint16(order) == event->sequence)
            EventClock::noteInput(time, pointer, order);
        return false;
    }

private:
    static void reached(xcb_window_t window, const QRect& area, Moment moment) {
        // The first damage to their part of the window that the server did
        // after the mark sent ahead of them is theirs: the pixels of every
        // paint go after its mark, in the order sent.
        for (EventClock::PixelsOnTheirWay& on : onTheirWay()) {
            if (on.pinnedWindow || on.window != window || !serialBefore(on.mark, *moment.order) ||
                !on.area.intersects(area))
                continue;
            if (const std::shared_ptr<EventClock::Pixels> pixels = on.pixels.lock())
                EventClock::PixelsOnTheirWay::reached(*pixels, moment, programMs());
            on.pixels.reset();
        }
        forgetUnwatched();
    }

    xcb_connection_t* connection_;
    std::optional<uint8_t> xinput_;
    std::optional<uint8_t> damageEvent_;
    QHash<xcb_window_t, xcb_damage_damage_t> damages_;
    QSet<xcb_damage_damage_t> ours_;
};

XEvents* xEvents() {
    static QPointer<QCoreApplication> app;
    static XEvents* events = nullptr;
    if (events && app == QCoreApplication::instance())
        return events;
    events = nullptr;
    app = QCoreApplication::instance();
    xcb_connection_t* connection = xConnection();
    if (!connection || !app)
        return nullptr;
    // The filter lives as long as the application reading the events.
    events = new XEvents(connection);
    app->installNativeEventFilter(events);
    QObject::connect(app, &QObject::destroyed, [filter = events] { delete filter; });
    return events;
}

// Counts the presses as the window system hands them to the program: once
// each, on the window they reach, before Qt finds the control (or the
// pop-up) that takes them. A press Qt hands on again itself (to the window
// under a pop-up the press closed) is the same press.
class PressCounter : public QObject {
public:
    quint64 presses = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && receiver->isWindowType())
            ++presses;
        return false;
    }
};

PressCounter* pressCounter() {
    static QPointer<PressCounter> counter;
    if (!counter && QCoreApplication::instance()) {
        counter = new PressCounter;
        counter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(counter);
    }
    return counter;
}

}  // namespace

void EventClock::follow() {
    pressCounter();
    if (!pinned() && underX())
        xEvents();
}

quint64 EventClock::pressesRead() {
    const PressCounter* counter = pressCounter();
    return counter ? counter->presses : 0;
}

bool EventClock::related() { return pinned() || underX(); }

EventClock::Moment EventClock::input(quint64 time, Pointer kind) {
    Moment moment{time, std::nullopt};
    const NotedInput& in = noted();
    const auto matches = [kind](Pointer noted) {
        // The wheel comes as a press and release of its button (stamped as
        // the release), or as a move of the pointer's scrolling axis.
        return kind == Pointer::Wheel || noted == kind;
    };
    for (size_t i = 1; i <= in.count; ++i) {
        const Noted& n = in.ring[(in.next + in.ring.size() - i) % in.ring.size()];
        if (n.time == quint32(time) && matches(n.kind)) {
            moment.order = n.order;
            break;
        }
    }
    return moment;
}

bool EventClock::madeBefore(const Moment& input, const Moment& moment) {
    // A press a window manager held and let go on carries a number from
    // after the pixels drawn meanwhile, but the time it was made.
    if (quint32(input.time) != quint32(moment.time) || !input.order || !moment.order)
        return serialBefore(quint32(input.time), quint32(moment.time));
    // Within one millisecond the time cannot tell, the numbers can; without
    // them the input counts as made on the new picture.
    return serialBefore(*input.order, *moment.order);
}

bool EventClock::Pixels::shownLongAgo() const { return shown_ && programMs() - shownAtProgramMs_ > kLongAgoMs; }

qint64 EventClock::msBetween(quint64 earlier, quint64 later) { return qint32(quint32(later) - quint32(earlier)); }

std::shared_ptr<const EventClock::Pixels> EventClock::pixelsAhead(QWidget* window, const QRect& area) {
    if (!window)
        return nullptr;
    forgetUnwatched();
    auto pixels = std::make_shared<Pixels>();
    PixelsOnTheirWay on;
    on.pixels = pixels;
    if (pinned()) {
        on.pinnedWindow = window;
    } else {
        XEvents* events = underX() ? xEvents() : nullptr;
        QWindow* handle = window->windowHandle();
        if (!events || !events->tellsPixels() || !handle)
            return nullptr;
        on.window = quint32(handle->winId());
        events->watch(on.window);
        const qreal ratio = handle->devicePixelRatio();
        on.area = QRect((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
        // A request the server handles and forgets, sent ahead of the pixels:
        // no answer is waited for.
        on.mark = xcb_no_operation(xConnection()).sequence;
    }
    onTheirWay().push_back(std::move(on));
    return pixels;
}

void EventClock::pixelsHandedOut(QWidget* window) {
    const Source& source = pinned();
    if (!source)
        return;
    const std::optional<quint64> now = source();
    if (!now)
        return;
    bool any = false;
    for (PixelsOnTheirWay& on : onTheirWay()) {
        if (on.pinnedWindow != window)
            continue;
        if (const std::shared_ptr<Pixels> pixels = on.pixels.lock()) {
            if (!any)
                ++pinnedCount();
            any = true;
            PixelsOnTheirWay::reached(*pixels, {quint32(*now), pinnedCount()}, programMs());
        }
        on.pixels.reset();
    }
    forgetUnwatched();
}

void EventClock::setSource(Source source) {
    pinned() = std::move(source);
    pinnedCount() = 0;
    noted() = {};
    onTheirWay().clear();
}

quint32 EventClock::pinnedOrder() { return pinnedCount(); }

void EventClock::noteInput(quint64 time, Pointer kind, quint32 order) {
    NotedInput& in = noted();
    in.ring[in.next] = {quint32(time), kind, order};
    in.next = (in.next + 1) % in.ring.size();
    in.count = std::min(in.count + 1, in.ring.size());
}
