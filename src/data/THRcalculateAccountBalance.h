#pragma once

#include "base/BackgroundJob.h"
#include "data/AfterChange.h"
#include "data/BalanceCache.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// The stored-balance worker: recomputes one account's CurrentBalance (and,
// for ModYearSplit::EveryYear, its YearStartBalances) on its own read-only
// connection and hands the values to the main thread, which writes and
// commits them and then lists the account in Globals::AccountBalanceUpdatedID.
class THRcalculateAccountBalance {
public:
    qint64 MyAccountForID = 0;
    qint64 FiscalYearSelectionToDealWith = 0;

    // The run, on the worker's thread: the balance computation of kind 0 with
    // no dates, no sub-accounts and the account's own currency, collecting
    // what it would store.
    std::vector<BalanceCache::Write> Run(BackgroundJob::Context& ctx) const;
};

// The workers started by Globals::UpdateAccountBalances, one job per account.
// A new request for an account whose worker is still running cancels it and
// starts afresh (over every fiscal year when the two requests asked for
// different years), so an older run can never store figures over a newer
// one. Runs for different accounts go on side by side.
//
// An account is outstanding from its request until its figures are stored;
// the commit that stores the last outstanding account's figures also clears
// the company file's balances-pending mark (BalancesPending). A run that is
// dropped, fails or cannot be stored keeps its account outstanding, so the
// mark stays for the next opening to recompute.
class StoredBalanceWorkers : public BalanceRecalculator {
public:
    static StoredBalanceWorkers& instance();
    StoredBalanceWorkers();
    ~StoredBalanceWorkers() override;

    void recalculate(qint64 accountID, qint64 fiscalYear) override;
    // Blocks until every run has ended; their results still arrive through
    // the event loop.
    void waitForAll();
    bool isRunning() const;
    // Drops every run (its results are not delivered; their accounts stay
    // outstanding).
    void cancelAll();

    // Tests: replaces the run's computation (nullptr restores it).
    using Computation = std::function<std::vector<BalanceCache::Write>(BackgroundJob::Context&, qint64 accountID,
                                                                      qint64 fiscalYear)>;
    void setComputation(Computation computation);

private:
    using Writes = std::vector<BalanceCache::Write>;
    void deliver(qint64 accountID, Writes&& writes);
    std::map<qint64, std::unique_ptr<BackgroundJob::Job<Writes>>> jobs_;
    std::map<qint64, qint64> runningYear_;
    std::set<qint64> outstanding_;
    QString outstandingPath_;  // the company file they belong to
    Computation computation_;
    std::unique_ptr<QObject> retryContext_;
};
