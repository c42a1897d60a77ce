// IIF and QIF imports of 100,000 transactions (split groups among them, 1,000
// payees, the shared large company's accounts) into a copy of that company:
// reading alone, and the whole import with its one commit.
//
// The shared large company file (support/LargeCompany.h). Run with scripts/bench.

#include "support/AnsweringUi.h"
#include "support/LargeCompany.h"
#include "support/WindowWatch.h"

#include "app/AppCore.h"
#include "base/UiService.h"
#include "data/AfterChange.h"
#include "data/NameLookups.h"
#include "import/IIFImport.h"
#include "import/ImportText.h"
#include "import/AccountExport.h"
#include "import/BraintreeStatement.h"
#include "import/DelimitedImport.h"
#include "import/PayPalHistory.h"
#include "import/QIFImport.h"
#include "platform/VCardContactSource.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <functional>

namespace {

// Counts transactions, not rows: at one part for nine in ten and three for the rest, the files
// hold about 1.2 rows a transaction, some 120,000, which Files counts as it writes them.
constexpr int kTransactions = 100000;
constexpr int kPayees = 1000;

// Account names of the shared company ("Account 00" ...), read once.
QStringList accountNames() {
    // Called for its effect alone, so that the shared company is there before AppCore's database
    // is asked for its accounts.
    BenchCompany::company();
    QStringList names;
    // The fixed order matters: files() and delimitedText() use the first name as the one common
    // account and pick the others by position, so the same seed gives the same text only while the
    // order holds.
    for (const db::Row& row : AppCore::instance().db().query(QStringLiteral("SELECT Name FROM Dorivori ORDER BY ID")))
        names << row.values[0].toString();
    return names;
}

// Owns the temporary directory, so the two paths are good only as long as this object lives. The
// row counts cover the parts alone, not the TRNS or D lines, and are the least that an import has
// to add.
struct Files {
    QTemporaryDir dir;
    QString iif, qif;
    qint64 iifRows = 0, qifRows = 0;
};

// Every tenth transaction is split in three.
Files& files() {
    // Built by the first caller and kept until the process ends. The benchmarks call files() ahead
    // of their loops, so the building stays out of the measured time.
    static Files f = [] {
        Files out;
        const QStringList accounts = accountNames();
        // A fixed seed writes the same files on every run, so that times from different runs can
        // be compared.
        QRandomGenerator rng(20250301);
        QString iif = QStringLiteral("!TRNS\tDATE\tACCNT\tAMOUNT\n!SPL\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n!ENDTRNS\n");
        QString qif = QStringLiteral("!Type:Bank\n");
        for (int i = 0; i < kTransactions; ++i) {
            const QDate day = QDate(2021, 1, 1).addDays(rng.bounded(1400));
            const QString date = day.toString(QStringLiteral("M/d/yyyy"));
            const QString payee = QStringLiteral("Payee %1").arg(rng.bounded(kPayees));
            // A random draw: three parts come up about once in ten, not at each tenth transaction,
            // which is why the rows are counted below and not worked out from kTransactions.
            const int parts = rng.bounded(10) == 0 ? 3 : 1;
            iif += QStringLiteral("TRNS\t%1\t%2\t0\n").arg(date, accounts[0]);
            qif += QStringLiteral("D%1\nT%2\nP%3\n").arg(date).arg(parts * 12.5).arg(payee);
            for (int p = 0; p < parts; ++p) {
                // Index 0 is the account of the TRNS line, so the parts draw from the rest: with
                // 40 accounts, bounded(39) gives 0 to 38 and the index runs from 1 to 39. At least
                // two accounts are needed.
                const QString account = accounts[1 + rng.bounded(int(accounts.size()) - 1)];
                // Whole cents are drawn and then divided, so 12345 becomes 123.45 and the range is
                // 0.00 to 999.99. It is drawn even where the QIF text leaves it out, so both files
                // come from one sequence of draws.
                const QString amount = QString::number(rng.bounded(100000) / 100.0, 'f', 2);
                iif += QStringLiteral("SPL\t%1\t%2\t%3\t%4\tmemo %5\n").arg(date, account, payee, amount).arg(i);
                // An unsplit QIF record names its account on an L line and takes its amount from
                // the T line above; a split one repeats an S, $ and E line for each part.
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
        // Both texts are complete before either is written. Without QIODevice::Text the line ends
        // go to disk exactly as built, a bare line feed on any platform.
        for (const auto& [path, text] : {std::pair{out.iif, iif}, std::pair{out.qif, qif}}) {
            QFile file(path);
            // There is no benchmark state here to report through, and without its file no
            // benchmark that uses it could measure anything, so the process stops.
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            file.write(text.toUtf8());
        }
        return out;
    }();
    return f;
}

// The time takes in reading the file from disk as well as parsing it. Text and result are declared
// inside the loop, so each iteration starts from empty ones and also pays for freeing them.
void BM_ParseIIF(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        QString text;
        ImportText::Problem problem;
        IIF::Parsed parsed;
        if (!ImportText::readFile(f.iif, text, problem) ||
            !IIF::parse(text, IIF::Mode::Transactions, parsed, problem))
            state.SkipWithError("unreadable");
        // Uses the result, so that the compiler cannot drop the work as unneeded.
        benchmark::DoNotOptimize(parsed.groups.size());
    }
    // The value given is for one iteration; the library multiplies it by the iterations and
    // divides by the time. One pass of 0.5 s would show as 200,000 a second.
    state.counters["transactions/s"] = benchmark::Counter(double(kTransactions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseIIF)->Unit(benchmark::kMillisecond);

void BM_ParseQIF(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        QString text;
        ImportText::Problem problem;
        QVector<QIF::Record> records;
        if (!ImportText::readFile(f.qif, text, problem) || !QIF::parse(text, records, problem))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(records.size());
    }
    state.counters["transactions/s"] = benchmark::Counter(double(kTransactions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseQIF)->Unit(benchmark::kMillisecond);

// Each iteration imports into a fresh copy of the shared company.
void importInto(benchmark::State& state, bool qif) {
    // Fetched ahead of the loop, since the first call writes both files.
    const Files& f = files();
    BenchCompany::NoRecalculation recalc;
    // The recalculator is a local object handed over by address, so AfterChange::reset() has to
    // run before this function returns.
    AfterChange::setRecalculator(&recalc);
    // Every account the import asks about is answered with account 1, so no prompt can halt the
    // run. The picker that was set before is kept and put back after the loop.
    const Globals::AccountPromptPicker before =
        Globals::setSelectAccountByNamePrompt([](const QString&, int) -> qint64 { return 1; });
    for (auto _ : state) {
        state.PauseTiming();
        // Made while the clock is stopped, so copying the company does not count. A fresh copy
        // keeps one iteration's rows from slowing the next or upsetting its row check.
        BenchCompany::ScratchCopy copy;
        state.ResumeTiming();
        if (qif)
            ModDataDoers::importQIFFile(f.qif, QString());
        else
            ModDataDoers::importQuickBooksFile(f.iif, QString());
        state.PauseTiming();
        const qint64 rows = copy.transactionRows();
        // A lower bound: the copy starts with the shared company's rows, and iifRows or qifRows
        // counts the parts only, so further rows written for a transaction do not fail the check.
        if (rows < BenchCompany::transactionCount() + (qif ? f.qifRows : f.iifRows))
            state.SkipWithError("rows missing");
        // Closed by hand while the clock is stopped; the copy's destructor runs at the end of the
        // loop body, when the clock is going again.
        copy.close();
        state.ResumeTiming();
    }
    Globals::setSelectAccountByNamePrompt(before);
    AfterChange::reset();
    state.counters["transactions/s"] = benchmark::Counter(double(kTransactions), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportIIF(benchmark::State& state) { importInto(state, false); }
void BM_ImportQIF(benchmark::State& state) { importInto(state, true); }
// The iterations are fixed because each needs its own copy of the company and a full import; left
// to itself, the library would choose the number from the time one pass takes.
BENCHMARK(BM_ImportIIF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportQIF)->Unit(benchmark::kMillisecond)->Iterations(3);

// An import as a user meets it, from the command to the last row written:
// how long after the command its first window comes up, and the longest
// that a window stays up without taking its events (support/WindowWatch.h).
// Beside a busy loop on every core too: the goals are 0.2 s to the window
// and 0.25 s between two moves. `run` imports into the fresh copy and
// answers whether every row is there.
void windowBench(benchmark::State& state, const std::function<bool(BenchCompany::ScratchCopy&)>& run) {
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    const Globals::AccountPromptPicker before =
        Globals::setSelectAccountByNamePrompt([](const QString&, int) -> qint64 { return 1; });
    // One watch serves all iterations and is read once after the loop, so its figures are for the
    // whole run and not for the last import.
    WindowWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        state.ResumeTiming();
        // The watch and the clock both run across the whole of `run`, so the row counts that a
        // callback makes before and after its import are part of what is measured.
        watch.start();
        const bool whole = run(copy);
        watch.end();
        state.PauseTiming();
        if (!whole)
            state.SkipWithError("rows missing");
        copy.close();
        state.ResumeTiming();
    }
    Globals::setSelectAccountByNamePrompt(before);
    AfterChange::reset();
    state.counters["to the window ms"] = watch.longestToWindowMs();
    state.counters["longest without events ms"] = watch.longestGapMs();
    state.counters["longest ends at % of the command"] = watch.longestGapAtPercent();
    state.counters["moments with events per import"] = watch.momentsPerCommand();
    state.counters["longest with no window ms"] = watch.longestWithoutWindowMs();
}

void BM_ImportIIFWindow(benchmark::State& state) {
    const Files& f = files();
    windowBench(state, [&f](BenchCompany::ScratchCopy& copy) {
        // Counted on the copy itself, so the check rests only on the rows this import adds.
        const qint64 before = copy.transactionRows();
        ModDataDoers::importQuickBooksFile(f.iif, QString());
        return copy.transactionRows() >= before + f.iifRows;
    });
}
// Wall-clock time, because a user waits through disk access and other pauses that CPU time leaves
// out.
BENCHMARK(BM_ImportIIFWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportQIFWindow(benchmark::State& state) {
    const Files& f = files();
    windowBench(state, [&f](BenchCompany::ScratchCopy& copy) {
        const qint64 before = copy.transactionRows();
        ModDataDoers::importQIFFile(f.qif, QString());
        return copy.transactionRows() >= before + f.qifRows;
    });
}
BENCHMARK(BM_ImportQIFWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- payment statements: 100,000 pasted PayPal rows, 100,000 Braintree
// records, parsed and written (a head and a fee part each).

constexpr int kPayments = 100000;

// Five tab-separated columns without a heading line: date, payee, status, gross and fee. The roles
// lists further down name them in this order, so a change to the columns has to be made there too.
const QString& paypalPaste() {
    static const QString text = [] {
        QString out;
        QRandomGenerator rng(20250302);
        for (int i = 0; i < kPayments; ++i)
            out += QStringLiteral("%1\tPayee %2\tCompleted\t$%3 USD\t-$%4 USD\r\n")
                       .arg(QDate(2021, 1, 1).addDays(rng.bounded(1400)).toString(QStringLiteral("MMM d, yyyy")))
                       .arg(rng.bounded(kPayees))
                       .arg(rng.bounded(100000) / 100.0, 0, 'f', 2)
                       .arg(rng.bounded(300) / 100.0, 0, 'f', 2);
        return out;
    }();
    return text;
}

// Each record is ten lines: a month/day line and nine amounts. Only the first amount varies, from
// $0.00 to $999.99.
const QString& braintreePaste() {
    static const QString text = [] {
        QString out;
        QRandomGenerator rng(20250303);
        for (int i = 0; i < kPayments; ++i) {
            // Days stop at 28 so that every month has them, and both numbers are padded to two
            // digits, as in 03/07. The text has no year; writePayments passes 2024 to the import.
            out += QStringLiteral("%1/%2\n").arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0')).arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'));
            out += QStringLiteral("$%1\n(2.50)\n(0.30)\n0.00\n$5.00\n(0.10)\n0.00\n0.00\n102.10\n")
                       .arg(rng.bounded(100000) / 100.0, 0, 'f', 2);
        }
        return out;
    }();
    return text;
}

void BM_ParsePayPal(benchmark::State& state) {
    for (auto _ : state) {
        PayPalHistory::Table table;
        ImportText::Problem problem;
        // The pasted text ends its lines with a carriage return and line feed, so it goes through
        // normaliseLineEnds first, and that step is part of the measured time.
        if (!PayPalHistory::parse(PayPalHistory::normaliseLineEnds(paypalPaste()), table, problem) ||
            table.rows.size() != kPayments)
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(table.rows.size());
    }
    state.counters["rows/s"] = benchmark::Counter(double(kPayments), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParsePayPal)->Unit(benchmark::kMillisecond);

void BM_ParseBraintree(benchmark::State& state) {
    for (auto _ : state) {
        QVector<QStringList> rows;
        ImportText::Problem problem;
        // One row is expected from each ten-line record, so a parser that loses its place among
        // the lines shows up as a wrong count.
        if (!BraintreeStatement::LoadListFromText(braintreePaste(), QStringLiteral("9"), rows, problem) ||
            rows.size() != kPayments)
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows/s"] = benchmark::Counter(double(kPayments), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseBraintree)->Unit(benchmark::kMillisecond);

// Each iteration writes into a fresh copy of the shared company: accounts 1
// to 3 stand for the receiving, income and fees accounts.
void writePayments(benchmark::State& state, bool paypal) {
    // Both pastes are parsed ahead of the loop, whichever is to be written, so that the clock
    // covers the writing alone.
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    PayPalHistory::Table table;
    QVector<QStringList> records;
    ImportText::Problem problem;
    if (!PayPalHistory::parse(paypalPaste(), table, problem) ||
        !BraintreeStatement::LoadListFromText(braintreePaste(), QStringLiteral("9"), records, problem))
        std::abort();
    // One role for each pasted column, by position; None passes over the status column.
    const QStringList roles{"Date", "Payee", "None", "Gross", "Fee"};
    PayPalHistory::Flags flags;
    // The position gives each account its part, so the order must stay receiving, income, fees.
    const std::array<qint64, PaymentImport::kSlots> accounts{1, 2, 3};
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        const qint64 before = copy.transactionRows();
        state.ResumeTiming();
        const bool ok = paypal ? PayPalHistory::doimport(table.rows, roles, flags, accounts)
                               : BraintreeStatement::doimport(records, QStringLiteral("2024"), accounts);
        state.PauseTiming();
        const qint64 rows = copy.transactionRows();
        // Exact, unlike the IIF and QIF check: 100,000 payments must add 200,000 rows, so a row
        // written twice fails as well as one left out. A PayPal fee can be drawn as 0.00, and that
        // payment still has to give two rows.
        if (!ok || rows != before + 2 * kPayments)
            state.SkipWithError("rows missing");
        copy.close();
        state.ResumeTiming();
    }
    AfterChange::reset();
    // Counts rows written, two for each payment, so it is not directly comparable with the
    // payments a second of the parsing benchmarks.
    state.counters["rows/s"] = benchmark::Counter(2.0 * kPayments, benchmark::Counter::kIsIterationInvariantRate);
}

// The PayPal history's last step, from its Import to the last row: the
// amounts and dates read, the rows made ready and written.
void BM_ImportPayPalWindow(benchmark::State& state) {
    // Parsed once, outside windowBench, so that the watch starts at the import and not at the
    // paste.
    PayPalHistory::Table table;
    ImportText::Problem problem;
    if (!PayPalHistory::parse(paypalPaste(), table, problem))
        std::abort();
    const QStringList roles{"Date", "Payee", "None", "Gross", "Fee"};
    const std::array<qint64, PaymentImport::kSlots> accounts{1, 2, 3};
    windowBench(state, [&](BenchCompany::ScratchCopy& copy) {
        const qint64 before = copy.transactionRows();
        return PayPalHistory::doimport(table.rows, roles, PayPalHistory::Flags(), accounts) &&
               copy.transactionRows() == before + 2 * kPayments;
    });
}
BENCHMARK(BM_ImportPayPalWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WritePayPal(benchmark::State& state) { writePayments(state, true); }
void BM_WriteBraintree(benchmark::State& state) { writePayments(state, false); }
BENCHMARK(BM_WritePayPal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteBraintree)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- delimited text: 100,000 lines split as the preview splits them, the
// same lines imported as transactions, and the busiest account exported.

constexpr int kDelimitedRows = 100000;

// Names real accounts of the shared company, with accounts[0] as From on every line and never as
// To. The amounts stand in double quotes, which gives the split a qualifier to deal with.
const QString& delimitedText() {
    static const QString text = [] {
        const QStringList accounts = accountNames();
        QRandomGenerator rng(20250304);
        QString out = QStringLiteral("To,From,Payee,Amount,Date,Memo\r\n");
        for (int i = 0; i < kDelimitedRows; ++i)
            out += QStringLiteral("%1,%2,Payee %3,\"%4\",%5,memo %6\r\n")
                       .arg(accounts[1 + rng.bounded(int(accounts.size()) - 1)], accounts[0])
                       .arg(rng.bounded(kPayees))
                       .arg(rng.bounded(100000) / 100.0, 0, 'f', 2)
                       .arg(QDate(2021, 1, 1).addDays(rng.bounded(1400)).toString(QStringLiteral("M/d/yyyy")))
                       .arg(i);
        return out;
    }();
    return text;
}

// The third place is the comma, the only delimiter switched on. Starting at row 2 passes over the
// heading line that delimitedText() writes first.
DelimitedImport::SplitOptions commaFromRow2() {
    DelimitedImport::SplitOptions options;
    options.delimiters = {false, false, true, false, false};
    options.startRow = 2;
    return options;
}

void BM_SplitDelimited(benchmark::State& state) {
    // Taken before the loop, so that building the text is not timed; choosing the line break,
    // inside the loop, is.
    const QString& text = delimitedText();
    for (auto _ : state) {
        ModDataDoers::TextTable values;
        ImportText::Problem problem;
        if (DelimitedImport::split(text, DelimitedImport::chooseLineBreak(text), commaFromRow2(), values, problem) !=
                DelimitedImport::SplitResult::Split ||
            values.size() != kDelimitedRows + 1)
            state.SkipWithError("not split");
        benchmark::DoNotOptimize(values.size());
    }
    state.counters["rows/s"] = benchmark::Counter(double(kDelimitedRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SplitDelimited)->Unit(benchmark::kMillisecond);

// Answers the direction question with its default.
using ConfirmingUi = AnsweringUi;

void BM_ImportDelimitedTransactions(benchmark::State& state) {
    BenchCompany::NoRecalculation recalc;
    AfterChange::setRecalculator(&recalc);
    // Installed by address, so it must outlive the imports and be taken out again before this
    // function returns.
    ConfirmingUi ui;
    Ui::install(&ui);
    ModDataDoers::TextTable values;
    ImportText::Problem problem;
    // The result is not looked at here: a split that went wrong shows later, when the row check in
    // the loop fails.
    DelimitedImport::split(delimitedText(), QStringLiteral("\r\n"), commaFromRow2(), values, problem);
    DelimitedImport::MappedTable table;
    // The headings tell the import what each column is, so they follow the column order of
    // delimitedText(): its To column becomes Account To, and so on.
    table.headings = {"Account To", "Account From", "Payee", "Amount", "Date", "Memo"};
    for (const QStringList& row : values) {
        QStringList cells;
        for (const QString& field : row)
            cells << DelimitedImport::withoutQualifier(field, 0);
        table.rows << cells;
    }
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany::ScratchCopy copy;
        const qint64 before = copy.transactionRows();
        state.ResumeTiming();
        const auto outcome = DelimitedImport::doimporttransaction(table, {});
        state.PauseTiming();
        const qint64 rows = copy.transactionRows();
        // The split gives one row more than the 100,000 data lines, as BM_SplitDelimited checks,
        // yet exactly 100,000 transactions must come out: the extra row may not become one.
        if (outcome != DelimitedImport::Outcome::Imported || rows != before + kDelimitedRows)
            state.SkipWithError("rows missing");
        copy.close();
        state.ResumeTiming();
    }
    Ui::install(nullptr);
    AfterChange::reset();
    state.counters["transactions/s"] =
        benchmark::Counter(double(kDelimitedRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportDelimitedTransactions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The third step's Import, as the window hands over its mapped table: the
// direction question answers OK.
void BM_ImportDelimitedTransactionsWindow(benchmark::State& state) {
    DelimitedImport::MappedTable table;
    {
        // The split's own table lives only in this block and is freed before the first import,
        // which then works from the mapped table alone.
        ModDataDoers::TextTable values;
        ImportText::Problem problem;
        DelimitedImport::split(delimitedText(), QStringLiteral("\r\n"), commaFromRow2(), values, problem);
        table.headings = {"Account To", "Account From", "Payee", "Amount", "Date", "Memo"};
        for (const QStringList& row : values) {
            QStringList cells;
            for (const QString& field : row)
                cells << DelimitedImport::withoutQualifier(field, 0);
            table.rows << cells;
        }
    }
    windowBench(state, [&table](BenchCompany::ScratchCopy& copy) {
        const qint64 before = copy.transactionRows();
        return DelimitedImport::doimporttransaction(table, {}) == DelimitedImport::Outcome::Imported &&
               copy.transactionRows() == before + kDelimitedRows;
    });
}
BENCHMARK(BM_ImportDelimitedTransactionsWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportBusiestAccount(benchmark::State& state) {
    // Also supplies the account to export and the row count reported at the end.
    const BenchCompany::Company& company = BenchCompany::company();
    ConfirmingUi ui;
    Ui::install(&ui);
    QTemporaryDir dir;
    // All iterations export to this same path, in a directory that is removed when the function
    // returns.
    const QString path = dir.filePath(QStringLiteral("Busiest Report"));
    for (auto _ : state)
        if (!AccountExport::exporttotext(company.bank, path, QString(), QString()))
            state.SkipWithError("not written");
    Ui::install(nullptr);
    state.counters["rows"] = double(company.rows);
    state.counters["progress shown"] = ui.progress;
}
BENCHMARK(BM_ExportBusiestAccount)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- hostile files: work and memory must follow the file's size.

// The peak resident memory of the process so far, in MB.
double peakMegabytes() {
    // Linux gives ru_maxrss in kilobytes, so 524,288 becomes 512 MB. The peak never falls during a
    // process: a benchmark that runs later shows at least the peak of those before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A card whose note is argument-many bytes of quoted-printable soft breaks.
void BM_VCardSoftBreaks(benchmark::State& state) {
    QByteArray card("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Long;Note\r\nNOTE;ENCODING=QUOTED-PRINTABLE:");
    // Each turn adds four bytes, a letter and a soft break, until the card reaches the argument:
    // 300 * 1024 bytes make nearly 76,800 continued lines. The b after the loop ends the note, as
    // its line has no trailing equals sign.
    while (card.size() < state.range(0))
        card += "a=\r\n";
    card += "b\r\nEND:VCARD\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(VCard::parse(card).people.size());
}
// The second size is four times the first: work that follows the size takes about four times as
// long, work that grows with its square about sixteen times.
BENCHMARK(BM_VCardSoftBreaks)->Arg(300 * 1024)->Arg(1200 * 1024)->Unit(benchmark::kMillisecond);

// 200,000 repeated header blocks (10 MB) ahead of a transaction.
void BM_IIFHeaderBlocks(benchmark::State& state) {
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("!TRNS\tDATE\tACCNT\tAMOUNT\n!SPL\tDATE\tACCNT\tAMOUNT\n");
    text += QStringLiteral("TRNS\t1/1/2025\tA\t1\nSPL\t1/1/2025\tB\t-1\nENDTRNS\n");
    for (auto _ : state) {
        IIF::Parsed parsed;
        ImportText::Problem problem;
        // Exactly one group: the repeated headers must neither make groups of their own nor keep
        // the transaction after them from being read.
        if (!IIF::parse(text, IIF::Mode::Transactions, parsed, problem) || parsed.groups.size() != 1)
            state.SkipWithError("not read");
    }
    // Counts characters, which equal bytes in a file because the text is plain ASCII: 200,000
    // blocks of 47 characters come to about 9.0 here.
    state.counters["MB"] = double(text.size()) / (1 << 20);
}
BENCHMARK(BM_IIFHeaderBlocks)->Unit(benchmark::kMillisecond);

// A file of 120 MB of short (argument 1) or empty (argument 0) lines, read
// as the IIF import reads it and as the delimited import reads it.
QString shortLinesFile(QTemporaryDir& dir, bool shortLines) {
    const QString path = dir.filePath(shortLines ? QStringLiteral("short.iif") : QStringLiteral("empty.iif"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    // Both blocks are 1,048,576 bytes, so the two files are the same size and differ only in their
    // lines: 120 blocks hold 62,914,560 short lines or 125,829,120 empty ones.
    const QByteArray block = shortLines ? QByteArray("x\n").repeated(1 << 19) : QByteArray(1 << 20, '\n');
    for (int i = 0; i < 120; ++i)
        file.write(block);
    return path;
}

void BM_IIFReadHugeFile(benchmark::State& state) {
    QTemporaryDir dir;
    // The argument is used as a yes or no: 1 asks for the short lines, 0 for the empty ones.
    const QString path = shortLinesFile(dir, state.range(0) != 0);
    for (auto _ : state) {
        QString text;
        IIF::Parsed parsed;
        ImportText::Problem problem;
        // The file has to be read through without a problem and give no groups, since none of its
        // lines is a transaction.
        if (!ImportText::readFile(path, text, problem) || !IIF::parse(text, IIF::Mode::Transactions, parsed, problem) ||
            !parsed.groups.isEmpty())
            state.SkipWithError("not read");
    }
    state.counters["peak MB"] = peakMegabytes();
}
// One pass is enough, as the peak memory matters as much as the time. Argument 1 runs first, so
// the peak shown for argument 0 is never below it.
BENCHMARK(BM_IIFReadHugeFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DelimitedReadHugeFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = shortLinesFile(dir, state.range(0) != 0);
    for (auto _ : state) {
        QString text, lineBreak;
        ImportText::Problem problem;
        // Refused for its number of lines, named, before any row is made.
        if (DelimitedImport::readFile(path, text, lineBreak, problem))
            state.SkipWithError("taken");
    }
    // Includes whatever ran earlier in the process, the IIF reading of the same files among it, so
    // this benchmark has to run alone for the figure to be its own.
    state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_DelimitedReadHugeFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
