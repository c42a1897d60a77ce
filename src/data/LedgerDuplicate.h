#pragma once

#include "data/ShownTransaction.h"

#include "db/Database.h"

// Duplicating a transaction: a plain row as one new row, a split whole (head
// and parts) even when a part was chosen. One action: a failed insert stops
// it, everything it inserted is rolled back, the error is shown and false
// returned; no half-copied split is ever left pending.
namespace Globals {

// Asks with "Duplicate"/"Cancel", naming the transaction as `shown` shows
// it; -1: false at once. True when duplicated.
bool TryDuplicateTransaction(qint64 transactionID, const ShownTransaction& shown);
// copyPartAlone copies the given part by itself, into the same split;
// skipBalanceUpdate stops after the commit. True when the copy was committed.
bool DuplicateTransaction(qint64 transactionID, bool copyPartAlone, bool skipBalanceUpdate);
// Inserts a copy of a Transactions row (every column but ID, by the column's
// declared kind); a copied part gets `attachTo` as its TransactionAttachedTo,
// a head keeps -2 and a plain row 0. Returns the new ID, or -1 after a
// database error, which it shows after rolling back what is pending.
qint64 DuplicateActualRow(const db::Row& source, qint64 attachTo);

}  // namespace Globals
