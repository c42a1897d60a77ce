// Opening a company file the way a start with the file named does: the
// program's own opening (upgrade, version check, currencies, the main
// window's lists) up to the main window's first painting, on the offscreen
// platform. The large company file (support/LargeCompany.h) against an empty
// one, the first opening of a large file another program wrote, which has
// none of our indexes yet, and the first opening of a large file the version
// before this one wrote.
//
//   tmbuild --release OpeningBench && build/bench/bench/OpeningBench

#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "app/ui/App.h"
#include "base/BackgroundJob.h"
#include "base/OpenCompany.h"
#include "controls/ListBoxModel.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "data/RowCurrencies.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <vector>

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Notes the main window's first painting after a start.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window && window == WinMain::existing() && window->isVisible())
                painted = true;
        }
        return false;
    }
};

// Lets what the opening started in the background end, closes the main window
// and the company, so that the next opening starts as a new start does: the
// main window and its lists are made again each time.
void closeCompany(int settleMs) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (WinMain* main = WinMain::existing())
        main->hide();
    QCoreApplication::processEvents();
    WinMain::destroyInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppCore& core = AppCore::instance();
    // In the application's order: the workers' idle connections, then the writer.
    BackgroundJob::closeIdleConnections();
    if (core.OrdersDB) {
        core.OrdersDB->commit();
        core.OrdersDB->close();
    }
}

// One start with `file` named, until the main window has painted.
void openToMainWindow(const QString& file) {
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    App::instance()->runStartUp({file});
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    qApp->removeEventFilter(&watch);
}

QString emptyCompany() {
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("Empty.rudo"));
        AppCore::instance().LoadAccountTypes();
        AppCore::instance().LoadCompanySettingDefaults();
        if (!AppCore::instance().LoadDataBase(file, false, false))
            std::abort();
        closeCompany(0);
        return file;
    }();
    return path;
}

QString largeCompany() {
    static const QString path = [] {
        BenchCompany::company();
        closeCompany(0);
        return BenchCompany::benchFile();
    }();
    return path;
}

// The large file as the version before this one left it: its indexes, but
// none of the last IDs its first opening here brings.
QString largeCompanyOfAnOlderVersion() {
    static const QString path =
        BenchCompany::copyBeside(largeCompany(), QStringLiteral("-olderversion"), BenchCompany::takeOutIdMarks);
    return path;
}

// The large file as another program leaves it: the same rows, none of the
// indexes this program adds.
QString largeCompanyWithoutIndexes() {
    static const QString path = BenchCompany::withoutIndexes(largeCompany());
    return path;
}

// The file without indexes as an earlier version left it: the rows of its
// second-currency accounts carry no currency, and the one-time step that
// gives them theirs has not run.
QString largeCompanyWithRowsWithoutCurrency() {
    static const QString path =
        BenchCompany::copyBeside(largeCompanyWithoutIndexes(), QStringLiteral("-rowcurrencies"), [](db::Database& db) {
            db.execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"),
                       {RowCurrencies::kWrittenName});
        });
    return path;
}

// Background work the opening starts on a large file gets this long to end
// before the next opening.
int settleMsFor(const QString& file) { return file == emptyCompany() ? 300 : 4000; }

void BM_OpenCompany(benchmark::State& state, QString (*company)()) {
    const QString file = company();
    // The process's first start also loads what stays loaded for the whole
    // process (fonts, styles, icons): it is left out for both companies alike.
    openToMainWindow(file);
    closeCompany(settleMsFor(file));
    for (auto _ : state) {
        openToMainWindow(file);
        state.PauseTiming();
        closeCompany(settleMsFor(file));
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_OpenCompany, empty, emptyCompany)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_OpenCompany, large, largeCompany)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

// The longest the event loop went without a turn while it was watched: a
// timer due every few milliseconds notes when it fires, and the longest
// time between two firings is the longest the window did not answer.
class LoopWatch {
public:
    LoopWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        clock_.start();
        whole_.start();
        timer_.start();
    }
    void stop() {
        turn();
        timer_.stop();
        elapsed_ = whole_.elapsed();
    }
    double longestMs() const { return double(longest_); }
    // From the last start() to its stop().
    qint64 elapsedMs() const { return elapsed_; }

