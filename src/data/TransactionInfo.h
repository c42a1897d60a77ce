#pragma once

#include <QString>

// The record handle of one transaction row. It holds nothing but the row's
// ID and reads the row afresh on every call. No operation passes a failure
// on: a refused query gives 0, False or "", a missing row reads as 0 and "",
// and any other failure (no company file open) gives -1, False or "".
class TransactionInfo {
public:
    qint64 TransactionID = 0;

    // True when the row's AccountTo or AccountFrom is the account.
    bool IsAttachedToAccount(qint64 accountID) const;
    qint64 AccountTo() const;
    qint64 AccountFrom() const;
    // 0 on a plain row, -2 on the head of a split, the head's ID on a part.
    qint64 TransactionAttachedTo() const;
    // Ledger: the row as it counts for the account, in its currency; a split
    // may set `splitText` to "- split -"; failures give 0 and clear `ok`,
    // except a read that could not read the file, which passes on as
    // db::DatabaseError (AccountBalances::ValueForAccount).
    double ValueForAccount(qint64 accountID, bool& ok, QString& splitText) const;
    QString GetMemo() const;
};
