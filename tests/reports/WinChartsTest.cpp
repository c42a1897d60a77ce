// The Charts window: its pop-ups and their refill, the year-to-year guard,
// the requests it makes of the canvas, printing, closing during a load, and
// pictures of the window over a sample company.

#include "app/ui/App.h"
#include "base/AppServices.h"
#include "companyfile/SampleData.h"
#include "controls/ui/LocalizedControls.h"
#include "reports/ThrLoadChart.h"
#include "reports/ui/CanvCharts.h"
#include "reports/ui/WinCharts.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"
#include "support/ui/ScriptedPrintDialogs.h"

#include "LoadGate.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// QComboBox marks a separator by storing "separator" under the accessible description role.
// Turning it into "---" lets one list comparison check both the texts and where the separators
// stand.
QStringList rowsOf(const QComboBox* box) {
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows << (box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                     ? QStringLiteral("---")
                     : box->itemText(i));
    return rows;
}

// The match is exact and case-sensitive. A text that is absent gives -1, which would clear the
// selection when passed to setCurrentIndex.
int rowOf(const QComboBox* box, const QString& text) { return box->findText(text); }

// The destructor body runs before the members go, so the window is deleted while the gate, the
// ledger and the company file still exist.
class ChartWindow : public ::testing::Test {
protected:
    ChartWindow() : clock(2026, 5, 20), locale("en_US") {}
    // The gate opens first, so that a load held at it can run on while the window is deleted.
    // After a test that closed the window, shared() is null and the delete does nothing.
    ~ChartWindow() override {
        gate.released = true;
        delete WinCharts::shared();
    }

    // January 2010 gets an expense of 30 and March 2010 an income of 80; Banana has no
    // transaction. Later checks on months and amounts rest on these figures.
    void company() {
        bank = ledger.account(AccountType::Bank);
        banana = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Banana")});
        apple = ledger.account({.type = AccountType::Income, .name = QStringLiteral("apple")});
        rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        ledger.transaction({.from = bank, .to = rent, .amount = 30, .date = "2010-01-15 00:00:00"});
        ledger.transaction({.from = apple, .to = bank, .amount = 80, .date = "2010-03-05 00:00:00"});
        file.db().commit();
    }
    // The window shown, its first-load timer stopped so that no load comes
    // of it while a test waits; the test calls its action instead.
    WinCharts* open() {
        WinCharts* window = WinCharts::instance();
        // Read before the stop, because isActive() is false afterwards. A test checks it to prove
        // that opening the window starts the timer.
        timerStarted = window->Timer1->isActive();
        window->Timer1->stop();
        window->show();
        // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and this method
        // returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kWorkDeadlineMs));
        return window;
    }
    // Waits for the worker thread first, then delivers the events queued for this thread. In the
    // other order, something posted at the end of a run could still be waiting when the test looks
    // at the canvas.
    static void settle(WinCharts* window) {
        window->Canvas1->myprocthread->waitForRuns();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    static QString chosen(const QComboBox* box) { return box->currentText(); }

    PinnedClock clock;
    PinnedLocale locale;
    ScriptedUi ui;
    TempCompanyFile file;
    LedgerBuilder ledger;
    LoadGate gate;
    // These stay 0 in a test that does not call company().
    qint64 bank = 0, banana = 0, apple = 0, rent = 0;
    bool timerStarted = false;
};

TEST_F(ChartWindow, TheFirstFillListsEveryChoiceAndLoadsNothing) {
    company();
    WinCharts* w = open();
    EXPECT_EQ(w->windowTitle(), "Charts");
    EXPECT_EQ(w->minimumSize(), QSize(741, 450));
    // "apple" stands before "Banana", so the accounts are sorted without regard to case; by
    // character code the capital would come first.
    EXPECT_EQ(rowsOf(w->PopupMenu1),
              (QStringList{"Taxable Expenses vs. Taxable Income", "---", "All Income Dorivori",
                           "All Taxable Income Dorivori", "All Non-Taxable Income Dorivori", "---", "apple", "Banana",
                           "---", "All Expense Dorivori", "All Taxable Expense Dorivori",
                           "All Non-Taxable Expense Dorivori", "---", "Rent"}));
    // An account row carries its ID as item data. The refill test relies on this to find a renamed
    // account again.
    EXPECT_EQ(w->PopupMenu1->itemData(rowOf(w->PopupMenu1, "apple")), QVariant(apple));
    EXPECT_EQ(rowsOf(w->PopupMenu2), (QStringList{"By Month: Year to Year", "By Month: Continuous",
                                                  "By Quarter: Year to Year", "By Quarter: Continuous",
                                                  "By Fiscal Year", "By Calendar Year"}));
    // The opening pair, All Income with grouping 0, is one that the year-to-year guard accepts,
    // hence no beep below.
    EXPECT_EQ(chosen(w->PopupMenu1), "All Income Dorivori");
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 0);
    EXPECT_FALSE(w->loadingpopups);
    // Filling the pop-ups changes their current index, yet that must not count as a user's choice
    // and start a load.
    EXPECT_EQ(w->Canvas1->loadsStarted, 0);
    EXPECT_EQ(ui.beeps(), 0);
    EXPECT_FALSE(w->ProgressWheel1->isVisible());
}

