#include "data/THRcalculateAccountBalance.h"

#include "data/AccountBalances.h"
#include "data/BalancesPending.h"
#include "data/ModYearSplit.h"

#include <algorithm>

std::optional<std::vector<BalanceCache::Write>> THRcalculateAccountBalance::Run(BackgroundJob::Context& ctx) const {
    BalanceCache::CollectingSink sink;
    AccountBalances::CalculateMyBalance(ctx.db(), sink, MyAccountForID, 0, QDateTime(), QDateTime(), QDateTime(),
                                        false, QString(), FiscalYearSelectionToDealWith);
    if (ctx.cancelled() || sink.failed())
        return std::nullopt;
    std::vector<BalanceCache::Write> writes = sink.take();
    if (writes.empty() && FiscalYearSelectionToDealWith > 0) {
        // An Income or Expense account keeps nothing for one year, yet its
        // stored figures are behind the rows just as much: they are computed
        // over every year, so what the run settles is really current.
        AccountBalances::CalculateMyBalance(ctx.db(), sink, MyAccountForID, 0, QDateTime(), QDateTime(), QDateTime(),
                                            false, QString(), ModYearSplit::EveryYear);
        if (ctx.cancelled() || sink.failed())
            return std::nullopt;
        writes = sink.take();
    }
    if (writes.empty())
        return std::nullopt;
    return writes;
}

StoredBalanceWorkers& StoredBalanceWorkers::instance() {
    static StoredBalanceWorkers workers;
    return workers;
}

StoredBalanceWorkers::StoredBalanceWorkers() : retryContext_(std::make_unique<QObject>()) {}

StoredBalanceWorkers::~StoredBalanceWorkers() {
    cancelAll();
    waitForAll();
}

void StoredBalanceWorkers::setComputation(Computation computation) { computation_ = std::move(computation); }

void StoredBalanceWorkers::recalculate(qint64 accountID, qint64 fiscalYear) {
    auto& job = jobs_[accountID];
    if (!job)
        job = std::make_unique<BackgroundJob::Job<Outcome>>(
            [this, accountID](Outcome&& outcome) { deliver(accountID, std::move(outcome)); });
    // Figures asked for another year and not yet stored would be lost to a
    // run over this year alone (its latest-year shortcut would even start
    // from their stale year start): the new run covers every year.
    const QString path = BackgroundJob::openCompanyPath();
    const auto owed = owedYear_.find(accountID);
    if (owed != owedYear_.end() && owed->second.second == path && owed->second.first != fiscalYear)
        fiscalYear = ModYearSplit::EveryYear;

    const quint64 run = ++runs_;
    const BalanceCache::Token token = BalanceCache::TakeToken();
    Computation computation = computation_;
    const quint64 started =
        job->start([accountID, fiscalYear, computation, run](BackgroundJob::Context& ctx) -> Outcome {
            if (computation)
                return Outcome{run, computation(ctx, accountID, fiscalYear)};
            THRcalculateAccountBalance worker;
            worker.MyAccountForID = accountID;
            worker.FiscalYearSelectionToDealWith = fiscalYear;
            return Outcome{run, worker.Run(ctx)};
        });
    if (started == 0)
        return;  // no company open
    owedYear_[accountID] = {fiscalYear, path};
    asked_[accountID] = Asked{run, token};
}

void StoredBalanceWorkers::recalculateTogether(const QVector<std::pair<qint64, qint64>>& accounts) {
    if (accounts.isEmpty())
        return;
    const QString path = BackgroundJob::openCompanyPath();
    for (const auto& [accountID, fiscalYear] : accounts) {
        if (accountID <= 0)
            continue;
        // A run of its own for the account would only repeat this one's
        // reading: its figures are no longer wanted.
        if (const auto job = jobs_.find(accountID); job != jobs_.end())
            job->second->cancel();
        asked_.erase(accountID);
        // As for a run of its own: figures owed for another year are not
        // lost to a run over this year alone.
        qint64 year = fiscalYear;
        const auto owed = owedYear_.find(accountID);
        if (owed != owedYear_.end() && owed->second.second == path && owed->second.first != year)
            year = ModYearSplit::EveryYear;
        const auto listed = together_.find(accountID);
        if (listed != together_.end() && listed->second != year)
            year = ModYearSplit::EveryYear;
        together_[accountID] = year;
        owedYear_[accountID] = {year, path};
    }
    if (!togetherJob_)
        togetherJob_ = std::make_unique<BackgroundJob::Job<TogetherOutcome>>(
            [this](TogetherOutcome&& outcome) { deliverTogether(std::move(outcome)); });
    const quint64 run = ++runs_;
    const BalanceCache::Token token = BalanceCache::TakeToken();
    const std::vector<std::pair<qint64, qint64>> owed(together_.begin(), together_.end());
    Computation computation = computation_;
    const quint64 started =
        togetherJob_->start([owed, computation, run](BackgroundJob::Context& ctx) -> TogetherOutcome {
            TogetherOutcome out;
            out.run = run;
            for (const auto& [accountID, fiscalYear] : owed) {
                if (ctx.cancelled())
                    return TogetherOutcome{};
                std::optional<Writes> writes;
                if (computation) {
                    writes = computation(ctx, accountID, fiscalYear);
                } else {
                    THRcalculateAccountBalance worker;
                    worker.MyAccountForID = accountID;
                    worker.FiscalYearSelectionToDealWith = fiscalYear;
                    writes = worker.Run(ctx);
                }
                // An account whose figures could not be computed stays
                // listed for the next opening; the others are stored.
                if (!writes || ctx.cancelled())
                    continue;
                out.accounts.push_back(accountID);
                for (BalanceCache::Write& w : *writes)
                    out.writes.push_back(std::move(w));
            }
            return out;
        });
    if (started == 0)
        return;  // no company open
    togetherAsked_ = Asked{run, token};
}

