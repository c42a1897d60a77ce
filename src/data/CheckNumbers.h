#pragma once

#include <QtGlobal>

// Check numbers. AccountInfo::GetNextCheckNumber (declared with the record
// handle) offers one more than the highest check paid out of an account.
namespace Globals {

// Whether the caller may save checkNumber for the account: when another row
// paying out of the account (a zero amount on the From side counts) already
// uses it, the user is asked. The row being saved is never a clash. Income and
// Expense accounts, and any failure before the answer, give true.
bool ConfirmCheckNumber(qint64 checkNumber, qint64 accountID, qint64 transactionID);

}  // namespace Globals
