// The delimited import's split preview of a file of 100,000 lines: the time
// an option of the second step takes, from the click to the list filled.
// The split and the fill take no events, so that time is the window's
// longest time without events. What moves meanwhile is the status line:
// painted a few times a second during the split, and every 500 rows during
// the fill; the longest time with nothing painted on it, from the click to
// the list filled, is the gap counted. Beside a busy loop on every core too:
// the goal is 0.25 s.

#include "support/BenchMain.h"

#include "import/ui/WinImportDelim.h"
#include "controls/ui/LocalizedControls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kRows = 100000;

// Lines as the import bench's delimited file writes them.
QString previewFile(QTemporaryDir& dir) {
    QRandomGenerator rng(20250304);
    QString text = QStringLiteral("To,From,Payee,Amount,Date,Memo\r\n");
    for (int i = 0; i < kRows; ++i)
        text += QStringLiteral("Account %1,Account 00,Payee %2,\"%3\",%4,memo %5\r\n")
                    .arg(1 + rng.bounded(40), 2, 10, QLatin1Char('0'))
                    .arg(rng.bounded(1000))
                    .arg(rng.bounded(100000) / 100.0, 0, 'f', 2)
                    .arg(QDate(2021, 1, 1).addDays(rng.bounded(1400)).toString(QStringLiteral("M/d/yyyy")))
                    .arg(i);
    const QString path = dir.filePath(QStringLiteral("preview.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(text.toUtf8());
    return path;
}

// Each iteration clicks the Semicolon box, which splits the file again and
// fills the list anew (on and off in turn: the comma stays, so the rows are
// the same each time).
void BM_DelimitedPreviewOptionChange(benchmark::State& state) {
    QTemporaryDir dir;
    WinImportDelim::showForFile(1, previewFile(dir), false);
    WinImportDelim* window = WinImportDelim::shared();
    window->delimitercheckbox[2]->setChecked(true);  // the comma
    window->PushButton1->click();                    // to the second step: read, split, filled
    if (window->PagePanel1->currentIndex() != 1)
        state.SkipWithError("no preview");
    QCheckBox* semicolon = window->delimitercheckbox[1];
    window->show();
    QApplication::processEvents();
    // Each paint of the status line while an option change runs.
    struct Paints : QObject {
        QElapsedTimer* clock = nullptr;
        qint64 last = 0;
        qint64 longestGap = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && clock->isValid()) {
                longestGap = std::max(longestGap, clock->elapsed() - last);
                last = clock->elapsed();
            }
            return false;
        }
    };
    QElapsedTimer clock;
    Paints paints;
    paints.clock = &clock;
    window->StatusText->installEventFilter(&paints);
    qint64 longest = 0;
    for (auto _ : state) {
        paints.last = 0;
        clock.start();
        semicolon->click();
        const qint64 took = clock.elapsed();
        longest = std::max(longest, took);
        paints.longestGap = std::max(paints.longestGap, took - paints.last);
        clock.invalidate();
        QApplication::processEvents();
    }
    window->StatusText->removeEventFilter(&paints);
    state.counters["longest without events ms"] = double(longest);
    state.counters["longest without a paint ms"] = double(paints.longestGap);
    state.counters["rows"] = kRows;
    window->close();
}
BENCHMARK(BM_DelimitedPreviewOptionChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWith<QApplication>(argc, argv); }
