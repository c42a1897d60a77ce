/*
 * Settles small questions for the main window and does the work of its two timers without touching
 * a widget itself. The company name comes from the open company's settings. The ticks consult
 * shared run state and preferences, then hand the real work to other modules.
 */
#include "mainwindow/WinMainRules.h"

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/localizations.h"
#include "data/CompanySettings.h"
#include "data/RecurringDue.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/UpdateCheck.h"
#include "data/ModPrefs.h"

namespace WinMainRules {

QString title(const QString& companyName) {
    const QString product = localizations::getlocalstring(QStringLiteral("Tallymoor"));
    if (companyName.isEmpty())
        return product;
    return product + QStringLiteral(" (") + companyName + QLatin1Char(')');
}

QString companyName() {
    if (!OpenCompany::instance().hasOpenCompany())
        return {};
    return Globals::GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1).toString();
}

int pressedFilterButton(qint64 mode) { return (mode >= 0 && mode <= 3) ? static_cast<int>(mode) : 0; }

bool showsNightlyNotice(const QString& longVersion, bool storeBuild) {
    return !storeBuild && longVersion.contains(QLatin1String("nb"), Qt::CaseInsensitive);
}

void recurringTick() {
    // An import holds back the backup check too, not just the recurring items.
    if (RunState::instance().ImportRunning)
        return;
    auto& s = MainWindowSeams::seams();
    // A hook set in the seams replaces the direct call, and then no open company is required here.
    if (s.CheckForRecurred)
        s.CheckForRecurred(true, false);
    else if (OpenCompany::instance().hasOpenCompany())
        ModDataDoers::CheckForRecurred(true, false);
    if (s.CheckDoBackup)
        s.CheckDoBackup();
}

void startupTick(bool& openedBefore) {
    if (openedBefore)
        return;
    // Marked before the preference is read, so a first tick with automatic checks off still uses
    // up the one chance.
    openedBefore = true;
    if (ModPrefs::AutoCheckForUpdates)
        Globals::checkforupdates();
}

}  // namespace WinMainRules
