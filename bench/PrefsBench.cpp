#include "data/ModPrefs.h"

#include <benchmark/benchmark.h>

// Reading a preferences file with many colour entries: a hand-edited or
// damaged file can hold thousands, and start-up must not stall on it.
static void BM_ReadManyColourEntries(benchmark::State& state) {
    QString text;
    for (int i = 0; i < state.range(0); ++i) {
        const QString tag = QStringLiteral("<AccountColors-%1>").arg(i);
        text += tag + QStringLiteral("10,20,30") + tag + QLatin1Char('\n');
    }
    for (auto _ : state) {
        ModPrefs::ApplyPreferencesText(text);
        benchmark::DoNotOptimize(ModPrefs::AccountColors.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadManyColourEntries)->Arg(1000)->Arg(30000)->Arg(250000)->Unit(benchmark::kMillisecond)->Complexity();
