#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The window system's clock: the one its input events are stamped with
// (QInputEvent::timestamp). What the screen showed when the user made an
// input is known by setting the input's stamp against the times of the
// program's paints, read here as they are made.
namespace EventClock {

// The window system's time now; nothing where its clock cannot be read
// (a platform whose events carry no time the program can relate to its
// paints): input there is read as it comes.
std::optional<quint64> now();
// Whether input events carry times of that clock, without asking it the
// time.
bool related();

// Tests pin the clock; an empty source gives the platform's back.
using Source = std::function<std::optional<quint64>()>;
void setSource(Source source);

}  // namespace EventClock
