#pragma once

// The people windows as the rest of the program reaches them.
namespace PeopleWindows {
// Fills the person editor opener, the Add Person dialog and the merge opener.
void install();
}  // namespace PeopleWindows
