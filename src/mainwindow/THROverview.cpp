/*
 * Computes the overview figures: the number of recent transactions, each account's change over the
 * period, totals, maxima and two sorted lists. The worker takes a snapshot of its inputs, runs
 * Compute in a background job with the job's own database, and publishes the result before calling
 * Delivered. Figures are all or nothing: a failed read replaces them with an empty set marked as
 * unreadable.
 */
#include "mainwindow/THROverview.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UserLocale.h"
#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/BalanceKinds.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "format/NumberMask.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace OverviewRun {

namespace {

// Orders a pair of parallel lists by amount ascending; equal amounts by ID.
void sortPair(QVector<qint64>& ids, QVector<double>& amounts) {
    // Sorts positions instead of the lists, so that both can be rearranged alike. IDs 7, 8, 9 with
    // amounts 5, -2, 5 give the order 1, 0, 2, and so the IDs 8, 7, 9.
    QVector<int> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (amounts.at(a) != amounts.at(b))
            return amounts.at(a) < amounts.at(b);
        return ids.at(a) < ids.at(b);
    });
    QVector<qint64> sortedIds;
    QVector<double> sortedAmounts;
    for (int i : order) {
        sortedIds << ids.at(i);
        sortedAmounts << amounts.at(i);
    }
    ids.swap(sortedIds);
    amounts.swap(sortedAmounts);
}

OverviewFigures unreadable() {
    OverviewFigures none;
    none.CouldNotBeRead = true;
    return none;
}

}  // namespace

// Taken once before the job starts, so the count and every balance share the same end time,
// currency and locale.
Inputs CurrentInputs(qint64 daysBack) {
    Inputs in;
    in.now = Clock::now();
    in.daysBack = daysBack;
    in.currency = ModCurrency::defaultcurrency();
    in.locale = UserLocale::get();
    return in;
}

QDate windowStart(const QDateTime& now, qint64 daysBack) {
    const QDate d = now.date();
    // The day can be zero or negative here: the 10th with 30 days back passes -20, and makeDate is
    // relied on to carry that into an earlier month.
    return DateHelper::makeDate(d.year(), d.month(), int(d.day() - daysBack));
}

