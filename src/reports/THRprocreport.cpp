#include "reports/THRprocreport.h"

#include "reports/ReportSurface.h"

#include <utility>

THRprocreport::THRprocreport()
    : job_([this](ReportRunResult&& result) { finish(job_.generation(), std::move(result)); }) {}

void THRprocreport::finish(quint64 generation, ReportRunResult&& result) {
    runningnow_ = false;
    finished_ = std::move(result);
    finishedGeneration = generation;
    HasFinishedLoading = true;
}

ReportRunResult THRprocreport::takeFinished() {
    HasFinishedLoading = false;
    return std::exchange(finished_, ReportRunResult());
}

quint64 THRprocreport::start(const ReportSettings& settings, int width) {
    const quint64 generation = job_.start([settings, width, asked = BalanceCache::TakeToken()](BackgroundJob::Context& ctx) {
        ReportRunResult result;
        try {
            result = draw(ctx.db(), settings, width, [&ctx] { return ctx.cancelled(); });
        } catch (...) {  // the run's connection could not be opened
            result.failure = std::current_exception();
        }
        result.asked = asked;
        return result;
    });
    // A new drawing never finds the flag of the one before it.
    HasFinishedLoading = false;
    finished_ = ReportRunResult();
    putimageon = true;
    runningnow_ = generation != 0;
    return generation;
}

void THRprocreport::stop() {
    job_.cancel();
    job_.waitForAll();
    runningnow_ = false;
}

ReportRunResult THRprocreport::draw(db::Database& db, const ReportSettings& settings, int width,
                                    const std::function<bool()>& cancelled) {
    ReportRunResult result;
    // A balance the engine could not read is the empty text, which its
    // totals read as 0: a report drawn from a file that could not be read
    // whole is not the report. It shows empty and stores nothing; the failed
    // read is told on its own, and not again as a failure of the drawing.
    const db::ReadWatch watch(db);
    // A failure is carried back with the result rather than left to the
    // job, so the canvas learns that its run ended and can say so.
    try {
        result.picture = PictureSurface::makePicture(width, kPictureHeight);
        BalanceCache::CollectingSink sink;
        {
            PictureSurface surface(result.picture);
            ReportEngine engine(db, sink, settings, cancelled);
            result.extent = engine.StartDraw(surface, true);
        }
        result.cacheWrites = sink.take();
    } catch (const db::DatabaseError& e) {
        if (!e.isUnreadable())
            result.failure = std::current_exception();
        result.picture = QImage();
    } catch (...) {
        result.failure = std::current_exception();
        result.picture = QImage();
    }
    if (watch.failed() && !result.failure)
        return ReportRunResult();
    return result;
}
