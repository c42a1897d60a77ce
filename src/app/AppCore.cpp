#include "app/AppCore.h"

#include "app/Exceptions.h"

#include <QFile>

namespace {
constexpr int kTraceLength = 11;
}

AppCore& AppCore::instance() {
    static AppCore core;
    return core;
}

AppCore::AppCore() = default;

db::Database& AppCore::db() {
    if (!hasOpenCompany())
        throw NilObjectException(QStringLiteral("No company file is open."));
    return *OrdersDB;
}

void AppCore::addcurrentmethod(const QString& code) {
    QMutexLocker lock(&traceMutex_);
    trace_.append(code);
    while (trace_.size() > kTraceLength)
        trace_.removeFirst();
    if (!debugTrailPath_.isEmpty()) {
        QFile file(debugTrailPath_);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(code.toUtf8() + '\n');
    }
}

QStringList AppCore::traceTrail() const {
    QMutexLocker lock(&traceMutex_);
    return trace_;
}

void AppCore::clearTraceTrail() {
    QMutexLocker lock(&traceMutex_);
    trace_.clear();
}

void AppCore::setDebugTrailFile(const QString& path) {
    QMutexLocker lock(&traceMutex_);
    debugTrailPath_ = path;
}

void AppCore::resetForTests() {
    OrdersDB.reset();
    fiscalYearPass = nullptr;
    whatNowHook = nullptr;
    DATEFORMATUSED = 0;
    ISLOCKED = false;
    HASOPENEDMAINWIN = false;
    APPSTOREBUILD = false;
    clearTraceTrail();
    setDebugTrailFile({});
}
