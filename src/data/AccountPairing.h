#pragma once

#include "db/Database.h"

#include <QString>

// Which accounts may stand on the two sides of one transaction, and which
// transaction comes before or after another in an account's register.
namespace Globals {

// True when the partner's type is in the partner list of the account's type.
// partnerType counts only when partnerID is -1 (and it is not -1 itself).
bool CheckAccountToAccount(qint64 accountID, qint64 partnerID, qint64 partnerType);
// The same test on a Transactions row being built: false without a record or
// unless both AccountTo and AccountFrom are above 0.
bool checkTransactionRecDorivori(const db::Row* record);
// The neighbour of transactionID in the register order of accountID
// (DateCreated, then ID; descending unless ModPrefs::DisplayOrder is 0), for
// direction "next" or "previous" (case ignored). Steps over the parts of a
// split that the account receives and over the rows of groupID (the split
// being edited, or -10). -1 when there is none, and on every failure.
qint64 findNextTransaction(const QString& direction, qint64 transactionID, qint64 accountID, qint64 groupID);

}  // namespace Globals
