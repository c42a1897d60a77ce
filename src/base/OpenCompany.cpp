#include "base/OpenCompany.h"

#include "base/BackgroundJob.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/FileFailureTexts.h"
#include "base/UiService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace {
const QByteArray kBreakHeader = QByteArrayLiteral("\r---------------BREAK-------------\r\r\r");
}

OpenCompany& OpenCompany::instance() {
    static OpenCompany company;
    return company;
}

OpenCompany::OpenCompany() {
    for (int i = 0; i < kTrailLength; ++i) trace_.append(QString());
    db::Database::setFailureHandler(
        [](const db::Database& db, db::FailureKind kind, int code, const QString& message) {
            if (!BackgroundJob::onMainThread()) {
                // A worker reads for the opening its run was started on; the
                // report waits in the queue, and is dropped there once that
                // opening is no longer the open one.
                const quint64 opening = BackgroundJob::runOpeningOf(db);
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app,
                        [opening, kind, code, message] {
                            OpenCompany::instance().reportFailedRead(opening, kind, code, message);
                        },
                        Qt::QueuedConnection);
                return;
            }
            // On the main thread every connection to the open file reads for
            // the opening there is now.
            OpenCompany& company = OpenCompany::instance();
            const bool ours = company.hasOpenCompany() &&
                              (&db == company.OrdersDB.get() || db.path() == company.OrdersDB->path());
            company.reportFailedRead(ours ? company.opening() : 0, kind, code, message);
        });
    // What is committed into a file that is gone is lost without a word: the
    // commit is refused, and the caller's failure tells why. A file moved is
    // followed once the commit is in: the commit itself cannot wait, as the
    // log cannot be folded while a transaction is open.
    db::Database::setCommitGuard([](db::Database& db) {
        if (!BackgroundJob::onMainThread())
            return true;
        OpenCompany& company = OpenCompany::instance();
        if (!company.hasOpenCompany() || &db != company.OrdersDB.get() ||
            company.checkCompanyFile() != CompanyFiles::Whereabouts::State::Gone)
            return true;
        db.setError(SQLITE_CANTOPEN, QStringLiteral("The company file is no longer where it was opened"),
                    db::FailureKind::Other);
        return false;
    });
    db::Database::setCommittedHook([](db::Database& db) {
        OpenCompany& company = OpenCompany::instance();
        if (!BackgroundJob::onMainThread() || !company.hasOpenCompany() || &db != company.OrdersDB.get())
            return;
        if (company.moveWaiting_)
            company.checkCompanyFile();
        // The commit folded its log into the file unless a reader of an
        // older commit held it: then as soon as the reader lets go.
        if (company.hasOpenCompany() && !company.OrdersDB->logFolded())
            company.foldLater();
    });
}

CompanyFiles::Whereabouts::State OpenCompany::checkCompanyFile() {
    using State = CompanyFiles::Whereabouts::State;
    if (!hasOpenCompany())
        return State::Here;
    // A file put back under its name later is another file.
    if (companyFileGone()) {
        foldGoneLog();
        return State::Gone;
    }
    const CompanyFiles::Whereabouts where =
        CompanyFiles::locate(OrdersDB->path(), OrdersDB->fileDevice(), OrdersDB->fileInode(), OrdersDB->fileName());
    switch (where.state) {
    case State::Here:
        moveWaiting_ = false;
        break;
    case State::Moved:
        // Until it is followed, the committed hook looks again after each
        // commit.
        moveWaiting_ = !followMove(where.path);
        if (!moveWaiting_)
            return State::Here;
        followLater();
        break;
    case State::Gone:
        qCWarning(lcBase).noquote() << "The company file" << OrdersDB->path()
                                    << "is no longer there: deleted, or out of reach";
        goneOpening_ = opening();
        foldGoneLog();
        tellGoneLater();
        break;
    }
    return where.state;
}

void OpenCompany::followLater() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || followScheduled_)
        return;
    followScheduled_ = true;
    // Once the work that found it has run its course, as nothing holds the
    // connection then.
    const quint64 moved = opening();
    QTimer::singleShot(0, app, [this, moved] {
        // Tried once from here: a move that still cannot be followed is
        // tried again by the next commit or background read.
        if (moveWaiting_ && moved == opening())
            checkCompanyFile();
        followScheduled_ = false;
    });
}

bool OpenCompany::endReaders() {
    // Not stopped at once: what they read is the file as it is, and their
    // results are still wanted.
    bool ended = BackgroundJob::waitForRuns(std::chrono::milliseconds(kRunsStopWaitMs));
    if (!ended)
        ended = BackgroundJob::stopAllRuns(std::chrono::milliseconds(kRunsStopWaitMs));
    BackgroundJob::closeIdleConnections();
    return ended;
}

