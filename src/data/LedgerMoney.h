#pragma once

#include <QString>

// The currency and money-text pieces the ledger computations use, over the
// currency module and the money formatters.
namespace LedgerMoney {

// Currency IDs compared without regard to case; empty text is the default
// currency.
bool sameCurrency(const QString& a, const QString& b);
// An amount from one currency into another through the currency table; a
// non-zero rowRate is the rate stored with a transaction.
double convert(const QString& from, const QString& to, double amount, double rowRate);

// Converts transaction rows (Amount, Currency, ExchangeRate) into one target
// currency (empty: the default currency); rows already in it pass unchanged.
class RowConverter {
public:
    explicit RowConverter(const QString& target);
    double operator()(const QString& rowCurrency, double amount, double rowRate) const;

private:
    QString target_;
};

// Money text as the balance operations return it: two decimals, the user's
// digit grouping, a leading minus, no symbol ("-1,234.50").
QString moneyText(double value);
// Money text read back with the user's locale; empty or unreadable text is 0.
double readMoneyText(const QString& text);

}  // namespace LedgerMoney
