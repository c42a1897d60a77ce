#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class Database;
}
namespace BalanceCache {
class Sink;
}

// The balance of an account for a balance kind, fiscal year and currency, and
// the stored caches it keeps (Dorivori's CurrentBalance and
// YearStartBalances). The record handle AccountInfo forwards here; workers
// call the forms that take their own read-only connection and a collecting
// sink.
//
// Every figure counts the opening balance its type shows and every row,
// whatever the row's date: the opening date bounds none of them.
//
// Dates: a null QDateTime is an absent date. Currency IDs: empty text and
// "trans" mean the account's own currency; anything else is converted into.
namespace AccountBalances {

// The balance as money text ("1,234.50"), or empty text for kind 0 with the
// latest fiscal year on an Income or Expense account, and whenever a read it
// rests on failed (the account's own, its rows, historical data or a
// sub-account's): a sum of the rows that could be read is never given.
QString CalculateMyBalance(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, int kind,
                           const QDateTime& asOf, const QDateTime& rangeStart, const QDateTime& rangeEnd,
                           bool includeSubAccounts, const QString& currencyID, qint64 fiscalYear);
// The account's figure over a period (kind 55, without sub-accounts or a
// fiscal-year limit) from its transaction rows alone: the money that moved
// through the account. Historical data, period totals entered for the time
// before the rows, moved none. Money text as CalculateMyBalance gives it.
QString CalculateMovedInRange(db::Database& db, BalanceCache::Sink& sink, qint64 accountID,
                              const QDateTime& rangeStart, const QDateTime& rangeEnd, const QString& currencyID);
// On the open company file, with the calling thread's sink.
QString CalculateMyBalance(qint64 accountID, int kind, const QDateTime& asOf, const QDateTime& rangeStart,
                           const QDateTime& rangeEnd, bool includeSubAccounts, const QString& currencyID,
                           qint64 fiscalYear);

// The account's balance at a date (or now) as money text; empty text for
// Income and Expense accounts. Answers from the stored CurrentBalance when it
// can (never while the account's figures are marked as owed a recomputation,
// BalancesPending), otherwise recomputes (which rewrites the cache).
QString GetMyBalance(db::Database& db, BalanceCache::Sink& sink, qint64 accountID, const QDateTime& date,
                     const QString& currencyID);
QString GetMyBalance(qint64 accountID, const QDateTime& date, const QString& currencyID);
// GetMyBalance's answer when it reads no transaction row (an Income or
// Expense account, or the stored balance); nullopt when it would sum them.
std::optional<QString> GetMyBalanceWithoutRows(db::Database& db, qint64 accountID, const QDateTime& date,
                                               const QString& currencyID);

// The balance the account starts from in a fiscal year: the opening balance
// its type counts (AccountTypes::countedOpeningBalance) for ModYearSplit's
// AllYears, AllTime and EveryYear, otherwise the stored
// year-start value (0 when none), in the asked currency (empty: the
// account's own).
double GetStartingBalance(db::Database& db, qint64 accountID, const QString& currency, qint64 fiscalYear);
double GetStartingBalance(qint64 accountID, const QString& currency, qint64 fiscalYear);

// The same year start summed from the account's rows rather than read from
// the stored year starts, by the rule that stores them: the opening balance
// its type counts and every row of an earlier fiscal year, in the account's
// own currency. A display that starts from it shows a row or a rate written a
// moment ago at once, before the stored figures are recomputed. nullopt when
// a read failed.
std::optional<double> YearStartFromRows(db::Database& db, qint64 accountID, qint64 fiscalYear);

// The signed amount by which a transaction counts for an account, in the
// account's currency, for the account export (the sign follows
// AccountTypes::exportCountsReceiptsNegative). otherAccount gets the other
// side's name or "- split -"; include is cleared when the row is not to be
// listed. A read that could not read the file (db::DatabaseError::
// isUnreadable) passes on: it is no row to leave out. Any other failure
// leaves the row out.
double ValueForAccount(qint64 transactionID, qint64 accountID, bool& include, QString& otherAccount);
// The same read on `db` (a worker's connection too).
double ValueForAccount(db::Database& db, qint64 transactionID, qint64 accountID, bool& include,
                       QString& otherAccount);

// Tests: runs on the reading connection just before an account's rows are
// summed (nullptr: nothing runs); a statement that fails there fails the read
// the way a damaged or vanished file would.
void SetBeforeRowsAreRead(std::function<void(db::Database&, qint64 accountID)> hook);

// Whether the file lacks one of the indexes below (a file written
// elsewhere): a few look-ups in the schema.
bool BalanceIndexesMissing(db::Database& db);

// Indexes that let the balance queries read one account's rows, and the
// ledger find a split's parts, without a scan. They change no row; the upgrade
// creates them. beforeBuilding runs once, before the first missing one is
// built; nothing runs when all are there. Nothing is committed here; a
// failed build throws db::DatabaseError. Given `turn`, the builds run on a
// thread of their own (db::Database::runAside), `turn` called meanwhile.
void EnsureBalanceIndexes(db::Database& db, const std::function<void()>& beforeBuilding = {},
                          const std::function<void()>& turn = {});

}  // namespace AccountBalances
