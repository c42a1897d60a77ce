#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class CompanyFiles;

namespace db {
class Database;
}

// Copies of the company file: the timed backup on the main window's
// ten-minute tick, the manual one from the File menu, and the trimming of the
// backup folder after a timed backup. The module name is the preferences'
// because the backup settings live there.
namespace ModPrefs {

// Makes a timed backup when the chosen interval has passed: stamps and saves
// the date first, then copies and trims in the background.
void CheckDoBackup();
// Trims `folder` in the background with the limit preferences of this moment.
void LimitBackupSize(const QString& folder);
// File > Backup Data...: asks where to save a copy and makes it. The menu
// command itself beeps while the company password is asked for.
void BackupData();

}  // namespace ModPrefs

namespace Backups {

inline constexpr const char* kDefaultFolderName = "Tallymoor Backups";
inline constexpr const char* kFileTypeName = "Tallymoor Backup File";
inline constexpr const char* kExtension = "tymb";

// Seconds that must pass for an interval (1 daily, 2 weekly, 3 monthly);
// 0 for any other value.
qint64 intervalSeconds(qint64 interval);
// Whether a timed backup is due at `now`. An empty or unreadable stored date
// is due; past that only strictly more than the interval's seconds count.
bool isDue(qint64 interval, const QString& lastBackupDate, const QDateTime& now);
// "RUDO" + short date + "(" + short time + ")" + ".tymb" in the user's
// locale, with every character a path cannot hold in a name made a ".".
QString timedBackupName(const QDateTime& now);
// The company name followed by " Backup.tymb".
QString manualBackupName(const QString& companyName);

// The chosen backup file name with ".tymb" added unless it already ends so
// (letter case ignored); an empty name stays empty.
QString withExtension(const QString& chosen);

// "Tallymoor Backups" in the user's data folder (or in the folder set for
// tests; empty restores the standard one).
QString defaultFolder();
void setDefaultFolderParent(const QString& folder);
// The chosen folder when it exists, else the default one, made when missing.
QString chooseFolder(const QString& chosen);

// Copies the database the connection reads into `destination`: first under
// a temporary name beside it, then renamed over it, so a failed or stopped
// copy leaves an earlier file of that name as it was and nothing beside it.
// The copy goes in steps and stops when `keepGoing` (when given) answers
// false between two; `moved` (when given) hears how far it has come after
// each. `error` gets the reason.
bool copyCompanyFile(db::Database& source, const QString& destination, QString* error = nullptr,
                     const std::function<bool()>& keepGoing = {},
                     const std::function<void(qint64 done, qint64 total)>& moved = {});
// The same from a read-only connection of its own to `sourcePath`, which sees
// only what is committed.
bool copyCompanyFile(const QString& sourcePath, const QString& destination, QString* error = nullptr);

// Removes the temporary files of copies into `folder` that a killed run left
// unfinished (".backup-XXXXXX.part" and its journal): never those of a copy
// this run or another program is writing, nor any file of `company`.
void tidyLeftovers(const QString& folder, const CompanyFiles& company);

// Blocks until the background copies and trims have ended (tests, quitting).
void waitForBackgroundWork();

// The copy File > Backup Data makes: on a thread and read-only connection of
// its own (it copies what is committed), under the waiting window, which
// shows how far it has come and offers Cancel. Cancel or a failure leaves
// nothing of the copy in the folder, and a file already under that name as
// it was. False when no copy was made; `stopped` tells Cancel from a
// failure, whose reason `error` gets.
bool copyWhileWaiting(const QString& destination, QString* error, bool* stopped);

}  // namespace Backups