QList<OpenCompany::HeldFile> OpenCompany::heldWorkingFiles(const QString& path) {
    QList<HeldFile> held;
    for (const char* suffix : {"-wal", "-shm"}) {
        HeldFile file{path + QLatin1String(suffix)};
        if (CompanyFiles::heldOpen(file.path, &file.device, &file.inode))
            held << file;
    }
    return held;
}

void OpenCompany::tidyWorkingFiles(const QList<HeldFile>& held) {
    // Still the same file, which nothing of the program holds now; a log
    // that still holds frames is never removed.
    for (const HeldFile& file : held)
        if (CompanyFiles::removeIfStill(file.path, file.device, file.inode, file.path.endsWith(QLatin1String("-wal"))))
            qCInfo(lcBase).noquote() << "Removed the company's working file left by its old name:" << file.path;
}

void OpenCompany::foldLater() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || foldScheduled_)
        return;
    foldScheduled_ = true;
    const quint64 waiting = opening();
    // Soon after a run's reader lets go (each run that ends asks at once);
    // less often while a reader outside the program holds the log.
    const int delay = foldDelayMs_;
    foldDelayMs_ = std::min(foldDelayMs_ * 2, kFoldRetryMaxMs);
    QTimer::singleShot(delay, app, [this, waiting] {
        foldScheduled_ = false;
        if (waiting == opening())
            foldWaitingLog();
    });
}

void OpenCompany::foldWaitingLog() {
    if (!hasOpenCompany())
        return;
    // Work aside may be committing, and folding with its commit, right now:
    // look again once it is over.
    if (OrdersDB->workingAside()) {
        foldLater();
        return;
    }
    if (OrdersDB->logFolded() || companyFileGone())
        return;
    // Within a transaction the commit that ends it folds.
    if (!OrdersDB->inTransaction() && OrdersDB->foldLog()) {
        foldDelayMs_ = kFoldRetryMs;
        return;
    }
    foldLater();
}

bool OpenCompany::followMove(const QString& to) {
    db::Database& db = *OrdersDB;
    if (db.inTransaction())
        return false;
    const QString from = db.path();
    const QString logBeside = db.fileName();
    if (!endReaders()) {
        qCWarning(lcBase).noquote() << "The company file" << from << "is now" << to
                                    << "but a background run still reads it: followed later";
        return false;
    }
    const QList<HeldFile> left = heldWorkingFiles(logBeside);
    if (!db.reopenAt(to)) {
        qCWarning(lcBase).noquote() << "The company file" << from << "is now" << to
                                    << "but could not be opened there:" << db.errorCode() << db.errorMessage();
        if (!db.isOpen())
            tidyWorkingFiles(left);
        // Not followed there, and never will be while the folder stays as
        // it is: the user is told once, not at every try.
        if (db.isOpen() && db.errorKind() == db::FailureKind::FolderReadOnly &&
            unwritableFolderToldFor_ != opening()) {
            unwritableFolderToldFor_ = opening();
            Ui::tellLater(FileFailureTexts::movedToUnwritableFolderText(QFileInfo(to).fileName()),
                          FileFailureTexts::movedToUnwritableFolderExplanation());
        }
        return false;
    }
    qCInfo(lcBase).noquote() << "The company file" << from << "is now" << to;
    // Left behind by a file moved alone; a folder renamed took its files
    // along, and the connection uses them again.
    tidyWorkingFiles(left);
    if (companyFileRenamed)
        companyFileRenamed(to);
    return true;
}

void OpenCompany::foldGoneLog() {
    if (!hasOpenCompany() || goneFoldedFor_ == opening() || OrdersDB->inTransaction() || OrdersDB->isReadOnly())
        return;
    endReaders();
    // Tried once: a disk gone away fails every later try as well.
    goneFoldedFor_ = opening();
    if (OrdersDB->checkpoint()) {
        qCInfo(lcBase).noquote() << "The log of the company file that is gone was folded into the open file";
    } else {
        qCWarning(lcBase).noquote() << "The log of the company file that is gone could not be folded:"
                                    << OrdersDB->errorCode() << OrdersDB->errorMessage();
        OrdersDB->clearError();
    }
}

void OpenCompany::tellGoneLater() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Told once the work that found it has run its course, as a failed read.
    const quint64 gone = opening();
    QTimer::singleShot(0, app, [this, gone] {
        if (gone != opening() || !companyFileGone())
            return;
        foldGoneLog();
        if (goneToldFor_ != gone && openingsUnderWay_ == 0)
            tellCompanyFileGone(false);
    });
}

