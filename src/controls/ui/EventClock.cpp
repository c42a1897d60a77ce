#include "controls/ui/EventClock.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QGuiApplication>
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

// Marks sent, and the window system's time each was handled at once it told.
struct SentMark {
    quint32 order = 0;
    qint64 sentAt = 0;  // the program's own clock, in ms
    std::optional<quint64> handledAt;
};
struct SentMarks {
    std::array<SentMark, 128> ring{};
    size_t next = 0;
    size_t count = 0;
    QElapsedTimer clock;
};
SentMarks& sent() {
    static SentMarks marks;
    return marks;
}
SentMark* findMark(quint32 order) {
    SentMarks& marks = sent();
    for (size_t i = 1; i <= marks.count; ++i) {
        SentMark& m = marks.ring[(marks.next + marks.ring.size() - i) % marks.ring.size()];
        if (quint16(m.order) == quint16(order))
            return &m;
    }
    return nullptr;
}
void noteMark(quint32 order, std::optional<quint64> handledAt) {
    SentMarks& marks = sent();
    if (!marks.clock.isValid())
        marks.clock.start();
    marks.ring[marks.next] = {order, marks.clock.elapsed(), handledAt};
    marks.next = (marks.next + 1) % marks.ring.size();
    marks.count = std::min(marks.count + 1, marks.ring.size());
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
        const char markName[] = "_TALLYMOOR_PAINT_MARK";
        const xcb_intern_atom_cookie_t atomCookie =
            xcb_intern_atom(connection, 0, quint16(std::strlen(markName)), markName);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, atomCookie, nullptr)) {
            markAtom_ = reply->atom;
            free(reply);
        }
        // A window of its own that nobody sees, telling only its property
        // changes, so the marks depend on no event mask of the toolkit's.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        marks_ = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, marks_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    xcb_atom_t markAtom() const { return markAtom_; }
    xcb_window_t marks() const { return marks_; }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* bytes = static_cast<const uchar*>(message);
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        quint32 time = 0;
        bool press = false;
        if (kind == XCB_PROPERTY_NOTIFY) {
            // A mark handled: the property changed at the server's time.
            const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
            if (changed->atom == markAtom_ && changed->window == marks_)
                if (SentMark* m = findMark(changed->sequence))
                    m->handledAt = changed->time;
            return false;
        }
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
    xcb_atom_t markAtom_ = XCB_ATOM_NONE;
    xcb_window_t marks_ = XCB_WINDOW_NONE;
};

// The places the window system gives input, and the times it handled the
// marks at, are read from its events from the first mark on.
XInputOrder* watchingX() {
    static XInputOrder* watching = []() -> XInputOrder* {
        xcb_connection_t* connection = xConnection();
        if (!connection || !QCoreApplication::instance())
            return nullptr;
        auto* filter = new XInputOrder(connection);
        QCoreApplication::instance()->installNativeEventFilter(filter);
        return filter;
    }();
    return watching && watching->markAtom() != XCB_ATOM_NONE ? watching : nullptr;
}

// A mark unheard of this long after it was sent was never told: it orders
// nothing.
constexpr qint64 kMarkToldWithinMs = 2000;

// Places more than this far apart in time may have wrapped the 16 bits the
// events carry: time alone orders them.
constexpr quint64 kOrderedWithinMs = 1000;

}  // namespace

bool EventClock::related() { return pinned() || underX(); }

std::optional<quint32> EventClock::mark() {
    if (const Source& source = pinned()) {
        const std::optional<quint64> time = source();
        noteMark(++pinnedMarks(), time);
        return pinnedMarks();
    }
    XInputOrder* x = underX() ? watchingX() : nullptr;
    if (!x)
        return std::nullopt;
    // An empty append to a property of the marks' window: the server says
    // when it handled it, and nothing else changes. Not flushed: it goes in
    // the same write as what the program sends next.
    const quint32 order = xcb_change_property(xConnection(), XCB_PROP_MODE_APPEND, x->marks(), x->markAtom(),
                                              XCB_ATOM_INTEGER, 32, 0, nullptr)
                              .sequence;
    noteMark(order, std::nullopt);
    return order;
}

EventClock::Input EventClock::input(quint64 time, bool press) {
    Input in{time, std::nullopt};
    const NotedInput& noted_ = noted();
    for (size_t i = 1; i <= noted_.count; ++i) {
        const Noted& n = noted_.ring[(noted_.next + noted_.ring.size() - i) % noted_.ring.size()];
        if (n.time == (time & 0xffffffffu) && n.press == press) {
            in.order = n.order;
            break;
        }
    }
    return in;
}

bool EventClock::madeBefore(const Input& input, quint32 mark) {
    const SentMark* m = findMark(mark);
    if (!m)
        return false;
    if (!m->handledAt) {
        // Not told yet: handled after every input read so far, unless it
        // never will be.
        return sent().clock.elapsed() - m->sentAt <= kMarkToldWithinMs;
    }
    const quint64 handled = *m->handledAt;
    const quint64 apart = input.time > handled ? input.time - handled : handled - input.time;
    // The number an input carries is the program's last request the server
    // had handled when it handed the input on: handed on before the mark,
    // it was made before it. Handed on later, it may still have been made
    // before (the server hands input on in its own time): its stamp tells.
    if (input.order && apart <= kOrderedWithinMs && qint16(quint16(*input.order) - quint16(mark)) < 0)
        return true;
    return input.time < handled;
}

void EventClock::setSource(Source source) {
    pinned() = std::move(source);
    pinnedMarks() = 0;
    noted() = {};
    sent().ring = {};
    sent().count = 0;
}

void EventClock::noteInput(quint64 time, bool press, quint32 order) {
    NotedInput& in = noted();
    in.ring[in.next] = {time & 0xffffffffu, press, order};
    in.next = (in.next + 1) % in.ring.size();
    in.count = std::min(in.count + 1, in.ring.size());
}
