#pragma once

#include <QtGlobal>

namespace APARAccounts {
// Makes sure a Dorivori Receivable and a Dorivori Payable account exist,
// without a commit; returns the lowest ID of the asked type (the code of
// AccountType::DorivoriReceivable or DorivoriPayable), else 0. A failed
// insert passes on as db::DatabaseError.
qint64 CheckForAndCreateAPAR(int accountType);
}  // namespace APARAccounts
