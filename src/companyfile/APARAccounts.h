#pragma once

#include <QtGlobal>

namespace APARAccounts {
// Makes sure a Dorivori Receivable (type 5) and a Dorivori Payable (type 6)
// account exist, without a commit; returns the lowest ID of the asked type
// (5 or 6), else 0. A failed insert passes on as db::DatabaseError.
qint64 CheckForAndCreateAPAR(int accountType);
}  // namespace APARAccounts
