#include "controls/ListBoxModel.h"
#include "controls/ui/alternatelistbox.h"
#include "support/BenchMain.h"

#include <QApplication>
#include <QHeaderView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 100000;

// Five-column rows as a register list shows them, each with its own number.
const QVector<QStringList>& registerRows() {
    static const QVector<QStringList> rows = [] {
        QVector<QStringList> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            out.append(QStringList{QString::number(i), QStringLiteral("1/2/2024"), QStringLiteral("Payee"),
                                   QStringLiteral("12.50"), QStringLiteral("Memo")});
        return out;
    }();
    return rows;
}

}  // namespace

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

// The same fill into a list box on screen, up to the moment its view has
// heard of every row and painted: what the user waits for when a list of
// 100,000 rows opens.
static void BM_ShownListFill100k(benchmark::State& state) {
    const QVector<QStringList>& rows = registerRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<alternatelistbox>();
        list->setColumnCount(5);
        list->resize(600, 400);
        list->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        for (const QStringList& row : rows)
            list->AddRow(row);
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (list->verticalHeader()->count() != kRows)
            state.SkipWithError("the view did not hear of every row");
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ShownListFill100k)->Unit(benchmark::kMillisecond);

// A list box needs an application.
int main(int argc, char** argv) { return runBenchmarksWith<QApplication>(argc, argv); }
