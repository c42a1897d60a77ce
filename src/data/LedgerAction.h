#pragma once

#include <QHash>
#include <QVector>

#include <functional>
#include <utility>

namespace db {
class Database;
}

// Shared ending of the all-or-nothing write actions on the company file.
namespace LedgerAction {

// What an action's rows leave the stored balances owing: the accounts whose
// rows it changed. Run lists them in the action's own commit (the
// balances-pending mark) and, once committed, asks for their recalculation,
// so neither can happen without the other.
class Owed {
public:
    // fiscalYear as Globals::UpdateAccountBalances takes it; an account owed
    // for two different years is recalculated over every year.
    void add(qint64 account, qint64 fiscalYear);
    void add(const QVector<qint64>& accounts, qint64 fiscalYear);
    // Every account of the file (listed when the action commits).
    void addEveryAccount(qint64 fiscalYear);
    // The caller recomputes the figures itself on the main thread after the
    // commit (its own commit of them settles the list); no worker is asked.
    void recomputedByCaller() { askWorkers_ = false; }
    // The action changed how amounts convert: once committed, every display
    // is refreshed by Globals::ConversionsChanged (once, in place of the
    // refresh the last recalculation would start).
    void conversionsChanged() { conversions_ = true; }
    // The owed accounts are many and owed by one change (a rate typed key
    // by key): recalculated by one run for them all (Globals::
    // UpdateAccountBalancesTogether) rather than a run each.
    void recalculatedTogether() { together_ = true; }
    bool together() const { return together_; }
    bool conversions() const { return conversions_; }

    bool empty() const { return entries_.isEmpty() && !every_; }
    bool every() const { return every_; }
    qint64 everyYear() const { return everyYear_; }
    const QVector<std::pair<qint64, qint64>>& entries() const { return entries_; }

private:
    friend bool Run(const std::function<bool(db::Database&, Owed&)>& statements);
    QVector<std::pair<qint64, qint64>> entries_;  // account, fiscal year
    QHash<qint64, qsizetype> index_;              // account -> its entry
    bool every_ = false;
    qint64 everyYear_ = 0;
    bool askWorkers_ = true;
    bool conversions_ = false;
    bool together_ = false;
};

// Undoes everything the action left pending on the open company file, then
// shows the database error that stopped it. The rollback comes first so that
// nothing can commit the half-done action while the message is up.
void Fail();

// Runs an action's statements on the open company file and commits them:
// true once committed. A failed statement (db::DatabaseError), a transaction
// lost under the statements, or a failed commit ends in Fail() and false. The
// statements return false to stop when they found nothing to do or have
// already failed and reported it; what they wrote is then undone. Nothing
// the statements call may end the action's transaction. An action run inside
// another joins it: the outer one commits both, a failed statement fails
// both, and an inner one that stops undoes only its own writes.
bool Run(const std::function<bool(db::Database&)>& statements);
// The same for an action that changes rows behind stored balances: what the
// statements list in `owed` is marked in the same commit, then recalculated
// (only the last request refreshes views).
bool Run(const std::function<bool(db::Database&, Owed&)>& statements);

// The accounts an action touched, each listed once, in the order met.
void AddOnce(QVector<qint64>& accounts, qint64 account);
}  // namespace LedgerAction
