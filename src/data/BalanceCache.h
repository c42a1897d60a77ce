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
};

// Writes through a connection on the main thread. With commitEach every
// computation's writes are committed at once; otherwise finish() commits them
// all together. A failed statement rolls back what is pending, shows the
// database error and marks the sink failed; later writes are skipped.
// Figures computed on the main thread are current, so each commit also takes
// the accounts it stored off the balances-pending list.
class DirectSink : public Sink {
public:
    explicit DirectSink(db::Database& db, bool commitEach = true);
    // Writes through whichever company file is open at the time of the write.
    DirectSink();
    void yearStarts(qint64 accountID, const QString& text) override;
    void currentBalance(qint64 accountID, double value) override;
    void computationDone() override;
    bool failed() const { return failed_; }
    // Commits what is pending; false (shown) when that fails or a write did.
    bool finish();
    void reset();

private:
    void fail();
    bool commit();
    db::Database& db();
    QVector<qint64> written_;
    db::Database* db_ = nullptr;
    bool commitEach_;
    bool pending_ = false;
    bool failed_ = false;
};

// Collects writes for the main thread; a later write for the same account
// replaces the earlier one's values.
class CollectingSink : public Sink {
public:
    void yearStarts(qint64 accountID, const QString& text) override;
    void currentBalance(qint64 accountID, double value) override;
    std::vector<Write> take();
    bool empty() const { return writes_.empty(); }

private:
    Write& entry(qint64 accountID);
    std::vector<Write> writes_;
};

// Tests: the next commits of stored figures fail as a full disk would make
// them fail (nullptr lets them through again). The rows an action committed
// before stay; only the figures are lost.
void SetStoreRefused(std::function<bool()> refused);
// False while the seam refuses the commit of stored figures.
bool StoreAllowed();

// Main thread: writes collected values and commits them as one action;
// `alongside`, when given, runs its statements of the same action before the
// commit. Returns the accounts written; on a failure nothing is kept, the
// error is shown and the result is empty.
std::vector<qint64> Apply(db::Database& db, const std::vector<Write>& writes,
                          const std::function<void(db::Database&)>& alongside = nullptr);

// Main thread: stores what a worker collected on the company file at `path`,
// as an action of its own. While another action's writes are pending (a
// dialog of it is up) a commit would commit them half-done, so the writes
// wait for it, retried under `context`; they are dropped once another file is
// open or `context` is gone.
void ApplyCollected(std::vector<Write> writes, const QString& path, QObject* context);

// The sink for the calling thread: the main thread writes through the open
// company file; any other thread collects into its own list, drained with
// TakeCollected() by the job that ran there.
Sink& ForCurrentThread();
std::vector<Write> TakeCollected();

}  // namespace BalanceCache
