#include "support/ui/QueuedInput.h"

#include "controls/ui/EventClock.h"

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

void QueuedInput::click(QWindow* window, QPoint at, quint64 madeAt, std::optional<quint32> handedOnAt) {
    if (handedOnAt) {
        EventClock::noteInput(madeAt, true, *handedOnAt);
        EventClock::noteInput(madeAt + 1, false, *handedOnAt);
    }
    const QPointF local(at);
    const QPointF global = window->mapToGlobal(local);
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queued>(window, ulong(madeAt), local, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    // The release follows within the same moment the screen showed.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, ulong(madeAt + 1), local, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
}

void QueuedInput::expose(QWindow* window) {
    QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QRect(QPoint(), window->size()));
}

void QueuedInput::deliver() { QWindowSystemInterface::flushWindowSystemEvents(); }

PinnedEventClock::PinnedEventClock(quint64 start) : now_(std::make_shared<quint64>(start)) {
    EventClock::setSource([now = now_]() -> std::optional<quint64> { return *now; });
}

PinnedEventClock::~PinnedEventClock() { EventClock::setSource(nullptr); }

quint64 PinnedEventClock::step(quint64 ms) {
    *now_ += ms;
    return *now_;
}
