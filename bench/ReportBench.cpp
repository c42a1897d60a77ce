// Reports drawn whole on a large company file: a fiscal year's Profit and
// Loss Standard and a Balance Sheet at its end, as the report worker draws
// them into the on-screen picture; and the general ledger of a calendar
// year with its items printed to a PDF file, as File > Print does it: its
// time, the longest pass the main thread made meanwhile (how long the window
// could not answer) and the process's peak resident memory during the print.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "base/OpenCompany.h"
#include "format/ModCurrency.h"
#include "reports/ReportPrint.h"
#include "reports/ReportSettings.h"
#include "reports/THRprocreport.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

ReportSettings settingsFor(int type) {
    ReportSettings s;
    s.reporttype = type;
    // The generator's fiscal years start on 1 July.
    s.startdate = QDateTime(QDate(2022, 7, 1), QTime(0, 0));
    s.stopdate = QDateTime(QDate(2023, 6, 30), QTime(0, 0));
    if (type == ReportTypes::BalanceSheet)
        s.startdate = s.stopdate;
    s.currencies = ModCurrency::snapshot();
    s.today = QDate(2025, 6, 30);
    return s;
}

void BM_DrawReport(benchmark::State& state) {
    BenchCompany::company();
    const ReportSettings settings = settingsFor(int(state.range(0)));
    db::Database& db = OpenCompany::instance().db();
    int height = 0;
    for (auto _ : state) {
        ReportRunResult result = THRprocreport::draw(db, settings, 800, {});
        if (result.failure || result.extent.stopped) {
            state.SkipWithError("the report did not draw whole");
            break;
        }
        height = result.extent.mypictheight;
        benchmark::DoNotOptimize(result.picture);
    }
    state.counters["report_height"] = height;
}
BENCHMARK(BM_DrawReport)
    ->ArgName("reporttype")
    ->Arg(ReportTypes::ProfitAndLossStandard)
    ->Arg(ReportTypes::BalanceSheet)
    ->Unit(benchmark::kMillisecond);

// The process's peak resident memory is started again from what it holds now
// (the kernel's "clear_refs" 5), so VmHWM read afterwards is the peak of what
// ran in between.
void restartPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A field of /proc/self/status in megabytes (the kernel gives kB).
double statusMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The main thread's longest pass while `work` runs: a timer asks for a tick
// every few milliseconds; the longest wait between two ticks (or between the
// start, a tick and the end) less the period is how long the thread did not
// come back to its events.
template <typename Work>
double longestMainPassMs(Work&& work) {
    constexpr int kPeriodMs = 5;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(kPeriodMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    work();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return std::max(0.0, longest / 1e6 - kPeriodMs);
}

void BM_PrintGeneralLedgerToPdf(benchmark::State& state) {
    BenchCompany::company();
    ReportSettings settings;
    settings.reporttype = ReportTypes::GeneralLedger;
    settings.DrawEachItem = true;
    settings.startdate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    settings.stopdate = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
    // The report window's own choice: the default currency.
    settings.DisplayedCurrency = ModCurrency::defaultcurrency();
    settings.currencies = ModCurrency::snapshot();
    settings.today = QDate(2025, 6, 30);
    // TALLYMOOR_BENCH_PDF keeps the printout, to be compared with another.
    QTemporaryDir dir;
    ReportPrint::Target target;
    target.pdf.path = qEnvironmentVariable("TALLYMOOR_BENCH_PDF", dir.filePath(QStringLiteral("ledger.pdf")));
    target.pdf.layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                    QPageLayout::Point);
    double longestPass = 0, peak = 0;
    int pages = 0;
    for (auto _ : state) {
        restartPeakMemory();
        ReportPrint::Outcome printed;
        longestPass = std::max(longestPass, longestMainPassMs([&] { printed = ReportPrint::run(settings, target); }));
        peak = std::max(peak, statusMegabytes("VmHWM:"));
        if (printed.failure || printed.cancelled || printed.couldNotBeRead || printed.notWritten) {
            state.SkipWithError("the general ledger was not printed whole");
            break;
        }
        pages = printed.pages;
    }
    state.counters["pages"] = pages;
    state.counters["longest_main_pass_ms"] = longestPass;
    state.counters["peak_resident_MB"] = peak;
    state.counters["pdf_MB"] = QFile(target.pdf.path).size() / 1048576.0;
}
BENCHMARK(BM_PrintGeneralLedgerToPdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// Text is measured and drawn with real fonts, which need the GUI application.
int main(int argc, char** argv) { return runBenchmarksWith<QGuiApplication>(argc, argv); }