OverviewFigures Compute(db::Database& db, BalanceCache::Sink& sink, const Inputs& in,
                        const std::function<bool()>& cancelled) {
    OverviewFigures out;
    auto balances = std::make_shared<OverviewBalances>();
    // The result shares this map from the start, so entries added below appear in it without a
    // further step.
    out.MyAccountBalances = balances;
    const QDate start = windowStart(in.now, in.daysBack);
    // A balance that could not be read is the empty text, which reads as 0:
    // figures and totals made of the rest are no overview. A run that met a
    // failure shows none, as one that could read no account.
    const db::ReadWatch watch(db);
    bool failed = false;
    try {
        auto count = db.prepare(
            QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE DateCreated >= ? AND DateCreated <= ?"));
        // The bounds are compared as text in year-to-second order. A bare date sorts before the
        // same date with a time, so the first day counts in full.
        count.bindText(1, start.toString(QStringLiteral("yyyy-MM-dd")));
        count.bindText(2, in.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (count.step())
            out.NumberOfTransactions = count.intValue(0);
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "OverviewRun::count", e);
        // Only noted here; the run gives up at the first check below.
        failed = true;
    }

    struct Row {
        qint64 id;
        int type;
        QString name;
    };
    QVector<Row> accounts;
    try {
        auto st = db.prepare(QStringLiteral("SELECT ID, Type, Name FROM Dorivori WHERE Type IN (?, ?, ?, ?, ?)"));
        st.bindAll({0, 1, 2, 3, 4});
        while (st.step())
            accounts.push_back({st.intValue(0), int(st.intValue(1)), st.textValue(2)});
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "OverviewRun::accounts", e);
        failed = true;
    }

    const QDateTime rangeStart(start, QTime(0, 0));
    const LocaleNumber::Reader reader(in.locale);
    for (const Row& account : accounts) {
        // The amount comes back as text in the given currency and is read with the reader of the
        // same inputs' locale.
        const QString text =
            AccountBalances::CalculateMyBalance(db, sink, account.id, BalanceKinds::ExplicitRange, QDateTime(),
                                                rangeStart, in.now, false, in.currency, -1);
        // Tested before the text is used, because an unread balance would pass as a true 0.
        if (failed || watch.failed())
            return unreadable();
        double amount = reader.read(text);
        // Type 4 changes sign, so that 120 becomes -120 and counts as an expense.
        if (account.type == 4)
            amount = -amount;
        amount += 0.0;  // no "-0"
        (*balances)[account.id] = OverviewAccount{account.name, amount};
        // Types 0 to 2 feed the balance-change list, 3 and 4 the income and expense list.
        if (account.type <= 2) {
            out.balancedDorivori << account.id;
            out.balancedAccountAmounts << amount;
            out.MaxAccountChange = std::max(out.MaxAccountChange, std::fabs(amount));
        } else {
            out.incomeDorivori << account.id;
            out.incomeAccountAmounts << amount;
            out.MaxExpenseAmount = std::max(out.MaxExpenseAmount, std::fabs(amount));
            // The total is chosen by sign, not by type: a type 3 account at -20 adds to
            // TotalExpense, which is therefore zero or negative.
            if (amount > 0)
                out.TotalIncome += amount;
            else
                out.TotalExpense += amount;
        }
        // Figures returned here are partial and still unsorted, so they are not fit to be shown.
        if (cancelled && cancelled())
            return out;
    }
    // With no accounts the loop never ran its own check, so a failed query is caught here.
    if (failed || watch.failed())
        return unreadable();
    // Ascending order puts the largest losses first and the largest gains last.
    sortPair(out.balancedDorivori, out.balancedAccountAmounts);
    sortPair(out.incomeDorivori, out.incomeAccountAmounts);
    return out;
}

}  // namespace OverviewRun

// ---- the worker --------------------------------------------------------------------------

THROverview::THROverview()
    : job_([this](OverviewFigures&& result) {
          // All state is set before Delivered runs, so the callback can read the new figures and
          // even start another run.
          figures = std::move(result);
          HasFinishedLoading = true;
          runningnow = false;
          if (Delivered)
              Delivered();
      }) {}

THROverview::~THROverview() { Kill(); }

// Run does not do this itself: without this call the old figures stay until new ones arrive.
void THROverview::SetupToStart() { figures = OverviewFigures(); }

// Leaves the figures and HasFinishedLoading as they were.
void THROverview::Kill() {
    job_.cancel();
    runningnow = false;
}

void THROverview::Run() {
    Kill();
    const OverviewRun::Inputs in = OverviewRun::CurrentInputs(DaysBack);
    runningnow = true;
    const quint64 started = job_.start([in](BackgroundJob::Context& ctx) {
        // A range's balance stores nothing; whatever the routine collects
        // stays here.
        BalanceCache::CollectingSink sink;
        try {
            return OverviewRun::Compute(ctx.db(), sink, in, [&ctx] { return ctx.cancelled(); });
        } catch (const db::DatabaseError& e) {
            // The file could not be opened: nothing was read.
            if (!e.isUnreadable())
                throw;
            // Only an unreadable file becomes a result; other database errors leave the job as
            // exceptions.
            return OverviewRun::unreadable();
        }
    });
    // A company whose file could not be reached reads nothing, and says so
    // rather than waiting for a run.
    if (started == 0 && OpenCompany::instance().hasOpenCompany()) {
        figures = OverviewRun::unreadable();
        HasFinishedLoading = true;
        runningnow = false;
        // Here the callback runs inside Run, before it returns, unlike after a finished job.
        if (Delivered)
            Delivered();
    }
}
