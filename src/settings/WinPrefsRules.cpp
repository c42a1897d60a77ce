/*
 * Turns the preferences window's tags, stored values and typed text into what the window shows:
 * pages, icons, captions, pop-up rows and notes. The functions keep no state and build their
 * results anew on each call. Tags link the calls: Sections and ColorRows hand them out, and
 * PageForTag, IconForTag, IsHeaderTag and HeaderText take them back. A tag or row that does not
 * fit gives -1, row 0 or an empty result instead of an error.
 */
#include "settings/WinPrefsRules.h"

#include "base/UiService.h"
#include "base/localizations.h"

namespace WinPrefsRules {

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

struct HeaderCaption {
    const char* tag;
    const char* caption;
};
constexpr HeaderCaption kHeaders[] = {
    {"accounttypes", "Account Types"},
    {"transactiontypes", "Transaction Types"},
    {"misc", "Miscellaneous"},
};

// The type is checked before the text because account rows carry whole numbers as tags, which
// QVariant would turn into text. Null means the tag is no header; otherwise the result points to a
// literal and needs no freeing.
const char* headerCaption(const QVariant& tag) {
    if (tag.typeId() != QMetaType::QString)
        return nullptr;
    const QString text = tag.toString();
    for (const HeaderCaption& h : kHeaders)
        if (text == QLatin1String(h.tag))
            return h.caption;
    return nullptr;
}

}  // namespace

QVector<Section> Sections() {
    return {
        {lookup("General"), QStringLiteral("general"), 0, QStringLiteral("ICNPrefs32"), QStringLiteral("ICNPrefs64")},
        {lookup("Program Behavior"), QStringLiteral("progrbehavior"), 1, QStringLiteral("I8ProgramMemory"),
         QStringLiteral("I8ProgramMemory")},
        {lookup("Display"), QStringLiteral("display"), 2, QStringLiteral("I8Display"), QStringLiteral("I8Display")},
        {lookup("Brannoscope Sync"), QStringLiteral("brannoscope"), 3, QStringLiteral("Brannoscope32"),
         QStringLiteral("Brannoscope64")},
    };
}

int PageForTag(const QString& tag) {
    for (const Section& s : Sections())
        if (s.tag == tag)
            return s.page;
    return -1;
}

// A factor of 1.0 takes the plain icon and 1.25 the double one; NaN fails the comparison and takes
// the plain one.
QString IconForTag(const QString& tag, double scale) {
    for (const Section& s : Sections())
        if (s.tag == tag)
            return scale > 1.0 ? s.icon2x : s.icon;
    return {};
}

QString WindowTitle(const QString& sectionText) { return lookup("Preferences") + QStringLiteral(" - ") + sectionText; }

QVector<ColorRow> ColorRows(const QStringList& accountTypeNames, const QVector<int>& accountTypeIDs) {
    const auto header = [](const char* tag) {
        return ColorRow{QStringLiteral(" "), QString(), QString::fromLatin1(tag), true};
    };
    const auto named = [](const char* name, const char* tag) {
        return ColorRow{lookup(name), QStringLiteral(" "), QString::fromLatin1(tag), false};
    };
    QVector<ColorRow> rows;
    rows << header("accounttypes");
    // The two lists run in parallel and the shorter one ends the loop: three names with two IDs
    // give two rows.
    for (qsizetype i = 0; i < accountTypeNames.size() && i < accountTypeIDs.size(); ++i)
        rows << ColorRow{accountTypeNames.at(i), QStringLiteral(" "), accountTypeIDs.at(i), false};
    rows << named("Split Transaction (multiple accounts)", "split");
    rows << header("transactiontypes");
    rows << named("Deposit", "deposit") << named("Payment", "payment") << named("Transfer", "transfer");
    rows << header("misc");
    rows << named("Current Date Line", "currentdateline") << named("Positive Account Balances", "positivebalance")
         << named("Negative Account Balances", "negativebalance");
    return rows;
}

bool IsHeaderTag(const QVariant& tag) { return headerCaption(tag) != nullptr; }

QString HeaderText(const QVariant& tag) {
    const char* caption = headerCaption(tag);
    return caption ? lookup(caption) : QString();
}

// The range is tested on the 64-bit value before the cast, since 4294967297 would otherwise narrow
// to row 1. With no rows the answer is still 0.
int PopupRow(qint64 value, int rowCount) { return value >= 0 && value < rowCount ? static_cast<int>(value) : 0; }

// Stored 0, 2 and 3 keep their rows; 1, 4 and -1 all give 0.
int ColorModeRow(qint64 value) { return value == 1 ? 0 : PopupRow(value, ColorModeRows); }

LocaleNumber::WholeReading BackupLimitFromText(const QString& text) {
    return LocaleNumber::readWholeIn(text, BackupLimits);
}

// Expects a reading that was refused: its problem is passed on without a check. BackupLimits is
// also the range BackupLimitFromText reads with, so the message names the limits in force.
void TellBackupLimitRefused(const LocaleNumber::WholeReading& reading, const QString& typed) {
    Ui::refuse(LocaleNumber::refusalMessage(reading.problem, typed, BackupLimits),
               LocaleNumber::wholeFieldTakes(lookup("The backup folder limit"), BackupLimits));
}

QString ConfirmSavingNote(bool confirm) {
    // The pieces of a literal join before the lookup, so the whole text with its spaces is the
    // key.
    return confirm ? lookup("A save dialog will appear when changes have been made to a row and you attempt to "
                            "select a different row or press the return key.")
                   : lookup("Changes will automatically be saved to each row when selecting a different row or "
                            "pressing the return key.");
}

QString DisplayOrderNote(qint64 displayOrder) {
    // Just 0 means oldest first; other values, negative ones included, give the newest-first note.
    return displayOrder == 0
               ? lookup("Older items will be shown at the top of the list and newer items at the bottom. If your "
                        "account contains a very large amount of transactions and load times become more than one "
                        "or two seconds, you may want to consider using Reverse Chronological.")
               : lookup("Newer items are shown at the top of the list while older items are at the bottom. This "
                        "mode will allow you to edit your Account while older items load in the background.");
}

QString SplitTabNote(qint64 row) {
    return row == 0 ? lookup("When pressing tab and you reach the last field in a row, the next line will be selected.")
                    : lookup("When pressing tab and you reach the last field in a row, the first field of the same "
                             "row will be selected.");
}

}  // namespace WinPrefsRules
