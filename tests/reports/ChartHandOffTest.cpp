// The chart loader in the background and its hand-off to a canvas: what
// reaches the canvas, when, and what a restart, a failure or a closing
// company leave behind.

#include "base/OpenCompany.h"
#include "reports/CanvChartsThreadTimer.h"

#include "support/ScriptedUi.h"

#include "ChartFixture.h"
#include "LoadGate.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace {

// The canvas side of the hand-off, as the chart canvas does it: copy in,
// a new hand-off per load, start.
class FakeCanvas : public ChartCanvasTarget {
public:
    ChartFigures& chartFigures() override { return figures; }
    void hideProgressWheel() override { log << QStringLiteral("wheel hidden"); }
    void setHasLoaded(bool loaded) override {
        HasLoaded = loaded;
        log << QStringLiteral("loaded");
    }
    void refreshNow() override { log << QStringLiteral("refresh"); }
    void chartLoadFailed() override { log << QStringLiteral("failed"); }

    // The figures are copied into the loader, so a run works on its own copy and the canvas keeps
    // its old series until a hand-over. HasLoaded and OldestDate are cleared first, so a value
    // found there after settle() came from this load. Returns what Start() returns, which is false
    // once the company is closed.
    bool load(const QVariant& key, int grouping, int accountType) {
        figures.myaccountvar = key;
        figures.mycharttype = grouping;
        figures.AccountType = accountType;
        HasLoaded = false;
        figures.OldestDate = QDateTime();
        ChartFiguresCopy::copy(figures, thr);
        timer = std::make_unique<CanvChartsThreadTimer>(this, &thr);
        // The callback looks timer up when it is called, not when it is made, so after a restart a
        // call goes to the newest hand-off and not to a destroyed one.
        return thr.Start([this] { timer->Event_Action(); });
    }
    // Lets every run end and its result reach the main thread.
    void settle() {
        // Waiting comes first: a run that is still working may not have posted its result yet, and
        // events processed too early would miss it.
        thr.waitForRuns();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    ChartFigures figures;
    bool HasLoaded = false;
    QStringList log;
    ThrLoadChart thr;
    // Declared after thr, so it is destroyed before the loader it points to.
    std::unique_ptr<CanvChartsThreadTimer> timer;
};

class ChartHandOff : public ChartFixture {
protected:
    ChartHandOff() {
        savedReport = OpenCompany::instance().unhandledFailure;
        // Collects the texts of unexpected failures in place of the handler set before. The
        // callback holds this, so the destructor has to put the saved handler back. A null pointer
        // is recorded as "?".
        OpenCompany::instance().unhandledFailure = [this](const std::exception* e) {
            reported << QString::fromUtf8(e ? e->what() : "?");
        };
    }
    // The gate opens first, so that a run still held, for instance after an ASSERT left the test
    // early, can go on. The canvas and its loader then go while the handler still points at this
    // fixture and the base class still has its company file.
    ~ChartHandOff() override {
        gate.released = true;
        canvas.reset();
        OpenCompany::instance().unhandledFailure = savedReport;
    }

