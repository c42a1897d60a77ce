#include "base/BackgroundJob.h"

#include "app/AppCore.h"
#include "base/OpenCompany.h"

#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <optional>

namespace {

struct Reading {
    sqlite3* handle = nullptr;
    qint64 value = -1;
};

// Runs one job over the open company file to its end: which connection it
// used and what the query answered.
Reading readOnce(const QString& sql) {
    Reading reading;
    BackgroundJob::Job<bool> job([](bool&&) {});
    job.start([&](BackgroundJob::Context& ctx) {
        reading.handle = ctx.db().handle();
        reading.value = ctx.db().scalar(sql).toLongLong();
        return true;
    });
    job.waitForAll();
    return reading;
}

TEST(WorkerConnectionTest, TheNextRunTakesOverTheConnectionAndSeesWhatWasWrittenMeanwhile) {
    TempCompanyFile file;
    const QString count = QStringLiteral("SELECT COUNT(*) FROM People");
    const Reading first = readOnce(count);
    file.db().execute(QStringLiteral("INSERT INTO People (FirstName) VALUES (?)"), {QStringLiteral("Ada")});
    ASSERT_TRUE(file.db().commit());
    const Reading second = readOnce(count);
    EXPECT_EQ(second.handle, first.handle);
    EXPECT_EQ(second.value, first.value + 1);
}

// A reader kept for the next run holds no map of the file and only a small
// cache: walking a register of a large file once left every page it met in
// the program's memory, once per kept connection.
TEST(WorkerConnectionTest, AKeptReaderHoldsNoMapOfTheFileAndASmallCache) {
    TempCompanyFile file;
    EXPECT_EQ(readOnce(QStringLiteral("PRAGMA mmap_size")).value, 0);
    const qint64 cache = readOnce(QStringLiteral("PRAGMA cache_size")).value;
    // Negative: KiB; at most 4 MB.
    EXPECT_LT(cache, 0);
    EXPECT_GE(cache, -4096);
}

TEST(WorkerConnectionTest, AFilePutInThePlaceOfTheOneReadIsReadAfresh) {
    TempCompanyFile file;
    const QString marker = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Marker'");
    const Reading before = readOnce(marker);
    ASSERT_EQ(before.value, 0);

    const QString other = file.folder() + QStringLiteral("/other.rudo");
    {
        db::Database db;
        ASSERT_TRUE(db.open(other));
        db.execute(QStringLiteral("CREATE TABLE Marker (v)"));
        ASSERT_TRUE(db.commit());
    }
    // Closed behind the workers' back, as a file restored by another program.
    AppCore& app = AppCore::instance();
    app.OrdersDB->close();
    for (const char* end : {"", "-wal", "-shm"})
        QFile::remove(file.path() + QLatin1String(end));
    ASSERT_TRUE(QFile::rename(other, file.path()));
    ASSERT_TRUE(app.OrdersDB->open(file.path()));

    EXPECT_EQ(readOnce(marker).value, 1);
}

// How many of this process's open files are `path`.
int openHandlesTo(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == wanted)
            ++count;
    return count;
}

// The people named Ada in a copy of the company file alone, as a user copies
// or mails it once the company is closed.
qint64 adaInTheFileAlone(const TempCompanyFile& file) {
    const QString copy = file.folder() + QStringLiteral("/alone.rudo");
    QFile::remove(copy);
    if (!QFile::copy(file.path(), copy))
        return -1;
    db::Database copied;
    if (!copied.open(copy, db::Database::Mode::ReadOnly))
        return -1;
    return copied.scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Ada'")).toLongLong();
}

// A run that has read the company file and waits there until released or
// stopped; holding a read, it keeps the commit it saw open meanwhile.
struct HeldReader {
    explicit HeldReader(bool holdingARead) {
        job.start([this, holdingARead](BackgroundJob::Context& ctx) {
            std::optional<db::ReadScope> snapshot;
            if (holdingARead)
                snapshot.emplace(ctx.db());
            ctx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM People"));
            reading = true;
            while (!release && !ctx.cancelled())
                QThread::msleep(5);
            return true;
        });
        while (!reading)
            QThread::msleep(5);
    }
    void end() {
        release = true;
        job.waitForAll();
    }
    std::atomic<bool> reading{false}, release{false};
    BackgroundJob::Job<bool> job{[](bool&&) {}};
};

