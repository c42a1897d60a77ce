#pragma once

// The account editor and account dialogs as the rest of the program reaches
// them.
namespace AccountWindows {
// Fills the editor openers (the account editor, its modal form and the
// association rename) and the account picker the name lookup opens for a
// name it did not find.
void install();
}  // namespace AccountWindows
