#include "db/Database.h"
#include "db/SqlFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/StatementThreads.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.rudo"));
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.enableWal());
        db.execute(QStringLiteral("create table T (ID integer NOT NULL PRIMARY KEY, Name varchar, Amount double)"));
        ASSERT_TRUE(db.commit());
    }
    qint64 countFromOtherConnection() {
        db::Database other;
        EXPECT_TRUE(other.open(path, db::Database::Mode::ReadOnly));
        return other.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong();
    }
    QTemporaryDir dir;
    QString path;
    db::Database db;
};

TEST_F(DatabaseTest, WritesStayPendingUntilCommit) {
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("a")});
    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(db.lastInsertRowId(), 1);
    EXPECT_EQ(countFromOtherConnection(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(), 1);
    ASSERT_TRUE(db.commit());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(countFromOtherConnection(), 1);
}

TEST_F(DatabaseTest, RollbackUndoesEverythingSinceTheLastCommit) {
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("kept")});
    ASSERT_TRUE(db.commit());
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("a")});
    db.execute(QStringLiteral("UPDATE T SET Name = ?"), {QStringLiteral("changed")});
    ASSERT_TRUE(db.rollback());
    const auto rows = db.query(QStringLiteral("SELECT Name FROM T"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("name")).toString(), QStringLiteral("kept"));
    // Reading alone never opens a transaction.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DatabaseTest, ClosingDiscardsPendingWrites) {
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("a")});
    db.close();
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(), 0);
}

TEST_F(DatabaseTest, ValuesAreBoundNotJoined) {
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    db.execute(QStringLiteral("INSERT INTO T (Name, Amount) VALUES (?, ?)"), {hostile, 1.5});
    auto st = db.prepare(QStringLiteral("SELECT Name, Amount FROM T WHERE Name = ?"));
    st.bindText(1, hostile);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.textValue(QStringLiteral("Name")), hostile);
    EXPECT_DOUBLE_EQ(st.doubleValue(1), 1.5);
    // A column the row lacks reads as the empty value of its kind.
    EXPECT_EQ(st.textValue(QStringLiteral("Missing")), QString());
    EXPECT_EQ(st.intValue(QStringLiteral("Missing")), 0);
    EXPECT_FALSE(st.step());
    EXPECT_TRUE(db.tableNames().contains(QStringLiteral("T")));
}

TEST_F(DatabaseTest, FailuresKeepSqliteCodeAndMessage) {
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO Nowhere VALUES (1)")), db::DatabaseError);
    EXPECT_EQ(db.errorCode(), SQLITE_ERROR);
    EXPECT_EQ(db.errorMessage(), QStringLiteral("no such table: Nowhere"));
    db.execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    try {
        db.execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        FAIL() << "duplicate key accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(db.errorCode(), SQLITE_CONSTRAINT);
    }
    EXPECT_FALSE(db.executeScript(QStringLiteral("alter table T add column Name varchar")));
}

TEST_F(DatabaseTest, ReadOnlyConnectionCannotWrite) {
    db::Database reader;
    ASSERT_TRUE(reader.open(path, db::Database::Mode::ReadOnly));
    EXPECT_THROW(reader.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')")), db::DatabaseError);
    EXPECT_FALSE(reader.open(dir.filePath(QStringLiteral("absent.rudo")), db::Database::Mode::ReadWrite));
    EXPECT_NE(reader.errorCode(), 0);
}

TEST_F(DatabaseTest, BackupCopiesCommittedRowsOfAnOpenFile) {
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("a")});
    ASSERT_TRUE(db.commit());
    const QString copy = dir.filePath(QStringLiteral("copy.tymb"));
    ASSERT_TRUE(db.backupTo(copy));
    db::Database other;
    ASSERT_TRUE(other.open(copy, db::Database::Mode::ReadOnly));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT Name FROM T")).toString(), QStringLiteral("a"));
}

