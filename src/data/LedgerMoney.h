#pragma once

#include "format/CurrencyTable.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace db {
class Database;
}

// The currency and money-text pieces the ledger computations use, over the
// currency module and the money formatters.
namespace LedgerMoney {

// Currency IDs compared without regard to case; every form of none
// (CurrencyTable::namesNone) is the default currency.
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
// it: the currency the amount was given in, which is that of the account it
// was given for (`given`: a transfer's or a recurring item's From account, a
// bill's account) when that account is kept in a currency other than the
// default; else the other account's when that one is; else the default
// currency (a category says nothing of a bank's row). As stored.
QVariant rowCurrency(db::Database& db, qint64 given, qint64 other);
// The same rule as an SQL expression over two account ID expressions, the
// given account first, with the default currency's ID bound as ?1.
QString rowCurrencySql(const QString& given, const QString& other);
// The exchange rate a row made now stores with its currency: while rates
// are kept per item, the currency's rate as the table holds it now, so the
// row keeps its value when the rate changes later; otherwise none (NULL),
// and the row follows the table. NULL too in a company without currencies.
QVariant entryRate(const QVariant& currency);
// The rate a row stores from a rate given with it (a bill's field, a rate
// sent by the companion): that rate where it is one, else entryRate().
QVariant entryRate(const QVariant& currency, double given);
// The currency of a stored row after an edit of its accounts, whatever
// window the edit was made in: `stored` is the currency its amount is in,
// `before` the accounts it was stored between (none for a row not stored
// yet), `after` those of the edit, the account the edit chose first (a
// split: every line's). While its accounts are kept in the same currencies
// as before (one account changed for another of its currency, a line added
// or removed in a currency it has, or none changed), the row keeps its
// currency. Otherwise it keeps it while one of its accounts is kept in it;
// moved so that none is, it takes the currency a new row between them gets,
// the chosen account's first. As stored; callers keep the row's rate
// whenever the answer is its own currency.
QVariant editedRowCurrency(db::Database& db, const QString& stored, const QVector<qint64>& before,
                           const QVector<qint64>& after);

// The currency an account is kept in; the default for one that names none.
// As stored.
QVariant accountCurrency(db::Database& db, qint64 account);

// An amount as money is kept: rounded to the cent, -0 made 0.
double toCents(double value);
// Money text as the balance operations return it: two decimals, the user's
// digit grouping, a leading minus, no symbol.
QString moneyText(double value);
// Money text read back with the user's locale; empty or unreadable text is 0.
double readMoneyText(const QString& text);

}  // namespace LedgerMoney
