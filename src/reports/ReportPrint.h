#pragma once

#include "data/BalanceCache.h"
#include "reports/ReportSettings.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

namespace db {
class Database;
}

// A report printed, whatever its length: drawn page by page on a worker with
// its own read-only connection while the window that tells how far it has
// come keeps answering, and stopped by its Cancel for as long as stopping
// leaves everything as it was.
namespace ReportPrint {

// A PDF file the report is written to, on the printer's page and at its
// resolution. The file is written under its name only once the report is
// drawn whole: a print stopped or failed part way leaves whatever had that
// name before as it was.
struct PdfFile {
    QString path;
    QPageLayout layout;
    int resolution = 1200;
    QString title;
    QString creator;
    QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
};

// Where the pages go: a printer (or any other paged device), which gets
// them only once the report is known whole, or else a PDF file.
struct Target {
    QPagedPaintDevice* device = nullptr;
    PdfFile pdf;
};

// How far a print has come, shared between the worker and the window.
struct Progress {
    std::atomic<int> pages{0};
    // The pages are going to the printer: past the point where stopping
    // would leave the paper as it was.
    std::atomic<bool> sending{false};
    std::atomic<bool> stop{false};
    // Main thread: called by the worker's side when `pages` or `sending`
    // moved (at most one call waiting at a time).
    std::function<void()> moved;
    std::atomic<bool> movePending{false};
    void tell();
};

struct Outcome {
    int pages = 0;
    bool cancelled = false;
    bool couldNotBeRead = false;
    // The PDF file (or the printer's held pages) could not be written.
    bool notWritten = false;
    std::exception_ptr failure;
    std::vector<BalanceCache::Write> cacheWrites;
    BalanceCache::Token asked;
};

// Called on the print's thread each time a page is drawn, with the pages
// drawn so far (not while they are sent) and whether the print has been told
// to stop: a test holds a print there to act at a moment of its drawing,
// however fast the machine. Empty in the program; set only while no print
// runs.
using PageProbe = std::function<void(int pages, const std::function<bool()>& stopped)>;
PageProbe& pageDrawnProbe();

// The print itself, on the calling thread, reading through `db`. A report
// that could not be read whole prints the one page saying so instead.
Outcome print(db::Database& db, const ReportSettings& settings, const Target& target, Progress& progress,
              const std::function<bool()>& cancelled);

// Main thread: prints on a worker behind the cancellable progress window,
// which shows the pages done, and comes back once the print has ended, with
// the balances worked out on the way for the caller to store.
Outcome run(const ReportSettings& settings, const Target& target);

}  // namespace ReportPrint