void OpenCompany::tellCompanyFileGone(bool saveStopped) {
    if (!hasOpenCompany())
        return;
    // Before the question, which may stay up until the program is killed.
    foldGoneLog();
    goneToldFor_ = opening();
    if (companyFileLost) {
        companyFileLost(saveStopped);
        return;
    }
    Ui::service().message(FileFailureTexts::goneText(QFileInfo(OrdersDB->path()).fileName(), saveStopped),
                          FileFailureTexts::goneExplanation());
}

bool OpenCompany::companyDamaged() const { return damagedOpening_ != 0 && damagedOpening_ == opening(); }

bool OpenCompany::storesAllowed(const db::Database& db) const {
    return !(hasOpenCompany() && OrdersDB.get() == &db && (companyDamaged() || companyReadOnly()));
}

OpenCompany::Told& OpenCompany::toldOf(quint64 opening) {
    if (told_.opening != opening)
        told_ = Told{opening, {}, {}};
    return told_;
}

void OpenCompany::forgetReadFailures() {
    damagedOpening_ = 0;
    told_ = Told();
}

void OpenCompany::beginOpening() { ++openingsUnderWay_; }

void OpenCompany::endOpening() {
    if (openingsUnderWay_ > 0 && --openingsUnderWay_ == 0 && hasOpenCompany())
        tellLater(opening());
}

void OpenCompany::reportFailedRead(quint64 opening, db::FailureKind kind, int code, const QString& message) {
    if (opening == 0 || opening != this->opening())
        return;
    if (kind == db::FailureKind::Damage)
        damagedOpening_ = opening;
    Told& told = toldOf(opening);
    if (told.told.contains(int(kind)) || told.waiting.contains(int(kind)))
        return;
    told.waiting.insert(int(kind), {code, message});
    qCWarning(lcBase).noquote() << QStringLiteral("The company file %1 %2: SQLite error %3: %4")
                                       .arg(OrdersDB->path(),
                                            kind == db::FailureKind::Damage ? QStringLiteral("is damaged")
                                                                            : QStringLiteral("could not be read"))
                                       .arg(code)
                                       .arg(message);
    // While a file is being opened it is not yet the open company: what its
    // steps could not read is told once it is, and never when the opening
    // fails, which tells why on its own.
    if (openingsUnderWay_ == 0)
        tellLater(opening);
}

void OpenCompany::tellLater(quint64 opening) {
    // Told once the read that found it has run its course: the message's own
    // event loop must not run in the middle of a computation or a paint.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QTimer::singleShot(0, app, [this, opening] {
        if (opening != this->opening() || openingsUnderWay_ > 0)
            return;
        Told& told = toldOf(opening);
        while (!told.waiting.isEmpty()) {
            const auto first = told.waiting.constBegin();
            const auto kind = db::FailureKind(first.key());
            const auto [code, message] = first.value();
            told.waiting.erase(first);
            if (told.told.contains(int(kind)))
                continue;
            told.told.insert(int(kind));
            Ui::service().message(FileFailureTexts::readFailedText(kind),
                                  FileFailureTexts::readFailedExplanation(kind, code, message));
            // The message's event loop may have closed the file or opened
            // another.
            if (opening != this->opening())
                return;
        }
    });
}

void OpenCompany::tellCommandStopped(const QString& what) {
    db::FailureKind kind = db::FailureKind::Other;
    int code = 0;
    QString message;
    if (hasOpenCompany()) {
        kind = OrdersDB->errorKind();
        code = OrdersDB->errorCode();
        message = OrdersDB->errorMessage();
        // A later statement may have cleared or replaced the failure on the
        // connection; the one waiting to be told is the read's own.
        Told& told = toldOf(opening());
        if (!db::DatabaseError::IsUnreadable(kind) && !told.waiting.isEmpty()) {
            kind = db::FailureKind(told.waiting.constBegin().key());
            std::tie(code, message) = told.waiting.constBegin().value();
        }
        if (db::DatabaseError::IsUnreadable(kind)) {
            told.waiting.remove(int(kind));
            told.told.insert(int(kind));
            if (kind == db::FailureKind::Damage)
                damagedOpening_ = opening();
        }
    }
    Ui::service().message(FileFailureTexts::readFailedText(kind) + QStringLiteral("\r\r") + what,
                          code == 0 ? QString() : FileFailureTexts::readFailedExplanation(kind, code, message));
}

