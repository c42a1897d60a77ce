// What the balances-pending mark costs: the opening's repair of a file left
// with accounts owed (one account, or the whole file as older files mark it),
// and the mark's share of a register row save, on a copy of the shared large
// company file (support/LargeCompany.h).
//
//   tmbuild --release BalancesPendingBench && build/bench/bench/BalancesPendingBench

#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "base/AppServices.h"
#include "base/UserLocale.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "db/Database.h"
#include "format/ModCurrency.h"
#include "register/RegisterRowSave.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QLocale>

#include <cstdlib>

namespace {

using BenchCompany::company;

// The opening's step on a file marked as a session killed after its rows'
// commit leaves it: argument 0 owes the busiest Bank account alone, 1 the
// whole file.
void BM_OpeningRepair(benchmark::State& state) {
    const qint64 bank = company().bank;
    BenchCompany::ScratchCopy copy;
    const bool whole = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!LedgerAction::Run([&](db::Database& db) {
                if (whole)
                    BalancesPending::Mark(db);
                else
                    BalancesPending::MarkAccounts(db, {bank});
                return true;
            }))
            std::abort();
        state.ResumeTiming();
        if (!BalancesPending::RecomputeIfMarked())
            std::abort();
    }
    if (BalancesPending::IsMarked())
        std::abort();
    state.counters["account_rows"] = double(company().rows);
    state.counters["transactions"] = double(BenchCompany::transactionCount());
}
BENCHMARK(BM_OpeningRepair)->ArgName("whole_file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One register row save of a row of the busiest Bank account, committed.
// Argument 1 is the save as the program makes it, its two accounts owed in
// its commit (both off the list before, so the list is written); 0 is the
// same statements committed without the mark.
void BM_RegisterRowSave(benchmark::State& state) {
    const qint64 bank = company().bank;
    BenchCompany::ScratchCopy copy;
    BenchCompany::NoRecalculation none;
    AfterChange::setRecalculator(&none);
    db::Database& db = AppCore::instance().db();
    const std::vector<db::Row> found =
        db.query(QStringLiteral("SELECT ID, AccountTo FROM Transactions WHERE AccountFrom = ? AND "
                                "TransactionAttachedTo = 0 ORDER BY ID DESC LIMIT 1"),
                 {bank});
    if (found.empty())
        std::abort();
    RegisterRowSave::Row row;
    row.id = found.front().values.value(0).toLongLong();
    row.account = bank;
    row.accountTag = found.front().values.value(1).toLongLong();
    row.date = UserLocale::get().toString(QDate(2025, 3, 1), QLocale::ShortFormat);
    const bool marked = state.range(0) != 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As after the last save's figures were stored.
        if (!LedgerAction::Run([&](db::Database& conn) {
                BalancesPending::Settle(conn, {bank, row.accountTag});
                return true;
            }))
            std::abort();
        row.column5 = QString::number(10 + (++n % 2)) + QStringLiteral(".00");
        state.ResumeTiming();
        if (marked) {
            qint64 year = 0;
            if (RegisterRowSave::Write(row, year, row.accountTag, 2025) != RegisterRowSave::WriteResult::Written)
                std::abort();
        } else if (!LedgerAction::Run([&](db::Database& conn) {
                       if (!conn.scalar(QStringLiteral("SELECT ID FROM Transactions WHERE ID = ?"), {row.id}).isValid())
                           return false;
                       conn.execute(QStringLiteral("UPDATE Transactions SET AccountFrom = ?, AccountTo = ?, Payee = ?, "
                                                   "CheckNumber = ?, Amount = ?, DateCreated = ?, FiscalYear = ?, "
                                                   "Reconciled = ? WHERE ID = ?"),
                                    {row.account, row.accountTag, 0, 0, -row.column5.toDouble(),
                                     QStringLiteral("2025-03-01 00:00:00"), 2025, false, row.id});
                       return true;
                   })) {
            std::abort();
        }
    }
    AfterChange::setRecalculator(nullptr);
}
BENCHMARK(BM_RegisterRowSave)->ArgName("marked")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One action that changes a hundred rows of the busiest Bank account (as a
// reconciliation or a change of many selected rows does), committed: what
// the commit's work on the file costs beside the rows' own writes.
void BM_HundredRowAction(benchmark::State& state) {
    constexpr int kRows = 100;
    const qint64 bank = company().bank;
    BenchCompany::ScratchCopy copy;
    db::Database& db = AppCore::instance().db();
    QVariantList ids;
    for (const db::Row& r : db.query(QStringLiteral("SELECT ID FROM Transactions WHERE AccountFrom = ? AND "
                                                    "TransactionAttachedTo = 0 ORDER BY ID DESC LIMIT ?"),
                                     {bank, kRows}))
        ids << r.values.value(0);
    if (ids.size() != kRows)
        std::abort();
    int n = 0;
    for (auto _ : state) {
        const double amount = -double(10 + (++n % 2));
        if (!LedgerAction::Run([&](db::Database& conn) {
                for (const QVariant& id : std::as_const(ids))
                    conn.execute(QStringLiteral("UPDATE Transactions SET Amount = ?, Reconciled = ? WHERE ID = ?"),
                                 {amount, n % 2 == 0, id});
                return true;
            }))
            std::abort();
    }
}
BENCHMARK(BM_HundredRowAction)->Unit(benchmark::kMicrosecond);

// One key typed in a currency's rate field, as the settings page stores it:
// the table with the new rate written, and the accounts whose figures
// convert through it owed in the same commit (their recomputation, in the
// background, is not measured). Argument 0 is a currency no row is in (a
// new one), 1 the second currency of the file, whose rows most accounts
// hold.
void BM_TypedRateStore(benchmark::State& state) {
    company();
    BenchCompany::ScratchCopy copy;
    BenchCompany::NoRecalculation none;
    AfterChange::setRecalculator(&none);
    // The store the application hands the currency module.
    AppServices::instance().SaveCompanySetting = Globals::SaveCompanySetting;
    const QList<QStringList> before = ModCurrency::currencies();
    const bool held = state.range(0) != 0;
    if (!held) {
        QList<QStringList> table = before;
        table.append({QStringLiteral("731846"), QStringLiteral("F"), QStringLiteral("CHF"), QStringLiteral("1.00"),
                      QStringLiteral("0"), {}, {}});
        ModCurrency::setcurrencies(table);
        ModCurrency::savecurrenciestodb();
    }
    const int spot = held ? ModCurrency::findcurrencyspot(QStringLiteral("CU-2222")) : int(before.size());
    const auto owed = [] { return BalancesPending::MarkedAccounts(AppCore::instance().db()).size(); };
    int n = 0;
    for (auto _ : state) {
        // "1.1" and "1.15" in turn: each store changes the rate.
        if (!ModCurrency::setcurrencyrate(spot, ++n % 2 ? 1.15 : 1.1))
            std::abort();
        ModCurrency::savecurrenciestodb();
    }
    // The accounts the last store left owed (nothing recomputes them here).
    state.counters["accounts owed"] = double(owed());
    ModCurrency::setcurrencies(before);
    ModCurrency::savecurrenciestodb();
    AppServices::instance().SaveCompanySetting = nullptr;
    AfterChange::setRecalculator(nullptr);
}
BENCHMARK(BM_TypedRateStore)->ArgName("rows_in_currency")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
