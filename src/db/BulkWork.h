#pragma once

#include "db/Database.h"

namespace db {

// For one pass over every row of a large table. Within the scope SQLite's
// sorter may use helper threads and the page cache is sized for the work;
// both settings are given back when the scope ends.
//   Rows: a set-based UPDATE or many inserts reach pages all over the file,
//     which the connection's usual cache would read back again and again; the
//     memory is taken only as the work needs it.
//   Sorting: an index build sorts every row. The sorter sorts chunks the size
//     of the page cache on its helper threads and merges them, so a small
//     cache builds an index of a million rows in well under half the time of
//     one that holds the whole sort.
class BulkWorkScope {
public:
    enum class Work { Rows, Sorting };
    explicit BulkWorkScope(Database& db, Work work = Work::Rows) : db_(db) {
        try {
            cacheSize_ = db_.scalar(QStringLiteral("PRAGMA cache_size"));
            threads_ = db_.scalar(QStringLiteral("PRAGMA threads"));
        } catch (const DatabaseError&) {
        }
        db_.executeScript(work == Work::Rows ? QStringLiteral("PRAGMA cache_size = -262144")
                                             : QStringLiteral("PRAGMA cache_size = -8192"));
        db_.executeScript(QStringLiteral("PRAGMA threads = 4"));
    }
    ~BulkWorkScope() {
        db_.executeScript(QStringLiteral("PRAGMA threads = %1").arg(threads_.isValid() ? threads_.toLongLong() : 0));
        if (cacheSize_.isValid())
            db_.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize_.toLongLong()));
    }
    BulkWorkScope(const BulkWorkScope&) = delete;
    BulkWorkScope& operator=(const BulkWorkScope&) = delete;

private:
    Database& db_;
    QVariant cacheSize_;
    QVariant threads_;
};

}  // namespace db