// The copy a worker makes from its own connection goes in steps while the
// writer commits: it holds the rows as they were when it began, and it
// stops between two steps when asked, holding nothing.
TEST_F(DatabaseTest, ABackupInStepsIsOneSnapshotAndStopsWhenAsked) {
    for (int i = 0; i < 2000; ++i)
        db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QString(1000, QLatin1Char('x'))});
    ASSERT_TRUE(db.commit());
    db::Database reader;
    ASSERT_TRUE(reader.open(path, db::Database::Mode::ReadOnly));
    const QString copy = dir.filePath(QStringLiteral("copy.tymb"));
    int steps = 0;
    ASSERT_TRUE(reader.backupTo(copy, [&] {
        if (++steps == 1) {
            db.execute(QStringLiteral("DELETE FROM T"));
            EXPECT_TRUE(db.commit());
        }
        return true;
    }));
    EXPECT_GT(steps, 1);
    {
        db::Database copied;
        ASSERT_TRUE(copied.open(copy, db::Database::Mode::ReadOnly));
        EXPECT_EQ(copied.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(), 2000);
        EXPECT_EQ(copied.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    const QString stopped = dir.filePath(QStringLiteral("stopped.tymb"));
    EXPECT_FALSE(db.backupTo(stopped, [] { return false; }));
    EXPECT_EQ(db.errorCode(), SQLITE_INTERRUPT);
    db::Database empty;
    ASSERT_TRUE(empty.open(stopped, db::Database::Mode::ReadOnly));
    EXPECT_TRUE(empty.tableNames().isEmpty());
}

// Statements are kept and handed out again by SQL text: a reused one starts
// from its first row with no value of its last use, one left half-read never
// holds the file, and two alive at once never share a handle.
TEST_F(DatabaseTest, ReusedStatementsStartAfresh) {
    for (const char* name : {"a", "b", "c"})
        db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QString::fromLatin1(name)});
    ASSERT_TRUE(db.commit());
    const QString sql = QStringLiteral("SELECT Name FROM T WHERE ID >= ? ORDER BY ID");
    {
        auto halfRead = db.prepare(sql);
        halfRead.bindInt(1, 2);
        ASSERT_TRUE(halfRead.step());
        EXPECT_EQ(halfRead.textValue(0), QStringLiteral("b"));
    }
    // The half-read statement left no read open: another connection writes.
    {
        db::Database other;
        ASSERT_TRUE(other.open(path));
        other.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('d')"));
        ASSERT_TRUE(other.commit());
    }
    auto first = db.prepare(sql);
    EXPECT_FALSE(first.step()) << "the last use's value is still bound";  // ID >= NULL matches nothing
    first.reset();
    first.bindInt(1, 1);
    auto second = db.prepare(sql);
    second.bindInt(1, 3);
    QStringList fromFirst, fromSecond;
    while (first.step()) fromFirst << first.textValue(0);
    while (second.step()) fromSecond << second.textValue(0);
    EXPECT_EQ(fromFirst, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(fromSecond, (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_F(DatabaseTest, AReadScopeEndsItsReadButKeepsAWritePending) {
    {
        db::ReadScope reads(db);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(), 0);
    }
    EXPECT_FALSE(db.inTransaction());
    {
        db::ReadScope reads(db);
        db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('w')"));
    }
    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(countFromOtherConnection(), 0);
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(countFromOtherConnection(), 1);
}

TEST_F(DatabaseTest, AStatementOutlivingItsConnectionIsNotReused) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM T");
    auto kept = db.prepare(sql);
    db.close();
    ASSERT_TRUE(db.open(path));
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')"));
    ASSERT_TRUE(db.commit());
    kept = db.prepare(QStringLiteral("SELECT Name FROM T"));
    EXPECT_EQ(db.scalar(sql).toLongLong(), 1);
    ASSERT_TRUE(kept.step());
    EXPECT_EQ(kept.textValue(0), QStringLiteral("x"));
}

}  // namespace

// The file moved alone into another folder, its log left behind with a
// commit in it: the connection goes on at the new place with the same
// opening, and the file there holds the commit on its own. Never while a
// transaction is under way or a caller still holds one of its statements,
// which would go on with the connection left behind.
TEST_F(DatabaseTest, AFileMovedAloneIsOpenedAgainWhereItIsWithItsLogFoldedIn) {
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('kept')"));
    ASSERT_TRUE(db.commit());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Moved")));
    const QString moved = dir.filePath(QStringLiteral("Moved/t.rudo"));
    ASSERT_TRUE(QFile::rename(path, moved));
    const quint64 opening = db.opening();

    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('pending')"));
    EXPECT_FALSE(db.reopenAt(moved)) << "a transaction under way";
    ASSERT_TRUE(db.rollback());
    {
        auto held = db.prepare(QStringLiteral("SELECT Name FROM T"));
        EXPECT_FALSE(db.reopenAt(moved)) << "a statement held";
    }
    EXPECT_FALSE(db.reopenAt(dir.filePath(QStringLiteral("t.rudo")))) << "a name that no longer leads to it";

    ASSERT_TRUE(db.reopenAt(moved));
    EXPECT_EQ(db.path(), moved);
    EXPECT_EQ(db.opening(), opening);
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0) << "nothing left in the log behind";
    db::Database alone;
    ASSERT_TRUE(alone.open(moved, db::Database::Mode::ReadOnly));
    EXPECT_EQ(alone.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    alone.close();
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('after')"));
    ASSERT_TRUE(db.commit());
    EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("-wal"))) << "the log beside the file now";
}

