#pragma once

#include "controls/ControlKeys.h"

#include <QKeyEvent>

namespace ControlKeys {

// The program's text of a key event as the window system delivered it: its
// key, modifiers and text read together (the rule of the three-argument
// keyText), so no handler reads a chord's text alone.
inline QString keyText(const QKeyEvent& event) { return keyText(event.key(), event.modifiers(), event.text()); }

}  // namespace ControlKeys
