#pragma once

#include <QString>

// A combo box of the bill windows as the checks see it: rows of text, each
// tagged with an account's or a person's ID, a selection and a free text.
// The windows implement it over their boxes; tests over a plain list.
class CheckedBox {
public:
    virtual ~CheckedBox() = default;
    virtual int rowCount() const = 0;
    virtual QString rowText(int row) const = 0;
    virtual qint64 rowTag(int row) const = 0;
    virtual int selectedRow() const = 0;      // -1 for none
    virtual void selectRow(int row) = 0;      // -1 clears the selection
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual void appendRow(const QString& text, qint64 tag) = 0;
    virtual void takeFocus() = 0;
};

// The checks a bill window runs on its boxes before it writes anything.
// Each answers whether the save may go on; a refusal has told the user why.
// What a box offers is looked for in the company file: a row deleted since
// the box was filled, or a name the file could not give, stops the save and
// is told; a name the box lacks but the file holds is taken; only a name
// the file was read and found without is offered to create.
namespace BillChecks {

// Selects the first row whose whole text equals the box's text (case
// ignored, nothing trimmed); with none, clears the selection and keeps the
// typed text. The chosen row's tag, or 0 when nothing counts as chosen (no
// row, or a row tagged below 1).
qint64 matchBoxText(CheckedBox& box);

// The entry window's account box: the account must be allowed opposite the
// payable or receivable account `aparAccount`.
bool CheckNewBillAccount(CheckedBox& box, qint64 aparAccount);
// The payment window's account box: the account's type must be 3 or less.
// Any failure inside is caught and shown as "Error checking Account.".
bool CheckPayBillsAccount(CheckedBox& box);
// The entry window's payee box; an empty box passes.
bool CheckNewBillPayee(CheckedBox& box);

}  // namespace BillChecks
