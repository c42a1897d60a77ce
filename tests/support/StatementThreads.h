#pragma once

#include "db/Database.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Which thread ran each statement on a connection, as SQLite starts it: what
// tells work done on a thread of its own (db::Database::runAside) from work
// done on the test's thread, whatever the work's speed.
class StatementThreads {
public:
    explicit StatementThreads(db::Database& db) : db_(db.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementThreads::traced, this);
    }
    ~StatementThreads() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementThreads(const StatementThreads&) = delete;
    StatementThreads& operator=(const StatementThreads&) = delete;

    // The statements begun with `head` (case ignored) that ran on the
    // thread that made this watch, and those that ran on any other.
    std::pair<QStringList, QStringList> byThread(const QString& head) const {
        const std::lock_guard lock(mutex_);
        std::pair<QStringList, QStringList> found;
        for (const auto& [thread, sql] : seen_)
            if (sql.trimmed().startsWith(head, Qt::CaseInsensitive))
                (thread == own_ ? found.first : found.second) << sql;
        return found;
    }

private:
    static int traced(unsigned, void* self, void* stmt, void*) {
        auto* watch = static_cast<StatementThreads*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        const std::lock_guard lock(watch->mutex_);
        watch->seen_.emplace_back(std::this_thread::get_id(), QString::fromUtf8(sql ? sql : ""));
        return 0;
    }
    sqlite3* db_;
    std::thread::id own_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::vector<std::pair<std::thread::id, QString>> seen_;
};
