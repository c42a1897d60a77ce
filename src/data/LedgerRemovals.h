#pragma once

#include "data/ShownTransaction.h"

#include <QVector>
#include <QtGlobal>

namespace db {
class Database;
}

// Removing transactions (with their whole split), accounts, people and
// recurring items. Each removal is one action: every statement is checked,
// and on a failure everything it did is rolled back, the database error is
// shown and false is returned. The accounts whose rows changed are owed to
// the stored balances (LedgerAction::Owed): marked with the rows, recalculated
// after the commit.
namespace Globals {

// Ask with "Delete"/"Cancel", then remove. -1 (nothing selected): false at
// once, without asking. True only when the user confirmed and the removal
// succeeded. A transaction is named in the question as `shown` shows it.
bool TryDeleteTransaction(qint64 transactionID, const ShownTransaction& shown);
bool TryDeleteAccount(qint64 accountID);
bool TryDeleteRecurringTransaction(qint64 recurringID);

// A part is removed with its whole split unless removePartAlone; the accounts
// it touched are recalculated for its fiscal year unless skipBalanceUpdate.
bool RemoveTransaction(qint64 transactionID, bool removePartAlone, bool skipBalanceUpdate);
// What RemoveTransactionStatements deleted: nothing when the row was gone.
struct RemovedTransactionRows {
    bool found = false;
    qint64 fiscalYear = 0;
    qint64 from = 0;
    qint64 to = 0;
    QVector<qint64> accounts;  // the row's From and To, then the split's others
};
// RemoveTransaction's statements alone, for an action that commits them with
// others and owes the returned accounts; throws db::DatabaseError.
RemovedTransactionRows RemoveTransactionStatements(db::Database& db, qint64 transactionID, bool removePartAlone);
// Every transaction naming the account (with whole splits), the account row;
// its direct sub-accounts become top-level. Recalculates every touched account
// over every fiscal year.
bool RemoveAccount(qint64 accountID);
// The person goes; their transactions keep everything but the payee (0).
bool RemovePerson(qint64 personID);
// RemovePerson's statements alone, for an action that commits them with
// others; throws db::DatabaseError.
void RemovePersonStatements(db::Database& db, qint64 personID);
bool RemoveRecurringTransaction(qint64 recurringID);

}  // namespace Globals
