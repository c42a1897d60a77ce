// The ledger's members of AccountInfo. The balance members forward to the
// balance computation on the open company file. The check number answers
// with the value it gives when its own work fails until the ledger's check
// numbers are built.
#include "data/AccountInfo.h"

#include "data/AccountBalances.h"

double AccountInfo::GetStartingBalance(const QString& currencyID, qint64 fiscalYear) const {
    return AccountBalances::GetStartingBalance(AccountNumber, currencyID, fiscalYear);
}

QString AccountInfo::CalculateMyBalance(int kind, const QDateTime& asOf, const QDateTime& rangeStart,
                                        const QDateTime& rangeEnd, bool includeSubAccounts, const QString& currencyID,
                                        qint64 fiscalYear) const {
    return AccountBalances::CalculateMyBalance(AccountNumber, kind, asOf, rangeStart, rangeEnd, includeSubAccounts,
                                               currencyID, fiscalYear);
}

QString AccountInfo::GetMyBalance(const QDateTime& date, const QString& currencyID) const {
    return AccountBalances::GetMyBalance(AccountNumber, date, currencyID);
}

int AccountInfo::GetNextCheckNumber() const {
    return -1;
}
