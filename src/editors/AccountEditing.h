#pragma once

#include <QString>
#include <QVector>

#include <optional>

// One account as its editor shows it, the lists the editor offers, and its
// save; the association rename; the texts of the account picker and of the
// editor's help panel. The windows only move these values in and out of
// their controls.
namespace AccountEditing {

// The totals a new account's totals bar shows.
inline constexpr const char* kIncomeExpenseTotals = "7,17,13,20,9,18,";
inline constexpr const char* kBalanceTotals = "0,2,3,5,7,4,";
QString defaultTotalsFields(int type);

// Which of the editor's type-dependent controls a type row shows.
struct TypeLayout {
    bool openingFields = false;  // opening date and balance, their labels, the calendar button
    bool taxable = false;        // the taxable box
};
// -1 (no row chosen) hides both.
TypeLayout layoutForType(int typeRow);

// A row of a pop-up: its text and tag.
struct Choice {
    QString text;
    qint64 id = -1;
};

// The accounts that may become the parent of `self` (-1 for a new account)
// with type `type`: the top-level accounts of that type, in ID order. A
// refused query gives none.
QVector<Choice> parentChoices(int type, qint64 self);
// The account itself as a row, when it exists (a stored parent the list does
// not offer keeps its place through it).
std::optional<Choice> accountChoice(qint64 id);

// The rows of the currency pop-up after "None Specified" and its separator,
// tagged with the currency IDs; the default currency reads "... DEFAULT".
struct CurrencyRow {
    QString text;
    QString id;
};
QVector<CurrencyRow> currencyRows();
// Which of `rows` the stored ID selects, ignoring case (the last match
// wins); -1 when none does.
int currencyMatch(const QVector<CurrencyRow>& rows, const QString& id);

// A stored account as the editor fills its controls.
struct Loaded {
    QString name;
    qint64 type = -1;
    QString association;
    qint64 parent = -1;
    QString description;
    QString notes;
    QString bankNo;
    QString openingDate;  // short-date text; empty when none is stored
    bool taxable = false;
    bool taxAccount = false;
    QString openingBalance;  // grouped money text without a symbol
    QString currency;
};
enum class LoadStatus {
    Loaded,
    Missing,  // no row with that ID
    Failed,   // the query was refused; the error has been shown
};
LoadStatus load(qint64 accountID, Loaded& out);

// What the user entered; a pop-up with no chosen row is an empty optional.
struct Entries {
    QString name;
    QString association;
    std::optional<qint64> type;
    qint64 parent = -1;
    QString parentName;  // as the window shows it, for a message
    QString description;
    QString notes;
    QString bankNo;
    QString openingDate;
    QString openingBalance;
    bool taxable = false;
    bool taxAccount = false;
    QString currency;
};

enum class SaveResult {
    Saved,    // committed
    Refused,  // a check said no (beep or message given); nothing written
    Failed,   // the write failed: rolled back and shown; nothing written
};
// The entry a refusal is about, which takes the keys back.
enum class RefusedEntry { None, Name, OpeningDate, OpeningBalance };
struct SaveOutcome {
    SaveResult result = SaveResult::Refused;
    RefusedEntry refused = RefusedEntry::None;
    qint64 newID = -1;          // the inserted row, after the commit
    bool recalculated = false;  // whether the balance caches were rebuilt
    // An update of what a register of the account draws from: its opening
    // balance or date, its type (the headings) or its parent.
    bool registerChanged = false;
};

// Refuses the account placeholder (beep), a missing type (beep) and a name
// another account has; then inserts (accountID -1) or rewrites the row,
// giving the sub-accounts the association, as one action; then rebuilds the
// balance caches when an insert, or an opening date, opening balance or
// type change, asks for it. An update keeps the stored Inactive mark and
// TotalsFields. The opening date and balance of a type that does not show
// them are neither read nor written: the stored ones stay.
SaveOutcome save(qint64 accountID, const Entries& entries);

// Gives every account whose association is `oldName` (letter case of A-Z
// ignored) the association `newName` as typed, as one committed action.
// False when it failed (rolled back, error shown).
bool renameAssociation(const QString& oldName, const QString& newName);

// The account picker's prompt for `modein` (-1 names the missing account);
// nothing for a mode no caller uses.
std::optional<QString> pickerPrompt(int modein, const QString& name);

// The help panel's title and text for one of the editor's controls (by its
// name), looked up; nothing for a control without help.
struct Help {
    QString title;
    QString text;
};
std::optional<Help> helpFor(const QString& control);
// The names of the controls with help, top to bottom.
QStringList helpControls();

}  // namespace AccountEditing
