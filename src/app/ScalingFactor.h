#pragma once

namespace Globals {
// The backing scale of the main window's display: 2.0 on a high-density
// display, 1.0 on a standard one and while there is no main window yet.
float ScalingFactor();
}  // namespace Globals
