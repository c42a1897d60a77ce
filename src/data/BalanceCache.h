#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class QObject;

namespace db {
class Database;
}

// The one way the balance computation stores its caches (Dorivori's
// CurrentBalance and YearStartBalances). On the main thread the writes go
// straight to the company file; on a worker they are collected and handed to
// the main thread, which writes and commits them: a worker never writes the
// company file.
namespace BalanceCache {

struct Write {
    qint64 accountID = 0;
    bool hasYearStarts = false;
    QString yearStarts;
    bool hasCurrentBalance = false;
    double currentBalance = 0.0;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void yearStarts(qint64 accountID, const QString& text) = 0;
    virtual void currentBalance(qint64 accountID, double value) = 0;
    // One computation's writes are complete.
    virtual void computationDone() {}
    // A read the account's figures needed failed: nothing of that computation
    // was handed on, and nothing may take the account for recomputed.
    virtual void computationFailed(qint64 accountID) = 0;
};

// Writes through a connection on the main thread. With commitEach every
// computation's writes are committed at once; otherwise finish() commits them
// all together. A failed statement rolls back what is pending, shows the
// database error and marks the sink failed; later writes are skipped. With
// commitEach the store is the program's own, after a change already saved:
// a lock held elsewhere is not shown, anything else is shown as a store of
// figures only, what was saved being kept.
// Figures computed on the main thread are current, so each commit also takes
// off the balances-pending list every account whose figures it stores whole:
// its year starts and its current balance from one computation that read
// everything. An all-time balance alone leaves the account listed, its year
// starts may still be owed.
//
// With commitEach, figures computed while an action's writes are pending are
// not stored: they count rows that action may still undo, and a commit here
// would commit its half-done writes.
class DirectSink : public Sink {
public:
    explicit DirectSink(db::Database& db, bool commitEach = true);
    // Writes through whichever company file is open at the time of the write.
    DirectSink();
    void yearStarts(qint64 accountID, const QString& text) override;
    void currentBalance(qint64 accountID, double value) override;
    void computationDone() override;
    void computationFailed(qint64 accountID) override;
    bool failed() const { return failed_; }
    // Commits what is pending; false (shown) when that fails or a write did.
    bool finish();
    void reset();
    // The accounts whose figures a computation could not read (each once).
    const QVector<qint64>& unread() const { return unread_; }

private:
    struct Stored {
        qint64 accountID;
        bool yearStarts;
        bool currentBalance;
    };
    bool admit();
    Stored& stored(qint64 accountID);
    void fail();
    bool commit();
    db::Database& db();
    std::vector<Stored> written_;
    QVector<qint64> unread_;
    db::Database* db_ = nullptr;
    bool commitEach_;
    bool pending_ = false;
    bool failed_ = false;
    bool skipping_ = false;  // this computation's figures are not stored
};

// Collects writes for the main thread; a later write for the same account
// replaces the earlier one's values.
class CollectingSink : public Sink {
public:
    void yearStarts(qint64 accountID, const QString& text) override;
    void currentBalance(qint64 accountID, double value) override;
    void computationFailed(qint64 accountID) override;
    std::vector<Write> take();
    bool empty() const { return writes_.empty(); }
    // Some computation since the last take() could not read what it needed.
    bool failed() const { return failed_; }

private:
    Write& entry(qint64 accountID);
    std::vector<Write> writes_;
    bool failed_ = false;
};

// Tests: the next commits of stored figures fail as a full disk would make
// them fail (nullptr lets them through again). The rows an action committed
// before stay; only the figures are lost.
void SetStoreRefused(std::function<bool()> refused);
// False while the seam refuses the commit of stored figures.
bool StoreAllowed();

// When a run whose figures are to be stored was asked for. Figures it
// computed for an account are still current at store time only while no
// action has named that account since (BalancesPending::Generation), on the
// same opening of the company file (db::Database::opening): later rows,
// figures a caller stored after its own change, or the file as it is after
// being closed and opened again, must never be overwritten by an older
// run's.
struct Token {
    quint64 opening = 0;
    quint64 asked = 0;
};
// Main thread: the token of a run asked for now.
Token TakeToken();
bool IsCurrent(const Token& token, qint64 accountID);

// What a run hands to the main thread to be stored.
struct Handover {
    std::vector<Write> writes;
    Token token;
    // At store time: false drops the account's figures (a newer run's come).
    std::function<bool(qint64 accountID)> wanted;
    // Statements of the same action, given the accounts about to be written.
    std::function<void(db::Database&, const std::vector<qint64>& accounts)> alongside;
    // Once committed, with the accounts written.
    std::function<void(const std::vector<qint64>& accounts)> stored;
};

// Main thread: stores what a run collected on the open company file, as an
// action of its own. While another action's writes are pending (a dialog or a
// progress window of it is up) a commit would commit them half-done, so the
// store waits for that action to end, retried under `context`. The figures
// are checked when they are written, after any wait: those of an account
// that is no longer current are dropped, and so is everything once another
// file is open or `context` is gone. A failed store is rolled back; as the
// program's own store after a saved change, a lock held elsewhere is not
// shown, anything else is shown saying that what was saved is kept.
void Store(Handover handover, QObject* context);

// The sink for the calling thread: the main thread writes through the open
// company file; any other thread collects into its own list, drained with
// TakeCollected() by the job that ran there.
Sink& ForCurrentThread();
std::vector<Write> TakeCollected();

}  // namespace BalanceCache
