#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace db {
class Database;
}

// The mark that stored balances (Dorivori's CurrentBalance and
// YearStartBalances) may be behind the rows they sum.
//
// An action that commits rows whose accounts' stored balances are recomputed
// afterwards names those accounts in the same commit (LedgerAction::Run does
// it for every action that declares what it owes). The commit that stores an
// account's recomputed figures takes the account off the list, unless a later
// action named it again meanwhile. A session that ends in between (a kill, a
// crash, a power cut, a full disk) leaves the accounts listed, and the next
// opening recomputes them before anything shows a balance.
//
// Files written before the list existed carry a mark for the whole file; the
// opening still honours it.
namespace BalancesPending {

// The whole-file mark (boolean).
extern const QString kSettingName;
// The accounts owed (text: account IDs separated by commas).
extern const QString kAccountsSettingName;

// Statements of a larger action: nothing is committed here, and a failure
// passes on as db::DatabaseError for that action to roll back.
void Mark(db::Database& db);
void MarkAccounts(db::Database& db, const QVector<qint64>& accounts);
// Takes the accounts off the list (the whole-file mark stays).
void Settle(db::Database& db, const QVector<qint64>& accounts);
// Both the whole-file mark and the list.
void Clear(db::Database& db);
QVector<qint64> MarkedAccounts(db::Database& db);

// In this session, a number that changes whenever an action names the account
// again: figures computed for an earlier number settle nothing.
quint64 Generation(qint64 account);

// The highest number handed out so far: no account's number is above it.
quint64 LastGeneration();

// Held by an action around its marks: the numbers MarkAccounts hands out
// while it lives stand only once keep() is called after the commit. An
// action that fails or is rolled back puts every number it replaced back,
// so figures asked for before it are still stored; its rolled-back rows
// owe nothing.
class MarkUndo {
public:
    MarkUndo();
    ~MarkUndo();
    MarkUndo(const MarkUndo&) = delete;
    MarkUndo& operator=(const MarkUndo&) = delete;
    void keep();
    // Puts the numbers back now, before anything else can run (the error
    // message of a failed action lets queued results in).
    void undo();

private:
    friend void MarkAccounts(db::Database& db, const QVector<qint64>& accounts);
    MarkUndo* outer_;
    QVector<QPair<qint64, quint64>> replaced_;  // account, number before
    bool kept_ = false;
};

// On the open company file: the whole file or any account is marked.
bool IsMarked();
// On `db`, a worker's connection too: the whole file or the account is
// marked, so its stored figures may be behind its rows. A failed read passes
// on as db::DatabaseError.
bool IsMarked(db::Database& db, qint64 account);

// Recomputes every account's stored balances on the open company file and
// clears both marks, committed as one action. On a failure it rolls back,
// shows the database error and returns false; the marks stay. An account
// whose rows could not be read is not recomputed: the others are committed,
// it stays listed, the error is shown and the result is false.
bool RecomputeAll();
// The same for the listed accounts alone, taking them off the list.
bool RecomputeAccounts(const QVector<qint64>& accounts);

// Once per file, at opening: the accounts whose stored figures an earlier
// version summed by another rule are marked, so that they come to be summed
// as every other reading of them is: those with an opening date (rows dated
// before it were left out) and those holding an opening balance their type
// does not show (it was counted). The marked accounts are returned: the
// opening has them recomputed by the stored-balance workers once its window
// is up, as after any change, rather than before (on a large file that is
// seconds). Until their figures land, every reading of them sums the rows
// (IsMarked). Nothing on a read-only file; nullopt when the marking failed
// (shown).
std::optional<QVector<qint64>> MarkOpeningFieldsRecount();

// The opening's step: whatever is marked is recomputed under the progress
// window, except the accounts in `later` that the caller has recomputed in
// the background; `later` is emptied when the whole file was recomputed. True
// when nothing was left to do or the recomputation was committed.
bool RecomputeIfMarked(QVector<qint64>* later = nullptr);

}  // namespace BalancesPending
