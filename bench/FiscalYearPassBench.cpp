// The fiscal-year pass a new fiscal start month runs: every transaction's
// fiscal year rewritten, then the year list and the year-start balances
// rebuilt, on the shared large company file (support/LargeCompany.h).
//
//   cmake --build build/bench --target FiscalYearPassBench && build/bench/bench/FiscalYearPassBench

#include "support/LargeCompany.h"

#include "base/Clock.h"
#include "base/UiService.h"
#include "data/CompanySettings.h"
#include "settings/CompanySettingsRules.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>

namespace {

void storeStartMonth(int row) {
    if (!Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"),
                                     CompanySettingsRules::monthStartDate(Clock::now(), row)))
        std::abort();
}

// The progress window's part: the pass tells it how far it has come after
// each slice of work, where the real window takes its events. The longest
// time between two such moments (or from the start to the first, or from
// the last to the end) is the longest the window stays without answering.
class PassWatch : public UiService {
public:
    PassWatch() { Ui::install(this); }
    ~PassWatch() override { Ui::install(nullptr); }
    void message(const QString&, const QString&) override {}
    int ask(const QString&, const QString&, const QStringList&, int, int cancelIndex) override { return cancelIndex; }
    void beep() override {}
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QStringList&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return {};
    }
    void showProgress(const QString&, const QString&) override {}
    void hideProgress() override {}
    void progressMoved(qint64, qint64) override { mark(); }

    void start() {
        clock_.start();
        ++passes_;
    }
    // The end of the work is its last moment without events too.
    void mark() {
        longest_ = std::max(longest_, clock_.restart());
        ++moments_;
    }
    double longestMs() const { return double(longest_); }
    double momentsPerPass() const { return passes_ ? double(moments_) / double(passes_) : 0.0; }

private:
    QElapsedTimer clock_;
    qint64 longest_ = 0;
    qint64 moments_ = 0;
    qint64 passes_ = 0;
};

// One pass per iteration, each under a start month other than the last.
// The file is left under July, as it was made, for the other benchmarks.
void BM_FiscalYearPassAfterNewStartMonth(benchmark::State& state) {
    BenchCompany::company();
    PassWatch watch;
    constexpr int july = 6;
    int row = july;
    for (auto _ : state) {
        state.PauseTiming();
        row = row == july ? 0 : july;
        storeStartMonth(row);
        state.ResumeTiming();
        watch.start();
        if (!CompanySettingsRules::RunFiscalYearPass()) std::abort();
        watch.mark();
    }
    if (row != july) {
        storeStartMonth(july);
        if (!CompanySettingsRules::RunFiscalYearPass()) std::abort();
    }
    state.counters["transactions"] = double(BenchCompany::transactionCount());
    state.counters["longest main-thread pass ms"] = watch.longestMs();
    state.counters["moments with events per pass"] = watch.momentsPerPass();
}
BENCHMARK(BM_FiscalYearPassAfterNewStartMonth)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
