/*
 * Gives a thread its own read-only connection through a thread-local context, and passes captured
 * exceptions to AppCore.
 */
#include "app/BackgroundJob.h"

#include "app/AppCore.h"

#include <QCoreApplication>

namespace BackgroundJob {

namespace {
thread_local Context* t_context = nullptr;
}

db::Database& Context::db() {
    // Opened on first use; a failed open throws, and the next call tries again.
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
    } catch (const db::DatabaseError&) {
        // To the caller, a failed open looks the same as having no context.
        return nullptr;
    }
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object, any thread counts as the main one.
    return !app || QThread::currentThread() == app->thread();
}

QString openCompanyPath() {
    AppCore& app = AppCore::instance();
    return app.hasOpenCompany() ? app.OrdersDB->path() : QString();
}

namespace detail {

QThread* makeThread(std::function<void()> body) { return QThread::create(std::move(body)); }

void setCurrentContext(Context* context) { t_context = context; }

void reportFailure(const std::exception_ptr& failure) {
    try {
        // Rethrown to recover its type, so `failure` must not be null.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        AppCore::instance().Event_UnhandledException(&e);
    } catch (...) {
        AppCore::instance().Event_UnhandledException(nullptr);
    }
}

}  // namespace detail

}  // namespace BackgroundJob
