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

namespace BenchCompany {

qint64 transactionCount();
QString benchFile();
// Makes `path` the open company; false when it cannot be opened.
bool openCompany(const QString& path);
void generate(const QString& path);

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
