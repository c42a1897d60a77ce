#include "base/BackgroundJob.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"

#include <QCoreApplication>

namespace BackgroundJob {

namespace {
thread_local Context* t_context = nullptr;
}

db::Database& Context::db() {
    if (!db_.isOpen()) {
        if (!db_.open(path_, db::Database::Mode::ReadOnly))
            throw db::DatabaseError(db_.errorCode(), db_.errorMessage());
    }
    return db_;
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
    return app.hasOpenCompany() ? app.OrdersDB->path() : QString();
}

namespace detail {

QThread* makeThread(std::function<void()> body) { return QThread::create(std::move(body)); }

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
