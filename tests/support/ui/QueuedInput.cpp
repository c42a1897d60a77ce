/*
 * Turns scripted pointer actions into events on Qt's window system queue, where they wait until
 * the queue is read or flushed. One action's events carry rising times, and a click can also be
 * noted with EventClock beforehand. The pinned clock replaces EventClock's time source, so stamps
 * and clock can be set against each other.
 */
#include "support/ui/QueuedInput.h"

#include "controls/ui/EventClock.h"

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// Cut before widening, since ulong may hold 64 bits: 4294967301 becomes 5.
ulong stamp(quint64 madeAt) { return ulong(quint32(madeAt)); }

// The state passed is the one after the event, so a release reports no button held, while the left
// button is still named as the one that changed.
void button(QWindow* window, QPoint at, quint64 madeAt, QEvent::Type type) {
    const QPointF local(at);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, stamp(madeAt), local, window->mapToGlobal(local),
                                                     type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                                     Qt::LeftButton, type);
}

}  // namespace

void QueuedInput::click(QWindow* window, QPoint at, quint64 madeAt, std::optional<quint32> handedOnAt) {
    if (handedOnAt) {
        EventClock::noteInput(madeAt, EventClock::Pointer::Press, *handedOnAt);
        EventClock::noteInput(madeAt + 1, EventClock::Pointer::Release, *handedOnAt);
    }
    button(window, at, madeAt, QEvent::MouseButtonPress);
    // The release follows within the same moment the screen showed.
    button(window, at, madeAt + 1, QEvent::MouseButtonRelease);
}

void QueuedInput::drag(QWindow* window, QPoint from, QPoint to, quint64 madeAt) {
    button(window, from, madeAt, QEvent::MouseButtonPress);
    const QPointF local(to);
    // The left button is held but none changes, which makes this move a drag.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, stamp(madeAt + 1), local, window->mapToGlobal(local),
                                                     Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
    button(window, to, madeAt + 2, QEvent::MouseButtonRelease);
}

void QueuedInput::wheelNotch(QWindow* window, QPoint at, quint64 madeAt) {
    const QPointF local(at);
    // Queued as the window system's own events are, unless the platform
    // asked for them at once.
    QWindowSystemInterface::handleWheelEvent(window, stamp(madeAt), local, window->mapToGlobal(local), QPoint(),
                                             QPoint(0, -120));
}

void QueuedInput::expose(QWindow* window) {
    QWindowSystemInterface::handleExposeEvent<Queued>(window, QRect(QPoint(), window->size()));
}

void QueuedInput::deliver() { QWindowSystemInterface::flushWindowSystemEvents(); }

// The source shares ownership of the count, so it sees each later step.
PinnedEventClock::PinnedEventClock(quint64 start) : now_(std::make_shared<quint64>(start)) {
    // The window system's clock counts in 32 bits, as the X server's does.
    EventClock::setSource([now = now_]() -> std::optional<quint64> { return quint32(*now); });
}

PinnedEventClock::~PinnedEventClock() { EventClock::setSource(nullptr); }

// The returned count is uncut: from 4294967290, a step of 10 returns 4294967300 while the source
// reports 4.
quint64 PinnedEventClock::step(quint64 ms) {
    *now_ += ms;
    return *now_;
}
