// Companion replies on the shared large company (1,000,000 transactions by
// default): a 10,000-item reply read into the import window's rows with all
// their lookups, and 10,000 new invoices written and committed into a copy;
// each also as the user meets it, with its waiting windows timed
// (support/WindowWatch.h), and a currency reply that changes a rate.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"
#include "support/WindowWatch.h"

#include "app/AppCore.h"
#include "companion/CompanionLists.h"
#include "companion/CompanionSeams.h"
#include "companion/MyBranSyncer.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>


namespace {

constexpr int kItems = 10000;

qint64 firstAccountOfType(int type) {
    return AppCore::instance()
        .db()
        .scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ? ORDER BY ID LIMIT 1"), {type})
        .toLongLong();
}

QString itemReply() {
    QString payload;
    for (int i = 0; i < kItems; ++i) {
        const QString head = QStringLiteral("<POSSIBLTRANSACTIONITEM%1>").arg(i);
        payload += head +
                   QStringLiteral("</ID/>DB%1</ID/></SQLDATE/>2024-%2-%3</SQLDATE/></DESCRIPTION/>Work %1"
                                  "</DESCRIPTION/></AMOUNT/>%4.50</AMOUNT/></CURRENCY/>CU-1</CURRENCY/>"
                                  "</DEBTTYPE/>DT%5</DEBTTYPE/></PAID/>yes</PAID/>")
                       .arg(i)
                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i % 900)
                       .arg(i % 20) +
                   head;
    }
    return payload;
}

QString invoiceReply() {
    QString payload;
    for (int i = 0; i < kItems; ++i)
        payload += QStringLiteral("<POSSIBLTRANSACTIONITEM></ID/>IN%1</ID/></AMOUNT/>%2.25</AMOUNT/>"
                                  "</SQLDATEFROM/>2024-05-%3</SQLDATEFROM/></PAID/>%4</PAID/></MEMO/>Invoice %1</MEMO/>"
                                  "</PAYEEID/>CL%5</PAYEEID/>")
                       .arg(i)
                       .arg(i % 700)
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i % 3 == 0 ? QStringLiteral("YES") : QStringLiteral("no"))
                       .arg(i % 50);
    return payload;
}

void BM_ItemReplyIntoRows(benchmark::State& state) {
    BenchCompany::company();
    Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultincome"), firstAccountOfType(3));
    const QString payload = itemReply();
    for (auto _ : state) {
        const QString refusal = CompanionLists::checkItemReply(payload);
        const auto rows = CompanionLists::items(payload, 1);
        if (!refusal.isEmpty() || rows.size() != kItems)
            state.SkipWithError("reply not read");
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["items/s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ItemReplyIntoRows)->Unit(benchmark::kMillisecond);

// The income and bank accounts an invoice reply is written to, named in the
// open copy as a user names them before a sync.
void nameInvoiceAccounts() {
    Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultincome"), firstAccountOfType(3));
    Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultbank"), firstAccountOfType(0));
}

void BM_InvoicesWritten(benchmark::State& state) {
    const QString payload = invoiceReply();
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        nameInvoiceAccounts();
        const qint64 before = copy.transactionRows();
        MyBranSyncer link;
        state.ResumeTiming();
        link.ProcessInvoiceInformation(payload, QStringLiteral("04"));
        state.PauseTiming();
        const qint64 after = copy.transactionRows();
        if (after != before + kItems)
            state.SkipWithError("invoices missing");
        copy.close();
        state.ResumeTiming();
    }
    AfterChange::reset();
    state.counters["invoices/s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InvoicesWritten)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window counters of a command timed by `watch`: the goals are 0.2 s to
// the window and 0.25 s between two moves, beside a busy loop on every core
// too.
void windowCounters(benchmark::State& state, const WindowWatch& watch) {
    state.counters["to the window ms"] = watch.longestToWindowMs();
    state.counters["longest without events ms"] = watch.longestGapMs();
    state.counters["longest ends at % of the command"] = watch.longestGapAtPercent();
    state.counters["moments with events per reply"] = watch.momentsPerCommand();
}

// A debts reply as it arrives: checked and read into the import window's
// rows under the reading's window, the rows then handed to the window.
void BM_ItemReplyWindow(benchmark::State& state) {
    BenchCompany::company();
    Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultincome"), firstAccountOfType(3));
    const CompanionFrames::Reply reply{"02-DEBTS", itemReply().toUtf8()};
    qsizetype rows = 0;
    CompanionSeams::instance().ShowImportWindow = [&rows](const QString&, int, int, bool,
                                                         const CompanionLists::ReplyRows& read) {
        rows = read.rows.size();
    };
    WindowWatch watch;
    MyBranSyncer link;
    for (auto _ : state) {
        rows = 0;
        watch.start();
        link.handle(reply);
        watch.end();
        if (rows != kItems)
            state.SkipWithError("reply not read");
    }
    CompanionSeams::instance().reset();
    windowCounters(state, watch);
}
BENCHMARK(BM_ItemReplyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// An invoice reply as it arrives: read under the reading's window, then
// written in slices aside under the writing's, into a copy.
void BM_InvoicesWindow(benchmark::State& state) {
    const CompanionFrames::Reply reply{"04-INVOICES", invoiceReply().toUtf8()};
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    WindowWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        nameInvoiceAccounts();
        const qint64 before = copy.transactionRows();
        MyBranSyncer link;
        state.ResumeTiming();
        watch.start();
        link.handle(reply);
        watch.end();
        state.PauseTiming();
        if (copy.transactionRows() != before + kItems)
            state.SkipWithError("invoices missing");
        copy.close();
        state.ResumeTiming();
    }
    AfterChange::reset();
    windowCounters(state, watch);
}
BENCHMARK(BM_InvoicesWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A currency reply, taken while the company takes its rates from the
// companion, that changes the rate of the currency a quarter of the rows are
// in: read, stored, and the balances it moves owed (their recalculation is
// measured elsewhere). Each iteration into a copy.
void BM_CurrencyReplyWindow(benchmark::State& state) {
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    WindowWatch watch;
    qint64 longest = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        ModCurrency::setupdatecurrenciesfrom(1);
        const QByteArray payload = QStringLiteral("<CURRENCY0></ID/>CU-1111</ID/></CHAR/>$</CHAR/></ONLINEID/>USD"
                                                  "</ONLINEID/></EXCHANGE/>1</EXCHANGE/><CURRENCY0>"
                                                  "<CURRENCY1></ID/>CU-2222</ID/></CHAR/>E</CHAR/></ONLINEID/>EUR"
                                                  "</ONLINEID/></EXCHANGE/>%1</EXCHANGE/><CURRENCY1>")
                                       .arg(1.1 + 0.01 * ++round)
                                       .toUtf8();
        MyBranSyncer link;
        state.ResumeTiming();
        watch.start();
        QElapsedTimer handled;
        handled.start();
        link.handle({"CURRENCIES", payload});
        longest = std::max(longest, handled.elapsed());
        watch.end();
        state.PauseTiming();
        if (ModCurrency::currencies().value(1).value(3).isEmpty())
            state.SkipWithError("rates not taken");
        ModCurrency::setupdatecurrenciesfrom(0);
        copy.close();
        state.ResumeTiming();
    }
    AfterChange::reset();
    windowCounters(state, watch);
    // The iteration's time also counts the removal of its copy.
    state.counters["longest reply ms"] = double(longest);
}
BENCHMARK(BM_CurrencyReplyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
