#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVector>

#include <concepts>

// The user's preferences, written through to the preferences file.
//
// Each preference is a plain module value, read and assigned directly by its
// users on the main thread; whoever changes one calls SavePreferences() right
// after. The file is read once at start-up, before a company file is opened.
// Background jobs never read these values while they run: they copy what they
// need when they start (see ColorSet for the register colours).
namespace ModPrefs {

// ---- preferences (defaults are what LoadPreferences gives a missing tag) ---
// Arrow keys in an edited register or split-line cell: 0 move within the
// cell, 1 up/down change cell, 2 left/right/up (and down outside combo
// cells) change cell, 3 all four change cell. Default 0.
extern qint64 ArrowKeyFunction;
// Register order: 0 oldest first, 1 newest first. Default 0.
extern qint64 DisplayOrder;
// Ask before saving a transaction edited in place in the register. Default true.
extern bool ConfirmSavingChanges;
// Show the error dialog on an unexpected failure. Default true.
extern bool ShowErrorWarnings;
// Draw the account-type icon in the account lists. Default true.
extern bool ShowAccountIcons;
// Trim the backup folder to the limit after a timed backup. Default true.
extern bool BackupDoLimit;
// The main window opens in full screen. Default false.
extern bool WasFullScreen;
// Totals bar figures include sub-accounts. Default true.
extern bool IncludeSubAccountTotalsinTicker;
// Timed backups: 0 never, 1 daily, 2 weekly, 3 monthly. Default 0.
extern qint64 BackupInterval;
// Backup-folder limit in the unit of BackupLimitMode. Default 100.
extern qint64 BackupLimitAmount;
// Unit of the backup-folder limit: 0 megabytes, 1 number of files. Default 0.
extern qint64 BackupLimitMode;
// Whether a limit of this amount trims the backup folder at all. The window
// stores whatever is typed (a cleared field is 0), and such a limit must
// never empty the folder: below 1 nothing is trimmed.
inline bool BackupLimitTrims(qint64 amount) { return amount >= 1; }
// The backup folder the user chose; empty means the default one.
extern QString BackupFolderLocation;
// SQL date-time text of the last timed backup; empty means none yet.
extern QString BackupLastBackupDate;
// The version of the program that last saved the file (read back only).
extern QString PrefsTallymoorVersion;
// Account-list filter: 0 all, 1 bank and cash, 2 income and expense,
// 3 bank, cash and income. Default 0.
extern qint64 AccountFilterMode;
// Set by the show/hide toolbar command. Default false.
extern bool ToolBarHidden;
// Ask for a newer version one second after the main window opens. Default true.
extern bool AutoCheckForUpdates;
// Kept and written back unchanged.
extern QString ToolBarSetup;
// Main window frame "left,top,width,height". Default "200,100,1060,600".
extern QString MainWinLocation;
// Last choices of the PayPal and Braintree imports (their own layout).
extern QString PayPalImportSettings;
// Absolute path of the company file last opened; "-1" means none.
extern QString LastLoadedFilePath;
// Transaction editor frame "left,top,width,height"; empty: its own position.
extern QString TransWindowLocation;
// Kept and written back unchanged.
extern QString RecurWindowLocation;
// Kept and written back unchanged.
extern QString PeopleWindowLocation;
// How register rows are coloured: 0 and 1 black, 2 by the other account's
// type, 3 by transaction kind (see RowColor). Default 0.
extern qint64 ColorMode;
// From the last field of a split line: 0 to the next line, 1 to the same
// line's first field. Default 0.
extern qint64 SplitTabEndofLineBehavior;

// ---- colours ---------------------------------------------------------------
// One colour per account type, indexed by type number. Empty until the
// account-type table is built, which gives it ten black entries.
extern QVector<QColor> AccountColors;
// Eleven colours; 0 to 6 are the named colours below, 7 to 10 are only kept.
extern QVector<QColor> OtherColors;

constexpr int OtherColorCount = 11;
enum NamedColor : int {
    Split = 0,
    Payment = 1,
    Deposit = 2,
    Transfer = 3,
    CurrentDateLine = 4,
    PositiveBalance = 5,
    NegativeBalance = 6,
};
// The names GetColor and SaveColor accept, at their OtherColors index.
QStringList ColorNames();
// The default of a named colour (black for any other index).
QColor DefaultOtherColor(int index);

// Looks a colour up: a whole number selects an account-type colour, a text a
// named colour (letter case ignored). Any other key, an unknown name or an
// index out of range gives black; nothing is ever raised.
QColor GetColor(qint64 accountType);
QColor GetColor(const QString& name);
QColor GetColor(const QVariant& key);
inline QColor GetColor(const char* name) {
    return GetColor(QString::fromUtf8(name));
}
template <std::integral T>
requires(!std::same_as<T, bool>) QColor GetColor(T accountType) {
    return GetColor(static_cast<qint64>(accountType));
}
template <std::floating_point T>
QColor GetColor(T) {
    return QColor(0, 0, 0);
}
inline QColor GetColor(bool) {
    return QColor(0, 0, 0);
}

// Stores a colour under the same key rules; a key GetColor answers with black
// for changes nothing. Does not write the file: the caller saves.
void SaveColor(qint64 accountType, const QColor& color);
void SaveColor(const QString& name, const QColor& color);
void SaveColor(const QVariant& key, const QColor& color);
inline void SaveColor(const char* name, const QColor& color) {
    SaveColor(QString::fromUtf8(name), color);
}
template <std::integral T>
requires(!std::same_as<T, bool>) void SaveColor(T accountType, const QColor& color) {
    SaveColor(static_cast<qint64>(accountType), color);
}
template <std::floating_point T>
void SaveColor(T, const QColor&) {}
inline void SaveColor(bool, const QColor&) {}

// Sets the named colours 0 to 6 to their defaults; leaves the rest alone.
void LoadDefaultOtherColors();

// The colour of a balance in the account lists and the register: zero counts
// as positive.
QColor BalanceColor(double balance);

// The register's current-date bar: its height, and whether a colour draws it
// at all (white hides it).
constexpr int CurrentDateLineHeight = 3;
bool DrawsCurrentDateLine(const QColor& color);

// The colour preferences a register loader needs, copied when its job starts.
struct ColorSet {
    qint64 colorMode = 0;
    QVector<QColor> accountColors;
    QVector<QColor> otherColors;
};
ColorSet CurrentColors();

// What decides the colour of one register row.
struct RowFacts {
    bool isSplit = false;          // the row is a split transaction
    int registerAccountType = -1;  // type code of the register's own account
    int otherAccountType = -1;     // type code of the account on the other side
    bool inOutflowColumn = false;  // the amount stands in the outflow column
};
QColor RowColor(const ColorSet& colors, const RowFacts& row);

// ---- the preferences file ---------------------------------------------------
// Rewrites the whole file from the current values. A file that cannot be
// written is left as it was and nothing is reported; the values stay in
// memory for the next save.
void SavePreferences();
// Sets every preference and the stored colours from the file (defaults when
// there is none). Never creates the file.
void LoadPreferences();

// The text SavePreferences writes, and the reading of such a text; the file
// I/O is kept apart so both can be checked byte for byte.
QByteArray PreferencesText();
void ApplyPreferencesText(const QString& content);

// The version written into every saved file: the running program's.
QString ShortVersion();

inline constexpr const char* PreferencesFileName = "Tallymoor Prefs";
// The folder holding the file: the user's configuration folder unless a
// folder was set (tests point it at a temporary one; empty restores it).
QString PreferencesFolder();
void setPreferencesFolder(const QString& folder);
QString PreferencesFilePath();

// Puts every value back to what it is before start-up loads the file:
// numbers 0, booleans false, texts empty, no account colours, eleven black
// other colours, the standard folder.
void resetForTests();

}  // namespace ModPrefs

// The fiscal year chosen in the main window's year pop-up is kept in the
// preferences file too: see ModYearSplit::CurrentSelectedFiscalYear.
