#include "db/Database.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

// The company file and its write-ahead log: folding the log into the file,
// following the file to another name, and closing. SQLite finds the log by
// the file's name, so what sits in it belongs to whatever file that name
// leads to at the next opening; the file is kept whole by itself instead.

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace db {

void Database::close() {
    if (!db_)
        return;
    waitForAside();
    commitTurn_ = {};
    // Anything not committed is discarded, as quitting without a commit does.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    beforeCommit_.clear();
    // SQLite folds the write-ahead log into the file only when its last
    // connection closes. With a worker still reading, the writer is not the
    // last, and the file alone would lack the latest commits to a user who
    // copies it once the company is closed: fold in now what can be without
    // waiting.
    if (sqlite3_db_readonly(db_, "main") == 0)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Statements still alive finalize themselves once the cache is gone.
    cache_.reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    fileName_.clear();
    foldWaiting_ = false;
    opening_ = 0;
    device_ = 0;
    inode_ = 0;
    fileMode_ = 0;
}

bool Database::reopenAt(const QString& path) {
    if (!db_ || path.isEmpty())
        return false;
    checkThread();
    if (!sqlite3_get_autocommit(db_) || actionDepth_ > 0)
        return false;
    // A statement held by a caller would go on with the connection left
    // behind: only the cache's idle ones may be there.
    qsizetype prepared = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt))
        ++prepared;
    if (prepared > idleStatements())
        return false;
    const auto leadsToFile = [this](const QString& name) {
        struct stat info {};
        return ::stat(QFile::encodeName(name).constData(), &info) == 0 && quint64(info.st_dev) == device_ &&
               quint64(info.st_ino) == inode_;
    };
    if (!leadsToFile(path))
        return false;
    // Folded and emptied while the log is still reached: the connection
    // opened at the new place starts with nothing in a log of its own, and
    // the file there holds every commit even where it cannot follow. A
    // connection that may not write cannot fold the log: it stays where it
    // reads the whole file unless the log holds nothing.
    if (isReadOnly() ? QFileInfo(fileName_ + QStringLiteral("-wal")).size() > 0
                     : sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
                           SQLITE_OK) {
        recordError(sqlite3_errcode(db_));
        return false;
    }
    // SQLite makes the log and its index beside the file at its new place:
    // in a folder that may not be changed, the connection stays where it
    // reads and writes the file through the handles it has.
    if (!isReadOnly() && ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0) {
        setError(SQLITE_READONLY_DIRECTORY, QStringLiteral("The folder of the company file may not be changed"),
                 FailureKind::FolderReadOnly);
        return false;
    }
    const quint64 opening = opening_;
    const quint64 device = device_;
    const quint64 inode = inode_;
    const Mode mode = mode_ == Mode::ReadWriteCreate ? Mode::ReadWrite : mode_;
    close();
    if (!open(path, mode))
        return false;
    if (device_ != device || inode_ != inode) {
        // Another file took the name between the look and the opening.
        close();
        setError(SQLITE_CANTOPEN, QStringLiteral("The company file is no longer where it was opened"),
                 FailureKind::Other);
        return false;
    }
    opening_ = opening;
    return true;
}

bool Database::enableWal() {
    if (!db_)
        return false;
    try {
        auto st = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (st.step())
            return st.textValue(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    } catch (const DatabaseError& e) {
        qCWarning(lcDb).noquote() << e.describe("db::Database::enableWal");
    }
    return false;
}

bool Database::checkpoint() {
    if (!db_)
        return false;
    checkThread();
    // Waits on the readers through the busy handler.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        recordError(rc);
        return false;
    }
    return true;
}

bool Database::foldLog() {
    if (!db_)
        return false;
    checkThread();
    // A connection that only reads leaves the folding to the writer.
    if (isReadOnly())
        return true;
    // The open transaction holds the log itself; it is folded once it ends.
    if (!sqlite3_get_autocommit(db_)) {
        foldWaiting_ = true;
        return false;
    }
    // Never waits: a reader of an older commit (a background run) may read
    // for seconds, and the user would wait with it. SQLite folds what no
    // reader needs and says BUSY; the rest waits for the reader to let go.
    sqlite3_busy_timeout(db_, 0);
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    foldWaiting_ = rc != SQLITE_OK;
    return !foldWaiting_;
}

}  // namespace db
