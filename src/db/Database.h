#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// What a failed SQLite call says about the file and the machine under it.
// Only Damage means the file itself is damaged; the others are passing
// states of the machine (or a file this session may only read), and Other
// is the statement's own failure (its SQL, a constraint), for its caller.
enum class FailureKind {
    Other,
    Damage,             // corrupt, not a database, a read of the file that failed or came short
    OutOfMemory,
    NoTemporaryFolder,  // SQLite found no folder for its temporary files
    DiskFull,           // also the shared-memory file that cannot grow
    DiskUnavailable,    // the disk did not answer: removed, disconnected, or another I/O failure
    Busy,               // another connection held the lock past the busy timeout
    ReadOnly,
    FolderReadOnly,     // SQLite cannot make its files (log, index, journal) in the file's folder
};

// The kind of an SQLite result code, primary or extended; `systemErrno` is
// what the operating system said (sqlite3_system_errno), which tells a disk
// gone away from a read that failed on the file's own bytes.
FailureKind classifyFailure(int code, int systemErrno = 0);

// A failed SQLite call. Carries the connection's error code and message as
// SQLite gave them, so callers can show them unchanged.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const QString& message);
    DatabaseError(int code, const QString& message, FailureKind kind);
    int code() const { return code_; }
    QString message() const { return message_; }
    FailureKind kind() const { return kind_; }
    // Another connection held the lock past the busy timeout.
    bool isBusy() const;
    // The file could not be read, for a reason of the file or the machine
    // rather than of the statement: what the read was for is not whole.
    bool isUnreadable() const { return IsUnreadable(kind_); }
    static bool IsUnreadable(FailureKind kind) { return kind != FailureKind::Other && kind != FailureKind::ReadOnly; }
    // "where: SQLite error code: message", the line logged where a caller
    // goes on with a plain value instead (base/FailureLog writes the same).
    QString describe(const char* where) const;

private:
    int code_;
    QString message_;
    FailureKind kind_;
};

// Work given aside (Database::runAside) whose connection was closed, or
// opened on another file, while it was waited for: its caller goes on with
// neither. What the work left pending went with the close.
class ClosedUnderWork : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class Database;
struct StatementCache;

// One prepared statement. Values are always bound, never joined into SQL.
// Parameters are numbered from 1, as in SQLite; columns from 0.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, const QVariant& value);
    Statement& bindNull(int index);
    Statement& bindInt(int index, qint64 value);
    Statement& bindDouble(int index, double value);
    Statement& bindText(int index, const QString& value);
    Statement& bindBlob(int index, const QByteArray& value);
    Statement& bindAll(const QVariantList& values);

    // Advances to the next row; false when the statement is done. Throws
    // DatabaseError on failure (the connection keeps the error for display).
    bool step();
    // Runs a statement that returns no rows to completion.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const;  // -1 when absent; case ignored
    bool isNull(int column) const;
    QVariant value(int column) const;
    qint64 intValue(int column) const;
    double doubleValue(int column) const;
    QString textValue(int column) const;
    QByteArray blobValue(int column) const;

    // Reading a column that the row lacks gives the empty value of its kind.
    QVariant value(const QString& name) const;
    qint64 intValue(const QString& name) const;
    double doubleValue(const QString& name) const;
    QString textValue(const QString& name) const;
    QByteArray blobValue(const QString& name) const;

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt, const std::shared_ptr<StatementCache>& cache, const QString& sql);
    void bindCheck(int rc);
    void release();
    Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool hasRow_ = false;
    // Where the statement goes back when done, so the same SQL is not parsed
    // again; expired once its connection closes.
    std::weak_ptr<StatementCache> cache_;
    QString sql_;
};

// One row read whole, for callers that want to keep values after the
// statement is gone.
struct Row {
    QStringList names;
    QVariantList values;
    QVariant value(const QString& name) const;
};

