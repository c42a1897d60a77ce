#pragma once

#include <QString>

// The question shown when no company file could be opened: why, and which
// way on. Kinds: 1 wrong password, 2 no file chosen, 3 no access.
namespace WhatNowDialog {
enum class Choice { OpenAnotherFile, CreateNewFile, Quit };
QString message();
QString explanation(int kind);
// Asks through the UI seam; any way of dismissing the dialog is Quit.
Choice ask(int kind);
}  // namespace WhatNowDialog