TEST_F(ChartWindow, ARefillKeepsARenamedAccountAndFallsBackWhenItIsDeleted) {
    company();
    WinCharts* w = open();
    // Setting the index from code has the same effect as a user's choice here: it starts a load.
    w->PopupMenu1->setCurrentIndex(rowOf(w->PopupMenu1, "apple"));
    EXPECT_EQ(w->Canvas1->loadsStarted, 1);
    EXPECT_EQ(w->Canvas1->myaccountvar, QVariant(apple));
    settle(w);

    // Only the name changes. The refill must find the row by its ID, as the old text is no longer
    // in the list.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET Name = 'Apricot' WHERE ID = ?"), {apple});
    file.db().commit();
    w->Event_Activate();
    EXPECT_EQ(chosen(w->PopupMenu1), "Apricot");
    EXPECT_EQ(w->Canvas1->loadsStarted, 1);

    // "By Quarter: Year to Year" is allowed for a single account, so the grouping stays at 2 until
    // the account goes.
    w->PopupMenu2->setCurrentIndex(2);
    EXPECT_EQ(w->Canvas1->loadsStarted, 2);
    settle(w);
    file.db().execute(QStringLiteral("DELETE FROM Dorivori WHERE ID = ?"), {apple});
    file.db().commit();
    // With the ID gone, the choice falls back to row 0, the comparison of expenses and income.
    // That chart cannot be shown year to year, so the guard moves the grouping from 2 to 3 and
    // beeps once.
    w->Event_Activate();
    EXPECT_EQ(chosen(w->PopupMenu1), "Taxable Expenses vs. Taxable Income");
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 3);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(w->Canvas1->loadsStarted, 2) << "a refill never loads";
    EXPECT_FALSE(w->loadingpopups);

    // A fixed row stays chosen by its tag.
    w->PopupMenu1->setCurrentIndex(rowOf(w->PopupMenu1, "All Taxable Expense Dorivori"));
    w->Event_Activate();
    EXPECT_EQ(chosen(w->PopupMenu1), "All Taxable Expense Dorivori");
    // The guard only moves forward: the grouping stays at 3 although this chart is not the
    // comparison.
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 3);
}

TEST_F(ChartWindow, TheYearToYearGuardMovesOnWithOneBeepAndOneLoad) {
    company();
    WinCharts* w = open();
    w->PopupMenu1->setCurrentIndex(0);  // "Taxable Expenses vs. Taxable Income" at "By Month: Year to Year"
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 1);
    EXPECT_EQ(ui.beeps(), 1);
    // The guard changes the second pop-up while the first one's change is still being handled. One
    // load, already with the corrected grouping, shows that the two changes do not each make a
    // request.
    EXPECT_EQ(w->Canvas1->loadsStarted, 1);
    EXPECT_EQ(w->Canvas1->mycharttype, 1);
    // A fixed row is requested by a string tag, where an account row gives its numeric ID.
    EXPECT_EQ(w->Canvas1->myaccountvar, QVariant(QStringLiteral("expensevsincome")));
    EXPECT_EQ(w->Canvas1->AccountType, -2);

    // The same guard reached from the other pop-up. A barred grouping moves to the row after it,
    // its continuous form: 0 becomes 1, and 2 becomes 3.
    w->PopupMenu2->setCurrentIndex(2);
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 3);
    EXPECT_EQ(ui.beeps(), 2);
    EXPECT_EQ(w->Canvas1->loadsStarted, 2);
    EXPECT_EQ(w->Canvas1->mycharttype, 3);
    settle(w);
}

