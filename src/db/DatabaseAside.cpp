#include "db/Database.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

// Work given a thread of its own with the connection (runAside), and the
// waits of the connection's own thread for it to end.

namespace db {

namespace {
// The connection this thread runs work for through runAside, if any.
thread_local const Database* t_asideOf = nullptr;
}  // namespace

bool Database::isAsideThread() const { return t_asideOf == this; }

struct Database::Aside {
    std::mutex mutex;
    std::condition_variable ended;
    // Also read as a waiter wakes: a timed wait of this library on the
    // steady clock goes by a call the race checkers do not follow, so the
    // mutex alone would not show them the order.
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread thread;
};

void Database::waitForAside() const {
    // Asked first: the handle belongs to the connection's own thread, which
    // swaps it out while the work runs, and the work's thread never reads it.
    if (t_asideOf == this || !aside_)
        return;
    const std::shared_ptr<Aside> aside = std::exchange(aside_, nullptr);
    {
        std::unique_lock lock(aside->mutex);
        aside->ended.wait(lock, [&aside] { return aside->done.load(); });
    }
    aside->thread.join();
}

void Database::runAside(const std::function<void(Database&)>& work, const std::function<void()>& turn) {
    checkThread();
    // What `turn` lets in may close the connection or open another file
    // with it; the work's caller must not go on with either.
    const quint64 opening = opening_;
    auto aside = std::make_shared<Aside>();
    aside_ = aside;
    // `work` outlives the thread: this call returns only once it has ended,
    // here or in a waitForAside() of a caller that `turn` let in.
    try {
        aside->thread = std::thread([this, aside, &work] {
            t_asideOf = this;
            try {
                work(*this);
            } catch (...) {
                aside->error = std::current_exception();
            }
            t_asideOf = nullptr;
            {
                const std::lock_guard lock(aside->mutex);
                aside->done = true;
            }
            aside->ended.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, the window waiting.
        aside_.reset();
        work(*this);
        return;
    }
    constexpr auto kTurnEvery = std::chrono::milliseconds(20);
    for (;;) {
        {
            std::unique_lock lock(aside->mutex);
            if (aside->ended.wait_for(lock, kTurnEvery, [&aside] { return aside->done.load(); }))
                break;
        }
        if (turn)
            turn();
    }
    if (aside_ == aside)
        waitForAside();
    if (opening_ != opening) {
        // The close waited for the work and undid what it left pending; a
        // failure of the work itself says less than the close does.
        setError(SQLITE_ABORT, QString::fromLatin1(kClosedUnderWork));
        throw ClosedUnderWork(lastErrorCode_, lastErrorMessage_);
    }
    if (aside->error)
        std::rethrow_exception(aside->error);
}

}  // namespace db
