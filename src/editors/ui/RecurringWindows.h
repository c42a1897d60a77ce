#pragma once

// The recurring items' windows as the rest of the program reaches them.
namespace RecurringWindows {
// Fills the editor opener with the recurring item editor and the reminder
// seam with the Recurred Items sheet.
void install();
}  // namespace RecurringWindows