TEST_F(ChartWindow, RefreshForcesALoadAndTheTimerAsksOnceWithoutForce) {
    company();
    WinCharts* w = open();
    EXPECT_TRUE(w->Timer1->isSingleShot());
    EXPECT_EQ(w->Timer1->interval(), 500);
    EXPECT_TRUE(timerStarted);

    // open() stopped the timer, so its action is called by hand.
    w->Timer1_Action();
    EXPECT_EQ(w->Canvas1->loadsStarted, 1);
    EXPECT_TRUE(w->ProgressWheel1->isVisible());
    settle(w);
    EXPECT_FALSE(w->ProgressWheel1->isVisible());
    // The chart is All Income, so the January expense has no part in it and March is the one
    // interval with data.
    EXPECT_EQ(w->Canvas1->mydataintervalinfo, QStringList{"2010-03"});

    // Nothing in the pop-ups has changed since the last load, so a second load here can come only
    // from the force.
    w->PushButton1->click();
    EXPECT_EQ(w->Canvas1->loadsStarted, 2);
    settle(w);
    // The user's newer choice, then the timer repeating it: no second load.
    w->PopupMenu2->setCurrentIndex(1);
    EXPECT_EQ(w->Canvas1->loadsStarted, 3);
    w->Timer1_Action();
    EXPECT_EQ(w->Canvas1->loadsStarted, 3);
    settle(w);
}

TEST_F(ChartWindow, AFailedRefillLeavesNothingToRequest) {
    company();
    WinCharts* w = open();
    // Renaming the table makes the refill's account query fail.
    file.db().execute(QStringLiteral("ALTER TABLE Dorivori RENAME TO Elsewhere"));
    file.db().commit();
    w->Event_Activate();
    EXPECT_FALSE(w->loadingpopups);
    EXPECT_EQ(w->PopupMenu1->count(), 0);
    // The groupings do not come from the accounts, yet they are emptied too, so no half-filled
    // pair of choices remains. Even the forced request below then has nothing to ask for.
    EXPECT_EQ(w->PopupMenu2->count(), 0);
    w->PushButton1_Action();
    w->Timer1_Action();
    EXPECT_EQ(w->Canvas1->loadsStarted, 0);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The "-" sends the text to standard output. If the tool is missing or does not finish in time,
// the result is empty or partial, and the label checks of the caller fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(kWorkDeadlineMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ChartWindow, PrintingGoesThroughTheDialogAndDrawsTheChartOnThePage) {
    company();
    WinCharts* w = open();
    w->PopupMenu2->setCurrentIndex(1);  // All Income, by month
    settle(w);
    ASSERT_TRUE(w->Canvas1->HasLoaded);

    ScriptedPrintDialogs dialogs;
    // This may be null, or a page setup left by an earlier test in the same process; in the second
    // case the job must reuse it.
    QPrinter* const before = App::instance()->GlobalPageSetup();
    EXPECT_TRUE(w->handlesMenuCommand(QStringLiteral("FilePrint")));
    EXPECT_TRUE(w->runMenuCommand(QStringLiteral("FilePrint")));  // cancelled
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(dialogs.pdfPath));
    // Even a cancelled dialog leaves a page setup behind, which the confirmed job then uses.
    QPrinter* const setup = App::instance()->GlobalPageSetup();
    ASSERT_NE(setup, nullptr);
    if (before) {
        EXPECT_EQ(setup, before);
    }

    // With the mouse over a point: the printout still has no value box.
    w->Canvas1->repaint();
    // A zone is text with five comma-separated fields; the test takes fields 0 and 2 as the left
    // and top edges and moves 2 pixels inside. With no zones, value(0) is empty and splits into
    // one field, so the size check stops the test before the fields are read.
    const QStringList zone = w->Canvas1->Zones.value(0).split(QLatin1Char(','));
    ASSERT_EQ(zone.size(), 5);
    QMouseEvent move(QEvent::MouseMove, QPointF(zone[0].toInt() + 2, zone[2].toInt() + 2), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Canvas1, &move);
    ASSERT_FALSE(w->Canvas1->InZone.isEmpty());

    dialogs.confirm = true;
    w->runMenuCommand(QStringLiteral("FilePrint"));
    EXPECT_EQ(dialogs.printDialogs, 2);
    EXPECT_EQ(App::instance()->GlobalPageSetup(), setup) << "one page setup serves every job";
    ASSERT_TRUE(QFile::exists(dialogs.pdfPath));
    const QString text = pdfText(dialogs.pdfPath);
    // The one income is 80, so 90 and 72 are not amounts from the ledger but labels of the value
    // scale.
    for (const char* label : {"Jan", "Mar", "Dec", "2010", "90", "72"})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label << "\n" << text.toStdString();
    // These two texts belong to the value box of the March point under the mouse.
    EXPECT_FALSE(text.contains(QLatin1String("March 2010"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("80.00"))) << text.toStdString();
}

