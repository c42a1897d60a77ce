#pragma once

#include <QDateTime>

namespace db {
class Database;
}
namespace BalanceCache {
class Sink;
}

namespace Globals {
// The cash total at a moment: the balance of every Bank and Cash account
// (sub-accounts each on their own), each converted into the default currency
// before adding. 0 for a null date or on any failure.
double GetCashTotalAtDate(const QDateTime& date);
// The same through a given connection (a worker's own) and cache sink;
// failures pass on to the caller.
double GetCashTotalAtDate(db::Database& db, BalanceCache::Sink& sink, const QDateTime& date);
}  // namespace Globals
