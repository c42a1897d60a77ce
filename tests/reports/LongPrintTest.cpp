// A report of many pages printed from the report canvas: the window keeps
// answering and tells the pages done, Cancel leaves nothing of the printout,
// and the pages are those drawn straight onto paper.

#include "ReportFixture.h"

#include "data/AccountType.h"
#include "reports/ReportPrint.h"
#include "reports/ui/CanvReports.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

using namespace ReportTypes;

namespace {

// The print dialog answered with the printer turned to a PDF file, as the
// system's dialog leaves it for "Print to File".
class PrintToFileUi : public ScriptedUi {
public:
    explicit PrintToFileUi(const QString& path) : file(QPrinter::HighResolution) {
        file.setOutputFormat(QPrinter::PdfFormat);
        file.setOutputFileName(path);
        file.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(36, 36, 36, 36), QPageLayout::Point));
        printer = &file;
    }
    // Cancel is pressed once the window tells this page.
    void showCancellableProgress(const QString& caption, const QString& label) override {
        ScriptedUi::showCancellableProgress(caption, label);
        if (cancelAtPage > 0 && pageOf(label) >= cancelAtPage)
            pressCancel = true;
    }
    static int pageOf(const QString& label) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("page (\\d+)")).match(label);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // The pages the window told, in order.
    QList<int> toldPages() const {
        QList<int> pages;
        for (const Shown& s : shown)
            if (s.kind == QLatin1String("progress") && pageOf(s.explanation) > 0)
                pages << pageOf(s.explanation);
        return pages;
    }
    QPrinter file;
    int cancelAtPage = 0;
};

// Holds the print's worker once it has drawn `page` pages, until the print is
// told to stop, the test lets it go or the work deadline passes: the test
// acts while the report is surely still being drawn, however fast the
// machine.
class PageGate {
public:
    explicit PageGate(int page) {
        ReportPrint::pageDrawnProbe() = [this, page](int pages, const std::function<bool()>& stopped) {
            if (pages != page)
                return;
            const QDeadlineTimer deadline(kWorkDeadlineMs);
            while (!letGo_ && !stopped() && !deadline.hasExpired())
                QThread::msleep(1);
        };
    }
    // The print has ended (its run waits for its worker) before a gate goes.
    ~PageGate() { ReportPrint::pageDrawnProbe() = nullptr; }
    PageGate(const PageGate&) = delete;
    PageGate& operator=(const PageGate&) = delete;
    void letGo() { letGo_ = true; }

private:
    std::atomic<bool> letGo_{false};
};

class LongPrintTest : public ReportTest {
protected:
    void SetUp() override {
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        for (int a = 0; a < 8; ++a) {
            const qint64 expense =
                ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Expense %1").arg(a)});
            for (int r = 0; r < 60; ++r)
                ledger.transaction({.from = bank, .to = expense, .amount = 1, .date = "2025-02-01 00:00:00"});
        }
        file.db().commit();
        canvas.resize(800, 400);
        canvas.reporttype = GeneralLedger;
        canvas.DrawEachItem = true;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    CanvReports canvas;
    QTemporaryDir dir;
};

TEST_F(LongPrintTest, TheWindowAnswersAndTellsThePagesDoneWhileTheReportPrints) {
    const QString pdf = path("ledger.pdf");
    PrintToFileUi ui(pdf);
    // Events taken by the main thread while the printing window is up.
    int eventsDuring = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (ui.progressVisible)
            ++eventsDuring;
    });
    tick.start();
    canvas.doprint();
    tick.stop();

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 10);
    EXPECT_GT(eventsDuring, 0);
    // The window had Cancel all along, and is gone.
    EXPECT_TRUE(ui.progressCancellable);
    EXPECT_FALSE(ui.progressVisible);
    // The count moves forward, and never past the pages printed.
    const QList<int> told = ui.toldPages();
    ASSERT_FALSE(told.isEmpty());
    for (int i = 1; i < told.size(); ++i)
        EXPECT_GT(told.at(i), told.at(i - 1));
    EXPECT_LE(told.last(), pages.size());
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Expense 7")));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A print stopped part way leaves what had the file's name before as it
// was, and nothing at all where there was nothing; the printer road gets no
// page.
TEST_F(LongPrintTest, CancelLeavesNothingOfThePrintout) {
    struct Case {
        const char* name;
        bool fileBefore;
        bool toFile;
    };
    for (const Case& c : {Case{"new.pdf", false, true}, Case{"kept.pdf", true, true}, Case{"paper.pdf", false, false}}) {
        SCOPED_TRACE(c.name);
        const QString pdf = path(c.name);
        if (c.fileBefore) {
            QFile before(pdf);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            before.write("what was there");
        }
        {
            // Cancel is pressed while the second page is told (or, on paper,
            // from the start), before the drawing can end.
            PageGate gate(2);
            std::unique_ptr<ScriptedUi> ui;
            if (c.toFile) {
                auto toFile = std::make_unique<PrintToFileUi>(pdf);
                toFile->cancelAtPage = 2;
                ui = std::move(toFile);
            } else {
                auto paper = std::make_unique<PdfUi>(pdf);
                paper->pressCancel = true;
                ui = std::move(paper);
            }
            canvas.doprint();
            EXPECT_TRUE(ui->messages().isEmpty());
            EXPECT_FALSE(ui->progressVisible);
            EXPECT_GT(ui->cancelLooks, 0);
        }
        if (c.fileBefore) {
            QFile after(pdf);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), QByteArray("what was there"));
        } else {
            EXPECT_FALSE(QFile::exists(pdf));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.fileBefore ? 1 : 0);
        if (c.fileBefore)
            QFile::remove(pdf);
    }
}

