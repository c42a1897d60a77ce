#include "data/THRcalculateAccountBalance.h"

#include "base/OpenCompany.h"
#include "data/AccountBalances.h"
#include "data/BalancesPending.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"

#include <QTimer>

#include <algorithm>

std::vector<BalanceCache::Write> THRcalculateAccountBalance::Run(BackgroundJob::Context& ctx) const {
    BalanceCache::CollectingSink sink;
    AccountBalances::CalculateMyBalance(ctx.db(), sink, MyAccountForID, 0, QDateTime(), QDateTime(), QDateTime(),
                                        false, QString(), FiscalYearSelectionToDealWith);
    if (ctx.cancelled())
        return {};
    std::vector<BalanceCache::Write> writes = sink.take();
    if (writes.empty() && FiscalYearSelectionToDealWith > 0) {
        // An Income or Expense account keeps nothing for one year, yet its
        // stored figures are behind the rows just as much: they are computed
        // over every year, so what the run settles is really current.
        AccountBalances::CalculateMyBalance(ctx.db(), sink, MyAccountForID, 0, QDateTime(), QDateTime(), QDateTime(),
                                            false, QString(), ModYearSplit::EveryYear);
        if (ctx.cancelled())
            return {};
        writes = sink.take();
    }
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
        job = std::make_unique<BackgroundJob::Job<Writes>>(
            [this, accountID](Writes&& writes) { deliver(accountID, std::move(writes)); });
    // The run being replaced may have been asked for another year: the new
    // run then covers every year, so nothing the first one would have stored
    // is lost.
    auto running = runningYear_.find(accountID);
    if (running != runningYear_.end() && running->second != fiscalYear)
        fiscalYear = -2;
    runningYear_[accountID] = fiscalYear;

    Computation computation = computation_;
    const quint64 started = job->start([accountID, fiscalYear, computation](BackgroundJob::Context& ctx) -> Writes {
        if (computation)
            return computation(ctx, accountID, fiscalYear);
        THRcalculateAccountBalance worker;
        worker.MyAccountForID = accountID;
        worker.FiscalYearSelectionToDealWith = fiscalYear;
        return worker.Run(ctx);
    });
    if (started == 0) {
        runningYear_.erase(accountID);
        return;
    }
    askedAt_[accountID] = {BalancesPending::Generation(accountID), BackgroundJob::openCompanyPath()};
}

void StoredBalanceWorkers::deliver(qint64 accountID, Writes&& writes) {
    runningYear_.erase(accountID);
    OpenCompany& app = OpenCompany::instance();
    if (!app.hasOpenCompany())
        return;
    // One writer: the values are written on the main thread, as an action of
    // their own. While another action's writes are pending (a dialog of that
    // action is up), committing here would commit them half-done; wait.
    if (app.OrdersDB->inTransaction()) {
        const QString path = app.OrdersDB->path();
        auto shared = std::make_shared<Writes>(std::move(writes));
        QTimer::singleShot(100, retryContext_.get(), [this, accountID, shared, path]() {
            if (BackgroundJob::openCompanyPath() == path)
                deliver(accountID, std::move(*shared));
        });
        return;
    }
    // The figures settle the account's mark only when no action named the
    // account after this run was asked for (that action asked for a run of
    // its own, whose figures will settle it).
    const auto asked = askedAt_.find(accountID);
    const bool settles = asked != askedAt_.end() && asked->second.second == BackgroundJob::openCompanyPath() &&
                         asked->second.first == BalancesPending::Generation(accountID);
    const auto settle = [accountID](db::Database& db) { BalancesPending::Settle(db, {accountID}); };
    if (writes.empty()) {
        // Nothing to store (an account removed meanwhile).
        if (!BalanceCache::StoreAllowed())
            return;
        if (settles && !LedgerAction::Run([&](db::Database& db) {
                settle(db);
                return true;
            }))
            return;
        Globals::ListAccountBalanceUpdated(accountID);
        return;
    }
    const std::vector<qint64> written =
        BalanceCache::Apply(*app.OrdersDB, writes, settles ? std::function<void(db::Database&)>(settle) : nullptr);
    if (written.empty())
        return;  // not stored (the failure has been shown): the mark stays
    if (std::find(written.begin(), written.end(), accountID) != written.end())
        Globals::ListAccountBalanceUpdated(accountID);
}

void StoredBalanceWorkers::waitForAll() {
    for (auto& [id, job] : jobs_)
        job->waitForAll();
}

bool StoredBalanceWorkers::isRunning() const {
    for (const auto& [id, job] : jobs_)
        if (job->isRunning())
            return true;
    return false;
}

void StoredBalanceWorkers::cancelAll() {
    for (auto& [id, job] : jobs_)
        job->cancel();
    runningYear_.clear();
}
