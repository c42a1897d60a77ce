// A large company file for benchmarks, made once by the program's own create
// and upgrade path, filled with transactions (splits and two currencies
// included) over five fiscal years, put through the fiscal-year split, and
// kept for later runs:
//   TALLYMOOR_BENCH_TRANSACTIONS  transactions to generate (default 1000000)
//   TALLYMOOR_BENCH_FILE          where to keep the file (default in the temp folder)
// Opening it makes it the open company (AppCore's connection).
#pragma once

#include <QString>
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

}  // namespace BenchCompany
