#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "format/WholeRange.h"

// What the preferences window shows and how it reads its controls, kept
// apart from the window so that each rule is checked without one.
namespace WinPrefsRules {

// ---- the section list --------------------------------------------------------
struct Section {
    QString text;    // through the text lookup
    QString tag;
    int page = 0;    // page of the page panel
    QString icon;    // picture at a scale factor of 1.0 or less
    QString icon2x;  // picture above 1.0
};
// "General", "Program Behavior", "Display", "Brannoscope Sync", in order.
QVector<Section> Sections();
// The page a row tag shows; -1 for a tag outside the list.
int PageForTag(const QString& tag);
// The icon of a row tag at a scale factor; empty for a tag outside the list.
QString IconForTag(const QString& tag, double scale);
// "Preferences - <section>", the first part through the text lookup.
QString WindowTitle(const QString& sectionText);

// ---- the colour list -----------------------------------------------------------
struct ColorRow {
    QString name;    // column 0
    QString swatch;  // column 1: " " on a colour row, empty on a header
    QVariant tag;    // the account type (a whole number) or the colour's name
    bool header = false;
};
// The three group headers, then the account types (named as stored, not
// looked up) with their type numbers as tags, the split row, the three
// transaction kinds and the three other colours.
QVector<ColorRow> ColorRows(const QStringList& accountTypeNames, const QVector<int>& accountTypeIDs);
bool IsHeaderTag(const QVariant& tag);
// The looked-up caption a header row draws; empty for any other tag.
QString HeaderText(const QVariant& tag);

// ---- pop-ups --------------------------------------------------------------------
// The row a stored value selects: the value when it is a row, else row 0.
int PopupRow(qint64 value, int rowCount);
// Rows of the colour-mode pop-up; row 1 is a separator and cannot be chosen.
constexpr int ColorModeRows = 4;
// A stored 1 (the separator row) shows as "None": both colour rows black.
int ColorModeRow(qint64 value);

// ---- the backup limit -----------------------------------------------------------
// The limits the field takes, in megabytes or files alike. Below 1 a limit
// would keep no backup at all (files) or only the newest (megabytes), which
// no one means by a limit: a folder is left unlimited by unticking "Limit
// Backup Folder".
inline constexpr LocaleNumber::WholeRange BackupLimits{1, LocaleNumber::kLargestWhole};
// The limit typed into its field, read in the user's locale: its value, or
// why it is refused. Never cut, never read as 0.
LocaleNumber::WholeReading BackupLimitFromText(const QString& text);
// Tells the user why `typed` is refused, naming the field and what it takes.
void TellBackupLimitRefused(const LocaleNumber::WholeReading& reading, const QString& typed);

// ---- explanatory notes, through the text lookup ---------------------------------
QString ConfirmSavingNote(bool confirm);
QString DisplayOrderNote(qint64 displayOrder);
QString SplitTabNote(qint64 row);

}  // namespace WinPrefsRules
