// The ledger's members of AccountInfo: the balance computation and the check
// numbers. Until the ledger is built, each answers with the value it gives
// when its own work fails, so callers already handle what they return. The
// ledger replaces this file with the real computations.
#include "data/AccountInfo.h"

double AccountInfo::GetStartingBalance(const QString&, qint64) const {
    return 0.0;
}

QString AccountInfo::CalculateMyBalance(int, const QDateTime&, const QDateTime&, const QDateTime&, bool, const QString&,
                                        qint64) const {
    return {};
}

QString AccountInfo::GetMyBalance(const QDateTime&, const QString&) const {
    return {};
}

int AccountInfo::GetNextCheckNumber() const {
    return -1;
}