TEST_F(ChartWindow, ClosingDuringALoadIsSafeAndReopeningStartsAfresh) {
    company();
    WinCharts* w = open();
    // A grouping other than the first, so that finding index 0 after reopening proves the choice
    // was not carried over.
    w->PopupMenu2->setCurrentIndex(4);
    settle(w);
    // Set after settle(), when no run is under way, so that the next load is the one held.
    w->Canvas1->myprocthread->checkpointProbe = gate.probe();
    w->PushButton1_Action();
    gate.waitUntilReached();
    // Opened before the close: if closing waits for the worker, a held gate would block this
    // thread for good.
    gate.released = true;
    w->close();
    // Deferred deletions need this explicit call, because processEvents() outside a running event
    // loop does not carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WinCharts::shared(), nullptr);
    // Delivers whatever the load still had queued, now that the window is gone.
    QCoreApplication::processEvents();

    w = open();
    EXPECT_EQ(chosen(w->PopupMenu1), "All Income Dorivori");
    EXPECT_EQ(w->PopupMenu2->currentIndex(), 0);
    EXPECT_FALSE(w->Canvas1->HasLoaded);
}

TEST_F(ChartWindow, TheMenusAndTheSampleDataOpenTheSharedWindow) {
    company();
    WinCharts::install();
    ASSERT_TRUE(AppServices::instance().ShowCharts);
    AppServices::instance().ShowCharts();
    WinCharts* first = WinCharts::shared();
    ASSERT_NE(first, nullptr);
    // A second call must bring back the window that is already there, not build another.
    AppServices::instance().ShowCharts();
    EXPECT_EQ(WinCharts::shared(), first);
}

// The match is exact, so blended edge pixels do not count; one solid pixel of the colour is
// enough.
bool hasColor(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

TEST_F(ChartWindow, PicturesOfTheWindowOverASampleCompany) {
    // The midpoint takes the place of a random number, for example 5 for the range 1 to 10 in
    // whole numbers, so each run draws the same company.
    SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
    file.db().commit();
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : file.folder();
    QDir().mkpath(folder);
    WinCharts* w = open();
    w->resize(900, 520);
    const struct {
        const char* chart;
        int grouping;
        QColor shows;
        const char* name;
    } pictures[] = {
        {"All Expense Dorivori", 1, QColor(255, 0, 0), "ChartMonthly.png"},
        {"Taxable Expenses vs. Taxable Income", 1, QColor(0, 210, 0), "ChartExpensesVsIncome.png"},
        {"All Income Dorivori", 0, QColor(234, 176, 0), "ChartYearToYear.png"},
    };
    for (const auto& p : pictures) {
        // The comparison is picked while the grouping is already 1 from the picture before, so the
        // guard has nothing to move and setting 1 again changes nothing.
        w->PopupMenu1->setCurrentIndex(rowOf(w->PopupMenu1, QString::fromLatin1(p.chart)));
        w->PopupMenu2->setCurrentIndex(p.grouping);
        settle(w);
        ASSERT_TRUE(w->Canvas1->HasLoaded) << p.name;
        // A valid oldest date shows that the chart has data; an empty chart could also count as
        // loaded.
        ASSERT_TRUE(w->Canvas1->OldestDate.isValid()) << p.name;
        const QImage image = w->grab().toImage();
        EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(p.name))));
        EXPECT_TRUE(hasColor(image, p.shows)) << p.name;
    }

    // Holding the load at the gate keeps the window in its loading state while the picture is
    // taken.
    w->Canvas1->myprocthread->checkpointProbe = gate.probe();
    w->PushButton1_Action();
    gate.waitUntilReached();
    const QImage loading = w->grab().toImage();
    EXPECT_TRUE(loading.save(QDir(folder).filePath(QStringLiteral("ChartLoading.png"))));
    // This is the colour of the year-to-year chart drawn just before, so the old chart must be
    // gone while the new one loads.
    EXPECT_FALSE(hasColor(loading, QColor(234, 176, 0)));
    // settle() waits for the worker, so the gate has to open first.
    gate.released = true;
    settle(w);
}

}  // namespace
