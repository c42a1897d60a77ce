// IIF and QIF imports of 100,000 transactions (split groups among them, 1,000
// payees, the shared large company's accounts) into a copy of that company:
// reading alone, and the whole import with its one commit.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/LargeCompany.h"

#include "app/AppCore.h"
#include "base/UiService.h"
#include "data/AfterChange.h"
#include "data/NameLookups.h"
#include "import/IIFImport.h"
#include "import/ImportText.h"
#include "import/QIFImport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int kTransactions = 100000;
constexpr int kPayees = 1000;

// Account names of the shared company ("Account 00" ...), read once.
QStringList accountNames() {
    BenchCompany::company();
    QStringList names;
    for (const db::Row& row : AppCore::instance().db().query(QStringLiteral("SELECT Name FROM Dorivori ORDER BY ID")))
        names << row.values[0].toString();
    return names;
}

struct Files {
    QTemporaryDir dir;
    QString iif, qif;
    qint64 iifRows = 0, qifRows = 0;
};

// Every tenth transaction is split in three.
Files& files() {
    static Files f = [] {
        Files out;
        const QStringList accounts = accountNames();
        QRandomGenerator rng(20250301);
        QString iif = QStringLiteral("!TRNS\tDATE\tACCNT\tAMOUNT\n!SPL\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n!ENDTRNS\n");
        QString qif = QStringLiteral("!Type:Bank\n");
        for (int i = 0; i < kTransactions; ++i) {
            const QDate day = QDate(2021, 1, 1).addDays(rng.bounded(1400));
            const QString date = day.toString(QStringLiteral("M/d/yyyy"));
            const QString payee = QStringLiteral("Payee %1").arg(rng.bounded(kPayees));
            const int parts = rng.bounded(10) == 0 ? 3 : 1;
            iif += QStringLiteral("TRNS\t%1\t%2\t0\n").arg(date, accounts[0]);
            qif += QStringLiteral("D%1\nT%2\nP%3\n").arg(date).arg(parts * 12.5).arg(payee);
            for (int p = 0; p < parts; ++p) {
                const QString account = accounts[1 + rng.bounded(int(accounts.size()) - 1)];
                const QString amount = QString::number(rng.bounded(100000) / 100.0, 'f', 2);
                iif += QStringLiteral("SPL\t%1\t%2\t%3\t%4\tmemo %5\n").arg(date, account, payee, amount).arg(i);
                qif += parts == 1 ? QStringLiteral("L%1\nMmemo %2\n").arg(account).arg(i)
                                  : QStringLiteral("S%1\n$%2\nEmemo %3\n").arg(account, amount).arg(i);
                ++out.iifRows;
                ++out.qifRows;
            }
            iif += QStringLiteral("ENDTRNS\n");
            qif += QStringLiteral("^\n");
        }
        out.iif = out.dir.filePath(QStringLiteral("bench.iif"));
        out.qif = out.dir.filePath(QStringLiteral("bench.qif"));
        for (const auto& [path, text] : {std::pair{out.iif, iif}, std::pair{out.qif, qif}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            file.write(text.toUtf8());
        }
        return out;
    }();
    return f;
}

void BM_ParseIIF(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        QString text;
        QStringList lines;
        ImportText::Problem problem;
        IIF::Parsed parsed;
        if (!ImportText::readFile(f.iif, text, problem) || !ImportText::splitLines(text, lines, problem) ||
            !IIF::parse(lines, IIF::Mode::Transactions, parsed, problem))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(parsed.groups.size());
    }
    state.counters["transactions/s"] = benchmark::Counter(double(kTransactions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseIIF)->Unit(benchmark::kMillisecond);

void BM_ParseQIF(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        QString text;
        QStringList lines;
        ImportText::Problem problem;
        QVector<QIF::Record> records;
        if (!ImportText::readFile(f.qif, text, problem) || !ImportText::splitLines(text, lines, problem) ||
            !QIF::parse(lines, records, problem))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(records.size());
    }
    state.counters["transactions/s"] = benchmark::Counter(double(kTransactions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseQIF)->Unit(benchmark::kMillisecond);

// Balances are measured elsewhere; here the recalculation is only noted.
class NoRecalculation : public BalanceRecalculator {
public:
    void recalculate(qint64, qint64) override {}
};

// Each iteration imports into a fresh copy of the shared company.
void importInto(benchmark::State& state, bool qif) {
    const Files& f = files();
    const QString source = BenchCompany::benchFile();
    NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    Globals::setSelectAccountByNamePrompt([](const QString&, int) -> qint64 { return 1; });
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.rudo"));
        BenchCompany::company();
        if (!AppCore::instance().db().backupTo(copy) || !BenchCompany::openCompany(copy))
            std::abort();
        state.ResumeTiming();
        if (qif)
            ModDataDoers::importQIFFile(f.qif, QString());
        else
            ModDataDoers::importQuickBooksFile(f.iif, QString());
        state.PauseTiming();
        const qint64 rows = AppCore::instance().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
        if (rows < BenchCompany::transactionCount() + (qif ? f.qifRows : f.iifRows))
            state.SkipWithError("rows missing");
        BenchCompany::openCompany(source);
        state.ResumeTiming();
    }
    Globals::setSelectAccountByNamePrompt({});
    AfterChange::reset();
    state.counters["transactions/s"] = benchmark::Counter(double(kTransactions), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportIIF(benchmark::State& state) { importInto(state, false); }
void BM_ImportQIF(benchmark::State& state) { importInto(state, true); }
BENCHMARK(BM_ImportIIF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportQIF)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