// A connection to one SQLite file. Writes stay pending until commit(): the
// first write after a commit or rollback opens a transaction, commit() and
// rollback() end it, and closing with a pending transaction discards it.
class Database {
public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };

    // How long a statement waits for another connection's lock before it
    // fails with "database is locked"; every connection starts with it.
    static constexpr int kBusyTimeoutMs = 5000;

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file; returns false (with the error kept) when it cannot.
    bool open(const QString& path, Mode mode = Mode::ReadWriteCreate);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }
    // The file the connection opened, as the system knows it (its device and
    // inode), taken as it opened: what finds the file again under another
    // name. Both 0 while closed, and for a connection with no file.
    quint64 fileDevice() const { return device_; }
    quint64 fileInode() const { return inode_; }
    // Its permission bits as it opened (st_mode & 07777); 0 while closed.
    unsigned fileMode() const { return fileMode_; }
    // Goes on with the open file at `path`, where it was moved or renamed
    // while open (or reached by another of its hard links). SQLite finds the
    // write-ahead log and its index by the file's name, so a file moved
    // alone left them behind: what the log holds is folded into the file
    // through this connection first, then the connection is opened again at
    // `path`, where it and every later connection find the file and its log
    // together. The opening stays the same. Nothing may read the file on
    // another connection meanwhile. False with nothing changed while a
    // transaction is under way here or a caller still holds a statement of
    // it, when the log could not be folded, when `path` no longer leads to
    // the file, or when its folder may not be changed (where SQLite could not
    // make the log); false and closed (the error kept) when the file could
    // not be opened there.
    bool reopenAt(const QString& path);
    // The file's name as SQLite took it at opening, every link on the way
    // resolved: the log and its index are found beside this name, by it and
    // by every later opening. Empty while closed.
    QString fileName() const { return fileName_; }
    // A number no other opening of any connection has had in this run: what
    // tells this opening of a file from an earlier or later one of the same
    // file. 0 while closed.
    quint64 opening() const { return opening_; }
    // The file is open for reading only: asked so, or SQLite could not open
    // it for writing (no permission, an immutable file, a read-only disk).
    bool isReadOnly() const;

    // Company files run in WAL mode so that workers' readers never wait.
    bool enableWal();

    // Replaces the wait for other connections' locks (kBusyTimeoutMs after
    // open); 0 fails at once.
    void setBusyTimeout(int milliseconds);

    // Asked every thousand steps of SQLite's work while a statement runs on
    // this connection: a true answer stops the statement, which fails with
    // SQLITE_INTERRUPT. For a worker whose query may scan a whole table
    // without finding a row, where it would look at its cancel flag. Empty
    // asks nothing; InterruptCheck sets one for a scope.
    void setInterruptCheck(std::function<bool()> check);

    Statement prepare(const QString& sql);
    // Runs one statement with bound values; throws DatabaseError on failure.
    void execute(const QString& sql, const QVariantList& params = {});
    // Runs SQL text as written (schema statements); returns false on failure.
    bool executeScript(const QString& sql);
    // All rows of a query.
    std::vector<Row> query(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Ends the open transaction. While an action runs (enterAction) only
    // the action ends it: another commit or rollback is refused, false with
    // the error kept, and reported to the misuse handler.
    bool commit();
    bool rollback();
    // Undoes the open transaction, inside an action too: for a company that
    // is being left while an action runs (saved elsewhere, its file gone),
    // whose pending half must go nowhere. The action finds its transaction
    // lost (transactionsBegun) or its connection closed, and fails.
    bool abandonTransaction();
    bool inTransaction() const;

    // ---- all-or-nothing actions -------------------------------------------
    // An action owns the transaction it runs in, from enterAction() to
    // leaveAction(); nested actions join it. Code that did not open the
    // transaction never ends it: a commit in the middle would make half an
    // action durable, a rollback would leave the action writing on in a
    // fresh transaction and reporting success.
    void enterAction() { ++actionDepth_; }
    void leaveAction() { --actionDepth_; }
    bool inAction() const { return actionDepth_ > 0; }
    // Starts a transaction now (deferred: no lock until the first statement).
    bool begin();
    // Counts the transactions begun on this connection: an action that sees
    // another number than the one it began with lost its transaction (SQLite
    // rolls the whole of it back on some failures, such as a full disk) and
    // goes on in a fresh one.
    quint64 transactionsBegun() const { return transactionsBegun_; }
    // Where a refused commit or rollback is reported; the tests make it fail
    // the test. Unset, it is logged.
    static void setMisuseHandler(std::function<void(const QString&)> handler);
    // Where a statement that could not read the file is reported (a
    // statement of any kind that finds it damaged, a read that fails for
    // another reason of the file or the machine: DatabaseError::IsUnreadable),
    // with the connection, the kind and SQLite's code and message, on
    // whichever thread ran it. Unset, it is only logged where it is caught.
    using FailureHandler =
        std::function<void(const Database& db, FailureKind kind, int code, const QString& message)>;
    static void setFailureHandler(FailureHandler handler);
    // Asked on the connection's thread before a transaction that wrote is
    // committed: false refuses the commit, which then fails with the error
    // the guard kept on the connection (setError). Unset, every commit goes.
    using CommitGuard = std::function<bool(Database& db)>;
    static void setCommitGuard(CommitGuard guard);
    // Called on the connection's thread right after a transaction that the
    // guard let through was committed (also one that wrote nothing).
    static void setCommittedHook(std::function<void(Database& db)> hook);
    // Work that belongs to the open transaction and is done on this
    // connection just before it commits, as its last statements (a failure
    // fails the commit): asked for once per transaction under `key`, dropped
    // by a rollback or a close. For bookkeeping kept in memory while an
    // action writes many rows and written once when the action ends.
    void beforeCommit(const void* key, std::function<void(Database&)> work);
    bool awaitsCommit(const void* key) const;

    // For tests: the statement whose SQL text contains `sqlContains` fails
    // with `code` the next time it runs (after `skip` runs that succeed), as
    // a failing disk would; with `endsTransaction` SQLite has also rolled the
    // whole transaction back, as it may on a full disk. Fires once, or with
    // `lasting` every time until another failure (or none) is planted.
    struct PlantedFailure {
        QString sqlContains;
        int code = 13;  // SQLITE_FULL; an extended code is kept as its primary one
        bool endsTransaction = false;
        int skip = 0;
        int systemErrno = 0;
        bool lasting = false;
    };
    void plantFailure(std::optional<PlantedFailure> failure) { planted_ = std::move(failure); }

    // Folds the write-ahead log into the file and empties it, waiting
    // (kBusyTimeoutMs at most) for readers of older commits; false when a
    // reader still holds one.
    bool checkpoint();
    // The same without waiting, as every commit that wrote does on its own:
    // at rest the file holds every commit by itself and the log beside its
    // name is empty, so a crash while idle depends on no file found by name.
    // False, and the fold left waiting (logFolded), while a reader of an
    // older commit holds the log or a transaction is open here; the commits
    // it could reach are folded all the same. The next commit, or a caller
    // once the reader has let go, tries again.
    bool foldLog();
    bool logFolded() const { return !foldWaiting_; }
    // The owner's question: whether work it gave aside runs now. A commit
    // there folds the log and sets logFolded meanwhile, so the owner asks
    // this first and reads logFolded only once the work has ended.
    bool workingAside() const { return aside_ != nullptr && !isAsideThread(); }

    qint64 lastInsertRowId() const;
    int errorCode() const { return lastErrorCode_; }
    QString errorMessage() const { return lastErrorMessage_; }
    FailureKind errorKind() const { return lastErrorKind_; }
    bool hasError() const { return lastErrorCode_ != 0; }
    // The kept error as an exception, for a caller that passes it on.
    DatabaseError lastError() const { return DatabaseError(lastErrorCode_, lastErrorMessage_, lastErrorKind_); }
    // How many statements on this connection could not read the file (those
    // reported to the failure handler) since it was made; ReadWatch reads it.
    quint64 unreadCount() const { return unreadCount_; }
    void clearError();
    // Keeps a failure found by our own code as the connection's error, for
    // the database-error display.
    void setError(int code, const QString& message);
    void setError(int code, const QString& message, FailureKind kind);

    // Copies the open database into a file with SQLite's online backup, in
    // steps of kBackupPagesPerStep pages, all from one snapshot: commits made
    // on other connections meanwhile never restart it. Between steps it asks
    // `keepGoing` (when given); a false answer stops the copy and the call
    // fails with SQLITE_INTERRUPT, the destination holding no whole copy.
    // After each step `moved` (when given) hears the pages copied and the
    // pages there are to copy, for a window that shows how far it has come.
    bool backupTo(const QString& destinationPath, const std::function<bool()>& keepGoing = {},
                  const std::function<void(qint64 done, qint64 total)>& moved = {});
    static constexpr int kBackupPagesPerStep = 128;

    QStringList tableNames();
    QStringList columnNames(const QString& table);

    sqlite3* handle() const { return db_; }

    // Runs `work` with this connection on a thread of its own and waits for
    // it, calling `turn` every few hundredths of a second meanwhile: one
    // statement that runs for seconds (an index built over a million rows,
    // the commit of a pass that rewrote them) then leaves the calling
    // thread free to take its window's events. Whatever that thread does
    // with the connection meanwhile waits for the work to end, so the work
    // never shares it. A DatabaseError of the work is thrown here; where
    // `turn` closed the connection meanwhile, or opened another file with
    // it, ClosedUnderWork is, and the connection keeps it as its error.
    void runAside(const std::function<void(Database&)>& work, const std::function<void()>& turn);
    static constexpr const char* kClosedUnderWork = "The company file was closed before the work on it was done.";
    // The open transaction's commit, and the fold of the log after it, run
    // so when it comes (through commit(), from whichever caller commits):
    // for a transaction that changed most of the file, whose commit writes
    // and syncs it all. Dropped by a rollback or a close. A commit so run
    // throws ClosedUnderWork as runAside does.
    void commitAside(std::function<void()> turn) { commitTurn_ = std::move(turn); }

    // Hands the connection to the calling thread, for a connection that one
    // thread has finished with and another takes over; never while the first
    // still uses it.
    void adoptByCurrentThread() { owner_ = std::this_thread::get_id(); }

private:
    friend class Statement;
    friend class ReadScope;
    // `read`: the failed call only read the file (a query, the schema).
    void recordError(int rc, bool read = false);
    void recordKind(FailureKind kind, bool read);
    void beginIfNeeded(sqlite3_stmt* stmt);
    void checkThread() const;
    // The connection's thread meets work it gave to runAside still running:
    // it waits for it to end.
    void waitForAside() const;
    // This thread runs work given aside with this connection.
    bool isAsideThread() const;
    struct Aside;
    bool refusedInAction(const char* what);
    bool firePlantedFailure(sqlite3_stmt* stmt);
    // Prepared statements kept for reuse, none of them held by a caller.
    qsizetype idleStatements() const;
    sqlite3* db_ = nullptr;
    int actionDepth_ = 0;
    quint64 transactionsBegun_ = 0;
    std::optional<PlantedFailure> planted_;
    std::vector<std::pair<const void*, std::function<void(Database&)>>> beforeCommit_;
    std::function<bool()> interruptCheck_;
    std::shared_ptr<StatementCache> cache_;
    std::thread::id owner_;
    mutable std::shared_ptr<Aside> aside_;
    std::function<void()> commitTurn_;
    QString path_;
    QString fileName_;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    bool foldWaiting_ = false;
    int lastErrorCode_ = 0;
    QString lastErrorMessage_;
    FailureKind lastErrorKind_ = FailureKind::Other;
    quint64 unreadCount_ = 0;
    quint64 opening_ = 0;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    unsigned fileMode_ = 0;
    Mode mode_ = Mode::ReadWrite;
};

