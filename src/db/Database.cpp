#include "db/Database.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

// Declared with the other folders' categories in base/FailureLog.h; defined
// here because db/ sits below base/ and logs its own swallowed failures.
Q_LOGGING_CATEGORY(lcDb, "tallymoor.db")

namespace db {

namespace {

void swallowed(const char* where, const DatabaseError& failure) {
    qCWarning(lcDb).noquote() << failure.describe(where);
}

Database::FailureHandler& failureHandler() {
    static Database::FailureHandler handler;
    return handler;
}

// Connections are opened on several threads (each worker opens its own).
std::atomic<quint64> openings{0};

// What the system says when the disk under a file went away (a removable
// disk pulled out, a network folder disconnected) rather than failed on the
// file's bytes.
bool diskGone(int systemErrno) {
    switch (systemErrno) {
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ENOTCONN:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOLINK:
    case ECOMM:
        return true;
    default:
        return false;
    }
}

std::function<void(const QString&)>& misuseHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

}  // namespace

FailureKind classifyFailure(int code, int systemErrno) {
    switch (code) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        // The file's own bytes could not be read whole, unless the disk they
        // are on went away or memory ran out.
        if (diskGone(systemErrno))
            return FailureKind::DiskUnavailable;
        return systemErrno == ENOMEM ? FailureKind::OutOfMemory : FailureKind::Damage;
    case SQLITE_IOERR_CORRUPTFS:
    case SQLITE_IOERR_DATA:
        return FailureKind::Damage;
    case SQLITE_IOERR_NOMEM:
        return FailureKind::OutOfMemory;
    case SQLITE_IOERR_GETTEMPPATH:
    case SQLITE_CANTOPEN_NOTEMPDIR:
        return FailureKind::NoTemporaryFolder;
    case SQLITE_IOERR_SHMSIZE:
        // The shared-memory file beside the company file could not grow.
        return FailureKind::DiskFull;
    case SQLITE_READONLY_DIRECTORY:
        // The folder may not be changed: SQLite cannot make the log and its
        // index beside the file, without which not even a read is possible.
        return FailureKind::FolderReadOnly;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FailureKind::Damage;
    case SQLITE_NOMEM:
        return FailureKind::OutOfMemory;
    case SQLITE_FULL:
        return FailureKind::DiskFull;
    case SQLITE_IOERR:
        if (systemErrno == ENOSPC || systemErrno == EDQUOT)
            return FailureKind::DiskFull;
        if (systemErrno == ENOMEM)
            return FailureKind::OutOfMemory;
        return FailureKind::DiskUnavailable;
    case SQLITE_CANTOPEN:
        // A file that is not there or may not be opened is the caller's to
        // tell; one that could be opened before, no longer.
        if (systemErrno == ENOENT || systemErrno == EACCES || systemErrno == EPERM || systemErrno == EISDIR)
            return FailureKind::Other;
        return FailureKind::DiskUnavailable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FailureKind::Busy;
    case SQLITE_READONLY:
        return FailureKind::ReadOnly;
    default:
        return FailureKind::Other;
    }
}

DatabaseError::DatabaseError(int code, const QString& message)
    : DatabaseError(code, message, classifyFailure(code)) {}

DatabaseError::DatabaseError(int code, const QString& message, FailureKind kind)
    : std::runtime_error(message.toStdString()), code_(code), message_(message), kind_(kind) {}

