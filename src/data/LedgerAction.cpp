#include "data/LedgerAction.h"

#include "base/OpenCompany.h"
#include "data/AfterChange.h"
#include "data/BalancesPending.h"
#include "db/Database.h"

#include <utility>

namespace LedgerAction {

void Owed::add(qint64 account, qint64 fiscalYear) {
    if (account <= 0)
        return;  // no account on that side
    const auto found = index_.constFind(account);
    if (found != index_.constEnd()) {
        qint64& year = entries_[*found].second;
        if (year != fiscalYear)
            year = -2;  // every year
        return;
    }
    index_.insert(account, entries_.size());
    entries_.append({account, fiscalYear});
}

void Owed::add(const QVector<qint64>& accounts, qint64 fiscalYear) {
    for (const qint64 id : accounts)
        add(id, fiscalYear);
}

void Owed::addEveryAccount(qint64 fiscalYear) {
    every_ = true;
    everyYear_ = fiscalYear;
}

void Fail() {
    OpenCompany& app = OpenCompany::instance();
    if (!app.OrdersDB)
        return;
    // A successful rollback leaves the connection's last error in place, so
    // the message still names what stopped the action. Inside an action the
    // action itself undoes everything once its statements give up. A company
    // closed under the action (an event its window took) took the pending
    // half with it, and the connection keeps why the action stopped.
    if (app.hasOpenCompany() && !app.OrdersDB->inAction())
        app.OrdersDB->rollback();
    app.DisplayDatabaseError(false);
}

bool Run(const std::function<bool(db::Database&)>& statements) {
    return Run([&statements](db::Database& db, Owed&) { return statements(db); });
}

namespace {

// The owed list of the outermost action running now: a nested action adds to
// it, so that what the inner one changed is marked in the one commit.
Owed* s_outerOwed = nullptr;

// Holds the connection's action open for the scope, so that nothing the
// statements call can end the transaction, however the scope is left.
class ActionScope {
public:
    explicit ActionScope(db::Database& db) : db_(db) { db_.enterAction(); }
    ~ActionScope() { leave(); }
    void leave() {
        if (!left_)
            db_.leaveAction();
        left_ = true;
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    db::Database& db_;
    bool left_ = false;
};

// An action inside another one joins its transaction: it ends nothing, its
// failure is the outer action's (the exception goes on up), and when its
// statements stop it, only what it wrote itself is undone.
bool runNested(db::Database& db, Owed& outer, const std::function<bool(db::Database&, Owed&)>& statements) {
    const ActionScope scope(db);
    db.execute(QStringLiteral("SAVEPOINT ledgeraction"));
    Owed owed;
    if (!statements(db, owed)) {
        db.execute(QStringLiteral("ROLLBACK TO ledgeraction"));
        db.execute(QStringLiteral("RELEASE ledgeraction"));
        return false;
    }
    db.execute(QStringLiteral("RELEASE ledgeraction"));
    for (const auto& entry : owed.entries())
        outer.add(entry.first, entry.second);
    if (owed.every())
        outer.addEveryAccount(owed.everyYear());
    if (owed.conversions())
        outer.conversionsChanged();
    if (owed.together())
        outer.recalculatedTogether();
    return true;
}

// The transaction the action began is gone or another one runs in its place.
void lostTransaction(db::Database& db, quint64 begun) {
    if (db.inTransaction() && db.transactionsBegun() == begun)
        return;
    // The failure that ended it was kept on the connection when it happened;
    // without one, the display still says what became of the changes.
    if (!db.hasError())
        db.setError(4 /* SQLITE_ABORT */, QStringLiteral("The changes were undone before they could be saved."));
    throw db.lastError();
}

}  // namespace

bool Run(const std::function<bool(db::Database&, Owed&)>& statements) {
    db::Database& db = OpenCompany::instance().db();
    if (db.inAction() && s_outerOwed)
        return runNested(db, *s_outerOwed, statements);
    Owed owed;
    // What the marks change in this session stands only with the commit.
    BalancesPending::MarkUndo marks;
    ActionScope scope(db);
    struct Outer {
        Owed* previous;
        explicit Outer(Owed* owed) : previous(std::exchange(s_outerOwed, owed)) {}
        ~Outer() { s_outerOwed = previous; }
    } outer(&owed);
    // The action's own transaction, begun here so that one lost under the
    // statements is told from the fresh one their next write would open.
    // Writes left pending before the action (outside any action) join it.
    const bool ownTransaction = !db.inTransaction();
    if (ownTransaction && !db.begin()) {
        scope.leave();
        Fail();
        return false;
    }
    const quint64 begun = db.transactionsBegun();
    try {
        if (!statements(db, owed)) {
            // Nothing of a stopped action stays pending for a later commit.
            scope.leave();
            if (ownTransaction)
                db.rollback();
            return false;
        }
        lostTransaction(db, begun);
        if (owed.every_) {
            auto st = db.prepare(QStringLiteral("SELECT ID FROM Dorivori ORDER BY ID"));
            while (st.step())
                owed.add(st.intValue(0), owed.everyYear_);
            owed.every_ = false;
        }
        if (!owed.entries_.isEmpty()) {
            QVector<qint64> accounts;
            accounts.reserve(owed.entries_.size());
            for (const auto& entry : owed.entries_)
                accounts.append(entry.first);
            BalancesPending::MarkAccounts(db, accounts);
        }
        lostTransaction(db, begun);
        scope.leave();
        if (!db.commit()) {
            marks.undo();
            Fail();
            return false;
        }
        marks.keep();
    } catch (const db::ClosedUnderWork& e) {
        scope.leave();
        marks.undo();
        // The close is what stopped the action; what the statements' scopes
        // met on their way out (a closed connection) says less.
        db.setError(e.code(), e.message());
        Fail();
        return false;
    } catch (const db::DatabaseError&) {
        scope.leave();
        marks.undo();
        Fail();
        return false;
    } catch (...) {
        // An unexpected failure still leaves nothing of the action pending.
        scope.leave();
        db.rollback();
        marks.undo();
        throw;
    }
    if (owed.askWorkers_ && owed.together_ && !owed.entries_.isEmpty()) {
        Globals::UpdateAccountBalancesTogether(owed.entries_, owed.conversions_);
    } else if (owed.askWorkers_) {
        const auto& entries = owed.entries_;
        for (int i = 0; i < entries.size(); ++i)
            Globals::UpdateAccountBalances(entries[i].first, entries[i].second,
                                           owed.conversions_ || i + 1 < entries.size());
    }
    if (owed.conversions_)
        Globals::ConversionsChanged();
    return true;
}

void AddOnce(QVector<qint64>& accounts, qint64 account) {
    if (!accounts.contains(account))
        accounts.append(account);
}

}  // namespace LedgerAction
