#pragma once

#include <QPixmap>

// Connects the company-file windows to the opening seams of AppCore that
// they own (the password prompt).
namespace CompanyFileWindows {
void install();
// The application picture of the password prompt, loaded once.
const QPixmap& lock70();
}  // namespace CompanyFileWindows
