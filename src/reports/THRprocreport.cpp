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
        } catch (const db::DatabaseError& e) {
            // The run's connection could not be opened: a file out of reach
            // is a report that could not be read, told on its own.
            if (e.isUnreadable())
                result.couldNotBeRead = true;
            else
                result.failure = std::current_exception();
        } catch (...) {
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
    // A failure is carried back with the result rather than left to the
    // job, so the canvas learns that its run ended and can say so.
    ReportRunResult result;
    try {
        result.picture = PictureSurface::makePicture(width, kPictureHeight);
        BalanceCache::CollectingSink sink;
        ReportOutcome drawn;
        {
            PictureSurface surface(result.picture);
            ReportEngine engine(db, sink, settings, cancelled);
            drawn = engine.StartDrawWhole(surface, true);
        }
        if (drawn.failure) {
            result.failure = drawn.failure;
            result.picture = QImage();
        } else if (drawn.couldNotBeRead) {
            result = ReportRunResult();
            result.couldNotBeRead = true;
        } else {
            result.extent = drawn.extent;
            result.cacheWrites = sink.take();
        }
    } catch (...) {
        result.failure = std::current_exception();
        result.picture = QImage();
    }
    return result;
}
