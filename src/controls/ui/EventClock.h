#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The window system's clock: the one its input events are stamped with
// (QInputEvent::timestamp). What the screen showed when the user made an
// input is known by setting the input's stamp against the times the window
// system tells of the program's paints.
//
// A stamp counts milliseconds, and a click and the pixels of a paint may
// fall in the same one. Under X a paint is marked by a request sent in the
// same write as its pixels, just ahead of them: the server tells the time
// it handled the mark, and, with each input, how far it had got through the
// program's requests when it handed the input on.

namespace EventClock {

// Whether input events carry times of that clock. Where they carry none the
// program can relate to its paints, input is read as it comes.
bool related();

// A mark sent now, ahead of whatever the program sends next: its place in
// the program's stream of requests to the window system, whose time the
// window system tells once it has handled it. Nothing where it tells
// neither.
std::optional<quint32> mark();

// The pointer input stamped `time` (a press, a release) as the window
// system handed it on: its time, and where known its place among the
// program's requests when it did.
struct Input {
    quint64 time = 0;
    std::optional<quint32> order;
};
Input input(quint64 time, bool press);
// Whether the input was made before the mark was handled: handed on before
// it, or stamped earlier than the time the window system handled it. A mark
// the program has not yet heard of was handled after every input it has
// read so far, the window system telling in the order it handles things.
bool madeBefore(const Input& input, quint32 mark);

// Tests pin the clock, and with it the marks: counted from 1, each handled
// at the pinned time it is sent. An empty source gives the platform's back.
using Source = std::function<std::optional<quint64>()>;
void setSource(Source source);
// The place the window system gave an input: told by the platform's own
// events, or by a test queueing input as the window system would.
void noteInput(quint64 time, bool press, quint32 order);

}  // namespace EventClock
