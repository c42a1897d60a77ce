#pragma once

#include "base/CompanyFiles.h"
#include "db/Database.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

    // ---- a company file no longer where it was opened ---------------------
    // Finds the open company's file by its identity (CompanyFiles::locate).
    // Moved or renamed where it can be reached (or reached by another hard
    // link), the connection follows it there whole (followMove) and Here is
    // answered; Moved only while it cannot follow yet (a transaction under
    // way: it follows once that is committed). Deleted or out of reach, the
    // opening is marked gone, what the log holds is folded into the open
    // file, and the user is told once the event loop runs. Asked before
    // every commit of the open company, before every background read opens
    // the file, and by every way out of the company. Main thread.
    CompanyFiles::Whereabouts::State checkCompanyFile();
    // The open company's file was found gone: nothing more is committed to
    // it.
    bool companyFileGone() const { return goneOpening_ != 0 && goneOpening_ == opening(); }
    // Tells that the file is gone (with `saveStopped`, that what was being
    // saved was not), through companyFileLost when set.
    void tellCompanyFileGone(bool saveStopped);
    // The file's being gone is told now by its caller (a question on the
    // way out): it is not told again.
    void goneTold() { goneToldFor_ = opening(); }
    // Where the open company's file is known by another name from now on
    // (the preferences remember it). Unset, nothing else follows.
    std::function<void(const QString& path)> companyFileRenamed;
    // Tells that the file is gone and offers to save the company as a new
    // company file; unset, the message alone is shown.
    std::function<void(bool saveStopped)> companyFileLost;

    // Folds the log into the file where the last commit could not (a reader
    // of an older commit held it; db::Database::foldLog), or tries again a
    // moment later: each run that ends asks too, as its reader let go. Main
    // thread.
    void foldWaitingLog();
    static constexpr int kFoldRetryMs = 50;
    static constexpr int kFoldRetryMaxMs = 2000;

    // ---- a company file that could not be read -----------------------------
    // The opening of the open company's file (db::Database::opening), 0 while
    // none is open: what a report of a failed read belongs to.
    quint64 opening() const { return hasOpenCompany() ? OrdersDB->opening() : 0; }
    // A read of this opening of the company's file found it damaged: from
    // then on no stored figure (balance caches) is written over it and no
    // timed backup is made of it.
    bool companyDamaged() const;
    // The open company's file can be read but not written (see
    // db::Database::isReadOnly): no figure is stored in it either.
    bool companyReadOnly() const { return hasOpenCompany() && OrdersDB->isReadOnly(); }
    // Whether figures computed from the file may be stored through `db`:
    // false for the open company's connection while its file is damaged or
    // read-only.
    bool storesAllowed(const db::Database& db) const;
    // A read of the file of `opening` failed for a reason of the file or the
    // machine (db::DatabaseError::IsUnreadable): damage marks the opening
    // damaged, and each kind is told once per opening, with what SQLite said,
    // once the read has run its course. A report of another opening than the
    // open one (an earlier opening of the same file, a file that failed to
    // open) is dropped. Reports from workers reach the main thread first.
    void reportFailedRead(quint64 opening, db::FailureKind kind, int code, const QString& message);
    // Tells once per opening that the open company's file is read-only.
    void tellReadOnly();
    // A user's command stopped, writing nothing, because a read it needed
    // failed (the connection's last failure, or the one still waiting to be
    // told): says that the company file could not be read and `what`
    // became of the command, with why. The failure counts as told for the
    // opening, so it is not told a second time on its own.
    void tellCommandStopped(const QString& what);
    // Around the steps of an opening (nested openings count once): what they
    // could not read is told after the last, if a company is open then.
    void beginOpening();
    void endOpening();
    bool openingUnderWay() const { return openingsUnderWay_ > 0; }

    // Shows "Database Error: " + code + two line ends + message; with
    // rollBack the changes not yet committed are undone first. A failure of
    // the file or the machine says what it is in the explanation; the file's
    // damage is said so once per opening, and not again by the read that
    // found it.
    void DisplayDatabaseError(bool rollBack);
    // The same text of the connection's last failure, for a message that
    // says first what it meant; empty while no company is open.
    QString DatabaseErrorText() const;
    // The same message for a file that could not be opened: its explanation
    // says that the file could not be opened, and why when the failure is the
    // file's (damaged, not a database) or the machine's. Returns that why
    // (FileFailureTexts::notOpenedCause), for what is asked next.
    QString DisplayOpeningError();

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
    // The kinds of failed reads told, and those whose telling waits for the
    // event loop, of one opening; another opening starts afresh.
    struct Told {
        quint64 opening = 0;
        QSet<int> told;
        QHash<int, std::pair<int, QString>> waiting;  // kind: SQLite's code and message
    };
    Told& toldOf(quint64 opening);
    void forgetReadFailures();
    void tellLater(quint64 opening);
    void tellGoneLater();
    // Goes on with the open file at `to` (db::Database::reopenAt): the
    // runs' connections end first, the log left by the old name, emptied,
    // is tidied, and the preferences learn the new place. False while it
    // cannot yet.
    bool followMove(const QString& to);
    // Folds what the log of a file found gone holds into the open file and
    // empties it, so no other file that comes to take the old name is ever
    // given the log: tried once, when no transaction is under way on the
    // connection.
    void foldGoneLog();
    // Waits for the runs reading the file to end (stopping them when they
    // take too long) and closes the connections they left: nothing may hold
    // the file's log by its old name when the connection leaves it.
    static bool endReaders();
    // Removes the company's log and index under `path` once they are no
    // longer the company's: the same files that were held open (`held`),
    // held no more, the log empty. SQLite removes them itself only when the
    // name still leads to the file.
    struct HeldFile {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
    };
    static QList<HeldFile> heldWorkingFiles(const QString& path);
    static void tidyWorkingFiles(const QList<HeldFile>& held);
    quint64 goneFoldedFor_ = 0;
    // A move was found that could not be followed yet; it is looked at
    // again after the next commit and once the event loop runs.
    bool moveWaiting_ = false;
    bool followScheduled_ = false;
    void followLater();
    bool foldScheduled_ = false;
    int foldDelayMs_ = kFoldRetryMs;
    void foldLater();
    // The opening whose move into a folder that cannot be written was told.
    quint64 unwritableFolderToldFor_ = 0;
    quint64 damagedOpening_ = 0;
    quint64 goneOpening_ = 0;
    quint64 goneToldFor_ = 0;
    Told told_;
    int openingsUnderWay_ = 0;
    mutable QMutex traceMutex_;
    QStringList trace_;
    QString debugTrailPath_;
    bool trailIsCompanyFile_ = false;
    std::optional<quint64> trailCheckedFor_;  // the opening trailIsCompanyFile_ was asked for
    bool addedLineThisSession_ = false;
};
