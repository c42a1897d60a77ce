/*
 * Connects the application's service hooks to the backup code and the version windows by assigning
 * lambdas to two shared objects. The lambdas capture nothing and call their targets only when
 * invoked, so install() itself opens no window and starts no backup.
 */
#include "app/ui/VersionWindowServices.h"

#include "app/Backups.h"
#include "app/VersionPages.h"
#include "app/ui/WinAbout.h"
#include "app/ui/WinNightlyBuild.h"
#include "app/ui/winupdate.h"
#include "base/AppServices.h"
#include "mainwindow/MainWindowSeams.h"

namespace VersionWindowServices {

void install() {
    AppServices& services = AppServices::instance();
    services.BackupData = [] { ModPrefs::BackupData(); };
    services.ShowAbout = [] { WinAbout::showShared(); };

    MainWindowSeams::Seams& seams = MainWindowSeams::seams();
    seams.CheckDoBackup = [] { ModPrefs::CheckDoBackup(); };
    seams.ShowUpdateWindow = [](const UpdateCheck::Announcement& offer) { winupdate::showOffer(offer); };
    seams.ShowNightlyBuild = [] { WinNightlyBuild::showShared(); };
    seams.LongVersion = [] { return VersionPages::longVersion(); };
}

}  // namespace VersionWindowServices
