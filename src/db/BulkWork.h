#pragma once

#include "db/Database.h"

namespace db {

// For one pass over every row of a large table (an index build, a set-based
// UPDATE): in the connection's usual page cache such a pass reads the same
// pages back from the file again and again, and an index build's sort spills
// to temporary files. Within the scope the cache has room for the work and
// SQLite's sorter may use helper threads; the memory is taken only as the
// work needs it, and both settings are given back when the scope ends.
class BulkWorkScope {
public:
    explicit BulkWorkScope(Database& db) : db_(db) {
        try {
            cacheSize_ = db_.scalar(QStringLiteral("PRAGMA cache_size"));
        } catch (const DatabaseError&) {
        }
        db_.executeScript(QStringLiteral("PRAGMA cache_size = -262144"));
        db_.executeScript(QStringLiteral("PRAGMA threads = 4"));
    }
    ~BulkWorkScope() {
        db_.executeScript(QStringLiteral("PRAGMA threads = 0"));
        if (cacheSize_.isValid())
            db_.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize_.toLongLong()));
    }
    BulkWorkScope(const BulkWorkScope&) = delete;
    BulkWorkScope& operator=(const BulkWorkScope&) = delete;

private:
    Database& db_;
    QVariant cacheSize_;
};

}  // namespace db
