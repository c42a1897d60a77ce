// Companion replies on the shared large company (1,000,000 transactions by
// default): a 10,000-item reply read into the import window's rows with all
// their lookups, and 10,000 new invoices written and committed into a copy.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "companion/CompanionLists.h"
#include "companion/MyBranSyncer.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"

#include <benchmark/benchmark.h>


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

void BM_InvoicesWritten(benchmark::State& state) {
    const QString payload = invoiceReply();
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultincome"), firstAccountOfType(3));
        Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdefaultbank"), firstAccountOfType(0));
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

}  // namespace
