#pragma once

#include "base/CompanyFiles.h"
#include "db/Database.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

// The open company file and what every folder needs along with it: the one
// connection, the database-error message, the trace trail and the date mode
// chosen at start-up. It sits below everything else, so data, format and the
// other core folders reach the open file without knowing the application
// object; AppCore forwards its documented names here.
class OpenCompany {
public:
    static OpenCompany& instance();

    // The one connection to the open company file; null while none is open.
    std::unique_ptr<db::Database> OrdersDB;
    bool hasOpenCompany() const { return OrdersDB && OrdersDB->isOpen(); }
    // The open connection, or NilObjectException when no company is open.
    db::Database& db();

    // Closes the open company file so that the file alone holds every
    // commit, for a user who copies or mails it right away: every run is
    // stopped and waited for (kRunsStopWaitMs at most), the runs' reading
    // connections are closed, then the writer folds the write-ahead log into
    // the file and closes. What is not committed is discarded. False when a
    // reader still held an older commit, so that part of the log stayed; the
    // reason is logged.
    bool CloseCompanyFile();
    static constexpr int kRunsStopWaitMs = 10000;

    // The open company's files, the gate every road that reads, writes,
    // replaces or deletes a file by a path goes through (see CompanyFiles);
    // empty while no company is open. Asked on the main thread; a worker
    // asks the copy it was given when it started.
    CompanyFiles companyFiles() const;
    // Whether `path` names one of them, by any name.
    bool isCompanyFile(const QString& path) const { return companyFiles().contains(path); }

    // ---- a damaged company file -------------------------------------------
    // A read of the open company's file that failed because the file is
    // damaged (or the disk under it failed) tells the user once per opening,
    // with what SQLite said; from then on no stored figure (balance caches)
    // is written over the damaged file's. Reports from workers reach the
    // main thread first; reports about another file are dropped.
    bool companyDamaged() const;
    void reportDamage(const QString& path, int code, const QString& message);

    // Shows "Database Error: " + code + two line ends + message; with
    // rollBack the changes not yet committed are undone first. An error that
    // is the file's damage, not yet told, says so in the explanation.
    void DisplayDatabaseError(bool rollBack);
    // The same text of the connection's last failure, for a message that
    // says first what it meant; empty while no company is open.
    QString DatabaseErrorText() const;

    // 0 when the locale's short date text reads back to the same day, else 2
    // (the program's own date reader); set once at start-up.
    int DATEFORMATUSED = 0;

    // ---- trace trail: safe to call from any thread -----------------------
    static constexpr int kTrailLength = 11;
    void addcurrentmethod(const QString& code);
    QStringList traceTrail() const;  // always 11 entries, oldest first
    QString traceTrailText() const;  // "\r" + entry for each of the 11
    void clearTraceTrail();
    // While set, every recorded code is appended to this file as well
    // (debugmode with debugfile); the header is written with the first code.
    void setDebugTrailFile(const QString& path);
    bool debugmode() const;
    QString debugfile() const;
    bool addedlinethissession() const;

    // Where a failure that escaped a worker is reported on the main thread
    // (the application's error report); unset, it is dropped.
    std::function<void(const std::exception*)> unhandledFailure;

    void resetForTests();

private:
    OpenCompany();
    void tellDamage(int code, const QString& message);
    const db::Database* damagedConnection_ = nullptr;
    QString damagedPath_;
    bool damageTold_ = false;
    mutable QMutex traceMutex_;
    QStringList trace_;
    QString debugTrailPath_;
    bool trailIsCompanyFile_ = false;
    bool addedLineThisSession_ = false;
};
