// The ledger's member of TransactionInfo. Until the ledger is built it gives
// what the computation gives when it fails; the ledger replaces this file.
#include "data/TransactionInfo.h"

double TransactionInfo::ValueForAccount(qint64, bool& ok, QString&) const {
    ok = false;
    return 0.0;
}
