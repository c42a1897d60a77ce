#include "reports/ReportPrint.h"

#include "base/BackgroundJob.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "reports/ReportEngine.h"
#include "reports/ReportSurface.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTimer>

#include <optional>

namespace ReportPrint {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// How often the window is asked whether Cancel was pressed, and whether a
// run the program dropped (the company closed under it) has ended.
constexpr int kLookMs = 100;

// The PDF file written whole under its name, or not at all.
class WholeFile {
public:
    explicit WholeFile(const PdfFile& pdf) : file_(pdf.path) {
        if (!file_.open(QIODevice::WriteOnly))
            return;
        writer_.emplace(&file_);
        writer_->setResolution(pdf.resolution);
        writer_->setPageLayout(pdf.layout);
        writer_->setTitle(pdf.title);
        writer_->setCreator(pdf.creator);
        writer_->setPdfVersion(pdf.version);
    }
    QPdfWriter* writer() { return writer_ ? &*writer_ : nullptr; }
    // The painter has ended: the file is complete.
    bool keep() {
        writer_.reset();
        return file_.commit();
    }
    ~WholeFile() {
        writer_.reset();
        file_.cancelWriting();
    }

private:
    QSaveFile file_;
    std::optional<QPdfWriter> writer_;
};

bool writeCouldNotBeRead(const Target& target, int fontadjust) {
    if (target.device) {
        PagedSurface page(*target.device);
        ReportEngine::DrawCouldNotBeRead(page, fontadjust);
        return true;
    }
    WholeFile file(target.pdf);
    if (!file.writer())
        return false;
    {
        PagedSurface page(*file.writer());
        ReportEngine::DrawCouldNotBeRead(page, fontadjust);
    }
    return file.keep();
}

}  // namespace

PageProbe& pageDrawnProbe() {
    static PageProbe probe;
    return probe;
}

void Progress::tell() {
    if (!movePending.exchange(true) && moved)
        moved();
}

Outcome print(db::Database& db, const ReportSettings& settings, const Target& target, Progress& progress,
              const std::function<bool()>& cancelled) {
    Outcome outcome;
    const auto stopped = [&] { return progress.stop.load() || (cancelled && cancelled()); };
    BalanceCache::CollectingSink sink;
    ReportEngine engine(db, sink, settings, stopped);
    const PageCount counted = [&](int pages) {
        outcome.pages = pages;
        progress.pages = pages;
        progress.tell();
        if (!progress.sending && pageDrawnProbe())
            pageDrawnProbe()(pages, stopped);
    };
    ReportOutcome drawn;
    if (target.device) {
        HeldPages held(*target.device, counted);
        drawn = engine.StartDrawWhole(held, false);
        if (!drawn.failure && !drawn.couldNotBeRead && !stopped()) {
            progress.sending = true;
            if (!held.release(counted))
                outcome.notWritten = true;
        }
    } else {
        WholeFile file(target.pdf);
        if (!file.writer()) {
            outcome.notWritten = true;
            return outcome;
        }
        {
            PagedSurface surface(*file.writer(), counted);
            drawn = engine.StartDrawWhole(surface, false);
        }
        if (!drawn.failure && !drawn.couldNotBeRead && !stopped() && !file.keep())
            outcome.notWritten = true;
    }
    outcome.cancelled = !progress.sending && stopped();
    outcome.failure = drawn.failure;
    outcome.couldNotBeRead = drawn.couldNotBeRead && !outcome.cancelled;
    if (outcome.couldNotBeRead && !writeCouldNotBeRead(target, settings.fontadjust))
        outcome.notWritten = true;
    if (!outcome.failure && !outcome.couldNotBeRead && !outcome.cancelled)
        outcome.cacheWrites = sink.take();
    return outcome;
}

