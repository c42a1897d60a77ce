#pragma once

#include <QString>
#include <QStringList>

// A control through which a window chooses an account, a person or a stored
// value: a combo box or a pop-up menu. The fillers use only these seven
// operations, so they run against any control (or a test's fake) that
// implements them.
class PickerTarget {
public:
    virtual ~PickerTarget() = default;
    virtual void removeAllRows() = 0;
    virtual void addRow(const QString& text) = 0;
    virtual void addSeparator() = 0;  // counts as a row
    virtual void setRowTag(int row, qint64 tag) = 0;
    virtual int rowCount() const = 0;
    virtual void setListIndex(int row) = 0;  // -1 selects nothing
    virtual void setText(const QString& text) = 0;
};

namespace Globals {
// The queries the pickers fill from, their rows in the order listed:
// accounts as Name, ID, Type; people as FirstName, LastName, Company, ID.
QString PickerAccountsQuery();
QString PickerPeopleQuery();

// Refills `box` with every account (`kind` 0) or every person (any other
// kind), tagged with their IDs, and selects the row of `selectedID`.
// Accounts: with `partnerAccountID` other than -2 that account is left out
// and only the partner types of `partnerType` (-1: that account's own type)
// are listed. With no row selected, `fallbackText` becomes the text unless it
// is empty or the kind's prompt ("Account..." / "Payee..."). A refused query
// or no open company file leaves the box cleared and throws
// NilObjectException; a query that could not read the file (damaged, or the
// machine failing the read) leaves it cleared and throws nothing, as that
// failure is told on its own.
void LoadInfoToCombo(PickerTarget& box, int kind, qint64 selectedID, const QString& fallbackText,
                     qint64 partnerAccountID, int partnerType);

// Refills a pop-up menu: `mode` 0 or 3 every account (the first row selected
// when `selectedID` is not found), 1 "None", a separator and every person
// ("None" selected when not found), anything else nothing. Failures as above.
void LoadInfoToPopUp(PickerTarget& menu, int mode, qint64 selectedID);

// The distinct values found in the company file (case ignored, first case
// met kept), without "None", sorted ignoring case. With a box, it is refilled
// with "None", a separator and the non-empty entries. A refused query counts
// as no rows; no open company file throws NilObjectException and leaves the
// box untouched.
QStringList GetAssociationsList(PickerTarget* box = nullptr);
QStringList GetCompaniesList(PickerTarget* box = nullptr);
// Starts from "Mastercard", "Visa", "American Express" and "Discover".
QStringList GetCardTypeList(PickerTarget* box = nullptr);
}  // namespace Globals
