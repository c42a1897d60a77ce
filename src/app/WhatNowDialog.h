#pragma once

#include "app/AppCore.h"

#include <QString>

// The question shown when no company file could be opened: why, and which
// way on. Kinds: 1 wrong password, 2 no file chosen, 3 the file failed to
// open, for `cause` (what the message before said) when it is given, else
// for want of access.
namespace WhatNowDialog {
using Choice = AppCore::WhatNowChoice;
QString message();
QString explanation(int kind, const QString& cause = {});
// Asks through the UI seam; any way of dismissing the dialog is Quit. The
// opening's what-now loop (AppCore::DoWhatNow) asks through this.
Choice ask(int kind, const QString& cause);
}  // namespace WhatNowDialog
