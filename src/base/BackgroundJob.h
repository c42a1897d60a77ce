#pragma once

#include "db/Database.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The one way Tallymoor runs work in the background. Every worker of the
// program (stored balances, register loading, running balances, totals, the
// search, the overview, charts, reports) is a BackgroundJob::Job.
//
// The rules it keeps for you:
//   * Inputs are copied in. The work function is a lambda that captures by
//     value everything it needs from the main thread (preferences, the chosen
//     fiscal year, a currency snapshot, account IDs). It must not read module
//     values that the main thread may change while it runs.
//   * Own read-only connection. Each run opens the open company file afresh,
//     read-only, on its own thread (Context::db()), and closes it when done. It
//     sees only what the main thread has committed, so a writer commits before
//     it starts a job that reads its rows. Code called from the work that reads
//     company settings reaches this connection through currentConnection().
//   * One writer. A job never writes the company file: it returns what it
//     found, and its `deliver` function, which runs on the main thread, writes
//     and commits whatever has to be stored.
//   * Cancel flag. Work that loops over rows checks Context::cancelled()
//     between rows and returns early when it is set.
//   * Generation number. start() again cancels the running run; a result of a
//     cancelled or older run, or of a run made on an opening of the company
//     file that is no longer the open one (another file, or the same file
//     closed and opened again), is dropped and never delivered.
//   * Whole results. The result reaches the main thread in one piece, through
//     a queued call, and `deliver` runs there with the event loop.
//   * Failures. An exception thrown by the work is passed to the main thread
//     and shown by the application's unexpected-failure report (unless the run
//     was cancelled meanwhile); nothing is delivered for that run.
//   * Never touch a control from the work function.
//
// Use:
//     BackgroundJob::Job<Totals> job([this](Totals&& t) { show(t); });
//     job.start([account, kinds](BackgroundJob::Context& ctx) {
//         Totals t;
//         auto st = ctx.db().prepare("SELECT ...");
//         while (st.step()) { if (ctx.cancelled()) return t; ... }
//         return t;
//     });
// Destroying the Job (or the company closing) is safe while runs are going:
// the destructor cancels and waits for them, and nothing is delivered after.
namespace BackgroundJob {

// What one run sees on its own thread.
class Context {
public:
    // `file` is the company file's identity (device and inode) when the run
    // began: the file is found by it, wherever it is, when the run opens it.
    Context(const std::atomic<bool>& cancelFlag, quint64 generation, QString companyPath, quint64 opening,
            std::pair<quint64, quint64> file = {});
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed) || stopsSince(stops_); }
    quint64 generation() const { return generation_; }
    QString companyPath() const { return path_; }
    // The opening of the company file the run was started on
    // (db::Database::opening of the main connection then).
    quint64 opening() const { return opening_; }
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // This run's read-only connection to the company file, opened on first
    // use (or taken over from a finished run on the same file). Throws
    // db::DatabaseError when the file cannot be opened, and, as a read that
    // could not be made, when the name the run was given no longer leads to
    // the file: the file's log is found by that name, and a file moved alone
    // is read elsewhere only once the open company follows it there.
    db::Database& db();
    // db() found the file moved away from the run's name: the run read
    // nothing, and is run again once the open company follows the file.
    bool metMovedFile() const { return movedAway_; }

private:
    static bool stopsSince(quint64 stops);
    const std::atomic<bool>& cancel_;
    quint64 stops_;  // how many times every run had been stopped when this one began
    quint64 generation_;
    QString path_;
    quint64 opening_;
    std::pair<quint64, quint64> file_;
    quint64 closings_;  // how many times the company file had closed when the run began
    std::unique_ptr<db::Database> db_;
    bool movedAway_ = false;
};

// The open company's file identity (device and inode), {0, 0} while none is
// open. Main thread.
std::pair<quint64, quint64> openCompanyIdentity();

// Closes the read-only connections that finished runs left for the next
// ones; called when the company file closes.
void closeIdleConnections();

// Cancels every run going now, of every job, and waits until each has ended.
// Runs when the application object goes: a job a window never gave back
// would otherwise go on reading while the program's statics are torn down.
// Runs started afterwards are not affected.
void stopAllRuns();
// The same, waiting `wait` at most: false when a run had not ended by then
// (it ends at its next look at the cancel flag).
bool stopAllRuns(std::chrono::milliseconds wait);

// A run's refusal to open the company file by a name that no longer leads
// to it (Context::db): the main thread follows the file or tells that it is
// gone, and the run's window says it could not read. A read that could not
// be made, as the file's disk gone away is.
class FileNotReached : public db::DatabaseError {
public:
    FileNotReached();
};
bool isFileNotReached(const std::exception* failure);

// Waits until every run going now has ended, `wait` at most, without
// stopping any: false when one had not ended by then.
bool waitForRuns(std::chrono::milliseconds wait);

// The read-only connection of the run on the calling thread (opened on first
// use); null on the main thread and on threads that are not running a job,
// and when the file cannot be opened.
db::Database* currentConnection();
// True on the application's main thread (or when there is no application).
bool onMainThread();
// The path of the open company file; empty when none is open. Main thread.
QString openCompanyPath();
// The opening of the open company file (db::Database::opening); 0 when none
// is open. Main thread.
quint64 openCompanyOpening();
// On a thread running a job: the opening the run was started on, when `db`
// is a connection to the run's company file; else 0.
quint64 runOpeningOf(const db::Database& db);

namespace detail {
// Runs `body` on a new thread with this thread's connection pointer set for
// it; returns the thread (not yet started).
QThread* makeThread(std::function<void()> body);
void setCurrentContext(Context* context);
void reportFailure(const std::exception_ptr& failure);
}  // namespace detail

