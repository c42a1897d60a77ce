// The main window's search row while a long text is typed into the search
// field: every key relabels the row ("Search "<text>"") and repaints the
// account list at once, which shortens the label to the row's width.
//
// Run with scripts/bench.

#include "controls/LayoutFont.h"
#include "format/Formatters.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "support/BenchMain.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// "memo 1" and letters after it, as typed or pasted into the search field.
QString typedText(int length) {
    QString text = QStringLiteral("memo 1");
    for (int i = 0; text.size() < length; ++i)
        text += QChar(u'a' + i % 26);
    return text.left(length);
}

// The account list as the main window places it, with some accounts under
// the search row, shown.
std::unique_ptr<LBmainwinCanv> shownList() {
    auto list = std::make_unique<LBmainwinCanv>();
    list->ColumnCount = 1;
    for (int i = 0; i < 30; ++i) {
        list->AddRow(QStringLiteral("Account %1").arg(i), false);
        list->setCellTag(list->LastIndex, 0, qint64(i + 1));
        list->additionalrowinfo << qint64(1);
        list->accounttypes << 0;
    }
    list->resize(288, 454);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

}  // namespace

// One key's worth: the search row relabelled with a text of the given length
// and the list repainted.
static void BM_SearchRowRelabel(benchmark::State& state) {
    const int length = int(state.range(0));
    auto list = shownList();
    // Two texts of the same length, so that every round changes the label.
    const QString texts[] = {typedText(length), typedText(length - 1) + QLatin1Char('z')};
    int round = 0;
    for (auto _ : state)
        list->InsertSpecialRow(texts[round++ % 2], QStringLiteral("SEARCHROW"), true);
    state.counters["characters"] = length;
}
BENCHMARK(BM_SearchRowRelabel)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond);

// The whole of the typing as the row sees it: one relabel and repaint per
// key, the text growing from one character to the length given.
static void BM_SearchRowTypedKeyByKey(benchmark::State& state) {
    const int length = int(state.range(0));
    const QString text = typedText(length);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shownList();
        state.ResumeTiming();
        for (int typed = 1; typed <= length; ++typed)
            list->InsertSpecialRow(text.left(typed), QStringLiteral("SEARCHROW"), true);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["characters"] = length;
}
BENCHMARK(BM_SearchRowTypedKeyByKey)->Arg(800)->Iterations(1)->Unit(benchmark::kMillisecond);

// Only the shortening, at about the width of the row's name and in its font.
static void BM_ShortenSearchLabel(benchmark::State& state) {
    const QString label = QStringLiteral("Search \"%1\"").arg(typedText(int(state.range(0))));
    QImage image(288, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(LayoutFont::font(12));
    for (auto _ : state)
        benchmark::DoNotOptimize(Formatters::getstringthatfits(&painter, 230, label, false));
    state.counters["characters"] = double(label.size());
}
BENCHMARK(BM_ShortenSearchLabel)->Arg(800)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The list is a widget: it needs an application.
int main(int argc, char** argv) { return runBenchmarksWith<QApplication>(argc, argv); }
