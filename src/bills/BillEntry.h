#pragma once

#include <QString>

#include <functional>

class CheckedBox;

// Entering a payable bill (type 6) or an expected receivable payment
// (type 5): one Transactions row between the chosen account and the payable
// or receivable account.
namespace BillEntry {

inline constexpr int Receivable = 5;
inline constexpr int Payable = 6;

// The window's texts for a type, looked up; empty for any other type.
struct TypeTexts {
    QString title;
    QString explanation;
    QString dateCaption;
    QString accountCaption;
    QString amountCaption;
};
TypeTexts textsFor(int type);

// What the window holds when it saves.
struct Form {
    int type = Payable;
    qint64 aparAccount = 0;  // CurrentAPARAccountNumber
    QString date;
    QString amount;  // as typed: refused with a word unless wholly an amount the program takes
    bool currencySelected = false;
    QString currencyID;
    QString rate;  // EDexchangerate: locale money text, empty for none
    QString memo;
};

// The row a save writes, once both boxes have a chosen row (payee -1: none).
struct Bill {
    Form form;
    qint64 account = 0;
    qint64 payee = -1;
    // As the boxes show them, for a message that one is no longer on file.
    QString accountName;
    QString payeeName;
};

// Inserts the row and commits it with its two accounts owed to the stored
// balances, has their recalculation asked for and open registers reload the
// row: the new row's ID. A date or an amount refused, an account or person
// no longer on file (or one the file could not give) is told; that and a
// refusal are rolled back and shown; 0 then, and nothing is written.
qint64 ActuallySave(const Bill& bill);

// The whole save: the amount, the account check, the payee check, the row,
// then the two accounts' stored balances. True once the row is committed;
// false when a check or the database refused it (the user has been told).
// A date that cannot be read is refused first. focusAmount is called when
// the amount is refused, focusDate when the date is.
bool DoSave(const Form& form, CheckedBox& account, CheckedBox& payee, const std::function<void()>& focusAmount,
            const std::function<void()>& focusDate = {});

}  // namespace BillEntry
