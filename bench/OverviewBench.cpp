// The overview run on the shared large company file (support/LargeCompany.h)
// with the clock inside the generated years: from the start until the
// figures are delivered.

#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "base/Clock.h"
#include "mainwindow/THROverview.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

void BM_OverviewRun(benchmark::State& state) {
    BenchCompany::company();
    Clock::pin(QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    THROverview worker;
    for (auto _ : state) {
        worker.SetupToStart();
        worker.Run();
        while (!worker.HasFinishedLoading)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        worker.HasFinishedLoading = false;
    }
    state.counters["accounts"] = double(worker.figures.MyAccountBalances->size());
    state.counters["window_transactions"] = double(worker.figures.NumberOfTransactions);
    Clock::unpin();
}
BENCHMARK(BM_OverviewRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWith<QCoreApplication>(argc, argv); }
