// The chart canvas: which requests load, a reload during a load, the mouse
// over the chart's points and a canvas that goes while it loads.

#include "reports/ThrLoadChart.h"
#include "reports/ui/CanvCharts.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include "LoadGate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Waiting for the worker alone is not enough. What a finished run hands over reaches the canvas
// through this thread's event queue, so the posted events are sent before a test reads the canvas.
void settle(CanvCharts& canvas) {
    canvas.myprocthread->waitForRuns();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The ledger holds an expense of 30 in January 2010 and an income of 80 in March, so an expense
// chart and an income chart each show one period that cannot be mistaken for the other. The gate
// holds a load at a checkpoint until a test releases it.
class ChartCanvas : public ::testing::Test {
protected:
    ChartCanvas() : locale("en_US") {
        bank = ledger.account(AccountType::Bank);
        rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        ledger.transaction({.from = bank, .to = rent, .amount = 30, .date = "2010-01-15 00:00:00"});
        ledger.transaction({.from = sales, .to = bank, .amount = 80, .date = "2010-03-05 00:00:00"});
        // Another connection reads only committed rows, so the entries are committed before any
        // load can start.
        file.db().commit();
        canvas = std::make_unique<CanvCharts>();
        canvas->resize(800, 450);
        canvas->show();
        // The tests count paints, and a window that is not yet exposed does not get them reliably.
        // This is an EXPECT because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas.get(), kWorkDeadlineMs));
    }
    ~ChartCanvas() override {
        // Dropping the canvas waits for its running load. A test that stopped early with the
        // worker still held would hang here if the gate were not released first.
        gate.released = true;
        canvas.reset();
    }
    // The event is sent, not posted, so the canvas has handled the move when this returns. No
    // button is down, and Qt delivers such moves only to a widget with mouse tracking on.
    void moveTo(int x, int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &move);
    }

    ScriptedUi ui;
    PinnedLocale locale;
    TempCompanyFile file;
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0, sales = 0;
    LoadGate gate;
    // Declared last, so that the canvas goes before the gate and the company file its loads use.
    std::unique_ptr<CanvCharts> canvas;
};

