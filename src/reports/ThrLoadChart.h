#pragma once

#include "format/CurrencyTable.h"
#include "reports/ChartFigures.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace db {
class Database;
}

// The chart loader. Each chart canvas owns one and reuses it for every load:
// the canvas copies its figures and its chart choice into the loader's
// fields, starts it, and gets the results back through the hand-off
// (CanvChartsThreadTimer) once the run has ended.
//
// A run works on a copy of these fields on a worker thread of its own, with
// its own read-only connection, so the loader's fields change only on the
// main thread: at the copy-in, and when a run's results land. Starting again
// cancels the running run (its results never land), which is what the
// canvas's reload after a kill amounts to.
//
// LoadData, fixmaxmins and fixcolumnstodo need no thread: given a connection
// (`db`) they compute on the calling thread.
class ThrLoadChart : public ChartFigures {
public:
    // What a load reads once when it starts, rather than once per account
    // or per row on the worker.
    struct Settings {
        CurrencyTable currency;     // the converting table, a snapshot
        int fiscalStartMonth = 1;   // the month of "FiscalYearStartDate"
        int historicalDataMode = 0; // "HistoricalDataMode": 0 by month, 1 by year
        QDateTime now;              // the day and time historical rows are filed from

        // The open company's values, read now (main thread).
        static Settings fromOpenCompany();
    };

    ThrLoadChart();
    ~ThrLoadChart();
    ThrLoadChart(const ThrLoadChart&) = delete;
    ThrLoadChart& operator=(const ThrLoadChart&) = delete;

    // ---- state of the loader, main thread -------------------------------
    // True from Start() until the run's end has landed (or StopLoading()).
    bool runningnow = false;
    // Raised when a finished run's figures have landed in the fields; the
    // hand-off lowers it as it takes them.
    bool HasFinishedLoading = false;
    // Raised when a run ended without figures (a failed query or an
    // unexpected failure): the fields hold what the canvas copied in. The
    // hand-off lowers it.
    bool LoadFailed = false;

    // ---- the computation --------------------------------------------------
    Settings settings;
    // The connection LoadData reads; a run uses its own.
    db::Database* db = nullptr;
    // Asked at every point where the computation lets go: true leaves it
    // (LoadCancelled is thrown).
    std::function<bool()> cancelRequested;
    // Called at every such point before the question; tests block or count
    // here. A run on a worker takes a copy of it.
    std::function<void()> checkpointProbe;

    struct LoadCancelled {};

    // The run: LoadData(false) and the finished flag, on the calling thread.
    // A failing query passes on as db::DatabaseError.
    void Event_Run();
    // The figures from transactions and historical data: first pass (false)
    // or, for "expensevsincome", the second pass (true) that the first makes.
    void LoadData(bool second);
    // ColumnsToDo from the period bounds and the grouping; data within one
    // month are widened to January to December of that year.
    void fixcolumnstodo();
    // The extremes made into scale bounds, whole multiples of CanvScale
    // (which is set here), with max above min.
    void fixmaxmins(double& min, double& max);

    // ---- running in the background (main thread) -------------------------
    // Starts a run on a copy of the fields with the open company's settings.
    // When the run ends, its figures (or the failed state) are put into the
    // fields and `landed` runs on the main thread; a database failure is
    // then shown once. A run cancelled by a later Start(), by StopLoading(),
    // by this object going or by the company closing never lands. False
    // (and nothing started) with no company open.
    bool Start(std::function<void()> landed);
    // Cancels the running run; runningnow is lowered.
    void StopLoading();
    // Blocks until every run this loader started has stopped (the result of
    // the latest may still be on its way to the main thread).
    void waitForRuns();

private:
    void checkpoint();
    struct Pass;
    void readAccounts(Pass& pass);
    void addTransactions(Pass& pass, qint64 accountID);
    void addHistoricalData(Pass& pass, qint64 accountID);
    void endPass(Pass& pass);
    void buildNetSeries();

    struct Runner;
    std::unique_ptr<Runner> runner_;
};
