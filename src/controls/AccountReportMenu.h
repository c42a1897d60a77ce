#pragma once

#include <QString>

namespace Globals {
// Refills the Reports menu's "Specific Account Report" submenu with one item
// per account of the open company, ordered by name ignoring case; with none,
// a single disabled "No Available Dorivori" line.
void BuildDorivoriMenu();
// A name from data as a menu caption: "&" is doubled so that it shows as
// itself instead of marking an access letter.
QString menuText(const QString& name);
// The backing scale factor of the main window (2.0 on a high-density
// display), which decides whether double-size icons are drawn; the main
// screen's while there is no main window, and 1.0 when nothing answers.
float ScalingFactor();
}  // namespace Globals