// The connection's statements stopped by `check` while the scope lasts.
class InterruptCheck {
public:
    InterruptCheck(Database& db, std::function<bool()> check) : db_(db) { db_.setInterruptCheck(std::move(check)); }
    ~InterruptCheck() { db_.setInterruptCheck({}); }
    InterruptCheck(const InterruptCheck&) = delete;
    InterruptCheck& operator=(const InterruptCheck&) = delete;

private:
    Database& db_;
};

// Watches a read made of many statements, some of them in callees that
// answer a plain value when theirs fails (a name, a balance): whether any
// statement on the connection could not read the file since the watch
// began (the file's damage, or the machine failing the read). What such a
// read gathered is not the whole and is dropped by its caller, never shown
// as a figure or a list, never stored.
class ReadWatch {
public:
    explicit ReadWatch(const Database& db) : db_(db), since_(db.unreadCount()) {}
    bool failed() const { return db_.unreadCount() != since_; }

private:
    const Database& db_;
    quint64 since_;
};

// Runs many reads as one read transaction instead of taking and dropping the
// file's shared lock for each: for loops of look-ups. A write made inside it
// stays pending as any write does, until commit() or rollback().
class ReadScope {
public:
    explicit ReadScope(Database& db);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Database& db_;
    bool began_ = false;
};

}  // namespace db
