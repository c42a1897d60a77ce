/*
 * Follows the overview's figures from ledger rows to the drawn chart, in three layers. The worker
 * tests write transactions and call OverviewRun::Compute directly. The drawing tests paint made-up
 * figures into an image or a canvas and read the resulting ChartRegion list, which also serves
 * hovering. The page tests run the real background worker inside a WinMain and check which figures
 * reach the canvas when a run is restarted or the company changes. The clock is pinned wherever
 * the thirty-day window matters.
 */
#include "MainWindowFixture.h"

#include "companyfile/SampleData.h"
#include "data/BalanceCache.h"
#include "format/ModCurrency.h"
#include "mainwindow/OverviewDrawing.h"
#include "mainwindow/THROverview.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/OverviewPage.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/ui/EventHelpers.h"
#include "support/Waits.h"

#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>

namespace {

// ---- the worker ---------------------------------------------------------------------------

class OverviewWorkerTest : public ::testing::Test {
protected:
    // The pinned clock and locale and the company file are members, so they are in place before
    // this body runs. The currencies are global state and are therefore reset in the destructor.
    OverviewWorkerTest() {
        // CU-2222 is worth two of the default CU-1111.
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"CU-2222", "E", "EUR", "2", {}, {}, {}}});
        ModCurrency::setdefaultcurrency("CU-1111");
    }
    ~OverviewWorkerTest() override { ModCurrency::reset(); }

    // Runs the calculation on the calling thread, so a test can read the figures straight away
    // without waiting for the worker.
    OverviewFigures compute() {
        BalanceCache::CollectingSink sink;
        return OverviewRun::Compute(file.db(), sink, OverviewRun::CurrentInputs(30));
    }
    // An id that is not in the map reads as a default entry instead of failing. The comparison of
    // sizes further down is what catches missing or extra accounts.
    double amount(const OverviewFigures& f, qint64 id) { return f.MyAccountBalances->value(id).balance; }

    // At half past ten, so that a transaction can lie later on the same day. The thirty-day window
    // then starts on 2024-01-31.
    PinnedClock clock{2024, 3, 1, 10, 30};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
};

// Whole days are counted back and the time of day is dropped. From 1 March, 29 days lead to 1
// February in the leap year 2024 and the thirtieth to 31 January. In 2023 February is a day
// shorter, which gives 30 January. The third case crosses the year.
TEST_F(OverviewWorkerTest, TheWindowStartsThirtyDaysBack) {
    struct Case {
        QDate now, start;
    };
    for (const Case& c : {Case{{2024, 3, 1}, {2024, 1, 31}}, Case{{2023, 3, 1}, {2023, 1, 30}},
                          Case{{2024, 1, 15}, {2023, 12, 16}}})
        EXPECT_EQ(OverviewRun::windowStart(QDateTime(c.now, QTime(10, 30)), 30), c.start) << c.now.toString().toStdString();
}