private:
    void turn() { longest_ = std::max(longest_, clock_.restart()); }
    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer whole_;
    qint64 longest_ = 0;
    qint64 elapsed_ = 0;
};

// When the waiting window first showed, counted from start().
class WaitingWindowWatch : public QObject {
public:
    void start() {
        clock_.start();
        shownMs_ = -1;
    }
    double shownMs() const { return double(shownMs_); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && shownMs_ < 0 &&
            watched->objectName() == QLatin1String("WinProcessYears"))
            shownMs_ = clock_.elapsed();
        return false;
    }

private:
    QElapsedTimer clock_;
    qint64 shownMs_ = -1;
};

// The processor time of the whole process (every thread), in ms.
double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The median of what the iterations measured.
double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh copy of `company` each time: the one-time work runs at every
// iteration. Beside the wall time to the main window's first painting:
// when the waiting window showed (-1: never), the processor time of the
// whole process over the opening, and the longest the main thread went
// without taking events.
void BM_FirstOpening(benchmark::State& state, QString (*company)()) {
    const QString source = company();
    const QString file = scratch().filePath(QStringLiteral("Written elsewhere.rudo"));
    openToMainWindow(emptyCompany());
    closeCompany(settleMsFor(emptyCompany()));
    LoopWatch loop;
    WaitingWindowWatch waiting;
    std::vector<double> toWindow, processor, wall;
    for (auto _ : state) {
        state.PauseTiming();
        // A worker of the last iteration may still be ending; its log and
        // shared memory belong to the old file, and SQLite would lay that
        // log over the new copy.
        for (const char* end : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(end));
        if (!QFile::copy(source, file))
            std::abort();
        qApp->installEventFilter(&waiting);
        state.ResumeTiming();
        waiting.start();
        const double processorBefore = processorMs();
        loop.start();
        openToMainWindow(file);
        loop.stop();
        processor.push_back(processorMs() - processorBefore);
        state.PauseTiming();
        wall.push_back(double(loop.elapsedMs()));
        toWindow.push_back(waiting.shownMs());
        qApp->removeEventFilter(&waiting);
        closeCompany(4000);
        state.ResumeTiming();
    }
    state.counters["longest main-thread pass ms"] = loop.longestMs();
    state.counters["median ms to the waiting window"] = median(toWindow);
    state.counters["median ms to the main window"] = median(wall);
    state.counters["median processor ms"] = median(processor);
}
void BM_FirstOpeningWithoutIndexes(benchmark::State& state) { BM_FirstOpening(state, largeCompanyWithoutIndexes); }
BENCHMARK(BM_FirstOpeningWithoutIndexes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The file without indexes once its opening fields have been counted: the
// same first opening without the once-per-file recount (against
// BM_FirstOpeningWithoutIndexes, which has it to do).
QString largeCompanyWithoutIndexesCounted() {
    static const QString path =
        BenchCompany::copyBeside(largeCompanyWithoutIndexes(), QStringLiteral("-counted"), [](db::Database& db) {
            db.execute(QStringLiteral("INSERT INTO CompanySettings (SettingName, SettingBooleanValue) VALUES (?, 1)"),
                       {BenchCompany::kOpeningFieldsCounted()});
        });
    return path;
}
BENCHMARK_CAPTURE(BM_FirstOpening, withoutIndexesCounted, largeCompanyWithoutIndexesCounted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// The same first opening when the rows of the second-currency accounts are
// still to be given their currency (against BM_FirstOpeningWithoutIndexes,
// whose rows are read as they stand).
BENCHMARK_CAPTURE(BM_FirstOpening, rowsWithoutCurrency, largeCompanyWithRowsWithoutCurrency)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// The large file's first opening after the version before this one wrote
// it: the last IDs are brought, everything else is as at a later opening
// (BM_OpenCompany/large).
BENCHMARK_CAPTURE(BM_FirstOpening, olderVersion, largeCompanyOfAnOlderVersion)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// ---- removing the busiest account

// The large file opened to its main window, then its busiest account (about
// 130,000 rows) removed as the account list's Delete does once the user has
// confirmed, the program's own recalculation started after it: the time the
// removal takes and the longest the main thread went without taking events
// meanwhile. A fresh copy each time.
void BM_RemoveBusiestAccount(benchmark::State& state) {
    const QString source = largeCompany();
    const QString file = scratch().filePath(QStringLiteral("Removal.rudo"));
    const qint64 bank = BenchCompany::company().bank;
    std::vector<double> passes, wall;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* end : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(end));
        if (!QFile::copy(source, file))
            std::abort();
        openToMainWindow(file);
        // What the opening started in the background ends first.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        LoopWatch loop;
        state.ResumeTiming();
        loop.start();
        if (!Globals::RemoveAccount(bank))
            std::abort();
        loop.stop();
        state.PauseTiming();
        passes.push_back(loop.longestMs());
        wall.push_back(double(loop.elapsedMs()));
        closeCompany(4000);
        state.ResumeTiming();
    }
    state.counters["median longest main-thread pass ms"] = median(passes);
    state.counters["median removal ms"] = median(wall);
}
BENCHMARK(BM_RemoveBusiestAccount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- the busiest register in the main window

double megabytes(long kilobytes) { return double(kilobytes) / 1024.0; }

// The process's resident memory now, in kB.
long residentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// A line of /proc/self/status ("RssAnon", "RssFile"), in kB: the heap
// and the file's pages mapped by the readers are told apart.
long statusKilobytes(const char* name) {
    long value = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(name);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, name, length) == 0 && line[length] == ':')
                value = std::atol(line + length + 1);
        std::fclose(f);
    }
    return value;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void waitFor(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// Chooses All Time and the busiest Bank account in the main window's list,
// as a user does, and waits until its register shows every row with its
// running balance.
LBTransactionViewer& showBusiestRegister() {
    WinMain* main = WinMain::existing();
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
    main->ListDorivori->setListIndex(
        AccountListCommands::rowOfAccount(*main->ListDorivori, BenchCompany::company().bank));
    LBTransactionViewer& list = *main->ListTransactions;
    waitFor([&list] {
        return list.mythr && list.mythr->HasEnded() && list.MBalThr && list.MBalThr->HasEnded();
    });
    QCoreApplication::processEvents();
    return list;
}

// Run alone (--benchmark_filter=BM_BusiestRegister) for the peak to be the
// opening's and the register's: the large company opened to its main
// window, then its busiest register (about 130,000 rows) shown for All Time.
void BM_BusiestRegisterPeakMemory(benchmark::State& state) {
    const QString file = largeCompany();
    long opened = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        openToMainWindow(file);
        opened = residentKilobytes();
        rows = showBusiestRegister().rows().ListCount();
    }
    state.counters["MB after opening"] = megabytes(opened);
    state.counters["MB with the register"] = megabytes(residentKilobytes());
    state.counters["peak MB"] = megabytes(peakKilobytes());
    state.counters["heap MB"] = megabytes(statusKilobytes("RssAnon"));
    state.counters["mapped file MB"] = megabytes(statusKilobytes("RssFile"));
    state.counters["register rows"] = double(rows);
    closeCompany(4000);
}
BENCHMARK(BM_BusiestRegisterPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Paging through the busiest register: each iteration moves a page down and
// paints the rows that come into view.
void BM_BusiestRegisterScrolling(benchmark::State& state) {
    openToMainWindow(largeCompany());
    LBTransactionViewer& list = showBusiestRegister();
    QScrollBar* bar = list.verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        list.viewport()->repaint();
        ++pages;
    }
    state.counters["register rows"] = double(list.rows().ListCount());
    closeCompany(4000);
}
BENCHMARK(BM_BusiestRegisterScrolling)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The preferences the opening writes go to a test folder, never the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    return runBenchmarksWith<App>(argc, argv);
}