void commitAda(db::Database& db) {
    db.execute(QStringLiteral("INSERT INTO People (FirstName) VALUES (?)"), {QStringLiteral("Ada")});
    ASSERT_TRUE(db.commit());
}

// A worker still reading when the company closes: the file on disk holds every
// commit (a user may copy it right away), and once the run ends nothing holds
// the closed file open.
TEST(WorkerConnectionTest, ACompanyClosedWhileAWorkerReadsLeavesItsFileWholeAndFree) {
    TempCompanyFile file;
    HeldReader reader(false);
    commitAda(file.db());

    // As the company closes: the workers' idle connections, then the writer.
    BackgroundJob::closeIdleConnections();
    AppCore::instance().OrdersDB->close();
    EXPECT_EQ(adaInTheFileAlone(file), 1);

    reader.end();
    EXPECT_EQ(openHandlesTo(file.path()), 0);
}

// A worker holding a read of an older commit when the company closes: its
// snapshot keeps the last commit out of the file, and a reader that closes
// last cannot fold it in. The close stops the run first, so the file alone
// holds the last commit.
TEST(WorkerConnectionTest, ClosingStopsAReaderOfAnOlderCommitSoTheFileAloneHoldsTheLast) {
    TempCompanyFile file;
    HeldReader reader(true);
    commitAda(file.db());

    EXPECT_TRUE(OpenCompany::instance().CloseCompanyFile());
    EXPECT_FALSE(reader.job.isRunning());
    EXPECT_EQ(adaInTheFileAlone(file), 1);
    reader.end();
    EXPECT_EQ(openHandlesTo(file.path()), 0);
}

// A job a window never gave back may still be running when the application
// object goes; its run is stopped and waited for then, and nothing it had
// found is delivered. Runs started afterwards go on as usual.
TEST(WorkerConnectionTest, StoppingEveryRunEndsThemAllAndDeliversNothing) {
    TempCompanyFile file;
    std::atomic<int> started{0};
    int delivered = 0;
    const auto untilCancelled = [&](BackgroundJob::Context& ctx) {
        ++started;
        while (!ctx.cancelled())
            QThread::msleep(2);
        return true;
    };
    BackgroundJob::Job<bool> first([&](bool&&) { ++delivered; });
    BackgroundJob::Job<bool> second([&](bool&&) { ++delivered; });
    first.start(untilCancelled);
    second.start(untilCancelled);
    while (started < 2)
        QThread::msleep(2);
    BackgroundJob::stopAllRuns();
    EXPECT_FALSE(first.isRunning());
    EXPECT_FALSE(second.isRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, 0);

    EXPECT_EQ(readOnce(QStringLiteral("SELECT 7")).value, 7);
    first.start([](BackgroundJob::Context& ctx) { return !ctx.cancelled(); });
    first.waitForAll();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, 1);
}

// A run that reaches for the file just after it was moved alone (its log left
// under the old name) reads nothing there; it is not shown as a file that
// could not be read but run again where the company followed the file, and
// reads every committed row there, the one still in the log included.
TEST(WorkerConnectionTest, ARunThatFindsTheFileMovedIsRunAgainWhereTheCompanyFollowedIt) {
    TempCompanyFile file;
    commitAda(file.db());
    std::atomic<bool> moved{false};
    std::atomic<int> runs{0};
    QList<std::optional<qint64>> delivered;
    BackgroundJob::Job<std::optional<qint64>> job([&](std::optional<qint64>&& ada) { delivered << ada; });
    job.start([&](BackgroundJob::Context& ctx) -> std::optional<qint64> {
        ++runs;
        while (!moved)
            QThread::msleep(1);
        // As every display reads: a file out of reach is no figure.
        try {
            return ctx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Ada'")).toLongLong();
        } catch (const db::DatabaseError& e) {
            if (!e.isUnreadable())
                throw;
            return std::nullopt;
        }
    });
    const QString away = file.folder() + QStringLiteral("/Moved.rudo");
    ASSERT_TRUE(QFile::rename(file.path(), away));
    moved = true;
    EXPECT_TRUE(waitForWork([&] { return !delivered.isEmpty(); }));
    job.waitForAll();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, (QList<std::optional<qint64>>{1}));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(OpenCompany::instance().OrdersDB->path(), away);
}

}  // namespace