Outcome run(const ReportSettings& settings, const Target& target) {
    // One print at a time: a print asked while another waits for its worker
    // (its events are taken meanwhile) would write beside it, into the same
    // file, with a second worker.
    static bool aPrintRuns = false;
    if (aPrintRuns) {
        Outcome refused;
        refused.cancelled = true;
        return refused;
    }
    const QScopedValueRollback<bool> oneAtATime(aPrintRuns, true);
    auto progress = std::make_shared<Progress>();
    QObject receiver;
    QEventLoop loop;
    std::optional<Outcome> ended;
    BackgroundJob::Job<Outcome> job([&](Outcome&& outcome) {
        ended = std::move(outcome);
        loop.quit();
    });
    const QString caption = tr("Printing");
    const QString printing = tr("Printing...");
    UiService& ui = Ui::service();
    ui.showCancellableProgress(caption, printing);
    struct Hide {
        UiService& ui;
        ~Hide() { ui.hideProgress(); }
    } hide{ui};

    // What the window shows, changed only when the print moved on, and at
    // most once a look: the window's own drawing is not to take the main
    // thread's time from the user.
    int shownPages = 1;
    bool shownSending = false;
    QElapsedTimer lastShown;
    const auto show = [&] {
        progress->movePending = false;
        const int pages = progress->pages.load();
        const bool sending = progress->sending.load();
        // Before the first page is drawn the window's "Printing..." says
        // all there is: a look that comes first (a slow machine) tells no
        // "page 0".
        if (progress->stop || pages < 1 || (pages == shownPages && sending == shownSending) ||
            (lastShown.isValid() && !lastShown.hasExpired(kLookMs)))
            return;
        // Cancel is looked at before the window is shown again: showing
        // it offers Cancel afresh.
        if (!sending && ui.progressCancelled()) {
            progress->stop = true;
            return;
        }
        shownPages = pages;
        shownSending = sending;
        lastShown.start();
        const QString page = tr("page") + QLatin1Char(' ') + QString::number(pages);
        // Pages on their way to the printer cannot be called back.
        if (sending)
            ui.showProgress(caption, tr("Sending to the printer...") + QLatin1Char(' ') + page);
        else
            ui.showCancellableProgress(caption, printing + QLatin1Char(' ') + page);
    };
    progress->moved = [&receiver, show] { QMetaObject::invokeMethod(&receiver, show, Qt::QueuedConnection); };

    const quint64 generation = job.start([settings, target, progress, asked = BalanceCache::TakeToken()](
                                             BackgroundJob::Context& ctx) {
        Outcome outcome;
        try {
            outcome = print(ctx.db(), settings, target, *progress, [&ctx] { return ctx.cancelled(); });
        } catch (const db::DatabaseError& e) {
            // The run's connection could not be opened.
            if (e.isUnreadable()) {
                outcome.couldNotBeRead = true;
                outcome.notWritten = !writeCouldNotBeRead(target, settings.fontadjust);
            } else {
                outcome.failure = std::current_exception();
            }
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        outcome.asked = asked;
        return outcome;
    });
    if (generation == 0) {
        Outcome unread;
        unread.couldNotBeRead = true;
        unread.notWritten = !writeCouldNotBeRead(target, settings.fontadjust);
        return unread;
    }

    QTimer look;
    look.setInterval(kLookMs);
    int idle = 0;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!progress->sending && !progress->stop && ui.progressCancelled())
            progress->stop = true;
        show();
        // A run the program dropped delivers nothing; its queued result,
        // if any, has had a look of time to arrive.
        if (!job.isRunning() && ++idle > 1)
            loop.quit();
    });
    look.start();
    if (!ended)
        loop.exec();
    look.stop();
    // The wait ended with no result: the program is quitting (every event
    // loop is told to end). The print stops where it is, its file left as
    // it was, and the process does not outlive its windows for its sake.
    if (!ended) {
        progress->stop = true;
        job.cancel();
    }
    job.waitForAll();
    if (!ended) {
        Outcome dropped;
        dropped.cancelled = true;
        return dropped;
    }
    return std::move(*ended);
}

}  // namespace ReportPrint
