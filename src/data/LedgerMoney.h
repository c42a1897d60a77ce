#pragma once

#include "format/CurrencyTable.h"

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

// The currency and money-text pieces the ledger computations use, over the
// currency module and the money formatters.
namespace LedgerMoney {

// Currency IDs compared without regard to case; empty text is the default
// currency.
bool sameCurrency(const QString& a, const QString& b);
// An amount from one currency into another through the currency table.
double convert(const QString& from, const QString& to, double amount, double rowRate);

// Converts transaction rows into one target currency (empty: the default
// currency) through a copy of the currency table taken when it is made, so a
// worker never reads the shared table while converting.
class RowConverter {
public:
    explicit RowConverter(const QString& target);
    // The current row's Amount in the target currency, at its own rate.
    double operator()(const db::Statement& row);
    // The same from the row's values, for loops over many rows.
    double operator()(const QString& rowCurrency, double amount, double rowRate);

private:
    CurrencyTable table_;
    QString target_;
    bool targetIsDefault_;
};

// A currency ID as a row stores it: NULL in a company that has no currency
// table, so there is no currency to name.
QVariant storedCurrency(const QString& id);
// The currency of a new row between two accounts when nothing else names
// it: the one currency other than the default its accounts are kept in;
// otherwise (none, or two different ones) the default currency. As stored.
QVariant rowCurrency(db::Database& db, qint64 from, qint64 to);
// The same rule as an SQL expression over two account ID expressions, with
// the default currency's ID bound as ?1.
QString rowCurrencySql(const QString& from, const QString& to);
// The currency an account is kept in; the default for one that names none.
// As stored.
QVariant accountCurrency(db::Database& db, qint64 account);

// Money text as the balance operations return it: two decimals, the user's
// digit grouping, a leading minus, no symbol.
QString moneyText(double value);
// Money text read back with the user's locale; empty or unreadable text is 0.
double readMoneyText(const QString& text);

}  // namespace LedgerMoney
