#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The window system's clock: the one its input events are stamped with
// (QInputEvent::timestamp). What the screen showed when the user made an
// input is known by setting the input's stamp against the times of the
// program's paints, read here as they are made.
//
// A stamp counts milliseconds, and a click and the pixels of a paint may
// fall in the same one. Under X the server also tells, with each input,
// how far it had got through the program's own requests when it handed the
// input on: input handed on before a mark sent just after a paint's pixels
// was made before them, whatever its stamp.
namespace EventClock {

// The window system's time now; nothing where its clock cannot be read
// (a platform whose events carry no time the program can relate to its
// paints): input there is read as it comes.
std::optional<quint64> now();
// Whether input events carry times of that clock, without asking it the
// time.
bool related();

// A place in the program's stream of requests to the window system, sent
// now, ahead of whatever the program sends next; nothing where the system
// does not tell input's place in that stream.
std::optional<quint32> mark();

// A moment as the window system knows it: its time, and where known its
// place among the program's requests.
struct Moment {
    quint64 time = 0;
    std::optional<quint32> order;
};
// The pointer input stamped `time` (a press, a release) as the window
// system handed it: its place among the program's requests when it took it.
Moment input(quint64 time, bool press);
// Whether the input was made before the moment: by their places where both
// are known and near, else by time.
bool madeBefore(const Moment& input, const Moment& moment);

// Tests pin the clock (and with it the marks, counted from 1); an empty
// source gives the platform's back.
using Source = std::function<std::optional<quint64>()>;
void setSource(Source source);
// The place the window system gave an input: told by the platform's own
// events, or by a test queueing input as the window system would.
void noteInput(quint64 time, bool press, quint32 order);

}  // namespace EventClock
