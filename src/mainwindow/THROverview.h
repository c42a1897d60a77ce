#pragma once

#include "base/BackgroundJob.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace BalanceCache {
class Sink;
}

// One account's entry of the overview: its name and signed amount for the
// window (an expense's amount is negated, so spending is negative).
struct OverviewAccount {
    QString name;
    double balance = 0;
};
// Account ID to entry. Each run makes a new one and never writes it after
// handing it over, so the canvas may keep it.
using OverviewBalances = QHash<qint64, OverviewAccount>;

// What one overview run computes.
struct OverviewFigures {
    std::shared_ptr<const OverviewBalances> MyAccountBalances = std::make_shared<OverviewBalances>();
    qint64 NumberOfTransactions = 0;
    QVector<qint64> balancedDorivori;  // Bank, Cash and Credit Card, amount ascending
    QVector<double> balancedAccountAmounts;
    QVector<qint64> incomeDorivori;  // Income and Expense, signed amount ascending
    QVector<double> incomeAccountAmounts;
    double MaxExpenseAmount = 0;
    double TotalIncome = 0;
    double TotalExpense = 0;
    double MaxAccountChange = 0;
    // The run could not read the company file whole: the figures are empty
    // and are no overview, not even one of nothing.
    bool CouldNotBeRead = false;
};

namespace OverviewRun {

// The inputs of one run, copied from the main thread when it starts.
struct Inputs {
    QDateTime now;
    qint64 daysBack = 30;
    QString currency;  // the default currency
    QLocale locale;    // the balance texts are read back in it
};
Inputs CurrentInputs(qint64 daysBack);

// The first day of the window: now with its day moved back daysBack days.
QDate windowStart(const QDateTime& now, qint64 daysBack);

// The run. The count ends at now; the amounts run to the end of today.
// `cancelled` is asked after every account. A failed read (a balance's
// included) gives empty figures, marked unreadable: no count, no account,
// no total.
OverviewFigures Compute(db::Database& db, BalanceCache::Sink& sink, const Inputs& in,
                        const std::function<bool()>& cancelled = {});

}  // namespace OverviewRun

// The overview's worker on its own read-only connection. A new run cancels
// the one going, and nothing of the old run is delivered.
class THROverview {
public:
    THROverview();
    ~THROverview();
    THROverview(const THROverview&) = delete;
    THROverview& operator=(const THROverview&) = delete;

    qint64 DaysBack = 30;
    // True from Run until the run is delivered (or killed); a failed run
    // stays running until the next start.
    bool runningnow = false;
    // True once a run was delivered and until the hand-over takes it.
    bool HasFinishedLoading = false;
    // The figures of the last delivered run.
    OverviewFigures figures;

    // A new, empty dictionary and zero figures.
    void SetupToStart();
    void Run();
    void Kill();
    bool isRunning() const { return job_.isRunning(); }
    void waitForAll() { job_.waitForAll(); }
    quint64 generation() const { return job_.generation(); }

    // Raised on the main thread when a run is delivered.
    std::function<void()> Delivered;

private:
    BackgroundJob::Job<OverviewFigures> job_;
};
