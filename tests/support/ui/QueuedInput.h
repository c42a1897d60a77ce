#pragma once

#include <QPoint>
#include <QtGlobal>

#include <memory>
#include <optional>

class QWindow;

// Pointer input as the window system holds it: queued with the time the
// user made it, and handed to the program only when it next reads its
// queue (deliver), which may be after paints the program made meanwhile.
// Times are cut to the 32 bits the window system's stamps have.
namespace QueuedInput {

// A press and its release of the left button at `at` in the window, made
// at `madeAt` in the window system's clock; `handedOnAt`, where given, is
// the number of the program's requests the window system had handled when
// it made them.
void click(QWindow* window, QPoint at, quint64 madeAt, std::optional<quint32> handedOnAt = std::nullopt);
// A drag: the left button pressed at `from`, the pointer moved to `to` and
// the button let go there, all made at `madeAt` (one millisecond apart).
void drag(QWindow* window, QPoint from, QPoint to, quint64 madeAt);
// One notch of the wheel turned towards the user (the rows move up) with
// the pointer at `at`, made at `madeAt`.
void wheelNotch(QWindow* window, QPoint at, quint64 madeAt);
// The whole window exposed, as a window manager's unmapping of a window
// over it brings: its handling paints what changed and hands it out.
void expose(QWindow* window);
// The program reads the window system's queue now.
void deliver();

}  // namespace QueuedInput

// The window system's clock pinned at a time the test moves on, while it
// lives: every paint is timed by it when its pixels are handed out.
class PinnedEventClock {
public:
    explicit PinnedEventClock(quint64 start);
    ~PinnedEventClock();
    PinnedEventClock(const PinnedEventClock&) = delete;
    PinnedEventClock& operator=(const PinnedEventClock&) = delete;
    // The clock's count (the window system sees its lowest 32 bits).
    quint64 now() const { return *now_; }
    // The clock moved on by `ms`; the new time.
    quint64 step(quint64 ms);

private:
    std::shared_ptr<quint64> now_;
};
