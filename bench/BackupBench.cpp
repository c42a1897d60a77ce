// Backups on a large company file: the copy a timed backup makes, and the
// trimming of a folder of a thousand backups.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"

#include "app/Backups.h"
#include "app/THRlimitbackupsize.h"
#include "base/OpenCompany.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_TimedBackupCopy(benchmark::State& state) {
    BenchCompany::company();
    const QString source = OpenCompany::instance().OrdersDB->path();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("RUDO12.12.2026(01.20).tymb"));
    for (auto _ : state) {
        QString error;
        if (!Backups::copyCompanyFile(source, target, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["MB"] = double(QFileInfo(target).size()) / 1048576.0;
}
BENCHMARK(BM_TimedBackupCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void makeBackup(const QDir& dir, int i) {
    QFile f(dir.filePath(QStringLiteral("RUDO%1.tymb").arg(i, 4, 10, QLatin1Char('0'))));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.flush();  // a later flush would stamp the time again
    f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3600), QFileDevice::FileModificationTime);
}

// A thousand backups, the older half deleted by a files limit of 500.
void BM_TrimThousandBackups(benchmark::State& state) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    for (int i = 0; i < 1000; ++i)
        makeBackup(dir, i);
    DiskBackupFolderListing listing;
    for (auto _ : state) {
        THRlimitbackupsize thread(folder.path(), THRlimitbackupsize::Files, 500, listing);
        const QStringList removed = thread.limitsize();
        state.PauseTiming();
        const bool olderHalf = removed.size() == 500;
        for (int i = 0; i < 500; ++i)
            makeBackup(dir, i);
        state.ResumeTiming();
        if (!olderHalf) {
            state.SkipWithError("the older half was not deleted");
            break;
        }
    }
}
BENCHMARK(BM_TrimThousandBackups)->Unit(benchmark::kMillisecond);

}  // namespace
