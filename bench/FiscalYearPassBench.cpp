// The fiscal-year pass a new fiscal start month runs: every transaction's
// fiscal year rewritten, then the year list and the year-start balances
// rebuilt, on the shared large company file (support/LargeCompany.h).
//
//   cmake --build build/bench --target FiscalYearPassBench && build/bench/bench/FiscalYearPassBench

#include "support/LargeCompany.h"
#include "support/WindowWatch.h"

#include "base/Clock.h"
#include "data/CompanySettings.h"
#include "settings/CompanySettingsRules.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void storeStartMonth(int row) {
    if (!Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"),
                                     CompanySettingsRules::monthStartDate(Clock::now(), row)))
        std::abort();
}

// One pass per iteration, each under a start month other than the last.
// The file is left under July, as it was made, for the other benchmarks.
void BM_FiscalYearPassAfterNewStartMonth(benchmark::State& state) {
    BenchCompany::company();
    WindowWatch watch;
    constexpr int july = 6;
    int row = july;
    for (auto _ : state) {
        state.PauseTiming();
        row = row == july ? 0 : july;
        storeStartMonth(row);
        state.ResumeTiming();
        // As the company settings window runs it once the change is
        // confirmed: its waiting window first, Cancel offered until the
        // rows' years are written.
        watch.start();
        watch.showCancellableProgress(QString(), QString());
        if (!CompanySettingsRules::RunFiscalYearPass(QDateTime(), [&watch] { watch.progressCancelTakenAway(); }))
            std::abort();
        watch.hideProgress();
        watch.end();
    }
    if (row != july) {
        storeStartMonth(july);
        if (!CompanySettingsRules::RunFiscalYearPass()) std::abort();
    }
    state.counters["transactions"] = double(BenchCompany::transactionCount());
    state.counters["to the window ms"] = watch.longestToWindowMs();
    state.counters["longest without events ms"] = watch.longestGapMs();
    state.counters["longest ends at % of the command"] = watch.longestGapAtPercent();
    state.counters["moments with events per pass"] = watch.momentsPerCommand();
}
BENCHMARK(BM_FiscalYearPassAfterNewStartMonth)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
