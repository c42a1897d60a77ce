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
// added or removed), the default currency, the per-item option or whether
// currencies are switched on (off, nothing converts).
QVector<qint64> TouchedAccounts(db::Database& db, CurrencyTable before, CurrencyTable after);

// The settings store's own step whenever it writes the table or its options
// (whichever road changed them: the settings page, the companion, the
// currency service): the touched accounts are marked in the same action,
// then their stored balances are recomputed, and every display that
// converts as it shows (Globals::ConversionsChanged) is refreshed once,
// whether or not a stored balance moved. Outside an action of the open
// company the accounts are only marked, for the next opening.
void Written(db::Database& db, const CurrencyTable& before, const CurrencyTable& after);

// The settings that hold the table and its options.
bool IsTableSetting(const QString& name);

}  // namespace CurrencyChanges
