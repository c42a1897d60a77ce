#include "data/THRcalculateAccountBalance.h"

#include "base/OpenCompany.h"
#include "data/AccountBalances.h"
#include "data/BalancesPending.h"
#include "data/LedgerAction.h"

#include <QTimer>

#include <algorithm>

std::vector<BalanceCache::Write> THRcalculateAccountBalance::Run(BackgroundJob::Context& ctx) const {
    BalanceCache::CollectingSink sink;
    AccountBalances::CalculateMyBalance(ctx.db(), sink, MyAccountForID, 0, QDateTime(), QDateTime(), QDateTime(),
                                        false, QString(), FiscalYearSelectionToDealWith);
    if (ctx.cancelled())
        return {};
    return sink.take();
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
    const QString path = BackgroundJob::openCompanyPath();
    if (path != outstandingPath_) {
        // Another company file is open: what was outstanding there is not
        // this file's business (its mark stays in that file).
        outstanding_.clear();
        outstandingPath_ = path;
    }
    outstanding_.insert(accountID);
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
    // When no other account is outstanding, these are the last figures
    // missing: the balances-pending mark is cleared in the same commit.
    outstanding_.erase(accountID);
    const bool last = outstanding_.empty();
    const auto clearMark = [](db::Database& db) { BalancesPending::Clear(db); };
    if (writes.empty()) {
        // Nothing to store (a Income or Expense account for the latest year):
        // the stored values are as current as they get.
        if (last && !LedgerAction::Run([&](db::Database& db) {
                clearMark(db);
                return true;
            })) {
            outstanding_.insert(accountID);
            return;
        }
        Globals::ListAccountBalanceUpdated(accountID);
        return;
    }
    const std::vector<qint64> written =
        BalanceCache::Apply(*app.OrdersDB, writes, last ? std::function<void(db::Database&)>(clearMark) : nullptr);
    if (written.empty()) {
        // Not stored (the failure has been shown): the account stays
        // outstanding, and with it the mark.
        outstanding_.insert(accountID);
        return;
    }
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
