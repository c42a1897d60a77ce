#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace db {
class Database;
}

// Damage done to a closed company file, as a failing disk or a cut copy
// leaves it, and checks of what a company file holds.
namespace CompanyFileChecks {

// Zeroes the page of a table's or an index's b-tree that `pick` chooses
// among the pages `sql` lists (page numbers, given the b-tree's name).
void zeroPage(const QString& file, const QString& btree, const QString& sql,
              const std::function<qint64(const std::vector<qint64>&)>& pick);
// A leaf page from the middle of a b-tree of several.
void zeroLeafPage(const QString& file, const QString& btree);
// The root page of a b-tree, its only page while it holds few rows.
void zeroRootPage(const QString& file, const QString& btree);

// Every account's stored balance and year-start balances are what its rows
// give now.
void expectEveryStoredBalanceCurrent(db::Database& db);

// The rows that name an account, a person or a transaction that is not in
// the file, as "row ID: side ID" texts, the row ID led by its table where it
// is not a transaction's (an ID of 0 or below names nothing): a transaction's
// sides and split head, a recurring item's, an account's parent, historical
// data, and the settings that keep an account.
std::vector<QString> rowsNamingWhatIsGone(db::Database& db);

}  // namespace CompanyFileChecks