// Every commit that wrote folds the log into the file and empties it before
// it returns, so that the file alone (copied by another process, as a
// crash leaves it) holds every commit. A reader of an older commit is not
// waited for: what it needs stays in the log until it lets go, and the next
// fold takes it.
TEST_F(DatabaseTest, ACommitLeavesTheFileWholeByItselfUnlessAnOlderReaderHoldsTheLog) {
    const auto rowsInFileAlone = [this] {
        const QString copy = dir.filePath(QStringLiteral("alone.rudo"));
        QFile::remove(copy);
        // Another process copies it: a handle of this one closed on the file
        // would drop the connection's locks.
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {path, copy}), 0);
        db::Database alone;
        EXPECT_TRUE(alone.open(copy));
        return alone.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
    };
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('a')"));
    ASSERT_TRUE(db.commit());
    EXPECT_TRUE(db.logFolded());
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(rowsInFileAlone(), 1);

    db::Database reader;
    ASSERT_TRUE(reader.open(path, db::Database::Mode::ReadOnly));
    auto reading = reader.prepare(QStringLiteral("SELECT Name FROM T"));
    ASSERT_TRUE(reading.step());
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('b')"));
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(db.commit());
    EXPECT_LT(took.elapsed(), db::Database::kBusyTimeoutMs / 2) << "the reader is not waited for";
    EXPECT_FALSE(db.logFolded());
    EXPECT_FALSE(db.foldLog()) << "still held";
    reading.reset();
    EXPECT_TRUE(db.foldLog());
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(rowsInFileAlone(), 2);
}

// A statement of seconds runs on a thread of its own while the caller takes
// its events: the caller's own use of the connection meanwhile waits for the
// work, which leaves the connection as a statement of the caller's would.
TEST_F(DatabaseTest, WorkRunAsideLeavesTheCallerTurningAndHasTheConnectionToItself) {
    std::thread::id ranOn;
    std::atomic<bool> turned{false};
    int turns = 0;
    qint64 seenByTheTurn = -1;
    db.runAside(
        [&](db::Database& db) {
            ranOn = std::this_thread::get_id();
            db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('first')"));
            // In flight until the caller has turned.
            while (!turned)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('second')"));
        },
        [&] {
            ++turns;
            if (!turned.exchange(true))
                seenByTheTurn = db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong();
        });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_GE(turns, 1);
    EXPECT_EQ(seenByTheTurn, 2) << "the caller's read waited for the work";
    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(countFromOtherConnection(), 0);
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(countFromOtherConnection(), 2);

    EXPECT_THROW(db.runAside([](db::Database& db) { db.execute(QStringLiteral("INSERT INTO Missing VALUES (1)")); },
                             {}),
                 db::DatabaseError);
    EXPECT_TRUE(db.hasError());
    db.clearError();

    // The commit asked aside, and the fold of the log after it; the next
    // commit is the caller's own again.
    StatementThreads threads(db);
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('third')"));
    db.commitAside([] {});
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(threads.byThread(QStringLiteral("COMMIT")).first, QStringList());
    EXPECT_EQ(threads.byThread(QStringLiteral("COMMIT")).second.size(), 1);
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(countFromOtherConnection(), 3);
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('fourth')"));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(threads.byThread(QStringLiteral("COMMIT")).first.size(), 1);
    // A rollback drops it with the transaction.
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('dropped')"));
    db.commitAside([] {});
    ASSERT_TRUE(db.rollback());
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('fifth')"));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(threads.byThread(QStringLiteral("COMMIT")).first.size(), 2);
    EXPECT_EQ(countFromOtherConnection(), 5);
}

TEST_F(DatabaseTest, AFunctionOfOurOwnRunsInsideAStatementAndItsFailureFailsIt) {
    db.execute(QStringLiteral("INSERT INTO T (Name, Amount) VALUES ('ab', 1), (NULL, 2), ('boom', 3)"));
    ASSERT_TRUE(db::defineFunction(db, QStringLiteral("Twice"), 1, [](const db::FunctionArgs& args) {
        if (args.isNull(0))
            return QVariant();
        if (args.textValue(0) == QLatin1String("boom"))
            throw std::runtime_error("no");
        return QVariant(args.textValue(0) + args.textValue(0));
    }));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Twice(Name) FROM T WHERE ID = 1")), QVariant(QStringLiteral("abab")));
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT Twice(Name) FROM T WHERE ID = 2")).isValid());
    // A failure inside the function reaches the caller as a failed statement,
    // and the statement's changes are undone.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE T SET Name = Twice(Name)")), db::DatabaseError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")), QVariant(QStringLiteral("ab")));
    // Defined again, the newer rule holds.
    ASSERT_TRUE(db::defineFunction(db, QStringLiteral("Twice"), 1,
                                  [](const db::FunctionArgs& args) { return QVariant(args.intValue(0) * 2); }));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Twice(Amount) FROM T WHERE ID = 3")).toLongLong(), 6);
}

