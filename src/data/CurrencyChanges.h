#pragma once

#include "format/CurrencyTable.h"

#include <QVector>

namespace db {
class Database;
}

// What a change of the currency table does to the figures the file stores:
// an account's stored balances sum its rows converted into its own currency,
// so a rate, the default currency or the per-item option moves every account
// that converts a row through what changed.
namespace CurrencyChanges {

// The accounts whose stored balances convert a row through something that
// differs between the two tables: a currency's rate (or the currency itself,
// added or removed), the default currency or the per-item option.
QVector<qint64> TouchedAccounts(db::Database& db, CurrencyTable before, CurrencyTable after);

// After the table was saved: the touched accounts are marked and their
// stored balances recomputed, and every view that shows a balance is
// refreshed, as after any change of rows. True when nothing was touched or
// the mark was committed.
bool RecomputeTouched(const CurrencyTable& before, const CurrencyTable& after);

}  // namespace CurrencyChanges
