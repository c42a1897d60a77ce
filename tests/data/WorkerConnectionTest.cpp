#include "base/BackgroundJob.h"

#include "app/AppCore.h"

#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QFile>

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

}  // namespace
