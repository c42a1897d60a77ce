// Keys typed in a currency's rate field right after the default currency
// changed, on a copy of the shared large company file
// (support/LargeCompany.h): a new currency is added and made the default,
// then the first currency's rate (the currency of most rows, which the index
// over the rows' currencies leaves out) is typed key by key, as the settings
// page stores it at each key. The stored balances that convert through it
// are recomputed by the program's own workers, their figures stored by the
// main thread as they come.
//
// Measured: each key's own main-thread pass, and the longest pass of the
// main thread (the time between two turns of its event loop) from the first
// key until every figure is stored: what the window would not answer for.
//
//   cmake --build build/release --target RateKeyBench && build/release/bench/RateKeyBench

#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "base/AppServices.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/THRcalculateAccountBalance.h"
#include "format/ModCurrency.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// The longest time between two turns of the main thread's event loop while
// it lives: a timer that asks to run every millisecond.
class LoopWatch {
public:
    LoopWatch() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
        clock_.start();
        timer_.start();
    }
    qint64 longestMs() {
        longest_ = std::max(longest_, clock_.restart());
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Runs the event loop for `ms`.
void runLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until no stored balance is owed (every figure stored).
bool waitUntilSettled() {
    const QDeadlineTimer deadline(600'000);
    while (BalancesPending::IsMarked() || StoredBalanceWorkers::instance().isRunning()) {
        if (deadline.hasExpired())
            return false;
        runLoopFor(20);
    }
    return true;
}

void BM_RateKeysAfterTheDefaultChanged(benchmark::State& state) {
    BenchCompany::company();
    BenchCompany::ScratchCopy copy;
    AppServices::instance().SaveCompanySetting = Globals::SaveCompanySetting;
    const QList<QStringList> before = ModCurrency::currencies();
    const QString defaultBefore = ModCurrency::defaultcurrency();
    QList<QStringList> table = before;
    table.append({QStringLiteral("731846"), QStringLiteral("F"), QStringLiteral("CHF"), QStringLiteral("1.00"),
                  QStringLiteral("0"), {}, {}});
    ModCurrency::setcurrencies(table);
    ModCurrency::setdefaultcurrency(QStringLiteral("731846"));
    ModCurrency::savecurrenciestodb();
    if (!waitUntilSettled())
        std::abort();
    const int spot = ModCurrency::findcurrencyspot(QStringLiteral("CU-1111"));
    // "1.1", "1.15", "1.152" ... as typed: each key a new rate.
    const QList<double> keys{1.1, 1.15, 1.152, 1.1527, 1.15, 1.1, 1.19, 1.195, 1.1, 1.2};
    qint64 longestKey = 0, longestPass = 0;
    double settledMs = 0;
    for (auto _ : state) {
        LoopWatch watch;
        QElapsedTimer all;
        all.start();
        for (const double rate : keys) {
            QElapsedTimer key;
            key.start();
            if (!ModCurrency::setcurrencyrate(spot, rate))
                std::abort();
            ModCurrency::savecurrenciestodb();
            longestKey = std::max(longestKey, key.elapsed());
            // A typist's pace.
            runLoopFor(150);
        }
        if (!waitUntilSettled())
            std::abort();
        settledMs = double(all.elapsed());
        longestPass = std::max(longestPass, watch.longestMs());
    }
    state.counters["longest key ms"] = double(longestKey);
    state.counters["longest main-thread pass ms"] = double(longestPass);
    state.counters["figures stored after ms"] = settledMs;
    state.counters["transactions"] = double(BenchCompany::transactionCount());
    ModCurrency::setcurrencies(before);
    ModCurrency::setdefaultcurrency(defaultBefore);
    AppServices::instance().SaveCompanySetting = nullptr;
}
BENCHMARK(BM_RateKeysAfterTheDefaultChanged)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWith<QCoreApplication>(argc, argv); }
