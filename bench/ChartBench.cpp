// Chart figures on a large company file: "All Expense Dorivori" by month and
// one account's chart, on the open connection and, as a background run does
// it, on a read-only connection opened for the run.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "data/AccountType.h"
#include "db/Database.h"
#include "reports/ThrLoadChart.h"

#include <benchmark/benchmark.h>

namespace {

using BenchCompany::company;

qint64 busiestExpenseAccount() {
    return AppCore::instance()
        .db()
        .scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ? ORDER BY ID LIMIT 1"),
                {AccountTypes::code(AccountType::Expense)})
        .toLongLong();
}

void chart(benchmark::State& state, const QVariant& key, int accountType, bool ownConnection) {
    company();
    ThrLoadChart loader;
    loader.settings = ThrLoadChart::Settings::fromOpenCompany();
    const QString path = AppCore::instance().db().path();
    for (auto _ : state) {
        db::Database own;
        if (ownConnection) {
            if (!own.open(path, db::Database::Mode::ReadOnly)) {
                state.SkipWithError("cannot open the company file read-only");
                return;
            }
            loader.db = &own;
        } else {
            loader.db = &AppCore::instance().db();
        }
        loader.myaccountvar = key;
        loader.mycharttype = 1;  // By Month: Continuous
        loader.AccountType = accountType;
        loader.LoadData(false);
        benchmark::DoNotOptimize(loader.mydataintervalamount.data());
    }
    state.counters["periods"] = double(loader.mydataintervalinfo.size());
}

void BM_ChartAllExpenseByMonth(benchmark::State& state) {
    chart(state, QStringLiteral("allexpense"), 4, state.range(0) != 0);
}
BENCHMARK(BM_ChartAllExpenseByMonth)->ArgName("own_connection")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChartOneAccountByMonth(benchmark::State& state) {
    company();
    chart(state, busiestExpenseAccount(), 4, state.range(0) != 0);
}
BENCHMARK(BM_ChartOneAccountByMonth)->ArgName("own_connection")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