// Print asked again while a print runs (its window takes events, so a
// command can reach the report): one print at a time, the second starts no
// worker of its own, and the file holds the first print whole. On the old
// code a second print ran nested in the first, into the same file.
TEST_F(LongPrintTest, APrintAskedWhileOneRunsStartsNothing) {
    const QString pdf = path("once.pdf");
    struct AgainUi : PrintToFileUi {
        using PrintToFileUi::PrintToFileUi;
        void showCancellableProgress(const QString& caption, const QString& label) override {
            PrintToFileUi::showCancellableProgress(caption, label);
            if (again && pageOf(label) > 0)
                std::exchange(again, nullptr)();
        }
        std::function<void()> again;
    } ui(pdf);
    PageGate gate(2);
    ui.again = [this, &gate] {
        canvas.doprint();
        gate.letGo();
    };
    canvas.doprint();
    int starts = 0;
    QStringList told;
    for (const ScriptedUi::Shown& s : ui.shown) {
        starts += s.kind == QLatin1String("progress") && PrintToFileUi::pageOf(s.explanation) == 0;
        told << s.kind + QLatin1Char(' ') + s.text + QLatin1Char(' ') + s.explanation;
    }
    EXPECT_FALSE(ui.again) << "asked again while the first printed";
    EXPECT_EQ(starts, 1) << "one print started: " << told.join(u'|').toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 10);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Expense 7")));
    EXPECT_FALSE(ui.progressVisible);
}

// Quitting while a report prints stops the print where it is: what had the
// file's name before is left as it was, and the print's wait does not keep
// the process going after its windows.
TEST_F(LongPrintTest, QuittingStopsThePrintAndLeavesTheFileAsItWas) {
    const QString pdf = path("quit.pdf");
    {
        QFile before(pdf);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("what was there");
    }
    struct QuitUi : PrintToFileUi {
        using PrintToFileUi::PrintToFileUi;
        // The program's quit ends every event loop, the print's wait too.
        void showCancellableProgress(const QString& caption, const QString& label) override {
            PrintToFileUi::showCancellableProgress(caption, label);
            if (!quit && pageOf(label) >= 2) {
                quit = true;
                QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            }
        }
        bool quit = false;
    } ui(pdf);
    {
        PageGate gate(2);
        canvas.doprint();
    }
    // The quit's mark on the event loops is taken back for the tests that
    // follow in this process.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    EXPECT_TRUE(ui.quit);
    EXPECT_FALSE(ui.progressVisible);
    QFile after(pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("what was there"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// The printout to a file has the pages the report draws straight onto the
// same printer's pages, text for text.
TEST_F(LongPrintTest, TheFileHasThePagesDrawnOnPaper) {
    const QString pdf = path("printed.pdf");
    const QString direct = path("direct.pdf");
    {
        PrintToFileUi ui(pdf);
        canvas.doprint();
    }
    {
        PrintToFileUi ui(direct);
        PagedSurface paper(ui.file);
        ReportEngine straight(file.db(), sink, canvas.snapshot());
        straight.StartDraw(paper, false);
    }
    const QStringList expected = pdfPages(direct);
    ASSERT_GE(expected.size(), 10);
    EXPECT_EQ(pdfPages(pdf), expected);
}

}  // namespace
