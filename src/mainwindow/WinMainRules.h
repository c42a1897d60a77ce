#pragma once

#include <QString>

// The main window's small decisions: its title, which filter button the
// open presses, the pre-release notice and the two timers' work.
namespace WinMainRules {

// "Tallymoor (Harbour Books)", or "Tallymoor" for an empty name.
QString title(const QString& companyName);
// The company's name as the title shows it (the CompanyName setting).
QString companyName();

// The member of AccountFilter the open presses for a stored mode: the mode
// itself for 0..3, else 0.
int pressedFilterButton(qint64 mode);

// Pre-release builds ("nb" in the long version, any case) show a notice,
// never in the store edition.
bool showsNightlyNotice(const QString& longVersion, bool storeBuild);

// The ten-minute tick: due recurring items, then a due backup.
void recurringTick();
// The start-up tick: the automatic update check, once per run.
void startupTick(bool& openedBefore);

}  // namespace WinMainRules
