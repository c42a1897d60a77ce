// Balance computation on a large company file.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"
#include "support/WindowWatch.h"

#include "app/AppCore.h"
#include "base/Clock.h"
#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "data/AfterChange.h"
#include "data/BalanceCache.h"
#include "data/BalanceKinds.h"
#include "data/CompanySettings.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "format/ModCurrency.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>

#include <memory>

namespace {

using BenchCompany::Company;
using BenchCompany::company;

void BM_BalanceKind(benchmark::State& state) {
    Company& c = company();
    const int kind = int(state.range(0));
    BalanceCache::CollectingSink sink;  // measure the sum, not the writes
    db::Database& db = AppCore::instance().db();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AccountBalances::CalculateMyBalance(
            db, sink, c.bank, kind, {}, QDateTime(QDate(2023, 1, 1), QTime(0, 0)),
            QDateTime(QDate(2023, 12, 31), QTime(0, 0)), false, QString(), ModYearSplit::AllTime));
        sink.take();
    }
    state.counters["account_rows"] = double(c.rows);
}
BENCHMARK(BM_BalanceKind)
    ->DenseRange(BalanceKinds::Balance, BalanceKinds::LastCalendarYear)
    ->Arg(BalanceKinds::ExplicitRange)
    ->Unit(benchmark::kMillisecond);

void BM_EveryKindOfOneAccount(benchmark::State& state) {
    Company& c = company();
    BalanceCache::CollectingSink sink;
    db::Database& db = AppCore::instance().db();
    for (auto _ : state) {
        for (int kind = BalanceKinds::Balance; kind <= BalanceKinds::LastCalendarYear; ++kind)
            benchmark::DoNotOptimize(AccountBalances::CalculateMyBalance(db, sink, c.bank, kind, {}, {}, {}, true,
                                                                         QString(), ModYearSplit::AllTime));
        benchmark::DoNotOptimize(AccountBalances::CalculateMyBalance(db, sink, c.bank, BalanceKinds::ExplicitRange, {},
                                                                     {}, {}, true, QString(), ModYearSplit::AllTime));
        sink.take();
    }
}
BENCHMARK(BM_EveryKindOfOneAccount)->Unit(benchmark::kMillisecond);

// What the fiscal-year split and a full refresh do: every account's stored
// balance and year starts, written and committed.
void BM_RecomputeEveryAccountsCaches(benchmark::State& state) {
    company();
    db::Database& db = AppCore::instance().db();
    QVector<qint64> ids;
    for (const auto& r : db.query(QStringLiteral("SELECT ID FROM Dorivori")))
        ids << r.values.value(0).toLongLong();
    for (auto _ : state) {
        BalanceCache::DirectSink sink(db, false);
        for (qint64 id : ids)
            AccountBalances::CalculateMyBalance(db, sink, id, BalanceKinds::Balance, {}, {}, {}, false, QString(),
                                                ModYearSplit::EveryYear);
        sink.finish();
    }
    state.counters["accounts"] = double(ids.size());
}
BENCHMARK(BM_RecomputeEveryAccountsCaches)->Unit(benchmark::kMillisecond)->Iterations(3);

// Removing the busiest Bank account (about 40,000 rows on the 1,000,000-row
// file) with its rows and whole splits, as one committed action. Each
// iteration removes from a fresh copy of the file, made while the clock is
// stopped. Argument 0 drops the TransactionsAttachedTo index from the copy,
// as on a file the upgrade has not given it yet.
void BM_RemoveAccount(benchmark::State& state) {
    Company& c = company();
    AppCore& app = AppCore::instance();
    const bool withIndex = state.range(0) != 0;
    // The removal alone: the recalculation it asks for is not measured.
    BenchCompany::NoRecalculation none;
    AfterChange::setRecalculator(&none);
    const QString source = BenchCompany::benchFile();
    const QString copy = source + QStringLiteral(".removal");
    app.db().commit();
    app.OrdersDB->close();
    qint64 removed = 0;
    WindowWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        if (!QFile::copy(source, copy) || !BenchCompany::openCompany(copy))
            std::abort();
        if (!withIndex) {
            app.db().executeScript(QStringLiteral("DROP INDEX IF EXISTS TransactionsAttachedTo"));
            app.db().commit();
        }
        const qint64 before = app.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
        state.ResumeTiming();
        watch.start();
        if (!Globals::RemoveAccount(c.bank))
            std::abort();
        watch.end();
        state.PauseTiming();
        removed = before - app.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
        app.OrdersDB->close();
        state.ResumeTiming();
    }
    QFile::remove(copy);
    AfterChange::setRecalculator(nullptr);
    if (!BenchCompany::openCompany(source))
        std::abort();
    state.counters["account_rows"] = double(c.rows);
    state.counters["rows_removed"] = double(removed);
    state.counters["to the window ms"] = watch.longestToWindowMs();
    state.counters["longest without events ms"] = watch.longestGapMs();
    state.counters["longest ends at % of the command"] = watch.longestGapAtPercent();
}
BENCHMARK(BM_RemoveAccount)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
