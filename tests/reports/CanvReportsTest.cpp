// The report canvas: runs on the worker, printing, and its scroll bars.

#include "ReportFixture.h"

#include "base/OpenCompany.h"
#include "data/AccountType.h"
#include "reports/ui/CanvReports.h"
#include "support/NewConnectionGate.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>

#include <memory>

using namespace ReportTypes;

namespace {

// Six expense accounts with 40 payments of 1 each make 240 rows with a total of 240.00, enough for
// a printed report of several pages. The canvas size of 800 by 400 is the base of the extents and
// scroll ranges checked below.
class CanvasTest : public ReportTest {
protected:
    void SetUp() override {
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        for (int a = 0; a < 6; ++a) {
            const qint64 expense =
                ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Expense %1").arg(a)});
            for (int r = 0; r < 40; ++r)
                ledger.transaction({.from = bank, .to = expense, .amount = 1, .date = "2025-02-01 00:00:00"});
        }
        // Committed so that a run reading over its own connection finds the rows.
        file.db().commit();
        canvas.resize(800, 400);
    }
    // Waits for the running drawing's end.
    bool finished(QSignalSpy& ended) { return ended.wait(kWorkDeadlineMs); }

    CanvReports canvas;
    QTemporaryDir dir;
    const QString notice =
        QStringLiteral("Report too long to load. Please print or Generate to PDF to continue viewing.");
};

TEST_F(CanvasTest, ARedrawDuringARunDeliversOnlyTheNewResult) {
    QSignalSpy started(&canvas, &CanvReports::loadingStarted);
    QSignalSpy ended(&canvas, &CanvReports::loadingEnded);
    // The general ledger with its items has far more to draw than the second report, so a result
    // from the wrong run would show in the extent.
    canvas.reporttype = GeneralLedger;
    canvas.DrawEachItem = true;
    canvas.redraw();
    canvas.reporttype = 3;  // nothing but the title
    canvas.redraw();
    ASSERT_TRUE(finished(ended));
    // Stopping and then processing events brings out anything the first run might still deliver,
    // so the counts below are final.
    canvas.StopLoading();
    QCoreApplication::processEvents();
    EXPECT_EQ(started.size(), 2);
    // The replaced run announces its start but not an end; loading ends once, with the newer
    // result.
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(canvas.myprocthread.deliveredCount(), 1);
    EXPECT_FALSE(canvas.myprocthread.runningnow());
    EXPECT_EQ(canvas.mypictheight, 90);
    EXPECT_EQ(canvas.mypictwidth, 0);
    // The picture has a fixed height whatever the report needs. The drawn part is told by
    // mypictheight, here 90.
    EXPECT_EQ(canvas.mydrawpict.size(), QSize(800, THRprocreport::kPictureHeight));
}

TEST_F(CanvasTest, APrintDuringARunLeavesTheScreensExtent) {
    PdfUi ui(dir.filePath(QStringLiteral("during.pdf")));
    QSignalSpy ended(&canvas, &CanvReports::loadingEnded);
    canvas.reporttype = AllExpenses;
    // The screen's run is held at its first reading until the print is done.
    NewConnectionGate gate(QStringLiteral("SELECT"));
    canvas.redraw();
    // The print must overlap the screen's run, so the test goes on only when that run is known to
    // be held.
    ASSERT_TRUE(waitForWork([&gate] { return gate.held(); }));
    canvas.doprint();
    EXPECT_EQ(ui.asked, 1);
    // Shown again as the pages go.
    EXPECT_GE(ui.progressShown, 1);
    EXPECT_FALSE(ui.progressVisible);
    // The print has drawn its pages by now, but its extent must not reach the screen's fields. The
    // screen's own run has delivered nothing yet, so the height is still 0.
    EXPECT_EQ(canvas.mypictheight, 0);
    gate.open();
    ASSERT_TRUE(finished(ended));
    EXPECT_EQ(canvas.mypictwidth, 800);
    // Six accounts of two steps each after the title, then the total line.
    EXPECT_EQ(canvas.mypictheight, 50 + 6 * 30 + 10 + 40);
}

TEST_F(CanvasTest, PrintedToPdfTheReportRunsOverSeveralPagesWithoutTheNotice) {
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    {
        PdfUi ui(path);
        canvas.reporttype = AllExpenses;
        canvas.DrawEachItem = true;
        canvas.doprint();
    }
    const QStringList pages = pdfPages(path);
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("All Expenses - All Dates")));
    // The title belongs to the first page alone; a page that repeated it would mean the report had
    // been started again.
    for (int i = 1; i < pages.size(); ++i)
        EXPECT_FALSE(pages.at(i).contains(QStringLiteral("All Expenses - All Dates"))) << i;
    for (const QString& page : pages)
        EXPECT_FALSE(page.contains(QStringLiteral("Report too long")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("240.00")));
    // The pages are joined so that the count covers the whole report. Exactly 240 dates means that
    // no row was lost or drawn twice at a page break.
    EXPECT_EQ(QStringList(pages).join(QString()).count(QStringLiteral("2/1/2025")), 240);
}

TEST_F(CanvasTest, ACancelledPrintChangesNothing) {
    // No file name is given to this dialog script, so the print ends at the question. The height
    // of 123 is a value no run has set, which makes any change visible.
    ScriptedUi ui;
    canvas.reporttype = AllExpenses;
    canvas.mypictheight = 123;
    canvas.doprint();
    EXPECT_EQ(ui.progressShown, 0);
    EXPECT_EQ(canvas.mypictheight, 123);
}