TEST_F(OverviewWorkerTest, SignsTotalsCountAndInvariants) {
    LedgerBuilder ledger;
    const qint64 checking = ledger.account({.type = AccountType::Bank, .name = "Checking", .currency = "CU-1111"});
    const qint64 card = ledger.account({.type = AccountType::CreditCard, .name = "Visa", .currency = "CU-1111"});
    const qint64 drawer = ledger.account({.type = AccountType::Cash, .name = "Drawer", .currency = "CU-1111"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent", .currency = "CU-1111"});
    // A child of Rent. Its 10 must show up under its own id only, since Rent is expected at -107
    // without it.
    const qint64 garage =
        ledger.account({.type = AccountType::Expense, .name = "Garage", .parent = rent, .currency = "CU-1111"});
    const qint64 supplies = ledger.account({.type = AccountType::Expense, .name = "Supplies", .currency = "CU-1111"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales", .currency = "CU-1111"});
    const qint64 returns = ledger.account({.type = AccountType::Income, .name = "Returns", .currency = "CU-1111"});
    const qint64 exports = ledger.account({.type = AccountType::Income, .name = "Export", .currency = "CU-2222"});
    // An equity account belongs to neither list. With three balance accounts and six income and
    // expense accounts, the map has to hold exactly nine entries.
    ledger.account({.type = AccountType::Equity, .name = "Owner"});
    ledger.transaction({.from = card, .to = rent, .amount = 100, .date = "2024-02-10 09:00:00"});
    ledger.transaction({.from = checking, .to = card, .amount = 40, .date = "2024-02-15 09:00:00"});
    // The very first moment of the window, which still counts. The sale one second before that
    // midnight does not, so Sales comes to 500 and not 1499.
    ledger.transaction({.from = sales, .to = checking, .amount = 500, .date = "2024-01-31 00:00:00"});
    ledger.transaction({.from = checking, .to = returns, .amount = 30, .date = "2024-02-20 09:00:00"});
    ledger.transaction({.from = supplies, .to = checking, .amount = 25, .date = "2024-02-21 09:00:00"});
    ledger.transaction({.from = checking, .to = garage, .amount = 10, .date = "2024-02-22 09:00:00"});
    ledger.transaction({.from = exports, .to = checking, .amount = 50, .date = "2024-02-23 09:00:00",
                        .currency = "CU-2222"});
    // Later today: in the amounts, not in the count.
    ledger.transaction({.from = checking, .to = rent, .amount = 7, .date = "2024-03-01 18:00:00"});
    // Before the window.
    ledger.transaction({.from = sales, .to = checking, .amount = 999, .date = "2024-01-30 23:59:59"});
    ASSERT_TRUE(file.db().commit());

    const OverviewFigures f = compute();
    // The seven dated before now and inside the window. The payment at 18:00 is missing here
    // although its 7 is part of Rent's -107.
    EXPECT_EQ(f.NumberOfTransactions, 7);
    struct Case {
        qint64 id;
        double amount;
    };
    // The card rises by 100 when it pays and falls by 40 when it is paid off, leaving 60. Expenses
    // are negative and a refund positive, so Supplies stands at 25. The 50 in the second currency
    // doubles to 100 in the default one. The untouched Drawer is still present, with 0.
    for (const Case& c : {Case{card, 60}, Case{rent, -107}, Case{garage, -10}, Case{supplies, 25}, Case{sales, 500},
                          Case{returns, -30}, Case{exports, 100}, Case{drawer, 0}})
        EXPECT_DOUBLE_EQ(amount(f, c.id), c.amount) << f.MyAccountBalances->value(c.id).name.toStdString();
    // The totals go by sign, not by account type: 500 + 100 + 25 = 625 includes the refund from
    // Supplies, and -107 - 30 - 10 = -147 includes the negative income account Returns.
    EXPECT_DOUBLE_EQ(f.TotalIncome, 625);
    EXPECT_DOUBLE_EQ(f.TotalExpense, -147);
    // The largest magnitude among income and expense accounts, which the chart uses as its scale.
    EXPECT_DOUBLE_EQ(f.MaxExpenseAmount, 500);
    EXPECT_DOUBLE_EQ(f.MaxAccountChange, amount(f, checking));
    // Ascending by signed amount: -107, -30, -10, 25, 100, 500. The chart relies on this order to
    // find its largest bars at the two ends.
    EXPECT_EQ(f.incomeDorivori, (QVector<qint64>{rent, returns, garage, supplies, exports, sales}));
    EXPECT_EQ(f.balancedDorivori.size(), 3);

    // Parallel, ascending, and exactly the listed keys.
    for (const auto& [ids, amounts] : {std::pair{f.balancedDorivori, f.balancedAccountAmounts},
                                        std::pair{f.incomeDorivori, f.incomeAccountAmounts}}) {
        ASSERT_EQ(ids.size(), amounts.size());
        for (int i = 0; i < ids.size(); ++i) {
            // Ties each position in the amounts to the id at the same position. Sorting one vector
            // without the other would fail here.
            EXPECT_DOUBLE_EQ(amounts.at(i), amount(f, ids.at(i)));
            if (i > 0) {
                EXPECT_LE(amounts.at(i - 1), amounts.at(i));
            }
        }
    }
    EXPECT_EQ(f.MyAccountBalances->size(), f.balancedDorivori.size() + f.incomeDorivori.size());
    EXPECT_GE(f.TotalIncome, 0);
    EXPECT_LE(f.TotalExpense, 0);
}

TEST_F(OverviewWorkerTest, AmountsReadBackInACommaLocale) {
    // Overrides the English locale of the fixture for this test. A number turned into text with a
    // decimal comma and read back carelessly would lose the comma or the fraction.
    PinnedLocale german("de_DE");
    LedgerBuilder ledger;
    const qint64 checking = ledger.account({.type = AccountType::Bank, .name = "Girokonto", .currency = "CU-1111"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Umsatz", .currency = "CU-1111"});
    ledger.transaction({.from = sales, .to = checking, .amount = 1234.5, .date = "2024-02-20 09:00:00"});
    ASSERT_TRUE(file.db().commit());
    const OverviewFigures f = compute();
    EXPECT_DOUBLE_EQ(amount(f, sales), 1234.5);
    EXPECT_DOUBLE_EQ(amount(f, checking), 1234.5);

    // The drawn amount is the same number, not ten or a hundred times it.
    OverviewCanvasData data;
    // Only the balance half is filled, so the chart has one bar, that of the bank account, and the
    // single region below must be it.
    data.MyAccountBalances = f.MyAccountBalances;
    data.SortedBalanceDorivori = f.balancedDorivori;
    data.MyMaxAccountChange = f.MaxAccountChange;
    QImage image(567, 452, QImage::Format_RGB32);
    QPainter g(&image);
    QVector<ChartRegion> regions;
    OverviewDrawing::Context c;
    c.W = 567;
    c.H = 452;
    OverviewDrawing::Paint(g, c, data, regions);
    ASSERT_EQ(regions.size(), 1);
    EXPECT_TRUE(regions.first().amount.contains("1.234,50")) << regions.first().amount.toStdString();
}

// ---- the drawing --------------------------------------------------------------------------

// Figures made up for the canvas: accounts 1.. with the given amounts.
OverviewCanvasData figures(const QList<double>& incomeExpense, const QList<double>& balances = {}) {
    // Nothing is sorted here: callers have to pass the amounts in ascending order, as the worker
    // delivers them.
    auto map = std::make_shared<OverviewBalances>();
    OverviewCanvasData d;
    // The ids run on from the first list into the second, so figures({0}, {-50, -5}) names its
    // accounts A1, B2 and B3.
    qint64 id = 1;
    for (double a : incomeExpense) {
        (*map)[id] = {QStringLiteral("A%1").arg(id), a};
        d.SortedExpenseDorivori << id++;
        // The scale is the largest magnitude, so -40 counts for more than 30. An empty list leaves
        // it at its initial value.
        d.MyMaxExpenseAmount = std::max(d.MyMaxExpenseAmount, std::fabs(a));
    }
    for (double a : balances) {
        (*map)[id] = {QStringLiteral("B%1").arg(id), a};
        d.SortedBalanceDorivori << id++;
        d.MyMaxAccountChange = std::max(d.MyMaxAccountChange, std::fabs(a));
    }
    d.MyAccountBalances = map;
    return d;
}

// Takes the data by reference because painting can raise the scale stored in it, which one of the
// tests reads back.
QVector<ChartRegion> paint(OverviewCanvasData& d, int W = 567, int H = 452) {
    QImage image(W, H, QImage::Format_RGB32);
    // Declared after the image and so destroyed before it, as a painter must not outlive the
    // device it paints on.
    QPainter g(&image);
    QVector<ChartRegion> regions;
    OverviewDrawing::Context c;
    c.W = W;
    c.H = H;
    OverviewDrawing::Paint(g, c, d, regions);
    return regions;
}

// Bars are 35 wide and 53 apart. Expenses fill the left half and income the right, starting beside
// the middle at 283: the innermost expense ends at 243 + 35 = 278 and the innermost income starts
// at 288. Fewer bars stay close to the middle, so two incomes use 288 and 341 and leave the outer
// slots empty.
TEST(OverviewDrawingTest, BarSlotsAtTheDefaultSize) {
    EXPECT_EQ(OverviewDrawing::half(567), 283);
    EXPECT_EQ(OverviewDrawing::section(452), 161);
    EXPECT_EQ(OverviewDrawing::slotCount(567), 4);
    struct Case {
        QList<double> amounts;
        QList<int> lefts;
    };
    const Case cases[] = {
        {{-40, -30, -20, -10}, {84, 137, 190, 243}},
        {{10, 20, 30, 40}, {447, 394, 341, 288}},
        {{30, 40}, {341, 288}},
    };
    for (const Case& c : cases) {
        OverviewCanvasData d = figures(c.amounts);
        const QVector<ChartRegion> regions = paint(d);
        QList<int> lefts;
        // The regions come largest first, whichever half they are in, which is why the income
        // cases list their left edges from right to left.
        for (const ChartRegion& r : regions) {
            lefts << r.Left;
            EXPECT_EQ(r.Bottom, 227);
            EXPECT_EQ(r.Right, r.Left + 35);
        }
        EXPECT_EQ(lefts, c.lefts);
        // The largest is outermost and reaches the full height.
        EXPECT_EQ(regions.first().Top, 227 - 142);
    }
}

// With four slots, more than four accounts show the three largest and add up the rest. In the
// first case 30 + 20 + 10 = 60 goes to "Other", which is then sorted in by size, behind an account
// of equal size. Exactly four accounts fit without it. In the last case 10 + 10 + 10 = 30 puts it
// in front of the largest account.
TEST(OverviewDrawingTest, OtherGathersWhatDoesNotFit) {
    struct Case {
        QList<double> amounts;
        QStringList labels;  // left to right
        QList<double> values;
    };
    const Case cases[] = {
        {{-60, -50, -40, -30, -20, -10}, {"A1", "Other", "A2", "A3"}, {60, 60, 50, 40}},
        {{-60, -50, -40, -30}, {"A1", "A2", "A3", "A4"}, {60, 50, 40, 30}},
        {{-60, -50, -40, -30, -20}, {"A1", "A2", "Other", "A3"}, {60, 50, 50, 40}},
        {{-20, -10, -10, -10, -10, -10}, {"Other", "A1", "A2", "A3"}, {30, 20, 10, 10}},
    };
    for (const Case& c : cases) {
        OverviewCanvasData d = figures(c.amounts);
        const QVector<ChartRegion> regions = paint(d);
        QStringList labels;
        QList<double> values;
        for (const ChartRegion& r : regions) {
            labels << r.name;
            // A region's ID is its name, its value and its left edge joined together. Cutting the
            // name off the front and the edge off the back leaves the value.
            values << r.ID.mid(r.name.size(), r.ID.size() - r.name.size() - QString::number(r.Left).size()).toDouble();
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(values, c.values);
    }
    // An "Other" above every amount becomes the scale, at full height.
    OverviewCanvasData d = figures({-20, -10, -10, -10, -10, -10});
    const QVector<ChartRegion> regions = paint(d);
    // Was 20 from the largest account and is raised to the 30 of "Other". On the old scale that
    // bar would be taller than its section.
    EXPECT_DOUBLE_EQ(d.MyMaxExpenseAmount, 30);
    EXPECT_EQ(regions.first().Bottom - regions.first().Top, 161 - 19);
    // The smallest bars keep 4 px, both kinds.
    OverviewCanvasData tiny = figures({-1000, 0.01}, {-1000, 0.01});
    // True to scale, 0.01 against 1000 would be far less than a pixel, with nothing to see or to
    // point at. The order is expense, income, positive balance, negative balance, so the small
    // ones are at 1 and 2.
    const QVector<ChartRegion> small = paint(tiny);
    ASSERT_EQ(small.size(), 4);
    EXPECT_EQ(small.at(1).Bottom - small.at(1).Top, 4);
    EXPECT_EQ(small.at(2).Right - small.at(2).Left, 4);
}

// Gains are listed before losses, both from the largest down, and each side starts its own column
// at 300 with rows 32 apart. B6 and B2 therefore share a row, as do B5 and B3.
TEST(OverviewDrawingTest, BalanceChangesLargestFirst) {
    OverviewCanvasData d = figures({0}, {-50, -5, 0, 20, 80});
    const QVector<ChartRegion> regions = paint(d);
    QStringList names;
    QList<int> tops;
    for (const ChartRegion& r : regions) {
        names << r.name;
        tops << r.Top;
    }
    // The zero income and the unchanged account get nothing.
    EXPECT_EQ(names, (QStringList{"B6", "B5", "B2", "B3"}));
    EXPECT_EQ(tops, (QList<int>{300, 332, 300, 332}));
    // The same margins of five pixels around the middle as for the upright bars: gains grow to the
    // right from 288, losses to the left from 278. The largest gain is 238 wide and ends at 526.
    EXPECT_EQ(regions.at(0).Left, 288);
    EXPECT_EQ(regions.at(0).Right - regions.at(0).Left, 238);
    EXPECT_EQ(regions.at(2).Right, 278);
    EXPECT_TRUE(regions.at(0).amount.startsWith('+'));
    EXPECT_TRUE(regions.at(2).amount.startsWith('-'));
}

// The singular is used for exactly 1, so 0 takes the plural.
TEST(OverviewDrawingTest, HeaderTextsAndTheHoverBox) {
    EXPECT_EQ(OverviewDrawing::Title(""), "Company Overview");
    EXPECT_EQ(OverviewDrawing::Title("Acme"), "Acme Overview");
    EXPECT_EQ(OverviewDrawing::Subtitle(0), "Past 30 Days - 0 Transactions");
    EXPECT_EQ(OverviewDrawing::Subtitle(1), "Past 30 Days - 1 Transaction");
    EXPECT_EQ(OverviewDrawing::Subtitle(2), "Past 30 Days - 2 Transactions");
    // The numbers are left, top, bottom and right, in that order. All edges belong to the region,
    // so x 40 and y 30 are still inside while 41 and 31 are not.
    const ChartRegion r{10, 20, 30, 40, {}, {}, {}};
    EXPECT_TRUE(r.IsWithinRegion(40, 30));
    EXPECT_TRUE(r.IsWithinRegion(10, 20));
    EXPECT_FALSE(r.IsWithinRegion(41, 30));
    EXPECT_FALSE(r.IsWithinRegion(40, 31));
    QFont font;
    font.setPointSize(13);
    // Near the right edge the box is pushed back to end 10 short of the width, 567 - 10 = 557. Its
    // usual place 25 above the pointer would be at -15 here, so it goes to 25 instead.
    const QRect clamped = OverviewDrawing::HoverBox(font, "Rent: $10.00", QPoint(560, 10), 567);
    EXPECT_EQ(clamped.right() + 1, 557);
    EXPECT_EQ(clamped.top(), 25);
    const QRect free = OverviewDrawing::HoverBox(font, "Rent: $10.00", QPoint(100, 200), 567);
    EXPECT_EQ(free.topLeft(), QPoint(100, 175));
    EXPECT_EQ(free.height(), 25);
}

TEST(OverviewDrawingTest, HoverFollowsTheBarsAndLeavingRepaintsOnce) {
    const auto saved = CanvasOverviewClass::pointerPosition();
    // Replaces the lookup of the real pointer, which a test cannot rely on. The hook is shared by
    // all canvases, so the old one is put back at the end.
    CanvasOverviewClass::pointerPosition() = [](const QWidget&) { return QPoint(100, 200); };
    CanvasOverviewClass canvas;
    canvas.data = figures({-40, -30});
    canvas.resize(567, 452);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, kWorkDeadlineMs));
    QCoreApplication::processEvents();
    // The regions come from painting, so the canvas has to be shown and its paint event handled
    // before there is anything to hover over.
    ASSERT_EQ(canvas.MyRegions.size(), 2);
    // Created after the first paints, so that it counts only those caused by the moves.
    PaintCounter counter(&canvas);
    // Copies, so the two bars stay fixed whatever a repaint does to MyRegions.
    const ChartRegion first = canvas.MyRegions.at(0);
    const ChartRegion second = canvas.MyRegions.at(1);
    auto moveTo = [&](int x, int y) {
        canvas.Event_MouseMove(x, y);
        // Delivers the repaint that the move may have requested. Without it the counter would lag
        // behind the moves.
        QCoreApplication::processEvents();
    };
    // Uses the far corner of the first bar and then the near corner of the second, because the
    // edges count as inside.
    moveTo(first.Right, first.Bottom);
    EXPECT_EQ(canvas.WithinRegionID, first.ID);
    moveTo(second.Left, second.Top);
    EXPECT_EQ(canvas.WithinRegionID, second.ID);
    const int before = counter.paints;
    // Leaving a bar needs one repaint to take the highlight and the box away. The two moves after
    // it stay in empty space, where nothing changes, and must not cost another.
    moveTo(5, 5);
    EXPECT_TRUE(canvas.WithinRegionID.isEmpty());
    EXPECT_EQ(counter.paints, before + 1);
    moveTo(6, 6);
    moveTo(7, 420);
    EXPECT_EQ(counter.paints, before + 1);
    CanvasOverviewClass::pointerPosition() = saved;
}

// ---- the page -----------------------------------------------------------------------------

class OverviewPageTest : public MainWindowFixture {
protected:
    void SetUp() override {
        // The base part comes first because the window built below reads the preferences, hooks
        // and styling it installs.
        MainWindowFixture::SetUp();
        LedgerBuilder ledger;
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        ledger.transaction({.from = checking, .to = rent, .amount = 80, .date = "2024-02-20 09:00:00"});
        ASSERT_TRUE(file.db().commit());
        window = std::make_unique<WinMain>();
        window->openSteps();
        // Looked up from this window, so the pointer is to be used only as long as the window
        // lives.
        page = OverviewPage::of(*window);
        ASSERT_TRUE(page);
    }
    void TearDown() override {
        // The window goes while the faked styling and preferences are still in place. The base
        // class removes those next.
        window.reset();
        MainWindowFixture::TearDown();
    }
    // Waits for the worker and then lets the event loop hand its result to the page. The second
    // pass handles what the first one queued.
    void finish() {
        page->MyOverviewThread->waitForAll();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    PinnedClock clock{2024, 3, 1, 10, 30};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    std::unique_ptr<WinMain> window;
    OverviewPage* page = nullptr;
    qint64 checking = 0, rent = 0;
};

TEST_F(OverviewPageTest, ARestartDiscardsTheOldFigures) {
    CanvasOverviewClass& canvas = *window->CanvOverview;
    window->IRFLoadOverview();
    // The window is not shown in this test, so isVisible would be false in any case. isHidden
    // looks at the widget's own state instead.
    EXPECT_FALSE(window->ProgressWheelOverview->isHidden());
    finish();
    EXPECT_TRUE(window->ProgressWheelOverview->isHidden());
    EXPECT_FALSE(page->MyOverviewTimer->isActive());
    EXPECT_EQ(canvas.data.NumberOfTransactions, 1);
    EXPECT_DOUBLE_EQ(canvas.data.TotalExpense, -80);
    // Holding this shared pointer keeps the old map alive, so a new map cannot get the same
    // address and the comparisons below stay meaningful.
    const auto firstMap = canvas.data.MyAccountBalances;

    LedgerBuilder ledger;
    ledger.transaction({.from = checking, .to = rent, .amount = 20, .date = "2024-02-21 09:00:00"});
    ASSERT_TRUE(file.db().commit());
    // Two starts in a row: the first run never reaches the canvas, which
    // keeps its figures until the hand-over.
    window->IRFLoadOverview();
    // The number grows with each start, which lets a result from an earlier start be told apart
    // from the current one.
    const quint64 cancelled = page->MyOverviewThread->generation();
    window->IRFLoadOverview();
    EXPECT_GT(page->MyOverviewThread->generation(), cancelled);
    // Starting a run does not clear the canvas: it still has the first map and the total of -80,
    // although both starts have been made.
    EXPECT_EQ(canvas.data.MyAccountBalances, firstMap);
    EXPECT_DOUBLE_EQ(canvas.data.TotalExpense, -80);
    finish();
    EXPECT_NE(canvas.data.MyAccountBalances, firstMap);
    // Two transactions, and -80 - 20 = -100 for the total. Only the second of the two starts may
    // have delivered this.
    EXPECT_EQ(canvas.data.NumberOfTransactions, 2);
    EXPECT_DOUBLE_EQ(canvas.data.TotalExpense, -100);
    EXPECT_EQ(canvas.data.SortedExpenseDorivori, QVector<qint64>{rent});
}

// Another company opened while the overview shows this one's chart: from
// then on nothing of the last company is drawn, not even before the new
// company's figures are in; once they are, they are drawn.
TEST_F(OverviewPageTest, AnotherCompanysOverviewNeverDrawsTheLastCompanysChart) {
    CanvasOverviewClass& canvas = *window->CanvOverview;
    canvas.resize(567, 452);
    // Grabbing renders the canvas even though its window is not shown, and so brings MyRegions up
    // to date before the names are read.
    const auto barsDrawn = [&canvas] {
        canvas.grab();
        QStringList names;
        for (const ChartRegion& r : canvas.MyRegions)
            names << r.name;
        return names;
    };
    window->IRFLoadOverview();
    finish();
    // Makes sure there is a chart that could linger. If Rent had not been drawn, its absence later
    // would prove nothing.
    ASSERT_TRUE(barsDrawn().contains(QStringLiteral("Rent")));

    // Created before the builder, which is given no database, so that the accounts below go to the
    // new company.
    TempCompanyFile other;
    LedgerBuilder ledger;
    const qint64 cash = ledger.account({.type = AccountType::Cash, .name = "Till"});
    const qint64 fees = ledger.account({.type = AccountType::Expense, .name = "Fees"});
    ledger.transaction({.from = cash, .to = fees, .amount = 15, .date = "2024-02-25 09:00:00"});
    ASSERT_TRUE(other.db().commit());
    // The change of name alone has to empty the chart, since no new run has been started at this
    // point.
    window->updatecompanyname();
    EXPECT_EQ(barsDrawn(), QStringList()) << "the last company's chart under the new one's title";

    window->IRFLoadOverview();
    finish();
    const QStringList now = barsDrawn();
    // Both checks are needed: the new company's bars must appear, and the old one's must not come
    // back with them.
    EXPECT_TRUE(now.contains(QStringLiteral("Fees")));
    EXPECT_FALSE(now.contains(QStringLiteral("Rent")));
}

}  // namespace
