/*
 * Computes the texts of the totals bar in a background job. Run copies the settings, the job fills
 * one text per field and collects the balance writes, and deliver publishes the texts before
 * passing the writes on to be stored. Storing waits while another transaction is open on the
 * company database.
 */
#include "mainwindow/THRCanvTotalsBar.h"

#include "base/OpenCompany.h"
#include "data/AccountBalances.h"
#include "data/ModYearSplit.h"
#include "mainwindow/TotalsBarLayout.h"

#include <QTimer>

#include <algorithm>

THRCanvTotalsBar::Computation& THRCanvTotalsBar::computation() {
    // While this is empty, runs use the real balance calculation.
    static Computation computation;
    return computation;
}

THRCanvTotalsBar::THRCanvTotalsBar()
    : MyTotalTypes(TotalsBarLayout::kPositions, 0),
      MyCalculatedTotals(TotalsBarLayout::kPositions),
      job_([this](Pass&& pass) { deliver(std::move(pass)); }),
      retryContext_(std::make_unique<QObject>()) {}

THRCanvTotalsBar::~THRCanvTotalsBar() {
    // Cancelling first keeps the wait short, since the job checks for it before each field. The
    // wait is needed because the job's callback uses this object.
    job_.cancel();
    job_.waitForAll();
}

void THRCanvTotalsBar::Kill() {
    job_.cancel();
    runningnow = false;
}

void THRCanvTotalsBar::Run() {
    Kill();
    MyCalculatedTotals.fill(QString(), TotalsBarLayout::kPositions);
    hasFinished = false;

    // The job works on copies, so later changes to the members cannot affect a run under way.
    const qint64 account = MyAccountFor;
    // This is the index of the last field, not a count: 0 still computes one text.
    const int last = std::clamp(fieldsvishere, 0, TotalsBarLayout::kMaxFields);
    QVector<int> kinds = MyTotalTypes;
    kinds.resize(TotalsBarLayout::kPositions);
    const bool subs = includeSubAccountTotals;
    const Computation fake = computation();
    runningnow = true;
    const quint64 started = job_.start([account, last, kinds, subs, fake](BackgroundJob::Context& ctx) {
        Pass pass;
        pass.texts.resize(TotalsBarLayout::kPositions);
        BalanceCache::CollectingSink sink;
        for (int i = 0; i <= last; ++i) {
            if (ctx.cancelled())
                return Pass{};
            const int kind = kinds.at(i);
            // Sub-accounts are asked for; the preference copied in decides
            // whether they are added.
            pass.texts[i] = fake ? fake(ctx, sink, account, kind, {}, {}, {}, true, QString(), ModYearSplit::AllTime)
                                 : AccountBalances::CalculateMyBalance(ctx.db(), sink, account, kind, {}, {}, {},
                                                                       subs, QString(), ModYearSplit::AllTime);
        }
        // The job itself writes none of these; they leave with the result.
        pass.writes = sink.take();
        return pass;
    });
    if (started == 0)
        runningnow = false;  // no company open: nothing to compute
}

void THRCanvTotalsBar::deliver(Pass&& pass) {
    MyCalculatedTotals = std::move(pass.texts);
    MyCalculatedTotals.resize(TotalsBarLayout::kPositions);
    hasFinished = true;
    runningnow = false;
    if (!pass.writes.empty())
        storeBalances(std::move(pass.writes), BackgroundJob::openCompanyPath());
    if (Finished)
        Finished();
}

void THRCanvTotalsBar::storeBalances(std::vector<BalanceCache::Write> writes, const QString& path) {
    OpenCompany& app = OpenCompany::instance();
    // Checked again on every retry: the company may have been closed or replaced during the wait,
    // and its balances must not go into another file.
    if (!app.hasOpenCompany() || app.OrdersDB->path() != path)
        return;
    // One writer, and no half-done action committed with ours: while another
    // action's writes are pending (a dialog of it is up), wait.
    if (app.OrdersDB->inTransaction()) {
        // The context object belongs to this one, so a pending retry is dropped when it is
        // destroyed. Kill does not stop a retry.
        auto shared = std::make_shared<std::vector<BalanceCache::Write>>(std::move(writes));
        QTimer::singleShot(100, retryContext_.get(), [this, shared, path] { storeBalances(std::move(*shared), path); });
        return;
    }
    BalanceCache::Apply(*app.OrdersDB, writes);
}
