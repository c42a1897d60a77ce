// The ledger's member of TransactionInfo: the value of the row for one
// account, as the account export lists it.
#include "data/TransactionInfo.h"

#include "data/AccountBalances.h"

double TransactionInfo::ValueForAccount(qint64 accountID, bool& ok, QString& splitText) const {
    return AccountBalances::ValueForAccount(TransactionID, accountID, ok, splitText);
}