void OpenCompany::tellReadOnly() {
    if (!companyReadOnly())
        return;
    Told& told = toldOf(opening());
    if (told.told.contains(int(db::FailureKind::ReadOnly)))
        return;
    told.told.insert(int(db::FailureKind::ReadOnly));
    qCWarning(lcBase).noquote() << "The company file" << OrdersDB->path() << "is read-only";
    Ui::service().message(FileFailureTexts::readOnlyText(), FileFailureTexts::readOnlyExplanation());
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
    // SQLite removes the log and its index as it closes only while the
    // file's name still leads to the file: those of a file that is gone, or
    // moved and not followed, are tidied here.
    QList<HeldFile> left;
    if (OrdersDB->isOpen() &&
        CompanyFiles::locate(OrdersDB->path(), OrdersDB->fileDevice(), OrdersDB->fileInode(), OrdersDB->fileName())
                .state != CompanyFiles::Whereabouts::State::Here)
        left = heldWorkingFiles(OrdersDB->fileName());
    OrdersDB->close();
    tidyWorkingFiles(left);
    forgetReadFailures();
    moveWaiting_ = false;
    return stopped && folded;
}

CompanyFiles OpenCompany::companyFiles() const {
    return hasOpenCompany() ? CompanyFiles(OrdersDB->path(), OrdersDB->fileDevice(), OrdersDB->fileInode())
                            : CompanyFiles();
}

void OpenCompany::DisplayDatabaseError(bool rollBack) {
    // A connection that failed to open still holds the reason it failed, and
    // the opening shows it through here; only a missing connection is a fault.
    if (!OrdersDB) throw NilObjectException(QStringLiteral("No company file is open."));
    const QString text = DatabaseErrorText();
    const db::FailureKind kind = OrdersDB->errorKind();
    // Undo first: while the message is up, timers keep running, and a commit
    // made by one of them must not make the failed half-action durable.
    // Inside an action nothing can commit meanwhile, and the action undoes
    // its own writes once its statements give up.
    if (rollBack && OrdersDB->isOpen() && !OrdersDB->inAction()) OrdersDB->rollback();
    // Whatever stopped, the file being gone is what the user can act on.
    if (companyFileGone()) {
        tellCompanyFileGone(true);
        return;
    }
    if (kind != db::FailureKind::Other && OrdersDB->isOpen()) {
        // This message tells the failure: a read that met the same one is
        // not told of it again.
        toldOf(opening()).told.insert(int(kind));
        if (kind == db::FailureKind::Damage)
            damagedOpening_ = opening();
        // Said every time, also once the damage was told: the user learns
        // what became of this command, not only what the file is.
        Ui::service().message(text, FileFailureTexts::stoppedExplanation(kind));
        return;
    }
    Ui::service().message(text);
}

QString OpenCompany::DatabaseErrorText() const {
    if (!OrdersDB) return QString();
    return QStringLiteral("Database Error: ") + QString::number(OrdersDB->errorCode()) + QStringLiteral("\n\n") +
           OrdersDB->errorMessage();
}

QString OpenCompany::DisplayOpeningError() {
    if (!OrdersDB) throw NilObjectException(QStringLiteral("No company file is open."));
    const db::FailureKind kind = OrdersDB->errorKind();
    Ui::service().message(DatabaseErrorText(), FileFailureTexts::notOpenedExplanation(kind));
    return FileFailureTexts::notOpenedCause(kind);
}

// ---- trace trail -------------------------------------------------------------

void OpenCompany::addcurrentmethod(const QString& code) {
    QMutexLocker lock(&traceMutex_);
    trace_.append(code);
    trace_.removeFirst();
    if (debugTrailPath_.isEmpty()) return;
    // Never into one of the company's files (a company saved under the
    // trail's name). The answer changes only with the file opened, and is
    // asked again on the main thread for each opening; a worker's code goes
    // by the last answer.
    if (BackgroundJob::onMainThread() && trailCheckedFor_ != opening()) {
        trailIsCompanyFile_ = isCompanyFile(debugTrailPath_);
        trailCheckedFor_ = opening();
    }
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
    trailCheckedFor_.reset();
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
    moveWaiting_ = false;
    followScheduled_ = false;
    foldScheduled_ = false;
    foldDelayMs_ = kFoldRetryMs;
    forgetReadFailures();
    openingsUnderWay_ = 0;
    BackgroundJob::closeIdleConnections();
    DATEFORMATUSED = 0;
    clearTraceTrail();
    setDebugTrailFile({});
    QMutexLocker lock(&traceMutex_);
    addedLineThisSession_ = false;
}
