#pragma once

#include "base/BackgroundJob.h"
#include "data/BalanceCache.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// The totals bar's worker: computes the texts of fields 0..fieldsvishere of
// one account, one balance computation per field, on its own read-only
// connection. Its inputs are copied in when a pass starts; the bar's polling
// timer takes the texts once hasFinished is up.
//
// A new pass cancels the one running, and nothing of a cancelled or older
// pass is delivered. A pass that fails delivers nothing: hasFinished stays
// down and runningnow up, and the failure goes to the application's report.
// A pass that could not read the file (gone, or a read the file failed)
// delivers no figure and says so in couldNotBeRead.
// The CurrentBalance that a kind-0 field computes is collected on the worker
// and written and committed by the main thread when the pass is delivered.
class THRCanvTotalsBar {
public:
    // One balance computation: (ctx, sink, account, kind, asOf, rangeStart,
    // rangeEnd, includeSubAccounts, currency, fiscalYear) -> the text shown.
    using Computation =
        std::function<QString(BackgroundJob::Context&, BalanceCache::Sink&, qint64, int, const QDateTime&,
                              const QDateTime&, const QDateTime&, bool, const QString&, qint64)>;
    // Tests replace the computation; empty runs the ledger's own.
    static Computation& computation();

    THRCanvTotalsBar();
    ~THRCanvTotalsBar();
    THRCanvTotalsBar(const THRCanvTotalsBar&) = delete;
    THRCanvTotalsBar& operator=(const THRCanvTotalsBar&) = delete;

    // ---- inputs of the next pass, set by the bar before Run()
    QVector<int> MyTotalTypes;
    qint64 MyAccountFor = 0;
    int fieldsvishere = 0;
    // ModPrefs::IncludeSubAccountTotalsinTicker when the pass starts.
    bool includeSubAccountTotals = false;

    // ---- outputs, main thread
    QVector<QString> MyCalculatedTotals;
    bool runningnow = false;
    bool hasFinished = false;
    // With hasFinished: the pass could not read the company file, and the
    // texts are empty rather than figures made of what it could read.
    bool couldNotBeRead = false;

    // Starts a pass over the inputs: cancels one running, empties the texts
    // and lowers hasFinished, so nothing half-done is ever taken.
    void Run();
    // Cancels the running pass; it delivers nothing.
    void Kill();
    bool isRunning() const { return job_.isRunning(); }
    // Blocks until every pass has ended; their results come through the
    // event loop.
    void waitForAll() { job_.waitForAll(); }
    quint64 generation() const { return job_.generation(); }

    // Raised on the main thread after a pass's texts are in (tests).
    std::function<void()> Finished;

private:
    struct Pass {
        QVector<QString> texts;
        std::vector<BalanceCache::Write> writes;
        BalanceCache::Token asked;
        bool unread = false;
    };
    void deliver(Pass&& pass);

    BackgroundJob::Job<Pass> job_;
    std::unique_ptr<QObject> retryContext_;
};
