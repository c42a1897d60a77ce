// The ledger's members of AccountInfo. The balance members forward to the
// balance computation on the open company file. The next check number lives
// with the check-number rules (CheckNumbers.cpp).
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
