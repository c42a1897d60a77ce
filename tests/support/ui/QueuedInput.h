#pragma once

#include <QPoint>
#include <QtGlobal>

#include <memory>
#include <optional>

class QWindow;

// Pointer input as the window system holds it: queued with the time the
// user made it, and handed to the program only when it next reads its
// queue (deliver), which may be after paints the program made meanwhile.
namespace QueuedInput {

// A press and its release of the left button at `at` in the window, made
// at `madeAt` in the window system's clock; `handedOnAt`, where given, is
// the place among the program's requests the window system hands it on at.
void click(QWindow* window, QPoint at, quint64 madeAt, std::optional<quint32> handedOnAt = std::nullopt);
// The whole window exposed, as a window manager's unmapping of a window
// over it brings: its handling paints what changed and puts it on the screen.
void expose(QWindow* window);
// The program reads the window system's queue now.
void deliver();

}  // namespace QueuedInput

// The window system's clock pinned at a time the test moves on, while it
// lives: every paint is timed by it.
class PinnedEventClock {
public:
    explicit PinnedEventClock(quint64 start);
    ~PinnedEventClock();
    PinnedEventClock(const PinnedEventClock&) = delete;
    PinnedEventClock& operator=(const PinnedEventClock&) = delete;
    quint64 now() const { return *now_; }
    // The clock moved on by `ms`; the new time.
    quint64 step(quint64 ms);

private:
    std::shared_ptr<quint64> now_;
};
