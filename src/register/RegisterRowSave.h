#pragma once

#include <QString>
#include <QVector>

#include <functional>

// Checking and writing one row edited in place in a register. The register
// hands over the row's values as they stand when the save starts; the
// questions on the way run through the UI seam, and the row is written as one
// all-or-nothing action with the register's account always as AccountFrom.
namespace RegisterRowSave {

struct Row {
    qint64 id = -1;  // the stored transaction, -1 for the blank entry row
    qint64 account = 0;  // the register's account
    int accountType = 0;
    QString date;
    QString num;
    QString payee;
    qint64 payeeTag = 0;
    QString accountText;
    qint64 accountTag = 0;
    QString column5;
    QString column7;
    bool reconciled = false;
    // The cell the user is typing in when the save starts (-1 for none): a
    // Cancel of the save question leaves the keys there.
    int typedColumn = -1;
};

// What the save asks of the register while it runs.
struct Register {
    // False once something (a reload during a question) ended the edit.
    std::function<bool()> stillEditing;
    // A person or account made during the save goes into the row's cell.
    std::function<void(qint64 personID)> PutPersonInfoIn;
    std::function<void(qint64 accountID)> PutAccountInfoIn;
    // "Don't Save" with restoreOnDecline: the row back from the company file.
    std::function<void()> restoreRow;
    // Called once every check has passed, just before the row is written:
    // the refresh the write starts reaches the register with its row saved.
    std::function<void()> writing;
    // A new row's ID as it is written, before the refresh the write starts
    // reaches the register: the row is that transaction from then on.
    std::function<void(qint64 id)> stored;
    // The register's column a refusal is about (a message, or a question
    // answered so that the row stays typed), told before the save stops:
    // the register hands that cell the keys.
    std::function<void(int column)> refused;
};

// The currency a typed row is saved in, for its Cur column while it is
// typed: a new row the register's account's; a stored one (`shown`, its
// currency as loaded) the one LedgerMoney::editedRowCurrency gives, as the
// save writes it. The currency's ID.
QString currencyOfTypedRow(const Row& row, const QString& shown);

enum class Outcome {
    Refused,   // a check or the user stopped it; nothing written
    Declined,  // "Don't Save"; nothing written
    Written,   // written and committed, balances asked for
    Failed,    // the write, or a read it rests on, failed and was shown; nothing written
    Ended,     // the edit ended during a question; nothing written
    AccountGone,  // the register's account was deleted; nothing written, and said so
};

// Tells, with the database's error, that a read of an account was refused
// and what was left undone: the typed row's save (its register's account,
// or the other account it names), or a reload of the register. Either way
// the row stays as typed.
enum class Unread { Save, OtherAccountSave, Reload };
void tellAccountUnread(Unread what);

// The previous other account and fiscal year are those the row had when its
// edit began, so balances they lose a transaction from are recalculated too.
Outcome SaveRecord(Row& row, bool askConfirmation, bool restoreOnDecline, qint64 previousAccountFrom,
                   qint64 previousFiscalYear, const Register& list);

// Writes the checked row and commits, then has the balances of every account
// it touches (or touched before the edit) recalculated: Written, or Failed
// after the error was shown and nothing was kept.
// A new row's ID goes to `stored` as it is written.
Outcome DoActualSave(const Row& row, qint64 previousAccountFrom, qint64 previousFiscalYear,
                     const std::function<void(qint64 id)>& stored = {});

// One account the save owes a recalculation (LedgerAction::Owed).
struct BalanceCall {
    qint64 account = 0;
    qint64 fiscalYear = 0;
    bool skipTotals = true;
};
// The calls after a write: the account the row left (when it moved), the
// register's account, then the other account, which refreshes every view.
// A fiscal year that moved gives every call ModYearSplit::EveryYear.
QVector<BalanceCall> balanceCalls(qint64 previousAccountFrom, qint64 account, qint64 otherAccount,
                                  qint64 previousFiscalYear, qint64 newFiscalYear);

enum class WriteResult { Written, Failed, Gone };
// Inserts (id -1) or updates the row and commits it with the balances it
// owes (balanceCalls), then has them recalculated; fiscalYear gets the row's
// fiscal year. The date must read back (the caller checked it).
WriteResult Write(const Row& row, qint64& fiscalYear, qint64 previousAccountFrom, qint64 previousFiscalYear,
                  const std::function<void(qint64 id)>& stored = {});

}  // namespace RegisterRowSave
