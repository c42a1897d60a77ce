#include "register/THRCanvTotalsBar.h"

#include "base/OpenCompany.h"
#include "data/AccountBalances.h"
#include "data/ModYearSplit.h"
#include "register/TotalsBarLayout.h"

#include <algorithm>
#include <optional>

THRCanvTotalsBar::Computation& THRCanvTotalsBar::computation() {
    static Computation computation;
    return computation;
}

THRCanvTotalsBar::THRCanvTotalsBar()
    : MyTotalTypes(TotalsBarLayout::kPositions, 0),
      MyCalculatedTotals(TotalsBarLayout::kPositions),
      job_([this](Pass&& pass) { deliver(std::move(pass)); }),
      retryContext_(std::make_unique<QObject>()) {}

THRCanvTotalsBar::~THRCanvTotalsBar() {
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
    couldNotBeRead = false;

    const qint64 account = MyAccountFor;
    const int last = std::clamp(fieldsvishere, 0, TotalsBarLayout::kMaxFields);
    QVector<int> kinds = MyTotalTypes;
    kinds.resize(TotalsBarLayout::kPositions);
    const bool subs = includeSubAccountTotals;
    const Computation fake = computation();
    runningnow = true;
    const BalanceCache::Token asked = BalanceCache::TakeToken();
    const quint64 started = job_.start([account, last, kinds, subs, fake, asked](BackgroundJob::Context& ctx) {
        Pass pass;
        pass.asked = asked;
        pass.texts.resize(TotalsBarLayout::kPositions);
        BalanceCache::CollectingSink sink;
        // A field whose read failed is the empty text: the others are no
        // totals to show beside it, and nothing of the pass is stored.
        const auto unread = [&asked] {
            Pass none;
            none.asked = asked;
            none.texts.resize(TotalsBarLayout::kPositions);
            none.unread = true;
            return none;
        };
        try {
            std::optional<db::ReadWatch> watch;
            if (!fake)
                watch.emplace(ctx.db());
            for (int i = 0; i <= last; ++i) {
                if (ctx.cancelled())
                    return Pass{};
                const int kind = kinds.at(i);
                // Sub-accounts are asked for; the preference copied in decides
                // whether they are added.
                pass.texts[i] = fake ? fake(ctx, sink, account, kind, {}, {}, {}, true, QString(),
                                            ModYearSplit::AllTime)
                                     : AccountBalances::CalculateMyBalance(ctx.db(), sink, account, kind, {}, {}, {},
                                                                           subs, QString(), ModYearSplit::AllTime);
                if (watch && watch->failed())
                    return unread();
            }
        } catch (const db::DatabaseError& e) {
            // The file could not be opened: no figure, never a made-up one.
            if (!e.isUnreadable())
                throw;
            return unread();
        }
        pass.writes = sink.take();
        return pass;
    });
    if (started == 0) {
        // No company open: nothing to compute. A company whose file could
        // not be reached read nothing: the bar ends its loading and says so.
        runningnow = false;
        hasFinished = OpenCompany::instance().hasOpenCompany();
        couldNotBeRead = hasFinished;
    }
}

void THRCanvTotalsBar::deliver(Pass&& pass) {
    MyCalculatedTotals = std::move(pass.texts);
    MyCalculatedTotals.resize(TotalsBarLayout::kPositions);
    couldNotBeRead = pass.unread;
    hasFinished = true;
    runningnow = false;
    BalanceCache::Store({std::move(pass.writes), pass.asked, {}, {}, {}}, retryContext_.get());
    if (Finished)
        Finished();
}