bool DatabaseError::isBusy() const {
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString DatabaseError::describe(const char* where) const {
    return QStringLiteral("%1: SQLite error %2: %3").arg(QString::fromUtf8(where)).arg(code_).arg(message_);
}

// ---- Statement cache -----------------------------------------------------

// Idle prepared statements of one open connection, by SQL text. Lookups and
// settings run the same few statements thousands of times in an import, and
// parsing them again each time cost more than running them. A statement in
// use is out of the cache, so two live statements never share one handle.
struct StatementCache {
    static constexpr int kCapacity = 128;
    QHash<QString, sqlite3_stmt*> idle;

    ~StatementCache() { clear(); }
    void clear() {
        for (sqlite3_stmt* stmt : std::as_const(idle))
            sqlite3_finalize(stmt);
        idle.clear();
    }
    sqlite3_stmt* take(const QString& sql) { return idle.take(sql); }
    // False when the statement is not kept and must be finalized.
    bool give(const QString& sql, sqlite3_stmt* stmt) {
        if (idle.size() >= kCapacity || idle.contains(sql))
            return false;
        // Resetting ends any read the statement still held open.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        idle.insert(sql, stmt);
        return true;
    }
};

// ---- Statement -----------------------------------------------------------

Statement::Statement(Database* db, sqlite3_stmt* stmt, const std::shared_ptr<StatementCache>& cache,
                     const QString& sql)
    : db_(db), stmt_(stmt), cache_(cache), sql_(sql) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(other.stmt_),
      hasRow_(other.hasRow_),
      cache_(std::move(other.cache_)),
      sql_(std::move(other.sql_)) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        db_ = other.db_;
        stmt_ = other.stmt_;
        hasRow_ = other.hasRow_;
        cache_ = std::move(other.cache_);
        sql_ = std::move(other.sql_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { release(); }

void Statement::release() {
    if (!stmt_)
        return;
    const auto cache = cache_.lock();
    if (cache && db_)
        db_->waitForAside();
    if (!cache || !cache->give(sql_, stmt_))
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

void Statement::bindCheck(int rc) {
    if (rc != SQLITE_OK) {
        db_->recordError(rc);
        throw db_->lastError();
    }
}

Statement& Statement::bindNull(int index) {
    bindCheck(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bindInt(int index, qint64 value) {
    bindCheck(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bindDouble(int index, double value) {
    bindCheck(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bindText(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    bindCheck(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value) {
    bindCheck(sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bindInt(index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bindInt(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bindDouble(index, value.toDouble());
    case QMetaType::QByteArray:
        return bindBlob(index, value.toByteArray());
    case QMetaType::QDateTime:
        return bindText(index, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QDate:
        return bindText(index, value.toDate().startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return bindText(index, value.toString());
    }
}

Statement& Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Statement::step() {
    // Its connection was closed, or opened on another file, since: what the
    // statement belongs to is gone (an event taken between its steps did
    // it), and the connection under the name is another one.
    if (cache_.expired()) {
        db_->setError(SQLITE_MISUSE, QStringLiteral("No company file is open."));
        throw db_->lastError();
    }
    db_->beginIfNeeded(stmt_);
    if (!hasRow_ && db_->firePlantedFailure(stmt_)) {
        sqlite3_reset(stmt_);
        throw db_->lastError();
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    if (rc == SQLITE_DONE)
        return false;
    db_->recordError(rc, sqlite3_stmt_readonly(stmt_) != 0);
    sqlite3_reset(stmt_);
    throw db_->lastError();
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    db_->waitForAside();
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    hasRow_ = false;
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

int Statement::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Statement::isNull(int column) const {
    return !hasRow_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const {
    if (!hasRow_ || column < 0 || column >= columnCount())
        return {};
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_BLOB:
        return QVariant(blobValue(column));
    case SQLITE_TEXT:
        return QVariant(textValue(column));
    default:
        return {};
    }
}

qint64 Statement::intValue(int column) const {
    if (!hasRow_ || column < 0 || column >= columnCount())
        return 0;
    if (sqlite3_column_type(stmt_, column) == SQLITE_FLOAT)
        return qint64(sqlite3_column_double(stmt_, column));
    return sqlite3_column_int64(stmt_, column);
}

double Statement::doubleValue(int column) const {
    if (!hasRow_ || column < 0 || column >= columnCount())
        return 0.0;
    return sqlite3_column_double(stmt_, column);
}

QString Statement::textValue(int column) const {
    if (!hasRow_ || column < 0 || column >= columnCount())
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::blobValue(int column) const {
    if (!hasRow_ || column < 0 || column >= columnCount())
        return {};
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0)
        return {};
    return QByteArray(static_cast<const char*>(data), size);
}

QVariant Statement::value(const QString& name) const { return value(columnIndex(name)); }
qint64 Statement::intValue(const QString& name) const { return intValue(columnIndex(name)); }
double Statement::doubleValue(const QString& name) const { return doubleValue(columnIndex(name)); }
QString Statement::textValue(const QString& name) const { return textValue(columnIndex(name)); }
QByteArray Statement::blobValue(const QString& name) const { return blobValue(columnIndex(name)); }

QVariant Row::value(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return values.value(i);
    return {};
}

// ---- Database ------------------------------------------------------------

Database::~Database() { close(); }

bool Database::open(const QString& path, Mode mode) {
    // SQLite counts the memory it takes under one lock for every connection
    // of the process: with workers summing rows side by side, the main
    // thread's every statement waited on it. Nothing here reads the count.
    // Set before SQLite starts, which the first opening does.
    static std::once_flag noMemoryCount;
    std::call_once(noMemoryCount, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    close();
    // A connection belongs to the thread that opened it (the main thread's
    // company file, or a worker's own reader), so SQLite's per-call locking
    // would only cost time; checkThread() catches a connection that strays.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        lastErrorCode_ = handle ? sqlite3_errcode(handle) : rc;
        lastErrorMessage_ = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        lastErrorKind_ = handle ? classifyFailure(sqlite3_extended_errcode(handle), sqlite3_system_errno(handle))
                                : classifyFailure(rc);
        sqlite3_close(handle);
        return false;
    }
    db_ = handle;
    owner_ = std::this_thread::get_id();
    path_ = path;
    const char* name = sqlite3_db_filename(db_, "main");
    fileName_ = name ? QString::fromUtf8(name) : QString();
    foldWaiting_ = false;
    mode_ = mode;
    opening_ = ++openings;
    clearError();
    // Taken now, while the name still leads to the file just opened.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        device_ = quint64(info.st_dev);
        inode_ = quint64(info.st_ino);
        fileMode_ = unsigned(info.st_mode) & 07777U;
    }
    busyTimeoutMs_ = kBusyTimeoutMs;
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    // A page cache sized for a ledger of a million rows rather than SQLite's
    // 2 MB: inserts into the indexes of a large file otherwise read most of
    // their pages back from the file. Taken lazily, so small files cost no
    // more. A reader (a worker's connection, kept for the next run when idle)
    // walks its rows once: the system's file cache serves it as well, and a
    // large cache or a mapping of the file would each hold a copy of every
    // page it met for as long as the connection lives, counted in the
    // program's memory several times over.
    sqlite3_exec(db_, mode == Mode::ReadOnly ? "PRAGMA cache_size=-4096" : "PRAGMA cache_size=-32768", nullptr,
                 nullptr, nullptr);
    return true;
}

void Database::setBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
    if (db_)
        sqlite3_busy_timeout(db_, milliseconds);
}

void Database::setInterruptCheck(std::function<bool()> check) {
    interruptCheck_ = std::move(check);
    if (!db_)
        return;
    constexpr int kStepsBetweenChecks = 1000;
    if (interruptCheck_)
        sqlite3_progress_handler(
            db_, kStepsBetweenChecks,
            [](void* self) { return static_cast<Database*>(self)->interruptCheck_() ? 1 : 0; }, this);
    else
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

bool Database::isReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void Database::recordError(int rc, bool read) {
    lastErrorCode_ = db_ ? sqlite3_errcode(db_) : rc;
    if (lastErrorCode_ == 0)
        lastErrorCode_ = rc;
    lastErrorMessage_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
    recordKind(classifyFailure(extended != 0 ? extended : rc, db_ ? sqlite3_system_errno(db_) : 0), read);
}

void Database::recordKind(FailureKind kind, bool read) {
    lastErrorKind_ = kind;
    // Every failed statement passes here: the one place where a file that
    // cannot be read is noticed, whatever the caller then makes of the
    // failure. A write that fails for the machine's sake is its caller's to
    // tell, as any failed write; the file's damage is noticed on any
    // statement.
    if (!DatabaseError::IsUnreadable(kind) || (kind != FailureKind::Damage && !read))
        return;
    ++unreadCount_;
    if (failureHandler())
        failureHandler()(*this, kind, lastErrorCode_, lastErrorMessage_);
}

void Database::setFailureHandler(FailureHandler handler) { failureHandler() = std::move(handler); }

namespace {
Database::CommitGuard& commitGuard() {
    static Database::CommitGuard guard;
    return guard;
}
}  // namespace

void Database::setCommitGuard(CommitGuard guard) { commitGuard() = std::move(guard); }

namespace {
std::function<void(Database&)>& committedHook() {
    static std::function<void(Database&)> hook;
    return hook;
}
}  // namespace

void Database::setCommittedHook(std::function<void(Database& db)> hook) { committedHook() = std::move(hook); }

void Database::beforeCommit(const void* key, std::function<void(Database&)> work) {
    if (!awaitsCommit(key))
        beforeCommit_.emplace_back(key, std::move(work));
}

bool Database::awaitsCommit(const void* key) const {
    return std::any_of(beforeCommit_.begin(), beforeCommit_.end(),
                       [key](const auto& entry) { return entry.first == key; });
}

void Database::setError(int code, const QString& message) { setError(code, message, classifyFailure(code)); }

void Database::setError(int code, const QString& message, FailureKind kind) {
    lastErrorCode_ = code;
    lastErrorMessage_ = message;
    lastErrorKind_ = kind;
}

void Database::clearError() {
    lastErrorCode_ = 0;
    lastErrorMessage_.clear();
    lastErrorKind_ = FailureKind::Other;
}

void Database::beginIfNeeded(sqlite3_stmt* stmt) {
    waitForAside();
    if (!db_ || sqlite3_stmt_readonly(stmt) || !sqlite3_get_autocommit(db_))
        return;
    // Statements that manage transactions themselves or must run outside one.
    const char* sql = sqlite3_sql(stmt);
    if (sql) {
        const QByteArray head = QByteArray(sql).trimmed().left(8).toUpper();
        if (head.startsWith("BEGIN") || head.startsWith("COMMIT") || head.startsWith("END") ||
            head.startsWith("ROLLBACK") || head.startsWith("PRAGMA") || head.startsWith("VACUUM") ||
            head.startsWith("SAVEPOIN") || head.startsWith("RELEASE") || head.startsWith("ATTACH") ||
            head.startsWith("DETACH"))
            return;
    }
    if (!begin())
        throw lastError();
}

bool Database::begin() {
    if (!db_)
        return false;
    waitForAside();
    const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        recordError(rc);
        return false;
    }
    ++transactionsBegun_;
    // What waited for an earlier transaction's commit went with it.
    beforeCommit_.clear();
    return true;
}

void Database::setMisuseHandler(std::function<void(const QString&)> handler) {
    misuseHandler() = std::move(handler);
}

bool Database::refusedInAction(const char* what) {
    if (actionDepth_ == 0)
        return false;
    setError(SQLITE_MISUSE,
             QStringLiteral("A %1 was refused inside another action's transaction.").arg(QString::fromLatin1(what)));
    if (misuseHandler())
        misuseHandler()(lastErrorMessage_);
    else
        qCWarning(lcDb).noquote() << lastErrorMessage_;
    return true;
}

bool Database::firePlantedFailure(sqlite3_stmt* stmt) {
    if (!planted_)
        return false;
    const char* sql = sqlite3_sql(stmt);
    if (!sql || !QString::fromUtf8(sql).contains(planted_->sqlContains, Qt::CaseInsensitive))
        return false;
    if (planted_->skip > 0) {
        --planted_->skip;
        return false;
    }
    const PlantedFailure failure = *planted_;
    if (!failure.lasting)
        planted_.reset();
    if (failure.endsTransaction && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    lastErrorCode_ = failure.code & 0xff;
    lastErrorMessage_ = QString::fromUtf8(sqlite3_errstr(failure.code));
    recordKind(classifyFailure(failure.code, failure.systemErrno), sqlite3_stmt_readonly(stmt) != 0);
    return true;
}

qsizetype Database::idleStatements() const { return cache_ ? cache_->idle.size() : 0; }

void Database::checkThread() const {
    if (isAsideThread())
        return;
    waitForAside();
    Q_ASSERT_X(owner_ == std::this_thread::get_id(), "db::Database",
               "a connection is used only by the thread that opened it");
}

Statement Database::prepare(const QString& sql) {
    checkThread();
    if (!db_) {
        setError(SQLITE_MISUSE, QStringLiteral("No company file is open."));
        throw lastError();
    }
    if (!cache_)
        cache_ = std::make_shared<StatementCache>();
    if (sqlite3_stmt* cached = cache_->take(sql))
        return Statement(this, cached, cache_, sql);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Preparing reads the file's schema.
        recordError(rc, true);
        sqlite3_finalize(stmt);
        throw lastError();
    }
    if (!stmt) {
        // Empty SQL text: nothing to run.
        setError(SQLITE_MISUSE, QStringLiteral("not an SQL statement"));
        throw lastError();
    }
    return Statement(this, stmt, cache_, sql);
}

void Database::execute(const QString& sql, const QVariantList& params) {
    auto st = prepare(sql);
    st.bindAll(params);
    st.run();
}

bool Database::executeScript(const QString& sql) {
    try {
        execute(sql);
        return true;
    } catch (const DatabaseError& e) {
        swallowed("db::Database::executeScript", e);
        return false;
    }
}

std::vector<Row> Database::query(const QString& sql, const QVariantList& params) {
    auto st = prepare(sql);
    st.bindAll(params);
    std::vector<Row> rows;
    QStringList names;
    for (int i = 0; i < st.columnCount(); ++i)
        names << st.columnName(i);
    while (st.step()) {
        Row row;
        row.names = names;
        for (int i = 0; i < names.size(); ++i)
            row.values << st.value(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    auto st = prepare(sql);
    st.bindAll(params);
    if (st.step())
        return st.value(0);
    return {};
}

bool Database::commit() {
    if (!db_)
        return false;
    checkThread();
    if (sqlite3_get_autocommit(db_)) {
        // SQLite ended the transaction itself: its work went with it.
        beforeCommit_.clear();
        commitTurn_ = {};
        return true;
    }
    if (refusedInAction("commit"))
        return false;
    // Taken before it runs: work that writes must not ask for itself again.
    // A failure leaves all of it waiting for the commit tried next.
    auto work = std::exchange(beforeCommit_, {});
    try {
        for (const auto& entry : work)
            entry.second(*this);
    } catch (const DatabaseError&) {
        // The failed statement kept its error on the connection.
        beforeCommit_ = std::move(work);
        return false;
    }
    const bool wrote = sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE;
    if (commitGuard() && wrote && !commitGuard()(*this))
        return false;
    int rc = SQLITE_OK;
    const auto commitAndFold = [&rc, wrote](Database& db) {
        rc = sqlite3_exec(db.db_, "COMMIT", nullptr, nullptr, nullptr);
        // Before the program waits for the user again, whatever becomes of
        // the file's name meanwhile.
        if (rc == SQLITE_OK && (wrote || db.foldWaiting_))
            db.foldLog();
    };
    if (std::function<void()> turn = std::exchange(commitTurn_, {}))
        runAside(commitAndFold, turn);
    else
        commitAndFold(*this);
    if (rc != SQLITE_OK) {
        recordError(rc);
        return false;
    }
    if (committedHook())
        committedHook()(*this);
    return true;
}

bool Database::rollback() {
    if (!db_)
        return false;
    checkThread();
    commitTurn_ = {};
    if (sqlite3_get_autocommit(db_)) {
        beforeCommit_.clear();
        return true;
    }
    if (refusedInAction("rollback"))
        return false;
    beforeCommit_.clear();
    const int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        recordError(rc);
        return false;
    }
    return true;
}

bool Database::abandonTransaction() {
    if (!db_)
        return false;
    checkThread();
    commitTurn_ = {};
    beforeCommit_.clear();
    if (sqlite3_get_autocommit(db_))
        return true;
    const int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        recordError(rc);
        return false;
    }
    return true;
}

ReadScope::ReadScope(Database& db) : db_(db) {
    if (db.db_ && sqlite3_get_autocommit(db.db_))
        began_ = sqlite3_exec(db.db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

ReadScope::~ReadScope() {
    // Only a transaction that stayed a read is ended here.
    if (began_ && db_.db_ && !sqlite3_get_autocommit(db_.db_) &&
        sqlite3_txn_state(db_.db_, nullptr) != SQLITE_TXN_WRITE)
        sqlite3_exec(db_.db_, "COMMIT", nullptr, nullptr, nullptr);
}

bool Database::inTransaction() const {
    // Work given aside may be opening or ending one.
    waitForAside();
    return db_ && !sqlite3_get_autocommit(db_);
}

qint64 Database::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool Database::backupTo(const QString& destinationPath, const std::function<bool()>& keepGoing,
                        const std::function<void(qint64 done, qint64 total)>& moved) {
    if (!db_)
        return false;
    checkThread();
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(destinationPath.toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The copy's failures are of its own file, never the company's.
        setError(dest ? sqlite3_errcode(dest) : rc,
                 dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc)));
        lastErrorKind_ = FailureKind::Other;
        sqlite3_close(dest);
        return false;
    }
    // One snapshot for every step: a read transaction of this connection,
    // held from the first step to the last, keeps other connections' commits
    // from restarting the copy. A transaction already open here is its own
    // snapshot.
    const ReadScope snapshot(*this);
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        recordError(rc, true);
        sqlite3_close(dest);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db_, "main");
    if (!backup) {
        setError(sqlite3_errcode(dest), QString::fromUtf8(sqlite3_errmsg(dest)));
        lastErrorKind_ = FailureKind::Other;
        sqlite3_close(dest);
        return false;
    }
    // A lock held elsewhere is waited for a bounded time, never without end.
    constexpr int kRetryMs = 20;
    int waited = 0;
    bool stopped = false;
    for (;;) {
        rc = sqlite3_backup_step(backup, kBackupPagesPerStep);
        const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        if (rc != SQLITE_OK && (!busy || waited >= kBusyTimeoutMs))
            break;
        if (moved) {
            const qint64 total = sqlite3_backup_pagecount(backup);
            moved(total - sqlite3_backup_remaining(backup), total);
        }
        if (keepGoing && !keepGoing()) {
            stopped = true;
            break;
        }
        if (busy) {
            sqlite3_sleep(kRetryMs);
            waited += kRetryMs;
        } else {
            waited = 0;
        }
    }
    // Unfinished, the copy's writes to the destination are rolled back here.
    sqlite3_backup_finish(backup);
    bool ok = !stopped && rc == SQLITE_DONE;
    // A copy is one file on its own: no write-ahead log beside it.
    if (ok)
        ok = sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (stopped) {
        setError(SQLITE_INTERRUPT, QStringLiteral("The copy was stopped before its end."));
    } else if (!ok) {
        setError(sqlite3_errcode(dest) != SQLITE_OK ? sqlite3_errcode(dest) : rc,
                 sqlite3_errcode(dest) != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(dest))
                                                    : QString::fromUtf8(sqlite3_errstr(rc)));
        lastErrorKind_ = FailureKind::Other;
    }
    sqlite3_close(dest);
    return ok;
}

QStringList Database::tableNames() {
    QStringList names;
    auto st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (st.step())
        names << st.textValue(0);
    return names;
}

QStringList Database::columnNames(const QString& table) {
    QStringList names;
    auto st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    st.bindText(1, table);
    while (st.step())
        names << st.textValue(0);
    return names;
}

}  // namespace db
