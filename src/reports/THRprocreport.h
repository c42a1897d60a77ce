#pragma once

#include "base/BackgroundJob.h"
#include "data/BalanceCache.h"
#include "reports/ReportEngine.h"
#include "reports/ReportSettings.h"

#include <QImage>

#include <exception>
#include <functional>
#include <vector>

// What one on-screen drawing hands back, whole: the picture, its extent and
// the balance caches it worked out on the way (for the main thread to store),
// or the failure that ended it, or that it could not read the company file
// whole (no picture then, nothing to store).
struct ReportRunResult {
    QImage picture;
    ReportExtent extent;
    std::vector<BalanceCache::Write> cacheWrites;
    BalanceCache::Token asked;  // when the drawing was asked for
    std::exception_ptr failure;
    bool couldNotBeRead = false;
};

// The report worker: draws one report into a new picture of the canvas's
// width and the fixed report height on its own thread, with its own
// read-only connection and a copy of the settings. Starting again cancels
// the running drawing; only the newest drawing's result is ever delivered.
//
// A delivered result waits here, with its generation, until the drawing
// timer of that drawing (CanvReportsThreadTimer) takes it on the main
// thread.
class THRprocreport {
public:
    static constexpr int kPictureHeight = 10000;

    THRprocreport();

    // Main thread. Returns the new run's generation (0: no company open).
    // A result still waiting from an earlier run is dropped.
    quint64 start(const ReportSettings& settings, int width);
    // Cancels the running drawing at its next giving-way point and waits for
    // its thread to end; its result is never delivered.
    void stop();
    // A drawing was started and its result has not arrived yet.
    bool runningnow() const { return runningnow_; }
    quint64 generation() const { return job_.generation(); }
    int deliveredCount() const { return job_.deliveredCount(); }

    // ---- the hand-over to the drawing timer (main thread) ----------------
    // Raised when a drawing's result has arrived; lowered when its timer
    // takes it.
    bool HasFinishedLoading = false;
    // The generation of the waiting result.
    quint64 finishedGeneration = 0;
    // Set by every start of an on-screen drawing: the timer repaints.
    bool putimageon = false;
    // Leaves a finished run's result for its timer (the job's delivery; a
    // test stands in for the worker with it).
    void finish(quint64 generation, ReportRunResult&& result);
    // The waiting result, which leaves with it; the flag is lowered.
    ReportRunResult takeFinished();

    // The drawing a run does, on any thread. A drawing that could not read
    // the file whole gives only that it could not be read (no picture,
    // nothing to store, no failure: the failed read is told on its own).
    static ReportRunResult draw(db::Database& db, const ReportSettings& settings, int width,
                                const std::function<bool()>& cancelled);

private:
    BackgroundJob::Job<ReportRunResult> job_;
    ReportRunResult finished_;
    bool runningnow_ = false;
};
