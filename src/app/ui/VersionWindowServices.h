#pragma once

// Fills the seams of the backups and the version windows: the manual backup
// and the about window for the menus, the timed backup, the new-version
// window, the nightly notice and the long version for the main window.
namespace VersionWindowServices {
void install();
}
