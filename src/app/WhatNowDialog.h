#pragma once

#include "app/AppCore.h"

#include <QString>

// The question shown when no company file could be opened: why, and which
// way on. Kinds: 1 wrong password, 2 no file chosen, 3 no access.
namespace WhatNowDialog {
using Choice = AppCore::WhatNowChoice;
QString message();
QString explanation(int kind);
// Asks through the UI seam; any way of dismissing the dialog is Quit. The
// opening's what-now loop (AppCore::DoWhatNow) asks through this.
Choice ask(int kind);
}  // namespace WhatNowDialog
