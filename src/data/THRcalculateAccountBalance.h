#pragma once

#include "base/BackgroundJob.h"
#include "data/AfterChange.h"
#include "data/BalanceCache.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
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
// The commit that stores an account's figures also takes the account off the
// company file's balances-pending list (BalancesPending), unless an action
// named the account again after the run was asked for. A run that is dropped,
// fails or cannot be stored leaves the account listed for the next opening.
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
    // The account's mark generation when its latest run was asked for, and
    // the company file that run belongs to.
    std::map<qint64, std::pair<quint64, QString>> askedAt_;
    Computation computation_;
    std::unique_ptr<QObject> retryContext_;
};
