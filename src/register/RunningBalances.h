#pragma once

#include "base/BackgroundJob.h"
#include "format/NumberMask.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ListBoxModel;
namespace db {
class Database;
}

// The running-balance record of one register row.
struct ThreadedBalanceRow {
    QString calculatedBalance;  // empty until summed
    bool isBold = false;        // the newest row summed
    double valueToAdd = 0.0;    // by how much the row changes the balance
    bool isReadyToDisplay = false;
    qint64 forID = 0;  // the row's transaction ID
};
using BalanceRows = std::vector<ThreadedBalanceRow>;

// Column 9 of the register: the account's balance after each row, summed
// from the oldest row to the newest, starting at the chosen fiscal year's
// starting balance; every row counts, whatever its date, as in every other
// figure of the account.
namespace RunningBalances {

inline constexpr int kBalanceColumn = 9;

struct Inputs {
    double startingBalance = 0.0;
    // The account and the fiscal year chosen; with startFromRows the run
    // sums the starting balance from the account's rows on its own
    // connection as it starts, in place of startingBalance.
    qint64 account = 0;
    qint64 fiscalYear = 0;
    bool startFromRows = false;
    int accountType = 0;
    int displayOrder = 0;  // 0 oldest first, 1 newest first
    bool currencies = false;
    // Reads the amount texts back in the locale they were written in.
    LocaleNumber::Reader numbers{QLocale::c()};
};

// The account's inputs as the main thread sees them now: its starting
// balance for the chosen fiscal year, the order and the currency switch;
// accountType as the caller knows it. The starting balance is summed from
// the rows (AccountBalances::YearStartFromRows), never read from the stored
// year starts: those are recomputed in the background after a row or a rate
// is written, and a balance put in before they land would start from the
// old figure.
Inputs Read(qint64 account, int accountType);
// The same for a threaded run, which sums the starting balance itself off
// the main thread.
Inputs ReadForRun(qint64 account, int accountType);
// The starting balance summed from the rows on `db`; nullopt when they could
// not be read.
std::optional<double> StartingBalance(db::Database& db, const Inputs& in);

// A row's change to the balance: minus column 5, else plus column 7 (the
// tags while currencies are enabled, else the texts), negated for a credit
// card.
double amountOf(const Inputs& in, const QString& five, const QVariant& fiveTag, const QString& seven,
                const QVariant& sevenTag);
QString balanceText(double balance);

// The record of a finished register row.
ThreadedBalanceRow balanceRow(const Inputs& in, qint64 id, const QString& five, const QVariant& fiveTag,
                              const QString& seven, const QVariant& sevenTag);

// Recomputes column 9 of every row at once from the list's own cells; the
// newest counted row alone is bold.
void PutInBalances(ListBoxModel& rows, const Inputs& in);

}  // namespace RunningBalances

// What the balance stage needs of the register list; main thread only.
class BalanceListTarget {
public:
    virtual ~BalanceListTarget() = default;
    virtual ListBoxModel& LoadedRows() = 0;
    // Every balance of a run is in: the totals bar reloads.
    virtual void BalancesLoaded() = 0;
};

class THRLoadBalancesForListbox;

// Every 1250 ms copies the balances summed so far into column 9, each into
// the row of its transaction; after the copy that finished the run's
// records it has the totals reloaded and stops. One timer per run.
class ThreadedBalanceLoadTimer : public QTimer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1250;
    explicit ThreadedBalanceLoadTimer(QObject* parent = nullptr);
    BalanceListTarget* MyLB = nullptr;
    THRLoadBalancesForListbox* MyThread = nullptr;
    void Event_Action();
};

// The register's running-balance worker. Each run owns the records it was
// given and sums them on its own thread; a new run, or a direct
// recomputation, cancels the one going and nothing of it is written after.
class THRLoadBalancesForListbox {
public:
    explicit THRLoadBalancesForListbox(BalanceListTarget* list = nullptr);
    ~THRLoadBalancesForListbox();
    THRLoadBalancesForListbox(const THRLoadBalancesForListbox&) = delete;
    THRLoadBalancesForListbox& operator=(const THRLoadBalancesForListbox&) = delete;

    BalanceListTarget* mylbfor = nullptr;
    ThreadedBalanceLoadTimer* MyThreadedBalanceLoadTimer = nullptr;

    // Starts a run over the records (the run owns them: a caller done with
    // its rows moves them in, as a copy of a whole register held the main
    // thread for tens of milliseconds) with a new timer; the run going is
    // cancelled.
    void Run(BalanceRows records, const RunningBalances::Inputs& inputs);
    // A run over the list's rows in their order (the blank entry row none),
    // with the account's inputs as the main thread sees them now; their
    // amounts, as stored, are read and the starting figure is summed on the
    // run's own thread, so the caller does not wait for either.
    void RunOver(const ListBoxModel& rows, qint64 account, int accountType);
    // Cancels the run going and stops its timer. True when that run had not
    // yet had the totals reloaded.
    bool Kill();
    bool isRunning() const { return job_.isRunning(); }
    void waitForAll() { job_.waitForAll(); }

    // Copies what the current run has summed into column 9, at most
    // kCopySlice records a call; the rest follow in the next passes of the
    // event loop. Once the run has finished and everything is copied,
    // reloads the totals once and stops the timer.
    void CopyBalances();
    static constexpr int kCopySlice = 4096;
    // Whether the current run finished and its totals were reloaded.
    bool HasEnded() const;
    // Runs on a run's own thread before it hands its last balances, with
    // the run's cancel flag: tests hold a run there to act while the
    // balances of a load that has ended are still coming, however fast the
    // machine. Read when a run starts.
    using Hold = std::function<void(const std::function<bool()>& cancelled)>;
    static Hold& beforeLastHand();

private:
    // The run, its records made on its own thread first.
    void start(std::function<BalanceRows(BackgroundJob::Context&)> makeRecords, const RunningBalances::Inputs& inputs);
    struct BalanceRun;
    // Asks the main thread for a copy of the run, if it is still the current one.
    void postCopy(QObject* receiver, const std::shared_ptr<BalanceRun>& run);
    // The list row of a record's transaction, -1 when it is not listed.
    static int rowFor(BalanceRun& run, const ListBoxModel& rows, qint64 id);
    std::shared_ptr<BalanceRun> run_;
    std::unique_ptr<QObject> receiver_;
    BackgroundJob::Job<bool> job_;
};
