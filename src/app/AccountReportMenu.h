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
}  // namespace Globals