    ScriptedUi ui;
    LoadGate gate;
    QStringList reported;
    std::function<void(const std::exception*)> savedReport;
    std::unique_ptr<FakeCanvas> canvas = std::make_unique<FakeCanvas>();
};

// With a fiscal year starting in July, January 2010 counts as 2009, and the historical year 2005,
// read as January 2005, counts as 2004. The net series is not computed for a chart of expenses
// alone, so it has to come through unchanged.
TEST_F(ChartHandOff, AFinishedRunIsHandedOverOnceWithTheCanvasChoiceAndWhatTheRunLeftAlone) {
    setting("FiscalYearStartDate", QDateTime(QDate(2020, 7, 1), QTime(0, 0)));
    setting("HistoricalDataMode", 1);
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2010-01-15 00:00:00"});
    historical(expense, QStringLiteral("2005"), 7);
    file.db().commit();  // the run reads what is committed
    canvas->figures.mydataintervalinfoc = {QStringLiteral("net")};
    canvas->figures.mydataintervalamountc = {5};
    canvas->figures.ColumnsToDo = 9;

    ASSERT_TRUE(canvas->load(QStringLiteral("AllExpense"), ChartFigures::FiscalYear, 4));
    EXPECT_TRUE(canvas->thr.runningnow);
    canvas->settle();
    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "loaded", "refresh"}));
    EXPECT_FALSE(canvas->thr.runningnow);
    EXPECT_FALSE(canvas->thr.HasFinishedLoading);
    const ChartFigures& f = canvas->figures;
    // The stored fiscal start (July) and historical mode (by year) were read.
    EXPECT_EQ(seriesOf(f.mydataintervalinfo, f.mydataintervalamount), (Series{{"2004", 7}, {"2009", 30}}));
    EXPECT_EQ(f.myaccountvar, QVariant(QStringLiteral("AllExpense")));
    EXPECT_EQ(f.AccountType, 4);
    EXPECT_EQ(f.mycharttype, ChartFigures::FiscalYear);
    EXPECT_EQ(seriesOf(f.mydataintervalinfoc, f.mydataintervalamountc), (Series{{"net", 5}}));
    EXPECT_EQ(f.ColumnsToDo, 6);  // calendar years 2005 to 2010
    EXPECT_EQ(f.CanvScale, 5);
    // 30 plus a tenth is 33, rounded up to the next multiple of the step 5.
    EXPECT_DOUBLE_EQ(f.MaxAmount, 35);

    canvas->timer->Event_Action();  // a later tick finds nothing to hand over
    EXPECT_EQ(canvas->log.size(), 3);
}

// Without rows there are no bounds to count columns from, so the 9 stays, whereas the stale
// NewestDate is cleared and the maximum becomes 100000. The hand-over still has to happen, or the
// progress wheel would stay up.
TEST_F(ChartHandOff, AnEmptyLoadStillHandsOverAndKeepsTheCanvasColumnCount) {
    file.db().commit();
    canvas->figures.ColumnsToDo = 9;
    canvas->figures.NewestDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    ASSERT_TRUE(canvas->load(QStringLiteral("allincome"), ChartFigures::MonthYearToYear, 3));
    canvas->settle();
    EXPECT_TRUE(canvas->HasLoaded);
    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "loaded", "refresh"}));
    EXPECT_TRUE(canvas->figures.OldestDate.isNull());
    EXPECT_TRUE(canvas->figures.NewestDate.isNull());
    EXPECT_EQ(canvas->figures.ColumnsToDo, 9);
    EXPECT_DOUBLE_EQ(canvas->figures.MaxAmount, 100000);
}

// The two loads differ in type, month and amount, so a late result of the first would show as
// 2009-03 with 30.
TEST_F(ChartHandOff, ARestartedLoadHandsOverOnlyTheNewerRun) {
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2009-03-05 00:00:00"});
    ledger.transaction({.from = income, .to = bank, .amount = 80, .date = "2009-04-05 00:00:00"});
    file.db().commit();
    canvas->thr.checkpointProbe = gate.probe();
    ASSERT_TRUE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    gate.waitUntilReached();  // the first run is under way, held at a checkpoint
    // Started while the gate is still closed, so the first run cannot have finished before it is
    // replaced.
    ASSERT_TRUE(canvas->load(QStringLiteral("allincome"), ChartFigures::MonthContinuous, 3));
    gate.released = true;
    canvas->settle();
    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "loaded", "refresh"}));
    EXPECT_EQ(seriesOf(canvas->figures.mydataintervalinfo, canvas->figures.mydataintervalamount),
              (Series{{"2009-04", 80}}));
    EXPECT_EQ(canvas->figures.myaccountvar, QVariant(QStringLiteral("allincome")));
}

