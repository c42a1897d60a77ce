// A large company file for benchmarks, made once by the program's own create
// and upgrade path, filled with transactions (a few percent split, two
// currencies, every one with a payee from a few thousand people and a memo)
// over five fiscal years, every account's rows spread over all of them, put through the fiscal-year split, and
// kept for later runs:
//   TALLYMOOR_BENCH_TRANSACTIONS  transactions to generate (default 1000000)
//   TALLYMOOR_BENCH_FILE          where to keep the file (default in the temp folder)
// Opening it makes it the open company (AppCore's connection).
#pragma once

#include "data/AfterChange.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>

namespace db {
class Database;
}

namespace BenchCompany {

qint64 transactionCount();
QString benchFile();
// Makes `path` the open company; false when it cannot be opened.
bool openCompany(const QString& path);
void generate(const QString& path);

// The setting that says the once-per-file recount of the opening fields has
// run: a file another program or an older version wrote lacks it.
QString kOpeningFieldsCounted();
// Takes out what keeps the file's IDs from being given twice (the last IDs
// and their triggers), as a file of an older version lacks them, and the
// mark of the once-per-file recount, which such a file has not had.
void takeOutIdMarks(db::Database& db);
// A copy of `source` beside it, named with `suffix`, changed by `change`:
// made once and kept.
QString copyBeside(const QString& source, const QString& suffix, const std::function<void(db::Database&)>& change);
// `source` as another program leaves it, made once beside it: the same rows,
// none of the indexes this program adds, so that opening it is a first
// opening.
QString withoutIndexes(const QString& source);

struct Company {
    Company();
    qint64 bank = 0;  // the busiest Bank account
    qint64 rows = 0;  // its transactions
};

// The shared file, generated on first use and opened.
Company& company();

// Balances are measured elsewhere: where a benchmark writes, the
// recalculation it asks for is installed as this and not measured.
class NoRecalculation : public BalanceRecalculator {
public:
    void recalculate(qint64, qint64) override {}
};

// A copy of the shared company, made and opened while the clock is stopped,
// for a benchmark that writes. close() opens the shared file again.
class ScratchCopy {
public:
    ScratchCopy();  // aborts when the copy cannot be made or opened
    ~ScratchCopy() { close(); }
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;
    // Rows in the open company's Transactions table.
    static qint64 transactionRows();
    void close();

private:
    QTemporaryDir dir_;
    bool open_ = false;
};

}  // namespace BenchCompany
