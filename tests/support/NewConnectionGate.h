#pragma once

#include "support/WorkGate.h"

#include <sqlite3.h>

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

// Holds work on a connection opened after the gate (a run's own read-only
// connection, opened on the run's thread) at the first statement it starts
// whose SQL begins with `head`, on any thread but the test's, until open():
// the moment the run is surely in flight, for work whose connection the test
// never sees. A gate never opened lets go after the work deadline. One gate
// at a time; connections opened while it stood keep a trace that does
// nothing once it is gone, nor for a later gate.
class NewConnectionGate {
public:
    explicit NewConnectionGate(QString head) : head_(std::move(head)) {
        {
            const std::lock_guard lock(gates());
            current() = this;
            serial_ = ++serials();
        }
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&NewConnectionGate::opened));
    }
    ~NewConnectionGate() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&NewConnectionGate::opened));
        std::unique_lock lock(gates());
        current() = nullptr;
        gate_.open();
        // A run held here goes on before the gate goes.
        left().wait(lock, [this] { return inside_ == 0; });
    }
    NewConnectionGate(const NewConnectionGate&) = delete;
    NewConnectionGate& operator=(const NewConnectionGate&) = delete;

    void open() { gate_.open(); }
    bool held() const { return gate_.held(); }

private:
    static std::mutex& gates() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& left() {
        static std::condition_variable c;
        return c;
    }
    static NewConnectionGate*& current() {
        static NewConnectionGate* gate = nullptr;
        return gate;
    }
    static quintptr& serials() {
        static quintptr count = 0;
        return count;
    }
    // Each connection's trace carries the gate that stood when it opened.
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
        quintptr serial = 0;
        {
            const std::lock_guard lock(gates());
            if (current()) serial = current()->serial_;
        }
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &NewConnectionGate::traced, reinterpret_cast<void*>(serial));
        return SQLITE_OK;
    }
    static int traced(unsigned, void* openedUnder, void* stmt, void*) {
        std::unique_lock lock(gates());
        NewConnectionGate* gate = current();
        if (!gate || gate->serial_ != reinterpret_cast<quintptr>(openedUnder) ||
            std::this_thread::get_id() == gate->own_)
            return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (!sql || !QString::fromUtf8(sql).trimmed().startsWith(gate->head_, Qt::CaseInsensitive))
            return 0;
        ++gate->inside_;
        lock.unlock();
        gate->gate_.hold();
        lock.lock();
        --gate->inside_;
        left().notify_all();
        return 0;
    }
    QString head_;
    std::thread::id own_ = std::this_thread::get_id();
    WorkGate gate_;
    quintptr serial_ = 0;
    int inside_ = 0;  // runs in hold(), counted under gates()
};
