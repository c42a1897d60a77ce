#include "controls/ListBoxModel.h"

#include <benchmark/benchmark.h>

// Filling a list of 100,000 five-column rows, one AddRow per row as the
// program's lists fill.
static void BM_ListFill100k(benchmark::State& state) {
    const QStringList cells{QStringLiteral("12345"), QStringLiteral("1/2/2024"), QStringLiteral("Payee"),
                            QStringLiteral("12.50"), QStringLiteral("Memo")};
    for (auto _ : state) {
        ListBoxModel model;
        model.setColumnCount(5);
        for (int i = 0; i < 100000; ++i)
            model.AddRow(cells);
        benchmark::DoNotOptimize(model.ListCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ListFill100k)->Unit(benchmark::kMillisecond);
