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

namespace {

// A delimited preview of 50,000 rows and 20 columns, as the import shows it:
// 80-pixel columns in a list narrower than them, so it scrolls sideways.
constexpr int kPreviewRows = 50000;
constexpr int kPreviewColumns = 20;

const QVector<QStringList>& previewRows() {
    static const QVector<QStringList> rows = [] {
        QVector<QStringList> out;
        out.reserve(kPreviewRows);
        for (int i = 0; i < kPreviewRows; ++i) {
            QStringList cells;
            for (int c = 0; c < kPreviewColumns; ++c)
                cells << (c == 1 ? QStringLiteral("Payee %1 of the statement").arg(i) : QString::number(i * 31 + c));
            out.append(cells);
        }
        return out;
    }();
    return rows;
}

// The preview on screen, with the layout's widths (arg 1) or without any
// (arg 0): what the fit itself costs is the difference.
std::unique_ptr<alternatelistbox> shownPreview(bool laidOut) {
    auto list = std::make_unique<alternatelistbox>();
    list->setColumnCount(kPreviewColumns);
    list->setGeometry(0, 0, 539, 236);
    if (laidOut)
        list->setColumnWidths(QList<int>(kPreviewColumns, 80));
    list->show();
    QCoreApplication::processEvents();
    return list;
}

void fillPreview(alternatelistbox& list) {
    for (const QStringList& row : previewRows())
        list.AddRow(row);
    // The rows are told of, then whatever that queued (a fit, a repaint).
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

// Filling the preview, up to the moment its columns are fitted and painted.
static void BM_PreviewFill50k(benchmark::State& state) {
    previewRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shownPreview(state.range(0) != 0);
        state.ResumeTiming();
        fillPreview(*list);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewFill50k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 one-cell changes to the filled preview, each seen through to the
// event loop as a user's edit would be.
static void BM_PreviewCellChanges100(benchmark::State& state) {
    auto list = shownPreview(state.range(0) != 0);
    fillPreview(*list);
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            list->setCell((i * 7) % 40, i % kPreviewColumns, QString::number(round * 100 + i));
            QCoreApplication::processEvents();
        }
        ++round;
    }
}
BENCHMARK(BM_PreviewCellChanges100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 resizes of the filled preview, as a drag of its window's edge sends them.
static void BM_PreviewResizes100(benchmark::State& state) {
    auto list = shownPreview(state.range(0) != 0);
    fillPreview(*list);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            list->resize(539 + (i % 50) * 4, 236);
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_PreviewResizes100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A list box needs an application.
int main(int argc, char** argv) { return runBenchmarksWith<QApplication>(argc, argv); }