void StoredBalanceWorkers::deliverTogether(TogetherOutcome&& outcome) {
    if (outcome.run == 0 || outcome.run != togetherAsked_.run)
        return;
    const quint64 run = outcome.run;
    // Handed to the store: no longer owed to a later run for many.
    together_.clear();
    if (outcome.writes.empty())
        return;
    const std::vector<qint64> computed = outcome.accounts;
    const auto computedHere = [computed](qint64 accountID) {
        return std::find(computed.begin(), computed.end(), accountID) != computed.end();
    };
    BalanceCache::Handover handover;
    handover.writes = std::move(outcome.writes);
    handover.token = togetherAsked_.token;
    // A run of its own asked for the account since has newer figures.
    handover.wanted = [this, computedHere](qint64 accountID) {
        return computedHere(accountID) && asked_.find(accountID) == asked_.end();
    };
    handover.alongside = [](db::Database& db, const std::vector<qint64>& accounts) {
        BalancesPending::Settle(db, QVector<qint64>(accounts.begin(), accounts.end()));
    };
    handover.stored = [this, run](const std::vector<qint64>& accounts) {
        Q_UNUSED(run);
        for (const qint64 accountID : accounts) {
            owedYear_.erase(accountID);
            Globals::ListAccountBalanceUpdated(accountID);
        }
    };
    BalanceCache::Store(std::move(handover), retryContext_.get());
}

bool StoredBalanceWorkers::isLatest(qint64 accountID, quint64 run) const {
    const auto asked = asked_.find(accountID);
    return asked != asked_.end() && asked->second.run == run;
}

void StoredBalanceWorkers::deliver(qint64 accountID, Outcome&& outcome) {
    // A run without figures (a read failed; logged where it did) stores
    // nothing and leaves the account listed.
    if (!isLatest(accountID, outcome.run) || !outcome.writes)
        return;
    const quint64 run = outcome.run;
    const auto hasAccount = [accountID](const std::vector<qint64>& accounts) {
        return std::find(accounts.begin(), accounts.end(), accountID) != accounts.end();
    };
    // One writer: the values are written on the main thread, as an action of
    // their own, once no other action's writes are pending; whether they are
    // still current is decided then.
    BalanceCache::Handover handover;
    handover.writes = std::move(*outcome.writes);
    handover.token = asked_[accountID].token;
    handover.wanted = [this, accountID, run](qint64) { return isLatest(accountID, run); };
    handover.alongside = [accountID, hasAccount](db::Database& db, const std::vector<qint64>& accounts) {
        if (hasAccount(accounts))
            BalancesPending::Settle(db, {accountID});
    };
    handover.stored = [this, accountID, hasAccount](const std::vector<qint64>& accounts) {
        if (!hasAccount(accounts))
            return;
        owedYear_.erase(accountID);
        Globals::ListAccountBalanceUpdated(accountID);
    };
    BalanceCache::Store(std::move(handover), retryContext_.get());
}

void StoredBalanceWorkers::waitForAll() {
    for (auto& [id, job] : jobs_)
        job->waitForAll();
    if (togetherJob_)
        togetherJob_->waitForAll();
}

bool StoredBalanceWorkers::isRunning() const {
    for (const auto& [id, job] : jobs_)
        if (job->isRunning())
            return true;
    return togetherJob_ && togetherJob_->isRunning();
}

void StoredBalanceWorkers::cancelAll() {
    for (auto& [id, job] : jobs_)
        job->cancel();
    asked_.clear();
    if (togetherJob_)
        togetherJob_->cancel();
    together_.clear();
    togetherAsked_ = Asked{};
}
