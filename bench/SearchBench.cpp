// The search on the shared large company file (support/LargeCompany.h): a
// text that finds a month of transactions and one that finds nothing, each
// from the start of the run until every row is in the results list; and the
// results list taking 100,000 rows.

#include "support/BenchMain.h"
#include "support/LargeCompany.h"

#include "controls/ListBoxModel.h"
#include "data/ModYearSplit.h"
#include "mainwindow/THRSearch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Runs one search the way the search page does and fills a list with it.
qint64 searchIntoList(THRSearch& worker, ListBoxModel& list, const QString& text) {
    list.DeleteAllRows();
    worker.MySearchString = text;
    worker.ContactsOnly = false;
    worker.MySearchType = -1;
    worker.SetupToStart();
    worker.Run();
    std::vector<ThreadedSearchRow> rows;
    std::vector<ThreadedSearchRow> contacts;
    for (;;) {
        const bool finished = worker.HasFinishedLoading;
        worker.TakePending(rows, contacts);
        for (const ThreadedSearchRow& row : rows)
            row.AddToListbox(list);
        if (finished)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    list.flushPendingRows();
    return list.ListCount();
}

void BM_Search(benchmark::State& state, const char* text) {
    BenchCompany::company();
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
    THRSearch worker;
    ListBoxModel list;
    list.setColumnCount(2);
    qint64 rows = 0;
    for (auto _ : state)
        rows = searchIntoList(worker, list, QString::fromLatin1(text));
    state.counters["rows"] = double(rows);
    state.counters["transactions"] = double(BenchCompany::transactionCount());
}
BENCHMARK_CAPTURE(BM_Search, month, "2023-03")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, nothing, "no such text")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillResultsList(benchmark::State& state) {
    std::vector<ThreadedSearchRow> rows(100000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].itemType = QStringLiteral("TypeTransaction");
        rows[i].itemID = qint64(i + 1);
        rows[i].AssociatedAccountID = 7;
        rows[i].columns << QStringLiteral("3/%1/2023 - Checking > Rent (Ann Lee)").arg(i % 28 + 1)
                        << QStringLiteral("Memo. Notes");
    }
    ListBoxModel list;
    list.setColumnCount(2);
    for (auto _ : state) {
        state.PauseTiming();
        list.DeleteAllRows();
        state.ResumeTiming();
        for (const ThreadedSearchRow& row : rows)
            row.AddToListbox(list);
        list.flushPendingRows();
    }
    state.counters["rows"] = double(list.ListCount());
}
BENCHMARK(BM_FillResultsList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWith<QCoreApplication>(argc, argv); }
