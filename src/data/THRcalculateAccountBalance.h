#pragma once

#include "base/BackgroundJob.h"
#include "data/AfterChange.h"
#include "data/BalanceCache.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // what it would store. Nothing (nullopt) when a read it needed failed or
    // the run was cancelled: such a run has no figures to store.
    std::optional<std::vector<BalanceCache::Write>> Run(BackgroundJob::Context& ctx) const;
};

// The workers started by Globals::UpdateAccountBalances, one job per account.
// A new request for an account whose worker is still running cancels it and
// starts afresh, so an older run can never store figures over a newer one.
// Runs for different accounts go on side by side.
//
// A run's figures are stored only while they are still current for the
// account, checked when they are written (after any wait for another
// action): no action named the account after the run was asked for, and no
// newer run was asked for it. Figures that are not current are dropped; the
// action that named the account asked for a run of its own, or stored
// figures itself. The commit that stores a run's figures also takes the
// account off the company file's balances-pending list (BalancesPending).
//
// A request covers every fiscal year when an earlier request for the account
// asked for another year and its figures have not been stored (still
// running, waiting, dropped or failed), so nothing the first would have
// stored is lost. A run that fails or cannot be stored leaves the account
// listed for the next opening.
class StoredBalanceWorkers : public BalanceRecalculator {
public:
    static StoredBalanceWorkers& instance();
    StoredBalanceWorkers();
    ~StoredBalanceWorkers() override;

    void recalculate(qint64 accountID, qint64 fiscalYear) override;
    // One run for the accounts, each after the other, on a thread of its
    // own; asked again before it has stored, it starts afresh with every
    // account still owed. Their figures are stored together, as one action,
    // by the same rules as a run's for one account.
    void recalculateTogether(const QVector<std::pair<qint64, qint64>>& accounts) override;
    // Blocks until every run has ended; their results still arrive through
    // the event loop.
    void waitForAll();
    bool isRunning() const;
    // Drops every run, delivered and waiting ones included (their figures are
    // not stored; their accounts stay outstanding).
    void cancelAll();

    // Tests: replaces the run's computation (nullptr restores it).
    using Computation = std::function<std::vector<BalanceCache::Write>(BackgroundJob::Context&, qint64 accountID,
                                                                      qint64 fiscalYear)>;
    void setComputation(Computation computation);

private:
    using Writes = std::vector<BalanceCache::Write>;
    struct Outcome {
        quint64 run = 0;
        std::optional<Writes> writes;
    };
    struct Asked {
        quint64 run = 0;
        BalanceCache::Token token;
    };
    void deliver(qint64 accountID, Outcome&& outcome);
    struct TogetherOutcome {
        quint64 run = 0;
        Writes writes;
        std::vector<qint64> accounts;  // those whose figures were computed
    };
    void deliverTogether(TogetherOutcome&& outcome);
    std::unique_ptr<BackgroundJob::Job<TogetherOutcome>> togetherJob_;
    // The accounts the run for many owes (and their years), and its latest
    // run with its token.
    std::map<qint64, qint64> together_;
    Asked togetherAsked_;
    bool isLatest(qint64 accountID, quint64 run) const;
    std::map<qint64, std::unique_ptr<BackgroundJob::Job<Outcome>>> jobs_;
    // The latest run asked for each account.
    std::map<qint64, Asked> asked_;
    // The years asked for each account since a run last stored its figures,
    // and the company file they were asked on.
    std::map<qint64, std::pair<qint64, QString>> owedYear_;
    quint64 runs_ = 0;
    Computation computation_;
    std::unique_ptr<QObject> retryContext_;
};
