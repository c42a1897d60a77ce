// The waiting window of the commands that copy or read a large part of the
// shared large company file (support/LargeCompany.h): a backup by hand and
// exporting the busiest account. Measured as the window sees them: the time
// from the command to its window, and the longest time between two changes
// on it (each a turn where it moves and takes its events), the last one to
// the command's end included.
//
//   cmake --build build/release --target WaitingWindowBench && build/release/bench/WaitingWindowBench

#include "support/LargeCompany.h"

#include "app/Backups.h"
#include "base/UiService.h"
#include "import/AccountExport.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The seam's part of the window: when it shows, and every turn it takes.
class WindowWatch : public UiService {
public:
    explicit WindowWatch(QString file) : file_(std::move(file)) { Ui::install(this); }
    ~WindowWatch() override { Ui::install(nullptr); }
    void message(const QString& text, const QString& why) override { failed = text + QLatin1Char(' ') + why; }
    int ask(const QString&, const QString&, const QStringList&, int, int cancelIndex) override { return cancelIndex; }
    void beep() override {}
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QStringList&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return file_;
    }
    void showProgress(const QString&, const QString&) override { shown(); }
    void showCancellableProgress(const QString&, const QString&) override { shown(); }
    void hideProgress() override { moved(); }
    void progressMoved(qint64, qint64) override { moved(); }

    void start() {
        clock_.start();
        shownAt_ = -1;
    }
    void end() { moved(); }
    double firstWindowMs() const { return double(firstWindow_); }
    double longestGapMs() const { return double(longestGap_); }
    QString failed;

private:
    void shown() {
        shownAt_ = clock_.elapsed();
        firstWindow_ = std::max(firstWindow_, shownAt_);
        last_ = shownAt_;
    }
    void moved() {
        if (shownAt_ < 0)
            return;
        const qint64 now = clock_.elapsed();
        longestGap_ = std::max(longestGap_, now - last_);
        last_ = now;
    }
    QString file_;
    QElapsedTimer clock_;
    qint64 shownAt_ = -1;
    qint64 last_ = 0;
    qint64 firstWindow_ = 0;
    qint64 longestGap_ = 0;
};

void BM_BackupByHandWindow(benchmark::State& state) {
    BenchCompany::company();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Large Backup.tymb"));
    WindowWatch watch(target);
    for (auto _ : state) {
        watch.start();
        ModPrefs::BackupData();
        watch.end();
        if (!watch.failed.isEmpty() || !QFile::exists(target))
            state.SkipWithError(qPrintable(QStringLiteral("no backup: ") + watch.failed));
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.counters["first window ms"] = watch.firstWindowMs();
    state.counters["longest gap ms"] = watch.longestGapMs();
}
BENCHMARK(BM_BackupByHandWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportBusiestAccountWindow(benchmark::State& state) {
    const BenchCompany::Company& company = BenchCompany::company();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Busiest Report"));
    WindowWatch watch(target);
    for (auto _ : state) {
        watch.start();
        const bool written = AccountExport::exporttotext(company.bank, target, QString(), QString());
        watch.end();
        if (!written)
            state.SkipWithError(qPrintable(QStringLiteral("not written: ") + watch.failed));
    }
    state.counters["rows"] = double(company.rows);
    state.counters["first window ms"] = watch.firstWindowMs();
    state.counters["longest gap ms"] = watch.longestGapMs();
}
BENCHMARK(BM_ExportBusiestAccountWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
