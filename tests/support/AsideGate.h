#pragma once

#include "db/Database.h"
#include "support/Waits.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// Holds work given aside (db::Database::runAside) at the first statement it
// starts whose SQL begins with `head`, on any thread but the test's, until
// open(): the moment the work is surely in flight. `whenHeld` then runs on
// the test's thread at the next turn of its event loop, as an event the
// waiting caller takes (a timer, a queued call); it opens the gate itself
// before it waits for the work. A gate never opened lets go after the work
// deadline, and held() still tells that it held.
class AsideGate {
public:
    AsideGate(db::Database& db, QString head, std::function<void()> whenHeld)
        : db_(db), handle_(db.handle()), opening_(db.opening()), head_(std::move(head)), whenHeld_(std::move(whenHeld)) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &AsideGate::traced, this);
    }
    ~AsideGate() {
        open();
        // A closed connection took its handle with it.
        if (db_.opening() == opening_)
            sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
    }
    AsideGate(const AsideGate&) = delete;
    AsideGate& operator=(const AsideGate&) = delete;

    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }

private:
    static int traced(unsigned, void* self, void* stmt, void*) {
        auto* gate = static_cast<AsideGate*>(self);
        if (std::this_thread::get_id() == gate->own_)
            return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (!sql || !QString::fromUtf8(sql).trimmed().startsWith(gate->head_, Qt::CaseInsensitive))
            return 0;
        std::unique_lock lock(gate->mutex_);
        if (gate->held_)
            return 0;
        gate->held_ = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), gate->whenHeld_, Qt::QueuedConnection);
        gate->opened_.wait_for(lock, std::chrono::milliseconds(kWorkDeadlineMs), [gate] { return gate->open_; });
        return 0;
    }
    db::Database& db_;
    sqlite3* handle_;
    quint64 opening_;
    QString head_;
    std::function<void()> whenHeld_;
    std::thread::id own_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool held_ = false;
    bool open_ = false;
};