TEST_F(ChartHandOff, AQueryFailingHalfWayHandsNothingOverShowsTheErrorOnceAndTheNextLoadWorks) {
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2009-03-05 00:00:00"});
    ledger.transaction({.from = bank, .to = expense, .amount = 3, .date = "2009-05-05 00:00:00"});
    // A second charted account gives the run another query to make after the table has gone.
    ledger.transaction({.from = bank, .to = expense2, .amount = 70, .date = "2009-04-05 00:00:00"});
    file.db().commit();
    // An older series on the canvas, to show that a failed load leaves its figures as they were.
    canvas->figures.mydataintervalinfo = {QStringLiteral("2001-01")};
    canvas->figures.mydataintervalamount = {1};
    canvas->thr.checkpointProbe = gate.probe();
    ASSERT_TRUE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    gate.waitUntilReached();  // after the first row of the first account
    file.db().execute(QStringLiteral("ALTER TABLE Transactions RENAME TO TransactionsAway"));
    file.db().commit();
    gate.released = true;
    canvas->settle();

    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "failed"}));
    EXPECT_FALSE(canvas->HasLoaded);
    EXPECT_FALSE(canvas->thr.runningnow);
    EXPECT_EQ(seriesOf(canvas->figures.mydataintervalinfo, canvas->figures.mydataintervalamount),
              (Series{{"2001-01", 1}}));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: 1\n\n")));
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("Transactions")));

    file.db().execute(QStringLiteral("ALTER TABLE TransactionsAway RENAME TO Transactions"));
    file.db().commit();
    canvas->log.clear();
    // The probe is still installed, but the gate stays open after its release, so this load is not
    // held.
    ASSERT_TRUE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    canvas->settle();
    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "loaded", "refresh"}));
    // March is 30 and not 60: the row that the failed run had already read is not carried into the
    // new one.
    EXPECT_EQ(seriesOf(canvas->figures.mydataintervalinfo, canvas->figures.mydataintervalamount),
              (Series{{"2009-03", 30}, {"2009-04", 70}, {"2009-05", 3}}));
    EXPECT_EQ(ui.messages().size(), 1);
}

// The probe throws inside the run, away from any query. Such an exception goes to unhandledFailure
// and not into a message for the user, yet the canvas gets the same two calls as after a failed
// query.
TEST_F(ChartHandOff, AnUnexpectedFailureIsReportedAndEndsTheLoadLikeAFailedQuery) {
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2009-03-05 00:00:00"});
    file.db().commit();
    canvas->thr.checkpointProbe = [] { throw std::logic_error("chart probe"); };
    ASSERT_TRUE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    canvas->settle();
    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "failed"}));
    EXPECT_EQ(reported, QStringList{"chart probe"});
    EXPECT_TRUE(ui.messages().isEmpty());

    // Can be changed here because settle() has waited for the run that was calling it.
    canvas->thr.checkpointProbe = nullptr;
    canvas->log.clear();
    ASSERT_TRUE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    canvas->settle();
    EXPECT_EQ(canvas->log, (QStringList{"wheel hidden", "loaded", "refresh"}));
    EXPECT_EQ(seriesOf(canvas->figures.mydataintervalinfo, canvas->figures.mydataintervalamount),
              (Series{{"2009-03", 30}}));
}

// Unlike a failure, a closed company leaves the canvas without a single call, not even one to hide
// the wheel, and nothing is reported.
TEST_F(ChartHandOff, ClosingTheCompanyDuringALoadHandsNothingOver) {
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2009-03-05 00:00:00"});
    file.db().commit();
    canvas->thr.checkpointProbe = gate.probe();
    ASSERT_TRUE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    gate.waitUntilReached();
    // The run is held until the next line, so the close falls in the middle of the load.
    OpenCompany::instance().OrdersDB->close();
    gate.released = true;
    canvas->settle();
    EXPECT_TRUE(canvas->log.isEmpty());
    EXPECT_FALSE(canvas->load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous, 4));
    EXPECT_FALSE(canvas->thr.runningnow);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

}  // namespace