TEST_F(ChartCanvas, TheChartKeyGivesTheChartAccountType) {
    // The account is made and then deleted, which gives an id of the right form with no row behind
    // it. Such a key must give type 0.
    const qint64 gone = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Gone")});
    file.db().execute(QStringLiteral("DELETE FROM Dorivori WHERE ID = ?"), {gone});
    // Named keys match in any case. An account's id gives the type of that account, as a number or
    // as text, and the expense and income chart has its own value, -2.
    const struct {
        QVariant key;
        int type;
    } cases[] = {
        {QStringLiteral("allexpense"), 4},     {QStringLiteral("TaxExpense"), 4},
        {QStringLiteral("NONTAXEXPENSE"), 4},  {QStringLiteral("allIncome"), 3},
        {QStringLiteral("taxincome"), 3},      {QStringLiteral("nontaxincome"), 3},
        {QStringLiteral("ExpenseVsIncome"), -2}, {QVariant(rent), 4},
        {QString::number(sales), 3},           {QVariant(gone), 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CanvChartsCore::accountTypeFor(k.key), k.type) << k.key.toString().toStdString();
}

TEST_F(ChartCanvas, AnUnchangedChoiceOnlyRepaintsAndEverythingElseLoads) {
    canvas->loadchart(1, QStringLiteral("allexpense"), false);  // myaccountvar starts as none
    EXPECT_EQ(canvas->loadsStarted, 1);
    EXPECT_TRUE(canvas->myprocthread->runningnow);
    // This holds however fast the worker is, because no events have been processed since the
    // request.
    EXPECT_FALSE(canvas->HasLoaded);
    settle(*canvas);
    ASSERT_TRUE(canvas->HasLoaded);
    EXPECT_EQ(canvas->mydataintervalinfo, QStringList{"2010-01"});

    struct Step {
        int grouping;
        QVariant key;
        bool force;
        int loads;  // loads started in all after the request
        int accountType;
    };
    // The steps build on one another: each is compared with the choice the step before left, and
    // the load counts go on from the 1 above.
    const Step steps[] = {
        {1, QStringLiteral("AllExpense"), false, 1, 4},  // the same choice, ignoring case
        {1, QStringLiteral("allexpense"), true, 2, 4},   // forced
        {3, QStringLiteral("allexpense"), false, 3, 4},  // another grouping
        {3, QVariant(sales), false, 4, 3},               // an account
        {3, QString::number(sales), false, 4, 3},        // the same account as text
    };
    for (const Step& s : steps) {
        const int paints = canvas->paints();
        canvas->loadchart(s.grouping, s.key, s.force);
        EXPECT_EQ(canvas->loadsStarted, s.loads) << s.key.toString().toStdString();
        EXPECT_EQ(canvas->AccountType, s.accountType);
        EXPECT_EQ(canvas->mycharttype, s.grouping);
        // Checked before settling, because the hand-over of a finished load may paint again and
        // blur the count.
        EXPECT_EQ(canvas->paints(), paints + 1) << "one repaint, for the choice or the loading message";
        settle(*canvas);
    }
    // The last choice is the sales account by quarter. 5 March falls in quarter 1, and a quarter
    // key has no leading zero, unlike the month key 2010-01.
    EXPECT_EQ(canvas->mydataintervalinfo, QStringList{"2010-1"});
}

TEST_F(ChartCanvas, AReloadDuringALoadShowsLoadingAtOnceAndHandsOverOnlyTheNewerLoad) {
    canvas->myprocthread->checkpointProbe = gate.probe();
    canvas->loadchart(1, QStringLiteral("allexpense"), false);
    // With the worker known to stand at its checkpoint, the second request is certain to come in
    // the middle of the first load.
    gate.waitUntilReached();
    QCoreApplication::processEvents();  // nothing lands while the first run is held
    EXPECT_FALSE(canvas->HasLoaded);

    // Paints while loading are ignored; a new choice restarts at once.
    const int paints = canvas->paints();
    canvas->redraw(false, -1, -1);
    EXPECT_EQ(canvas->paints(), paints);
    canvas->loadchart(1, QStringLiteral("allincome"), false);
    EXPECT_EQ(canvas->paints(), paints + 1);
    EXPECT_FALSE(canvas->HasLoaded);
    EXPECT_TRUE(canvas->myprocthread->runningnow);
    EXPECT_EQ(canvas->loadsStarted, 2);

    gate.released = true;
    settle(*canvas);
    EXPECT_TRUE(canvas->HasLoaded);
    EXPECT_FALSE(canvas->myprocthread->runningnow);
    // Had the first load been handed over, the expense of January with its 30 would stand here.
    EXPECT_EQ(canvas->mydataintervalinfo, QStringList{"2010-03"});
    EXPECT_EQ(canvas->mydataintervalamount, QList<double>{80});
    EXPECT_EQ(canvas->myaccountvar, QVariant(QStringLiteral("allincome")));
    EXPECT_EQ(canvas->AccountType, 3);
}

TEST_F(ChartCanvas, MouseMovesRepaintOncePerChangeOfRegion) {
    // The fields are set by hand instead of loaded, so the points lie at positions that can be
    // worked out.
    canvas->mycharttype = 1;
    canvas->OldestDate = QDateTime(QDate(2010, 1, 1), QTime());
    canvas->NewestDate = QDateTime(QDate(2010, 3, 1), QTime());
    canvas->MaxAmount = 100;
    canvas->ColumnsToDo = 3;
    canvas->mydataintervalinfo = {"2010-01", "2010-02", "2010-03"};
    canvas->mydataintervalamount = {50, 25, 100};
    canvas->HasLoaded = true;
    canvas->repaint();
    // The first point is at x 90. Its amount of 50 out of 100 is half of the 360 pixel scale above
    // the baseline of 400, so y is 220. The region reaches 2 pixels to each side.
    ASSERT_EQ(canvas->Zones.first(), "88,92,218,222,2010-01");

    // Order matters, since a move repaints when its region differs from the one the move before
    // left. The second point is one column of 188 further, at x 278, and at y 400 - 90 = 310.
    const struct {
        int x, y;
        int paints;  // repaints this move makes
        const char* inZone;
    } moves[] = {
        {90, 220, 1, "2010-01"},  // onto a point
        {91, 221, 0, "2010-01"},  // within it
        {278, 310, 1, "2010-02"}, // straight onto another
        {10, 10, 1, ""},          // off every point
        {12, 10, 0, ""},
        {92, 222, 1, "2010-01"},  // the corner of a region
        {93, 222, 1, ""},
    };
    for (const auto& m : moves) {
        const int paints = canvas->paints();
        moveTo(m.x, m.y);
        EXPECT_EQ(canvas->paints() - paints, m.paints) << m.x << "," << m.y;
        EXPECT_EQ(canvas->InZone, QString::fromLatin1(m.inZone)) << m.x << "," << m.y;
    }
    // Leaving the canvas takes the value box away.
    moveTo(90, 220);
    // Taken once the mouse is on a point, so the single paint counted below comes from the leave
    // event.
    const int paints = canvas->paints();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(canvas.get(), &leave);
    EXPECT_EQ(canvas->paints(), paints + 1);
    EXPECT_TRUE(canvas->InZone.isEmpty());
}

TEST(ChartZones, TheFirstRegionHoldingThePointDecidesEdgesIncluded) {
    // A region reads left, right, top, bottom, key. The two overlap from 5 to 10, so 7,7 lies in
    // both and gives a, while 11,11 lies in b alone.
    const QStringList zones = {"0,10,0,10,a", "5,15,5,15,b"};
    const struct {
        int x, y;
        std::optional<QString> key;
    } cases[] = {{7, 7, "a"}, {0, 0, "a"}, {10, 10, "a"}, {11, 11, "b"}, {15, 15, "b"}, {16, 15, {}}, {-1, 3, {}}};
    for (const auto& k : cases)
        EXPECT_EQ(CanvChartsCore::zoneAt(zones, k.x, k.y), k.key) << k.x << "," << k.y;
}

TEST_F(ChartCanvas, EachCanvasDrawsItsOwnLaterColours) {
    CanvCharts other;
    ASSERT_EQ(canvas->colorloop.size(), 41);
    EXPECT_EQ(canvas->colorloop.mid(0, 12), other.colorloop.mid(0, 12));
    // The first 12 colours are fixed and the other 29 are random for each canvas, so a chance
    // match of the whole rest is not a practical concern.
    EXPECT_NE(canvas->colorloop.mid(12), other.colorloop.mid(12));
}

TEST_F(ChartCanvas, AFailedLoadStopsShowingTheLoadingMessage) {
    // Without its table the load's query fails on the worker. The commit makes the change visible
    // there.
    file.db().execute(QStringLiteral("ALTER TABLE Transactions RENAME TO Elsewhere"));
    file.db().commit();
    canvas->loadchart(1, QStringLiteral("allexpense"), false);
    settle(*canvas);
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().value(0).startsWith("Database Error: "));
    EXPECT_FALSE(canvas->myprocthread->runningnow);
    // After a failure this flag says that loading has ended, not that there is data.
    EXPECT_TRUE(canvas->HasLoaded);
    EXPECT_FALSE(canvas->OldestDate.isValid());  // so the chart reads that there is no data

    // The next request loads afresh.
    file.db().execute(QStringLiteral("ALTER TABLE Elsewhere RENAME TO Transactions"));
    file.db().commit();
    // Key and grouping are the same as in the failed request, so the load is forced and does not
    // depend on how an unchanged choice is treated.
    canvas->loadchart(1, QStringLiteral("allexpense"), true);
    settle(*canvas);
    EXPECT_EQ(canvas->mydataintervalinfo, QStringList{"2010-01"});
}

TEST_F(ChartCanvas, ACanvasThatGoesDuringALoadTakesNoResult) {
    canvas->myprocthread->checkpointProbe = gate.probe();
    canvas->loadchart(1, QStringLiteral("allexpense"), false);
    gate.waitUntilReached();
    // The gate must open before the canvas goes, because the reset waits for the run that is held
    // there.
    gate.released = true;
    canvas.reset();  // cancels and waits
    // Anything the run had still posted for the canvas would be delivered here, after the canvas
    // is gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages().isEmpty());
}

}  // namespace