// Only what says the file's own bytes are bad is its damage; the machine's
// failures (memory, the temporary folder, a full disk or one gone away, a
// lock) are passing, and a statement's own failure is its caller's.
TEST(FailureKinds, OnlyTheFilesOwnFailuresAreDamage) {
    using Kind = db::FailureKind;
    struct Case {
        const char* name;
        int code;
        int systemErrno;
        Kind kind;
    };
    const Case cases[] = {
        {"a corrupt page", SQLITE_CORRUPT, 0, Kind::Damage},
        {"a corrupt index", SQLITE_CORRUPT_INDEX, 0, Kind::Damage},
        {"not a database", SQLITE_NOTADB, 0, Kind::Damage},
        {"a failed read of the file", SQLITE_IOERR_READ, EIO, Kind::Damage},
        {"a short read of the file", SQLITE_IOERR_SHORT_READ, 0, Kind::Damage},
        {"the file system's own check", SQLITE_IOERR_CORRUPTFS, 0, Kind::Damage},
        {"a page's checksum", SQLITE_IOERR_DATA, 0, Kind::Damage},
        {"out of memory", SQLITE_NOMEM, 0, Kind::OutOfMemory},
        {"out of memory in the file layer", SQLITE_IOERR_NOMEM, 0, Kind::OutOfMemory},
        {"a read refused for memory", SQLITE_IOERR_READ, ENOMEM, Kind::OutOfMemory},
        {"no temporary folder", SQLITE_IOERR_GETTEMPPATH, 0, Kind::NoTemporaryFolder},
        {"no temporary folder at opening", SQLITE_CANTOPEN_NOTEMPDIR, 0, Kind::NoTemporaryFolder},
        {"a -shm that cannot grow", SQLITE_IOERR_SHMSIZE, ENOSPC, Kind::DiskFull},
        {"a full disk", SQLITE_FULL, 0, Kind::DiskFull},
        {"a write to a full disk", SQLITE_IOERR_WRITE, ENOSPC, Kind::DiskFull},
        {"a read from a disk pulled out", SQLITE_IOERR_READ, ENODEV, Kind::DiskUnavailable},
        {"a read from a network folder gone", SQLITE_IOERR_READ, ENOTCONN, Kind::DiskUnavailable},
        {"a stale network file", SQLITE_IOERR_FSTAT, ESTALE, Kind::DiskUnavailable},
        {"a -shm that cannot be mapped", SQLITE_IOERR_SHMMAP, EIO, Kind::DiskUnavailable},
        {"a lock the disk refused", SQLITE_IOERR_LOCK, EIO, Kind::DiskUnavailable},
        {"a plain I/O error", SQLITE_IOERR, 0, Kind::DiskUnavailable},
        {"the -wal gone with its folder", SQLITE_CANTOPEN, ENODEV, Kind::DiskUnavailable},
        {"busy", SQLITE_BUSY, 0, Kind::Busy},
        {"busy in recovery", SQLITE_BUSY_RECOVERY, 0, Kind::Busy},
        {"locked", SQLITE_LOCKED, 0, Kind::Busy},
        {"read-only", SQLITE_READONLY, 0, Kind::ReadOnly},
        {"a missing file", SQLITE_CANTOPEN, ENOENT, Kind::Other},
        {"a file without permission", SQLITE_CANTOPEN, EACCES, Kind::Other},
        {"an SQL error", SQLITE_ERROR, 0, Kind::Other},
        {"a constraint", SQLITE_CONSTRAINT_PRIMARYKEY, 0, Kind::Other},
        {"a misuse", SQLITE_MISUSE, 0, Kind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(db::classifyFailure(c.code, c.systemErrno)), int(c.kind));
        // What a caller that catches the failure asks of it.
        EXPECT_EQ(db::DatabaseError(c.code & 0xff, QString(), c.kind).isUnreadable(),
                  c.kind != Kind::Other && c.kind != Kind::ReadOnly);
    }
}