// Main thread, for work the user already waits on behind a progress window:
// runs each work on a thread and read-only connection of its own, side by
// side, and returns the results in the works' order once all have ended. The
// works see only what is committed, so the caller commits first. An exception
// thrown by a work is rethrown here once every work has ended.
// `whileWaiting`, when given, is called every few hundredths of a second
// until they have.
template <typename Result>
std::vector<Result> runSideBySide(const std::vector<std::function<Result(Context&)>>& works,
                                  const std::function<void()>& whileWaiting = {}) {
    const QString path = openCompanyPath();
    const quint64 opening = openCompanyOpening();
    const std::pair<quint64, quint64> file = openCompanyIdentity();
    const std::atomic<bool> never{false};
    std::vector<Result> results(works.size());
    std::vector<std::exception_ptr> failures(works.size());
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t i = 0; i < works.size(); ++i) {
        threads.emplace_back(detail::makeThread([&, i] {
            Context ctx(never, 0, path, opening, file);
            detail::setCurrentContext(&ctx);
            try {
                results[i] = works[i](ctx);
            } catch (...) {
                failures[i] = std::current_exception();
            }
            detail::setCurrentContext(nullptr);
        }));
        threads.back()->start();
    }
    // The caller's window may take its events meanwhile (whileWaiting, every
    // few hundredths of a second).
    for (const auto& t : threads) {
        if (!whileWaiting) {
            t->wait();
            continue;
        }
        while (!t->wait(QDeadlineTimer(40)))
            whileWaiting();
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return results;
}

template <typename Result>
class Job {
public:
    using Work = std::function<Result(Context&)>;
    using Deliver = std::function<void(Result&&)>;

    explicit Job(Deliver deliver) : receiver_(std::make_unique<QObject>()), deliver_(std::move(deliver)) {}
    ~Job() {
        cancel();
        waitForAll();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Main thread. Cancels the running run and starts a new one on the open
    // company file; returns the new run's generation. With no company open
    // nothing starts and 0 is returned.
    quint64 start(Work work) {
        cancel();
        prune();
        const QString path = openCompanyPath();
        if (path.isEmpty())
            return 0;
        const quint64 generation = ++generation_;
        auto flag = std::make_shared<std::atomic<bool>>(false);
        currentFlag_ = flag;
        launch(std::make_shared<const Work>(std::move(work)), flag, generation, path, false);
        return generation;
    }

    // Main thread. The running run's result will not be delivered.
    void cancel() {
        if (currentFlag_)
            currentFlag_->store(true);
        currentFlag_.reset();
    }

    bool isRunning() const {
        for (const auto& t : threads_)
            if (t->isRunning())
                return true;
        return false;
    }

    // Blocks until every run has ended (their results stay queued).
    void waitForAll() {
        for (const auto& t : threads_)
            t->wait();
    }

    quint64 generation() const { return generation_; }
    // How many results reached `deliver` (for tests and diagnostics).
    int deliveredCount() const { return delivered_; }

private:
    // Runs `work` on a thread of its own as run `generation` on the file
    // at `path`. A run that found the file moved away from its name (it
    // read nothing) is run again, once, under the same generation, when the
    // open company has followed the file by the time its result comes:
    // what it would show is then the file's, not that it could not be read.
    void launch(std::shared_ptr<const Work> work, const std::shared_ptr<std::atomic<bool>>& flag,
                quint64 generation, const QString& path, bool again) {
        const quint64 opening = openCompanyOpening();
        const std::pair<quint64, quint64> file = openCompanyIdentity();
        QObject* receiver = receiver_.get();
        QThread* thread = detail::makeThread([this, receiver, work, flag, generation, path, opening, file, again]() {
            Context ctx(*flag, generation, path, opening, file);
            detail::setCurrentContext(&ctx);
            auto result = std::make_shared<Result>();
            std::exception_ptr failure;
            try {
                *result = (*work)(ctx);
            } catch (...) {
                failure = std::current_exception();
            }
            detail::setCurrentContext(nullptr);
            // A run stopped with every other one ended early: what it has is
            // not the whole result.
            const bool stopped = ctx.cancelled();
            const bool moved = ctx.metMovedFile();
            // The receiver lives until every thread has been waited for, so it
            // is still there to queue on; if it goes before the queued call
            // runs, Qt drops the call.
            QMetaObject::invokeMethod(
                receiver,
                [this, work, flag, stopped, moved, again, generation, path, opening, result, failure]() {
                    if (stopped || flag->load() || generation != generation_ || opening != openCompanyOpening())
                        return;
                    if (moved && !again) {
                        // Asking for the path follows the file where it can.
                        const QString now = openCompanyPath();
                        if (!now.isEmpty() && now != path && opening == openCompanyOpening() &&
                            !flag->load() && generation == generation_) {
                            prune();
                            launch(work, flag, generation, now, true);
                            return;
                        }
                    }
                    if (failure) {
                        detail::reportFailure(failure);
                        return;
                    }
                    ++delivered_;
                    if (deliver_)
                        deliver_(std::move(*result));
                },
                Qt::QueuedConnection);
        });
        threads_.emplace_back(thread);
        thread->start();
    }

    void prune() {
        std::vector<std::unique_ptr<QThread>> running;
        for (auto& t : threads_)
            if (!t->isFinished())
                running.push_back(std::move(t));
            else
                t->wait();
        threads_.swap(running);
    }

    std::vector<std::unique_ptr<QThread>> threads_;
    std::unique_ptr<QObject> receiver_;
    Deliver deliver_;
    std::shared_ptr<std::atomic<bool>> currentFlag_;
    quint64 generation_ = 0;
    int delivered_ = 0;
};

}  // namespace BackgroundJob
