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

// The rows that name an account or a person that is not in the file, as
// "row ID: side ID" texts (a payee of 0 or below names nobody).
std::vector<QString> rowsNamingWhatIsGone(db::Database& db);

}  // namespace CompanyFileChecks
