#pragma once

#include <QRect>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// When the user made an input, set against when the pixels of the
// program's paints reached its window: what the screen showed at the input
// is the picture whose replacement had not reached it yet.
//
// Under X both come from the server's own events, in one stream, with
// nothing asked of it: every event carries the server's time (its
// milliseconds) and the number of the program's last request the server
// had handled when it sent the event, and the damage a paint's pixels do
// to the window is reported with the number of the very request that drew
// them. An input stamped a millisecond or more before the pixels' damage
// was made before them, whatever order the program reads its events in;
// within one millisecond, one with a lower number was made before them,
// one with the same or a higher number after them. The time comes first:
// a window manager that holds the pointer for a click (to raise or focus
// the window) and lets it go on later hands the press on with its own
// time but the number of the moment it let it go, after pixels drawn
// meanwhile.
//
// Under a compositing window manager the pixels reach the window's own
// store first and the screen at the compositor's next frame: the moment
// known is the former.
namespace EventClock {

// A moment as the window system knows it: its time (milliseconds, 32 bits
// under X: the count wraps every 49.7 days) and, where known, the number
// of the program's requests the window system had handled by then (32 bits
// as well).
struct Moment {
    quint64 time = 0;
    std::optional<quint32> order;
};

// The kinds of pointer input, as their events are found again.
enum class Pointer { Press, Release, Move, Wheel };
// The pointer input stamped `time` (QInputEvent::timestamp) as the window
// system made it.
Moment input(quint64 time, Pointer kind);
// Whether the input was made before the moment: by their times, and within
// one millisecond by their numbers where both are known. Both are compared
// as serial numbers, by their difference, so a count that wrapped since is
// still later.
bool madeBefore(const Moment& input, const Moment& moment);
// Milliseconds from `earlier` to `later` on the window system's clock,
// across its wrap.
qint64 msBetween(quint64 earlier, quint64 later);
// Whether input events carry times of that clock.
bool related();

// The window system's events are read from now on: the earlier a window
// reading input by its time exists, the fewer inputs go without a number.
void follow();

// How many presses of a pointer button the program's windows (pop-ups
// included) have read since the first follow(). Two clicks with another
// press between them, on a button or a menu, are no double click, however
// close their times.
quint64 pressesRead();

// The pixels of one paint, on their way to the window system.
class Pixels {
public:
    // When they reached the window; nothing while the window system has not
    // told it yet, which under X means they came after any input read so far.
    const std::optional<Moment>& shown() const { return shown_; }
    // Shown so long ago, by the program's own clock, that no input made
    // before them can still be waiting: beyond half its range, the window
    // system's count no longer tells which of two moments came first.
    bool shownLongAgo() const;

private:
    friend struct PixelsOnTheirWay;
    std::optional<Moment> shown_;
    qint64 shownAtProgramMs_ = 0;
};
// The pixels of a paint of `area` (in the window's own coordinates) of the
// top-level `window` about to be handed to the window system; nothing where
// the platform never tells when they reach the window (offscreen, Wayland).
std::shared_ptr<const Pixels> pixelsAhead(QWidget* window, const QRect& area);
// The program has handed the window's pixels to the window system. Only a
// pinned clock, whose window system tells nothing by itself, counts them
// shown now.
void pixelsHandedOut(QWidget* window);

// Tests pin the clock: its times (cut to 32 bits, as the server's are) and
// the numbers of the pixels handed out, counted from 1. An empty source
// gives the platform's back.
using Source = std::function<std::optional<quint64>()>;
void setSource(Source source);
// The number the pinned window system is at: input it hands on with it was
// made before the next pixels handed out.
quint32 pinnedOrder();
// The number the window system gave an input: read from its own events, or
// given by a test queueing input as it would.
void noteInput(quint64 time, Pointer kind, quint32 order);

}  // namespace EventClock
