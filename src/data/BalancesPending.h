#pragma once

#include <QString>

namespace db {
class Database;
}

// The mark that the stored balances (Dorivori's CurrentBalance and
// YearStartBalances) may be behind the rows they sum.
//
// An action that commits rows and leaves their stored balances to the
// stored-balance workers sets the mark in the same commit. The workers clear
// it in the commit that stores the last recomputed values, once no other
// recomputation is outstanding. A session that ends in between (a kill, a
// crash, a power cut) leaves the mark in the file, and the next opening
// recomputes every stored balance before anything shows one.
namespace BalancesPending {

// The company setting that holds the mark (boolean).
extern const QString kSettingName;

// Statements of a larger action: nothing is committed here, and a failure
// passes on as db::DatabaseError for that action to roll back.
void Mark(db::Database& db);
void Clear(db::Database& db);

// On the open company file.
bool IsMarked();

// Recomputes every account's stored balances on the open company file and
// clears the mark, committed as one action. On a failure it rolls back, shows
// the database error and returns false; the mark stays for the next opening.
bool RecomputeAll();

// The opening's step: with the mark set, RecomputeAll on the open company
// under the progress window. True when nothing was left to do or the
// recomputation was committed.
bool RecomputeIfMarked();

}  // namespace BalancesPending
