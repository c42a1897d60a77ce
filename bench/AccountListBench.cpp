// The main window's account list on the large company file.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/AccountListRows.h"

#include <benchmark/benchmark.h>

namespace {

// The whole fill, tree and balances, with no stored balance to answer from:
// every account's balance is summed from its transactions.
void BM_FillWithEveryBalanceComputed(benchmark::State& state) {
    BenchCompany::company();
    db::Database& db = AppCore::instance().db();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db.execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 0"));
        AccountListRows list;
        list.ColumnCount = 1;
        state.ResumeTiming();
        AccountListCommands::rebuildRows(list, QString(), true);
        rows = list.ListCount();
    }
    db.rollback();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FillWithEveryBalanceComputed)->Unit(benchmark::kMillisecond);

// Scrolling 5,000 accounts to the bottom: the positions a paint records.
void BM_LayoutOfFiveThousandAccounts(benchmark::State& state) {
    AccountListRows list;
    list.ColumnCount = 1;
    for (int i = 0; i < 5000; ++i) {
        list.AddRow(QStringLiteral("Account %1").arg(i), false);
        list.setCellTag(list.LastIndex, 0, qint64(i + 1));
        list.additionalrowinfo << qint64(1);
        list.accounttypes << 0;
    }
    list.setCanvasSize(288, 454);
    list.layoutScrollBar();
    list.ScrollAt = list.MaxScrollAt;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.layoutRows());
        benchmark::DoNotOptimize(list.hitRow(10, 400));
    }
}
BENCHMARK(BM_LayoutOfFiveThousandAccounts)->Unit(benchmark::kMicrosecond);

}  // namespace
