#include "base/OpenCompany.h"

#include "base/BackgroundJob.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {
const QByteArray kBreakHeader = QByteArrayLiteral("\r---------------BREAK-------------\r\r\r");
}

OpenCompany& OpenCompany::instance() {
    static OpenCompany company;
    return company;
}

OpenCompany::OpenCompany() {
    for (int i = 0; i < kTrailLength; ++i) trace_.append(QString());
    db::Database::setDamageHandler([](const QString& path, int code, const QString& message) {
        if (BackgroundJob::onMainThread()) {
            OpenCompany::instance().reportDamage(path, code, message);
        } else if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [path, code, message] { OpenCompany::instance().reportDamage(path, code, message); },
                Qt::QueuedConnection);
        }
    });
}

bool OpenCompany::companyDamaged() const {
    return hasOpenCompany() && OrdersDB.get() == damagedConnection_ && OrdersDB->path() == damagedPath_;
}

void OpenCompany::reportDamage(const QString& path, int code, const QString& message) {
    if (!hasOpenCompany() || path.isEmpty() || OrdersDB->path() != path || companyDamaged())
        return;
    damagedConnection_ = OrdersDB.get();
    damagedPath_ = path;
    damageTold_ = false;
    qCWarning(lcBase).noquote() << "The company file" << path << "is damaged: SQLite error" << code << message;
    // Told once the read that found it has run its course: the message's own
    // event loop must not run in the middle of a computation or a paint.
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [this, code, message] {
            if (companyDamaged() && !damageTold_)
                tellDamage(code, message);
        });
}

namespace {

QString damagedText() { return localizations::getlocalstring(QStringLiteral("The company file is damaged.")); }

QString damagedExplanation() {
    return localizations::getlocalstring(
        QStringLiteral("Part of it could not be read: what needs that part is left empty, and none of the "
                       "figures it holds is written over. Open a backup copy of the company file."));
}

}  // namespace

void OpenCompany::tellDamage(int code, const QString& message) {
    damageTold_ = true;
    Ui::service().message(damagedText(), damagedExplanation() + QStringLiteral("\n\nSQLite error ") +
                                             QString::number(code) + QStringLiteral(": ") + message);
}

db::Database& OpenCompany::db() {
    if (!hasOpenCompany()) throw NilObjectException(QStringLiteral("No company file is open."));
    return *OrdersDB;
}

bool OpenCompany::CloseCompanyFile() {
    if (!OrdersDB) return true;
    // A reader's snapshot keeps the commits made after it out of the file, and
    // a read-only connection that closes last cannot fold them in: the runs
    // and their connections go first.
    const bool stopped = BackgroundJob::stopAllRuns(std::chrono::milliseconds(kRunsStopWaitMs));
    if (!stopped)
        qCWarning(lcBase) << "Closing the company file: a background run did not stop within" << kRunsStopWaitMs
                          << "ms; what it reads may keep the last commits in the write-ahead log";
    BackgroundJob::closeIdleConnections();
    const bool folded = !OrdersDB->isOpen() || OrdersDB->checkpoint();
    if (!folded)
        qCWarning(lcBase).noquote() << "Closing the company file: the write-ahead log was not folded into the file:"
                                    << OrdersDB->errorCode() << OrdersDB->errorMessage();
    OrdersDB->close();
    damagedConnection_ = nullptr;
    damagedPath_.clear();
    damageTold_ = false;
    return stopped && folded;
}

CompanyFiles OpenCompany::companyFiles() const {
    return hasOpenCompany() ? CompanyFiles(OrdersDB->path()) : CompanyFiles();
}

void OpenCompany::DisplayDatabaseError(bool rollBack) {
    // A connection that failed to open still holds the reason it failed, and
    // the opening shows it through here; only a missing connection is a fault.
    if (!OrdersDB) throw NilObjectException(QStringLiteral("No company file is open."));
    const QString text = DatabaseErrorText();
    // Undo first: while the message is up, timers keep running, and a commit
    // made by one of them must not make the failed half-action durable.
    // Inside an action nothing can commit meanwhile, and the action undoes
    // its own writes once its statements give up.
    if (rollBack && OrdersDB->isOpen() && !OrdersDB->inAction()) OrdersDB->rollback();
    // The failure is the file's damage, not yet told: the error names it, and
    // says what it means.
    if (db::DatabaseError::IsDamage(OrdersDB->errorCode()) && OrdersDB->isOpen()) {
        reportDamage(OrdersDB->path(), OrdersDB->errorCode(), OrdersDB->errorMessage());
        if (companyDamaged() && !damageTold_) {
            damageTold_ = true;
            Ui::service().message(text, damagedText() + QLatin1Char(' ') + damagedExplanation());
            return;
        }
    }
    Ui::service().message(text);
}

QString OpenCompany::DatabaseErrorText() const {
    if (!OrdersDB) return QString();
    return QStringLiteral("Database Error: ") + QString::number(OrdersDB->errorCode()) + QStringLiteral("\n\n") +
           OrdersDB->errorMessage();
}

// ---- trace trail -------------------------------------------------------------

void OpenCompany::addcurrentmethod(const QString& code) {
    QMutexLocker lock(&traceMutex_);
    trace_.append(code);
    trace_.removeFirst();
    if (debugTrailPath_.isEmpty()) return;
    // Never into one of the company's files (a company saved under the
    // trail's name). The main thread records most codes and asks each time; a
    // worker's code goes by its last answer.
    if (BackgroundJob::onMainThread()) trailIsCompanyFile_ = isCompanyFile(debugTrailPath_);
    if (trailIsCompanyFile_) return;
    // Opened and closed for every code, so each line is on disk before the
    // caller goes on; a file that cannot be written costs only its lines.
    QFile file(debugTrailPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    QByteArray out;
    if (!addedLineThisSession_) out += kBreakHeader;
    out += '\r' + code.toUtf8();
    if (file.write(out) != out.size()) return;
    file.close();
    addedLineThisSession_ = true;
}

QStringList OpenCompany::traceTrail() const {
    QMutexLocker lock(&traceMutex_);
    return trace_;
}

QString OpenCompany::traceTrailText() const {
    QString out;
    for (const QString& entry : traceTrail()) out += QLatin1Char('\r') + entry;
    return out;
}

void OpenCompany::clearTraceTrail() {
    QMutexLocker lock(&traceMutex_);
    trace_.clear();
    for (int i = 0; i < kTrailLength; ++i) trace_.append(QString());
}

void OpenCompany::setDebugTrailFile(const QString& path) {
    QMutexLocker lock(&traceMutex_);
    debugTrailPath_ = path;
}

bool OpenCompany::debugmode() const {
    QMutexLocker lock(&traceMutex_);
    return !debugTrailPath_.isEmpty();
}

QString OpenCompany::debugfile() const {
    QMutexLocker lock(&traceMutex_);
    return debugTrailPath_;
}

bool OpenCompany::addedlinethissession() const {
    QMutexLocker lock(&traceMutex_);
    return addedLineThisSession_;
}

void OpenCompany::resetForTests() {
    OrdersDB.reset();
    damagedConnection_ = nullptr;
    damagedPath_.clear();
    damageTold_ = false;
    BackgroundJob::closeIdleConnections();
    DATEFORMATUSED = 0;
    clearTraceTrail();
    setDebugTrailFile({});
    QMutexLocker lock(&traceMutex_);
    addedLineThisSession_ = false;
}
