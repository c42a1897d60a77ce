// Reports drawn whole on a large company file: a fiscal year's Profit and
// Loss Standard and a Balance Sheet at its end, as the report worker draws
// them into the on-screen picture.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "base/OpenCompany.h"
#include "format/ModCurrency.h"
#include "reports/ReportSettings.h"
#include "reports/THRprocreport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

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

}  // namespace

// Text is measured and drawn with real fonts, which need the GUI application.
int main(int argc, char** argv) { return runBenchmarksWith<QGuiApplication>(argc, argv); }
