#pragma once

#include "db/Database.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

namespace db {

// For one pass over every row of a large table. Within the scope SQLite's
// sorter may use helper threads, the page cache is sized for the work and
// statement journals stay in memory; the settings are given back when the
// scope ends.
//   Rows: a set-based UPDATE or many inserts reach pages all over the file,
//     which the connection's usual cache would read back again and again; the
//     memory is taken only as the work needs it.
//   Sorting: an index build sorts every row. The sorter sorts chunks the size
//     of the page cache on its helper threads and merges them, so a small
//     cache builds an index of a million rows in well under half the time of
//     one that holds the whole sort; chunks of 1 MB, which stay in the
//     processor's caches, take a fifth less again than chunks of 8 MB.
class BulkWorkScope {
public:
    enum class Work { Rows, Sorting };
    explicit BulkWorkScope(Database& db, Work work = Work::Rows) : db_(db) {
        try {
            cacheSize_ = db_.scalar(QStringLiteral("PRAGMA cache_size"));
            threads_ = db_.scalar(QStringLiteral("PRAGMA threads"));
            tempStore_ = db_.scalar(QStringLiteral("PRAGMA temp_store"));
        } catch (const DatabaseError&) {
        }
        // Part of the caller's work: a failure here fails it.
        db_.execute(work == Work::Rows ? QStringLiteral("PRAGMA cache_size = -262144")
                                       : QStringLiteral("PRAGMA cache_size = -1024"));
        db_.execute(QStringLiteral("PRAGMA threads = 4"));
        setTempStore(work == Work::Rows ? 2 : 1);
    }
    // Giving the settings back changes no row, and the work is done by then:
    // a failure is logged and costs only speed.
    ~BulkWorkScope() {
        db_.executeScript(QStringLiteral("PRAGMA threads = %1").arg(threads_.isValid() ? threads_.toLongLong() : 0));
        if (cacheSize_.isValid())
            db_.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize_.toLongLong()));
        if (tempStore_.isValid())
            setTempStore(tempStore_.toLongLong());
    }
    BulkWorkScope(const BulkWorkScope&) = delete;
    BulkWorkScope& operator=(const BulkWorkScope&) = delete;

private:
    // Every write runs inside a transaction, so a statement that changes many
    // rows keeps each page's old content in a statement journal, page by page.
    // Kept in memory, that journal costs no file writes; a sort kept in memory
    // loses SQLite's helper threads, so an index build keeps its files. SQLite
    // refuses the change only while temporary tables are open: then the
    // setting stays as it was and only the speed differs.
    void setTempStore(qint64 mode) {
        try {
            db_.execute(QStringLiteral("PRAGMA temp_store = %1").arg(mode));
        } catch (const DatabaseError&) {
        }
    }
    Database& db_;
    QVariant cacheSize_;
    QVariant threads_;
    QVariant tempStore_;
};

// Runs `work` aside (Database::runAside) while `turn` takes the window's
// events: a `turn` that answers true (the user cancelled) interrupts the
// work's statement. False when it was cancelled; the interrupted
// statement's error is cleared, and the caller keeps nothing of the work.
inline bool runAsideUnlessCancelled(Database& db, const std::function<void(Database&)>& work,
                                    const std::function<bool()>& turn) {
    std::atomic<bool> stopped{false};
    try {
        const InterruptCheck stop(db, [&stopped] { return stopped.load(); });
        db.runAside(work, [&turn, &stopped] {
            if (turn())
                stopped = true;
        });
    } catch (const DatabaseError&) {
        if (!stopped)
            throw;
    }
    if (stopped)
        db.clearError();
    return !stopped;
}

// Work over every row of a large table, done a range of IDs at a time on
// the main thread so that the window can take its events between ranges:
// the first range is small, and each next one is sized from the time the
// last one took, to about kTargetMs, never more than twice as large.
class RowSlices {
public:
    // The first and last ID of the Transactions table; last < first when it
    // is empty. Asked apart: SQLite reaches the ends of the table at once
    // for one min() or max() alone, and reads every row for both together.
    static std::pair<qint64, qint64> transactionIds(Database& db) {
        auto ends = db.prepare(
            QStringLiteral("SELECT (SELECT min(ID) FROM Transactions), (SELECT max(ID) FROM Transactions)"));
        if (ends.step() && !ends.isNull(0))
            return {ends.intValue(0), ends.intValue(1)};
        return {0, -1};
    }
    static constexpr qint64 kFirst = 1024;
    static constexpr qint64 kTargetMs = 40;
    // The IDs the next range covers; its time is counted from here.
    qint64 next() {
        clock_.start();
        return size_;
    }
    // The range just done covered `ids` IDs.
    void done(qint64 ids) {
        const qint64 took = std::max<qint64>(1, clock_.elapsed());
        size_ = std::clamp<qint64>(ids * kTargetMs / took, 256, std::max<qint64>(256, 2 * ids));
    }

private:
    QElapsedTimer clock_;
    qint64 size_ = kFirst;
};

}  // namespace db
