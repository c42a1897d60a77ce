// The chart figures from transactions and historical data, computed by
// LoadData on the test's thread.

#include "ChartFixture.h"

namespace {

using ChartLoadData = ChartFixture;

QDateTime loadAt(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Money into an expense account counts as plus and money out of it as minus; for income accounts
// it is the other way round. So 30 from bank to expense gives 30, and 40 from bank to income gives
// -40. A transfer between two charted accounts is counted at both ends, -50 and 50.
TEST_F(ChartLoadData, EachRowIsSignedByTheWayItMovesMoneyForTheChartedAccounts) {
    ModCurrency::setcurrencies({{QStringLiteral("CU-1111"), QStringLiteral("$"), QStringLiteral("USD"),
                                 QStringLiteral("1"), {}, {}, {}},
                                {QStringLiteral("CU-2222"), QStringLiteral("E"), QStringLiteral("EUR"),
                                 QStringLiteral("1.5"), {}, {}, {}}});
    // Rates convert into this default, so a stored -100 in CU-2222 becomes -150. The currency
    // tables outlive the test object; the fixture's destructor resets them.
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    const QString march = QStringLiteral("2009-03-05 00:00:00");
    struct Row {
        qint64 from, to;
        double amount;
        QVariant date;
        QString currency{};
    };
    struct Case {
        const char* what;
        QVariant key;
        int type;
        QList<Row> rows;
        Series want;
        // Where these are left null the bounds are not compared, except for the single undated
        // row, where both must come out null.
        QDateTime oldest{}, newest{};
    };
    const QList<Case> cases = {
        // One month of data: the bounds widen to January-December.
        {"an expense paid in",
         "allexpense",
         4,
         {{bank, expense, 30, march}},
         {{"2009-03", 30}},
         loadAt(2009, 1, 1),
         loadAt(2009, 12, 1)},
        {"a negative amount to the expense account is money out",
         "allexpense",
         4,
         {{bank, expense, -20, march}},
         {{"2009-03", -20}}},
        {"a negative amount from the expense account is money in",
         "allexpense",
         4,
         {{expense, bank, -20, march}},
         {{"2009-03", 20}}},
        {"income received", "allincome", 3, {{income, bank, 100, march}}, {{"2009-03", 100}}},
        {"income paid back", "allincome", 3, {{bank, income, 40, march}}, {{"2009-03", -40}}},
        {"a transfer between two charted accounts nets 0",
         "allexpense",
         4,
         {{expense, expense2, 50, march}},
         {{"2009-03", 0}}},
        {"two accounts add into one period",
         "allexpense",
         4,
         {{bank, expense, 30, march}, {bank, expense2, 12.5, march}},
         {{"2009-03", 42.5}}},
        // Converted first (x 1.5), signed by the stored amount: money out.
        {"another currency",
         "allexpense",
         4,
         {{bank, expense, -100, march, QStringLiteral("CU-2222")}},
         {{"2009-03", -150}}},
        {"an amount of 0 makes its period and moves the bounds",
         "allexpense",
         4,
         {{bank, expense, 30, march}, {bank, expense, 0, QStringLiteral("2009-04-01 08:00:00")}},
         {{"2009-03", 30}, {"2009-04", 0}},
         loadAt(2009, 3, 5),
         loadAt(2009, 4, 1, 8)},
        {"an undated row adds nothing", "allexpense", 4, {{bank, expense, 30, QVariant()}}, {}},
        {"an account of another type only makes periods",
         bank,
         0,
         {{income, bank, 100, march}, {bank, expense, 5, QStringLiteral("2009-05-05 00:00:00")}},
         {{"2009-03", 0}, {"2009-05", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one company file, so each has to start from an empty table.
        file.db().execute(QStringLiteral("DELETE FROM Transactions"));
        for (const Row& r : c.rows)
            ledger.transaction({.from = r.from, .to = r.to, .amount = r.amount, .date = r.date, .currency = r.currency});
        // The loader reads through the same connection that wrote the rows, so no commit is needed
        // here.
        ThrLoadChart& l = load(c.key, ChartFigures::MonthContinuous, c.type);
        EXPECT_EQ(seriesOf(l.mydataintervalinfo, l.mydataintervalamount), c.want);
        if (!c.oldest.isNull()) {
            EXPECT_EQ(l.OldestDate, c.oldest);
            EXPECT_EQ(l.NewestDate, c.newest);
        }
        if (c.rows.size() == 1 && c.rows[0].date.isNull()) {
            EXPECT_TRUE(l.OldestDate.isNull());
            EXPECT_TRUE(l.NewestDate.isNull());
        }
    }
}

// A key is either a chart name, in which upper and lower case are alike, or the ID of one account,
// given as a number or as text with spaces around it. Text that is not a whole number selects no
// account; it is not cut down to its leading digits.
TEST_F(ChartLoadData, TheKeyChoosesTheAccountsByTypeAndTaxableMark) {
    const qint64 unmarked = ledger.account(AccountType::Expense);
    setTaxable(unmarked, QVariant());
    const qint64 sub = ledger.account({.type = AccountType::Expense, .parent = expense});
    setTaxable(sub, 0);
    // Each account gets its own decimal digit, so a total tells which accounts went into it: 4321
    // is all four, 4020 is expense2 and sub, 1 is expense alone.
    ledger.transaction({.from = bank, .to = expense, .amount = 1, .date = "2009-03-05 00:00:00"});
    ledger.transaction({.from = bank, .to = expense2, .amount = 20, .date = "2009-03-05 00:00:00"});
    ledger.transaction({.from = bank, .to = unmarked, .amount = 300, .date = "2009-03-05 00:00:00"});
    ledger.transaction({.from = bank, .to = sub, .amount = 4000, .date = "2009-03-05 00:00:00"});
    struct Case {
        QVariant key;
        int type;
        double want;  // the March total; NaN: no period at all
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"allexpense", 4, 4321},  // sub-accounts and an unmarked account included
        {"AllExpense", 4, 4321},
        {"taxexpense", 4, 1},     // an unmarked account is in neither taxable chart
        {"nontaxexpense", 4, 4020},
        {expense, 4, 1},  // one account leaves out its sub-account
        {QString::number(expense), 4, 1},
        {QStringLiteral(" %1 ").arg(expense), 4, 1},
        {double(expense), 4, 1},
        {QStringLiteral("%1 OR 1=1").arg(expense), 4, none},  // no whole number: no account
        {QStringLiteral("%1.5").arg(expense), 4, none},
        {QVariant(), 4, none},
        {999999, 4, none},  // an account that is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        ThrLoadChart& l = load(c.key, ChartFigures::MonthContinuous, c.type);
        // NaN is not equal even to itself, so it has to be asked for with isnan.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(l.mydataintervalinfo.isEmpty());
            continue;
        }
        EXPECT_EQ(seriesOf(l.mydataintervalinfo, l.mydataintervalamount), (Series{{"2009-03", c.want}}));
    }
}

// July to September 2009 is the first quarter of the fiscal year, and January 2010 lies in the
// third. Two rows of 10 therefore share 2009-1, the last lands in 2009-3, and all three make 30 in
// fiscal year 2009, while calendar years split them into 20 and 10.
TEST_F(ChartLoadData, PeriodKeysFollowTheGroupingAndTheStoredFiscalStart) {
    // The year of the stored date does not tie the fiscal years to 2020: rows from 2009 are
    // counted from July 2009.
    setting("FiscalYearStartDate", loadAt(2020, 7, 1));
    // The first two are the first and the last second of a fiscal quarter, so a shifted boundary
    // would move one of them.
    for (const char* day : {"2009-07-01 00:00:00", "2009-09-30 23:59:59", "2010-01-15 12:00:00"})
        ledger.transaction({.from = bank, .to = expense, .amount = 10, .date = day});
    struct Case {
        int grouping;
        Series want;
    };
    const Case cases[] = {
        {0, {{"2009-07", 10}, {"2009-09", 10}, {"2010-01", 10}}},
        {1, {{"2009-07", 10}, {"2009-09", 10}, {"2010-01", 10}}},
        {2, {{"2009-1", 20}, {"2009-3", 10}}},
        {3, {{"2009-1", 20}, {"2009-3", 10}}},
        {4, {{"2009", 30}}},
        {5, {{"2009", 20}, {"2010", 10}}},
        {6, {}},  // no key: no period, yet the bounds cover every row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        ThrLoadChart& l = load(QStringLiteral("allexpense"), c.grouping);
        EXPECT_EQ(seriesOf(l.mydataintervalinfo, l.mydataintervalamount), c.want);
        // The bounds come from the times of the rows, not from the periods, so they are the same
        // for every grouping.
        EXPECT_EQ(l.OldestDate, loadAt(2009, 7, 1));
        EXPECT_EQ(l.NewestDate, loadAt(2010, 1, 15, 12));
    }
}

// In mode 0 the text is a year and a month, in mode 1 a year that stands for its January. The date
// is then grouped like that of a transaction: 2010-1 is January 2010, in the third quarter of the
// fiscal year begun in July 2009, hence 2009-3. Parts that cannot be read from the text are filled
// from the pinned clock, which stands in May 2026.
TEST_F(ChartLoadData, HistoricalRowsLandInThePeriodOfTheirMonthOrYear) {
    setting("FiscalYearStartDate", loadAt(2020, 7, 1));
    struct Case {
        int mode;
        const char* dateInfo;
        int grouping;
        const char* want;
    };
    const Case cases[] = {
        {0, "2009-3", 0, "2009-03"}, {0, "2009-3", 1, "2009-03"}, {0, "2010-1", 3, "2009-3"},
        {0, "2010-1", 4, "2009"},    {1, "2005", 0, "2005-01"},   {1, "2005", 1, "2005-01"},
        {1, "2005", 2, "2004-3"},    {1, "2005", 3, "2004-3"},    {1, "2005", 4, "2004"},
        {1, "2005", 5, "2005"},
        {2, "2005", 1, "2026-05"},  // a mode of neither kind: the current month
        {0, "spring", 1, "2026-05"},  // no numbers: still a date, the current one
        {0, "2009", 1, "2009-05"},    // no month: the current month of that year
        {0, "2009-13", 1, "2010-01"}, // a month past December carries into the next year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.dateInfo << " grouping " << c.grouping);
        file.db().execute(QStringLiteral("DELETE FROM HistoricalData"));
        setting("HistoricalDataMode", c.mode);
        historical(expense, QString::fromLatin1(c.dateInfo), 7);
        ThrLoadChart& l = load(QStringLiteral("allexpense"), c.grouping);
        EXPECT_EQ(seriesOf(l.mydataintervalinfo, l.mydataintervalamount), (Series{{c.want, 7}}));
    }
}

// Transactions and historical rows add into the same totals: 30 and 100 make 130 for 2009.
TEST_F(ChartLoadData, HistoricalAmountsAddAsStoredAndMoveTheBounds) {
    setting("HistoricalDataMode", 1);
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2009-03-05 00:00:00"});
    historical(expense, QStringLiteral("2009"), 100);
    historical(expense, QStringLiteral("2005"), -45);  // lowers its period: no absolute value
    historical(income, QStringLiteral("2005"), 1000);  // not charted
    ThrLoadChart& l = load(QStringLiteral("allexpense"), ChartFigures::CalendarYear);
    EXPECT_EQ(seriesOf(l.mydataintervalinfo, l.mydataintervalamount), (Series{{"2005", -45}, {"2009", 130}}));
    EXPECT_EQ(l.OldestDate, loadAt(2005, 1, 1, 9, 15, 30));  // the time it was read
    // The historical row for 2009 is dated in January, so the transaction of 5 March stays the
    // newest.
    EXPECT_EQ(l.NewestDate, loadAt(2009, 3, 5));
}

// The rows are stored out of order with amounts 1, 10, 100 and 1000, so each total shows which
// rows it holds; January and February 2010 make 1001 in one quarter. Totals have to move along
// with their keys when the periods are sorted.
TEST_F(ChartLoadData, PeriodsAreSortedChronologicallyWithTheirTotals) {
    const char* days[] = {"2010-01-02 00:00:00", "2009-12-31 00:00:00", "2009-09-09 00:00:00", "2010-02-02 00:00:00"};
    double amount = 1;
    for (const char* day : days) {
        ledger.transaction({.from = bank, .to = expense, .amount = amount, .date = day});
        amount *= 10;
    }
    ThrLoadChart& byMonth = load(QStringLiteral("allexpense"), ChartFigures::MonthContinuous);
    EXPECT_EQ(seriesOf(byMonth.mydataintervalinfo, byMonth.mydataintervalamount),
              (Series{{"2009-09", 100}, {"2009-12", 10}, {"2010-01", 1}, {"2010-02", 1000}}));
    // load() replaces the fixture's loader, so byMonth refers to a destroyed object from here on
    // and must not be used again.
    ThrLoadChart& byQuarter = load(QStringLiteral("allexpense"), ChartFigures::QuarterContinuous);
    EXPECT_EQ(seriesOf(byQuarter.mydataintervalinfo, byQuarter.mydataintervalamount),
              (Series{{"2009-3", 100}, {"2009-4", 10}, {"2010-1", 1001}}));
}

// Expenses fill the first series with negative totals, income fills the second, and the third
// holds their sum per period: 100 - 30 = 70 for March, 500 - 300 = 200 for April. The expense
// periods come first in it and those with income only are appended, so January ends up last
// although it is the earliest.
TEST_F(ChartLoadData, ExpensesAgainstIncomeGiveANetSeriesAfterTheExpensePeriods) {
    const qint64 untaxed = ledger.account(AccountType::Income);
    setTaxable(untaxed, 0);
    ledger.transaction({.from = bank, .to = expense, .amount = 30, .date = "2009-03-05 00:00:00"});
    ledger.transaction({.from = income, .to = bank, .amount = 100, .date = "2009-03-06 00:00:00"});
    // This income account and, on the next line, expense2 are marked as not taxable and must stay
    // out; their large amounts would stand out in any total.
    ledger.transaction({.from = untaxed, .to = bank, .amount = 9999, .date = "2009-03-06 00:00:00"});
    ledger.transaction({.from = bank, .to = expense2, .amount = 8888, .date = "2009-03-06 00:00:00"});
    setting("HistoricalDataMode", 0);
    historical(expense, QStringLiteral("2009-4"), 300);
    historical(income, QStringLiteral("2009-4"), 500);
    historical(income, QStringLiteral("2009-1"), 50);  // income only, and earlier than every expense
    ThrLoadChart& l = load(QStringLiteral("ExpenseVsIncome"), ChartFigures::MonthContinuous);
    EXPECT_EQ(seriesOf(l.mydataintervalinfo, l.mydataintervalamount), (Series{{"2009-03", -30}, {"2009-04", -300}}));
    EXPECT_EQ(seriesOf(l.mydataintervalinfob, l.mydataintervalamountb),
              (Series{{"2009-01", 50}, {"2009-03", 100}, {"2009-04", 500}}));
    EXPECT_EQ(seriesOf(l.mydataintervalinfoc, l.mydataintervalamountc),
              (Series{{"2009-03", 70}, {"2009-04", 200}, {"2009-01", 50}}));
}

// Each pass widens the range by a tenth, and the result is rounded outwards to the step of 50. The
// expense total of -300 goes through this twice, the income total of 500 only once.
TEST_F(ChartLoadData, ExpensesAgainstIncomeRoundTheScaleAndCountColumnsOncePerPass) {
    setting("HistoricalDataMode", 0);
    historical(expense, QStringLiteral("2009-3"), 300);
    historical(income, QStringLiteral("2010-2"), 500);
    ThrLoadChart& l = load(QStringLiteral("expensevsincome"), ChartFigures::MonthContinuous);
    // The expense pass makes (-330, 0); the income pass widens that again
    // to (-363, 550), which rounds to (-400, 550). One scale over both
    // series would have been (-350, 550).
    EXPECT_DOUBLE_EQ(l.MinAmount, -400);
    EXPECT_DOUBLE_EQ(l.MaxAmount, 550);
    EXPECT_EQ(l.CanvScale, 50);
    // The expense pass widened its one month to January-December 2009; the
    // income pass counts again, up to February 2010.
    EXPECT_EQ(l.OldestDate, loadAt(2009, 1, 1, 9, 15, 30));
    EXPECT_EQ(l.NewestDate, loadAt(2010, 2, 1, 9, 15, 30));
    // Twelve months of 2009 and two of 2010; the count of the expense pass is replaced, not added
    // to.
    EXPECT_EQ(l.ColumnsToDo, 14);
}

// A run without rows still empties the first two series and the bounds and sets the range from 0
// to 100000. The column count and the net series are not written, so after such a run they hold
// what was copied in and say nothing about this chart.
TEST_F(ChartLoadData, AChartWithoutDataKeepsWhatTheCanvasHadWhereItWritesNothing) {
    // Touches only the bank and an income account, so the expense chart finds nothing.
    ledger.transaction({.from = bank, .to = income, .amount = 30, .date = "2009-03-05 00:00:00"});
    ThrLoadChart& l = load(QStringLiteral("allexpense"), ChartFigures::MonthYearToYear, 4, [](ThrLoadChart& in) {
        in.mydataintervalinfo = {QStringLiteral("2001-01")};
        in.mydataintervalamount = {5};
        in.mydataintervalinfob = {QStringLiteral("2001-01")};
        in.mydataintervalamountb = {6};
        in.mydataintervalinfoc = {QStringLiteral("net")};
        in.mydataintervalamountc = {7};
        in.NewestDate = loadAt(2001, 1, 1);
        in.MaxAmount = 800;
        in.MinAmount = -800;
        in.ColumnsToDo = 3;
    });
    EXPECT_TRUE(l.mydataintervalinfo.isEmpty());
    EXPECT_TRUE(l.mydataintervalamount.isEmpty());
    EXPECT_TRUE(l.mydataintervalinfob.isEmpty());
    EXPECT_TRUE(l.mydataintervalamountb.isEmpty());
    EXPECT_TRUE(l.OldestDate.isNull());
    EXPECT_TRUE(l.NewestDate.isNull());
    EXPECT_DOUBLE_EQ(l.MinAmount, 0);
    EXPECT_DOUBLE_EQ(l.MaxAmount, 100000);
    EXPECT_EQ(l.ColumnsToDo, 3);
    EXPECT_EQ(seriesOf(l.mydataintervalinfoc, l.mydataintervalamountc), (Series{{"net", 7}}));
}

}  // namespace