// A failed read is reported with its kind, and counted for the reads that
// watch it; a failed write is its caller's to tell unless it finds the file
// damaged.
TEST_F(DatabaseTest, AReadThatFailsForTheFileOrTheMachineIsReportedWithItsKind) {
    struct Report {
        const db::Database* db;
        db::FailureKind kind;
        int code;
    };
    std::vector<Report> reports;
    db::Database::setFailureHandler([&](const db::Database& on, db::FailureKind kind, int code, const QString&) {
        reports.push_back({&on, kind, code});
    });
    struct Case {
        const char* name;
        QString sql;
        int code;
        bool reported;
        db::FailureKind kind;
    };
    const Case cases[] = {
        {"a read out of memory", QStringLiteral("SELECT Name FROM T"), SQLITE_NOMEM, true,
         db::FailureKind::OutOfMemory},
        {"a read whose -shm cannot grow", QStringLiteral("SELECT Name FROM T"), SQLITE_IOERR_SHMSIZE, true,
         db::FailureKind::DiskFull},
        {"a read of a damaged page", QStringLiteral("SELECT Name FROM T"), SQLITE_CORRUPT, true,
         db::FailureKind::Damage},
        {"a read in a folder where SQLite cannot make its files", QStringLiteral("SELECT Name FROM T"),
         SQLITE_READONLY_DIRECTORY, true, db::FailureKind::FolderReadOnly},
        {"a write to a full disk", QStringLiteral("INSERT INTO T (Name) VALUES ('x')"), SQLITE_FULL, false,
         db::FailureKind::DiskFull},
        {"a write that finds the file damaged", QStringLiteral("INSERT INTO T (Name) VALUES ('x')"),
         SQLITE_CORRUPT, true, db::FailureKind::Damage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const db::ReadWatch watch(db);
        db.plantFailure(db::Database::PlantedFailure{c.sql, c.code});
        try {
            db.execute(c.sql);
            ADD_FAILURE() << "the planted failure did not fire";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(int(e.kind()), int(c.kind));
            EXPECT_EQ(e.code(), c.code & 0xff) << "the code shown is SQLite's primary one";
        }
        EXPECT_EQ(int(db.errorKind()), int(c.kind));
        EXPECT_EQ(watch.failed(), c.reported);
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports[0].db, &db);
            EXPECT_EQ(int(reports[0].kind), int(c.kind));
        }
        db.rollback();
    }
    db::Database::setFailureHandler({});
}

// The turn taken while work runs aside closes the connection, or opens a
// file with it again (an event of the caller's window: a Save As, a switch
// to another company): the close waits for the work and undoes what it left
// pending, and the work's caller stops with one error instead of going on
// against a connection that is no longer its own. A statement of the old
// opening is not run on the new one either.
TEST_F(DatabaseTest, WorkRunAsideStopsItsCallerWhenTheTurnClosesTheConnection) {
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "opened again" : "closed");
        if (!db.isOpen())
            ASSERT_TRUE(db.open(path));
        db.execute(QStringLiteral("DELETE FROM T"));
        db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('kept')"));
        ASSERT_TRUE(db.commit());
        auto fromBefore = db.prepare(QStringLiteral("SELECT Name FROM T"));

        std::atomic<bool> inFlight{false}, closing{false};
        bool gaveUp = false;
        int turns = 0, thrown = 0;
        try {
            db.runAside(
                [&](db::Database& db) {
                    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('half')"));
                    inFlight = true;
                    // Held until the caller's turn has begun the close.
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                    while (!closing && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    gaveUp = !closing;
                    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('rest')"));
                },
                [&] {
                    ++turns;
                    if (!inFlight || closing)
                        return;
                    closing = true;
                    db.close();
                    if (reopen)
                        ASSERT_TRUE(db.open(path));
                });
        } catch (const db::ClosedUnderWork& e) {
            ++thrown;
            EXPECT_EQ(e.message(), QString::fromLatin1(db::Database::kClosedUnderWork));
        }
        ASSERT_FALSE(gaveUp) << "the turn never came while the work ran";
        EXPECT_EQ(thrown, 1);
        EXPECT_GE(turns, 1);
        EXPECT_EQ(db.isOpen(), reopen);
        EXPECT_EQ(db.errorMessage(), QString::fromLatin1(db::Database::kClosedUnderWork));
        EXPECT_THROW(fromBefore.step(), db::DatabaseError);
        if (!reopen)
            ASSERT_TRUE(db.open(path));
        EXPECT_FALSE(db.inTransaction());
        const auto rows = db.query(QStringLiteral("SELECT Name FROM T"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(QStringLiteral("Name")).toString(), QStringLiteral("kept"));
        EXPECT_EQ(countFromOtherConnection(), 1);
    }
}
