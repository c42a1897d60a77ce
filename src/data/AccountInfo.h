#pragma once

#include <QDateTime>
#include <QString>

namespace db {
class Database;
}

// The record handle of one account (a row of Dorivori). It holds nothing but
// the row's ID and reads the row afresh on every call, so one handle can be
// re-pointed from account to account.
class AccountInfo {
public:
    qint64 AccountNumber = 0;

    // Unless said otherwise: a query the database refuses gives the empty
    // value, a missing row reads as empty columns, and NilObjectException
    // passes on when no company file is open.
    QString GetAssociation() const;
    // Whether the account's row is there. Gone only when a read that
    // succeeded found no row: a read the file refused (busy past the
    // timeout, damaged) is no answer, and never taken for a deletion.
    enum class Presence { Present, Gone, Unread };
    Presence Exists() const;
    // Copies the association to the direct sub-accounts and commits; a
    // failed statement is shown and rolled back.
    void UpdateNestedAssociations(const QString& association) const;
    // The copy as one statement of a caller's action: no commit, and a
    // refusal passes on as db::DatabaseError.
    void UpdateNestedAssociations(db::Database& db, const QString& association) const;
    // The register's ten column widths for the account's type.
    QString GetColumnWidths() const;
    QString GetMyName() const;
    // Ledger: the opening balance, or the stored balance at the start of a
    // fiscal year, in the given currency ("" for the account's own).
    double GetStartingBalance(const QString& currencyID, qint64 fiscalYear) const;
    int GetMyType() const;
    // Heading of the register's first amount column.
    QString GetColumnFiveName() const;
    // As GetMyType, but every failure gives 0.
    int GetMyAccountType() const;
    // Ledger: the balance of a balance kind as number text; dates may be
    // invalid (absent); currency "trans" is the account's own; fiscal year
    // ModYearSplit::AllTime is all time.
    QString CalculateMyBalance(int kind, const QDateTime& asOf, const QDateTime& rangeStart, const QDateTime& rangeEnd,
                               bool includeSubAccounts, const QString& currencyID, qint64 fiscalYear) const;
    // Ledger: the balance as money text at a date (invalid: the current one).
    QString GetMyBalance(const QDateTime& date, const QString& currencyID) const;
    // Ledger: one more than the highest check number paid out of the account.
    qint64 GetNextCheckNumber() const;
    // Heading of the register's second amount column.
    QString GetColumnSevenName() const;
    QString GetMyCurrencyID() const;
    // A copy of the stored start date; invalid when there is none or on any
    // failure.
    QDateTime GetStartDate() const;
};

namespace Globals {
// The account's name; "" when there is no such account or the query fails.
// NilObjectException passes on when no company file is open.
QString GetAccountName(qint64 id);
}  // namespace Globals
