#pragma once

#include "data/NamedRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

namespace db {
class Database;
}

// Writing one transaction from the transaction editor: every split line as a
// plain row, a split head or a part, and the removal of the parts the user
// took out, all in one action with one commit.
namespace TransactionSave {

// One split line as it is written. The amount moves from `account` to the
// transaction's To account with the sign it has in the line.
struct Line {
    qint64 id = -1;  // the stored row, -1 for a line never written
    qint64 payee = 0;
    double amount = 0;
    qint64 account = 0;
    qint64 checkNumber = 0;
    QString memo;
    QString paymentMethod;
    // How the window shows the payee and the account, for a message that
    // one of them is no longer in the file.
    QString payeeName;
    QString accountName;
};

// What every row of the transaction shares, its lines in list order (the
// first becomes the head of a split) and the rows the user removed, in the
// order removed.
struct Entry {
    QDateTime date;
    qint64 accountTo = 0;
    QString accountToName;  // as the window shows it
    QString currency;
    double rate = 0;
    QString notes;
    QByteArray imageData;  // JPEG bytes for the first row; empty for none
    QList<Line> lines;
    QList<qint64> removed;
    // Accounts whose balances the edit changed besides those of its lines
    // (the accounts lines had before the edit), and the fiscal year the
    // transaction had when it was loaded (0 for a new one).
    QList<qint64> formerAccounts;
    qint64 previousFiscalYear = 0;
};

struct Written {
    bool ok = false;
    QList<qint64> ids;  // the row of each line, in list order
    // The accounts of the removed rows, To before From, each listed once;
    // rows already gone (or never written) add none.
    QVector<qint64> removedAccounts;
};

// The split link of line `row` of `lineCount`: 0 for a single line, -2 for
// the first of several, the head's ID for the others.
qint64 attachedTo(int lineCount, int row, qint64 headID);

// The account whose check numbers a line's number is tested on: the paying
// one, i.e. the line's account for an amount above 0, the To account below
// 0; 0 (no test) for an amount of exactly 0.
qint64 checkNumberAccount(double amount, qint64 lineAccount, qint64 toAccount);

// The fiscal year the balances are recalculated for: every year (-2) when
// the transaction was loaded in another fiscal year than it now has.
qint64 recalculationYear(qint64 previousFiscalYear, qint64 fiscalYear);

// Whether a line's account may stand against the To account: a chosen
// account, not the To account itself, whose type (0 when it cannot be read)
// is in the partner list of the To account's type.
bool linePairs(qint64 lineAccount, qint64 toAccount);

// Writes line `row` of the entry as its row, without a commit: inserts a
// line never written and puts its new ID into ids[row], updates any other.
// A failed statement passes on as db::DatabaseError; false when the stored
// row is gone (nothing is written then).
bool SaveLine(db::Database& db, const Entry& entry, int row, QList<qint64>& ids);

// The accounts and people the entry's rows name.
QVector<NamedRecords::Named> namedIn(const Entry& entry);

// Writes every line, then removes the removed rows (last removed first), and
// commits once with every account it changed owed to the stored balances
// (former accounts, the To account, the lines', the removed rows'), whose
// recalculation follows. An account or person named that is not in the file
// (deleted meanwhile, or unreadable) writes nothing and is told. On any
// failure everything is rolled back, the reason shown once, and the result is
// not ok.
Written write(const Entry& entry);

}  // namespace TransactionSave
