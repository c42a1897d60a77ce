#pragma once

#include <QPixmap>

// Connects the company-file windows to the opening seams of AppCore (the
// password prompt, closing every window) and the desktop file manager.
namespace CompanyFileWindows {
void install();
// The application picture of the password prompt, loaded once.
const QPixmap& lock70();
// Closes every top-level window from the last to the first; open-file
// windows stay when asked.
void closeAllWindows(bool keepOpenFileWindows);
}  // namespace CompanyFileWindows
