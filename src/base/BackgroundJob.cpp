#include "base/BackgroundJob.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace BackgroundJob {

namespace {
thread_local Context* t_context = nullptr;
}

// Read-only connections of finished runs. The next run on the same file
// takes one over with its page cache and mapped pages, so that loading the
// same register again (after every save) does not read the file afresh.
namespace {

struct IdleConnection {
    std::unique_ptr<db::Database> db;
    dev_t device = 0;
    ino_t inode = 0;
};

constexpr size_t kIdleConnections = 4;
std::mutex idleMutex;
// Counts the company file's closings (guarded by idleMutex): a run that ends
// after one keeps no connection, else the closed file would stay held open,
// with its write-ahead log, until some later run.
quint64 closings = 0;
std::vector<IdleConnection>& idle() {
    static std::vector<IdleConnection> connections;
    return connections;
}

// The file behind a path; a file put in the place of the one a connection
// holds open has another inode.
bool identify(const QString& path, dev_t& device, ino_t& inode) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

void closeAll(std::vector<IdleConnection>& connections) {
    for (IdleConnection& c : connections) {
        c.db->adoptByCurrentThread();
        c.db->close();
    }
    connections.clear();
}

std::unique_ptr<db::Database> takeIdle(const QString& path) {
    dev_t device = 0;
    ino_t inode = 0;
    const bool known = identify(path, device, inode);
    std::vector<IdleConnection> stale;
    std::unique_ptr<db::Database> found;
    {
        const std::lock_guard lock(idleMutex);
        auto& connections = idle();
        for (auto it = connections.begin(); it != connections.end();) {
            const bool same = known && it->db->path() == path && it->device == device && it->inode == inode;
            if (!same) {
                stale.push_back(std::move(*it));
                it = connections.erase(it);
            } else if (!found) {
                found = std::move(it->db);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    closeAll(stale);
    if (found)
        found->adoptByCurrentThread();
    return found;
}

void giveBack(std::unique_ptr<db::Database> db, quint64 closingsAtStart) {
    IdleConnection c;
    // A run that left a read open, or a file that is gone, keeps nothing.
    if (db->inTransaction() || !identify(db->path(), c.device, c.inode)) {
        db->close();
        return;
    }
    c.db = std::move(db);
    std::vector<IdleConnection> dropped;
    {
        const std::lock_guard lock(idleMutex);
        auto& connections = idle();
        if (closingsAtStart != closings)
            dropped.push_back(std::move(c));
        else
            connections.push_back(std::move(c));
        while (connections.size() > kIdleConnections) {
            dropped.push_back(std::move(connections.front()));
            connections.erase(connections.begin());
        }
    }
    closeAll(dropped);
}

}  // namespace

void closeIdleConnections() {
    std::vector<IdleConnection> connections;
    {
        const std::lock_guard lock(idleMutex);
        ++closings;
        connections.swap(idle());
    }
    closeAll(connections);
}

namespace {
std::atomic<quint64> stops{0};
// Every run's thread, from its making until the thread object goes. Threads
// are made and deleted on the main thread only, as is stopAllRuns(). The list
// is never freed: jobs held by statics give their threads back during the
// statics' teardown, in no set order.
std::mutex threadsMutex;
std::vector<QThread*>& runThreads() {
    static auto* threads = new std::vector<QThread*>;
    return *threads;
}
}  // namespace

bool Context::stopsSince(quint64 at) { return stops.load(std::memory_order_relaxed) != at; }

void stopAllRuns() {
    stops.fetch_add(1);
    std::vector<QThread*> threads;
    {
        const std::lock_guard lock(threadsMutex);
        threads = runThreads();
    }
    for (QThread* thread : threads)
        thread->wait();
}

FileNotReached::FileNotReached()
    : db::DatabaseError(SQLITE_CANTOPEN, QStringLiteral("The company file is no longer where it was opened"),
                        db::FailureKind::DiskUnavailable) {}

bool isFileNotReached(const std::exception* failure) { return dynamic_cast<const FileNotReached*>(failure); }

bool waitForRuns(std::chrono::milliseconds wait) {
    std::vector<QThread*> threads;
    {
        const std::lock_guard lock(threadsMutex);
        threads = runThreads();
    }
    const QDeadlineTimer deadline(wait);
    bool ended = true;
    for (QThread* thread : threads)
        ended = thread->wait(deadline) && ended;
    return ended;
}

bool stopAllRuns(std::chrono::milliseconds wait) {
    stops.fetch_add(1);
    return waitForRuns(wait);
}

Context::Context(const std::atomic<bool>& cancelFlag, quint64 generation, QString companyPath, quint64 opening,
                 std::pair<quint64, quint64> file)
    : cancel_(cancelFlag),
      stops_(stops.load()),
      generation_(generation),
      path_(std::move(companyPath)),
      opening_(opening),
      file_(file) {
    const std::lock_guard lock(idleMutex);
    closings_ = closings;
}

Context::~Context() {
    if (!db_)
        return;
    if (db_->isOpen())
        giveBack(std::move(db_), closings_);
    // The run's reader let go: a commit it kept from the file is folded now.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { OpenCompany::instance().foldWaitingLog(); }, Qt::QueuedConnection);
}

db::Database& Context::db() {
    if (!db_ || !db_->isOpen()) {
        // Opened by its name, a file moved or deleted since would not be the
        // company's, and one moved alone would be read without its log: the
        // main thread follows it first, and tells a file that is gone.
        const CompanyFiles::Whereabouts::State state =
            path_.isEmpty() ? CompanyFiles::Whereabouts::State::Gone
                            : CompanyFiles::locate(path_, file_.first, file_.second).state;
        if (state != CompanyFiles::Whereabouts::State::Here) {
            movedAway_ = state == CompanyFiles::Whereabouts::State::Moved;
            throw FileNotReached();
        }
    }
    if (!db_)
        db_ = takeIdle(path_);
    if (!db_)
        db_ = std::make_unique<db::Database>();
    if (!db_->isOpen()) {
        // A connection that could not be made read nothing: its failure is
        // passed on to be shown as it is, never taken for a read that
        // failed and is told on its own.
        if (!db_->open(path_, db::Database::Mode::ReadOnly))
            throw db::DatabaseError(db_->errorCode(), db_->errorMessage(), db::FailureKind::Other);
    }
    return *db_;
}

db::Database* currentConnection() {
    if (!t_context)
        return nullptr;
    try {
        return &t_context->db();
    } catch (const db::DatabaseError& e) {
        // The job's reads then answer as with no company open.
        FailureLog::swallowed(lcBase(), "BackgroundJob::currentConnection", e);
        return nullptr;
    }
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString openCompanyPath() {
    OpenCompany& app = OpenCompany::instance();
    // A run opens the file by this name: one that no longer leads to the
    // file is followed first, and a file that is gone, or not followed yet,
    // gives none.
    if (app.checkCompanyFile() != CompanyFiles::Whereabouts::State::Here)
        return {};
    return app.hasOpenCompany() ? app.OrdersDB->path() : QString();
}

std::pair<quint64, quint64> openCompanyIdentity() {
    OpenCompany& app = OpenCompany::instance();
    return app.hasOpenCompany() ? std::pair{app.OrdersDB->fileDevice(), app.OrdersDB->fileInode()}
                                : std::pair<quint64, quint64>{};
}

quint64 openCompanyOpening() {
    OpenCompany& app = OpenCompany::instance();
    return app.hasOpenCompany() ? app.OrdersDB->opening() : 0;
}

quint64 runOpeningOf(const db::Database& db) {
    return t_context && !t_context->companyPath().isEmpty() && db.path() == t_context->companyPath()
               ? t_context->opening()
               : 0;
}

namespace detail {

QThread* makeThread(std::function<void()> body) {
    static const bool stoppedAtExit = [] {
        qAddPostRoutine(stopAllRuns);
        return true;
    }();
    Q_UNUSED(stoppedAtExit);
    QThread* thread = QThread::create(std::move(body));
    {
        const std::lock_guard lock(threadsMutex);
        runThreads().push_back(thread);
    }
    QObject::connect(thread, &QObject::destroyed, [thread] {
        const std::lock_guard lock(threadsMutex);
        auto& threads = runThreads();
        threads.erase(std::remove(threads.begin(), threads.end(), thread), threads.end());
    });
    return thread;
}

void setCurrentContext(Context* context) { t_context = context; }

void reportFailure(const std::exception_ptr& failure) {
    const auto& report = OpenCompany::instance().unhandledFailure;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        if (report)
            report(&e);
    } catch (...) {
        if (report)
            report(nullptr);
    }
}

}  // namespace detail

}  // namespace BackgroundJob