TEST_F(CanvasTest, AFailedRunIsReportedAndEndsLoading) {
    int reported = 0;
    // The hook sits on the one company instance and refers to a local counter, so it is cleared
    // again below before the counter goes.
    OpenCompany::instance().unhandledFailure = [&reported](const std::exception*) { ++reported; };
    file.db().execute(QStringLiteral("DROP TABLE Transactions"));
    file.db().commit();
    QSignalSpy ended(&canvas, &CanvReports::loadingEnded);
    canvas.reporttype = GeneralLedger;
    canvas.redraw();
    // A failed run must still signal its end, or whoever waits for loadingEnded would wait until
    // the deadline.
    ASSERT_TRUE(finished(ended));
    OpenCompany::instance().unhandledFailure = nullptr;
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(canvas.myprocthread.runningnow());
    EXPECT_TRUE(canvas.mydrawpict.isNull());
}

// A drawing can finish while an import holds its rows pending (its progress
// window takes events): the figures the drawing worked out wait for the
// import to end and never commit half of it.
TEST_F(CanvasTest, ADrawingFinishedDuringAnImportStoresItsFiguresOnlyAfterTheImportEnds) {
    // The balance is read over a second connection, which sees what has been committed and nothing
    // that is still pending on the first.
    const auto stored = [this](qint64 id) {
        db::Database other;
        EXPECT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
        return other.scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {id}).toDouble();
    };
    const qint64 savings = ledger.account({.type = AccountType::Bank, .name = "Savings"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    // The two accounts are committed on their own, so the later rollback takes back the imported
    // entry and nothing else.
    file.db().commit();
    ReportRunResult result;
    result.asked = BalanceCache::TakeToken();
    BalanceCache::Write figure;
    figure.accountID = savings;
    figure.hasCurrentBalance = true;
    figure.currentBalance = 42;
    result.cacheWrites = {figure};

    // Left without a commit on purpose: this entry is the import's pending work.
    const qint64 imported = ledger.transaction({.from = sales, .to = savings, .amount = 5, .date = "2025-02-01 00:00:00"});
    canvas.showDrawing(std::move(result), false);
    // The transaction must still be open. A commit while showing the drawing would have stored
    // half of the import, and a rollback would have lost it.
    ASSERT_TRUE(file.db().inTransaction());
    file.db().rollback();  // the import fails
    // A query that finds no row gives an invalid value, so the rollback did remove the entry.
    EXPECT_FALSE(file.db().scalar(QStringLiteral("SELECT ID FROM Transactions WHERE ID = ?"), {imported}).isValid());
    EXPECT_DOUBLE_EQ(stored(savings), 0.0);
    // Once nothing is pending, the drawing's figure is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(savings) == 42.0; }, kWorkDeadlineMs));
    EXPECT_DOUBLE_EQ(stored(savings), 42.0);
    // Storing the figure must also finish its own transaction and not leave one open on the shared
    // connection.
    EXPECT_FALSE(file.db().inTransaction());
}

TEST_F(CanvasTest, ScrollBarsSpanTheDrawnReport) {
    auto vertical = std::make_unique<QScrollBar>(Qt::Vertical);
    auto horizontal = std::make_unique<QScrollBar>(Qt::Horizontal);
    canvas.myscrolly = vertical.get();
    canvas.myscrollx = horizontal.get();

    struct Case {
        int height, width;  // the drawn report
        int min, max, value;
        int hmin, hmax;
    };
    // The wide starting range lets 70 be a valid value before the first case, so the cases show
    // whether it is kept.
    vertical->setRange(0, 1000);
    vertical->setValue(70);
    // Scroll units are 10 pixels. A height of 1000 in a view of 400 gives 40 to 100, and a width
    // of 1600 in a view of 800 gives 80 to 160. A report that fits, even exactly, gives 1 to 1.
    // The value 70 stays while the range holds it and falls to 1 in the last case.
    for (const Case& c : {Case{1000, 800, 40, 100, 70, 1, 1}, Case{1200, 1600, 40, 120, 70, 80, 160},
                          Case{300, 0, 1, 1, 1, 1, 1}}) {
        canvas.mypictheight = c.height;
        canvas.mypictwidth = c.width;
        canvas.updatemyscrollbar();
        EXPECT_EQ(vertical->minimum(), c.min) << c.height;
        EXPECT_EQ(vertical->maximum(), c.max) << c.height;
        EXPECT_EQ(vertical->value(), c.value) << c.height;
        EXPECT_EQ(horizontal->minimum(), c.hmin) << c.width;
        EXPECT_EQ(horizontal->maximum(), c.hmax) << c.width;
    }
    canvas.scrollto(3, 4);
    EXPECT_EQ(canvas.currentscrollx, 3);
    EXPECT_EQ(canvas.currentscrolly, 4);
}

TEST_F(CanvasTest, PaintingWithoutAPictureDrawsNothing) {
    QImage shot(canvas.size(), QImage::Format_ARGB32);
    shot.fill(Qt::red);
    // Empty render flags leave out the window background, which the default flags would paint over
    // the red.
    canvas.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(790, 390), QColor(Qt::red));
}

}  // namespace
