// The frame every report shares: titles, the empty reports' geometry and the
// total line.

#include "ReportFixture.h"

#include "data/AccountType.h"

using namespace ReportTypes;

namespace {

// The dates are SQL texts, and an empty one leaves that setting unset, which is how the table
// reaches the "All Dates", "From" and "To" forms.
struct TitleCase {
    int type;
    const char* start;  // empty: none
    const char* stop;
    const char* expected;
};

// ReportTest is already a gtest fixture, so only the parameter interface is added. Deriving from
// TestWithParam as well would bring in a second Test base.
class ReportTitle : public ReportTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ReportTitle, CarriesTheDatePartOfItsKind) {
    const TitleCase c = GetParam();
    const qint64 account = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    ReportSettings s = settingsFor(c.type);
    // The account and the company name are set for every kind, so the table also shows which
    // titles ignore them: only the specific account's title carries "Checking", and only the
    // balance sheet's carries "Acme Ltd".
    s.accountfor = account;
    s.LegalCompanyName = QStringLiteral("Acme Ltd");
    if (*c.start)
        s.startdate = at(c.start);
    if (*c.stop)
        s.stopdate = at(c.stop);
    EXPECT_EQ(ReportEngine::GetChartDescription(file.db(), s), QString::fromUtf8(c.expected));
}

// Type 7 has no name of its own, so its title is just the separator and the date part. The balance
// sheet without a start date reads 6/15/2025, the day settingsFor puts into today.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportTitle,
    ::testing::Values(
        TitleCase{GeneralLedger, "", "", "General Ledger - All Dates"},
        TitleCase{AllIncome, "2025-01-01 00:00:00", "2025-03-31 00:00:00", "All Income - From 1/1/2025 To 3/31/2025"},
        TitleCase{ProfitAndLossStandard, "2025-01-01 00:00:00", "", "Profit and Loss Standard - From 1/1/2025"},
        TitleCase{CashFlows, "", "2025-03-31 00:00:00", "Statement of Cash Flows - To 3/31/2025"},
        TitleCase{SpecificAccount, "", "", "Checking - All Dates"},
        // The balance sheet shows its one date, or today, never the stop date.
        TitleCase{BalanceSheet, "2025-02-28 00:00:00", "2025-03-31 00:00:00", "Acme Ltd Balance Sheet - 2/28/2025"},
        TitleCase{BalanceSheet, "", "2025-03-31 00:00:00", "Acme Ltd Balance Sheet - 6/15/2025"},
        TitleCase{7, "", "", " - All Dates"},
        TitleCase{NonTaxableIncomeAndNonDeductibleExpenses, "", "",
                  "Non-Taxable Income and Non-Deductible Expenses - All Dates"}));

// The title is the first text drawn, so its position is read from the front of the list. Centring
// depends on the measured width of the bold text: a title 200 wide on this 800 surface starts at
// (800 - 200) / 2 = 300, while the two statements start at 40 whatever their width.
TEST_F(ReportTest, TitleIsCentredExceptOnTheBalanceSheetAndCashFlows) {
    for (int type : {GeneralLedger, BalanceSheet, CashFlows}) {
        RecordingSurface g(800);
        draw(settingsFor(type), g);
        const auto title = g.texts.first();
        EXPECT_EQ(title.y, 20);
        EXPECT_TRUE(title.bold);
        EXPECT_EQ(title.size, 12);
        const int centred = (800 - RecordingSurface::widthOf(title)) / 2;
        EXPECT_EQ(title.x, type == GeneralLedger ? centred : 40) << type;
    }
}

// The geometry of reports with nothing to list, at each font size.
struct GeometryCase {
    int type;
    int fontadjust;
    QList<std::pair<const char*, int>> baselines;  // label and its baseline
    int height;
    int width;  // -1: the target's width
};

class EmptyReport : public ReportTest, public ::testing::WithParamInterface<GeometryCase> {};

// An empty company leaves only the fixed spacing, so a shifted baseline here points to the layout
// and not to the data.
TEST_P(EmptyReport, LaysOutItsTotalLines) {
    const GeometryCase c = GetParam();
    ReportSettings s = settingsFor(c.type);
    s.fontadjust = c.fontadjust;
    RecordingSurface g(700);
    const ReportExtent extent = draw(s, g);
    for (const auto& [label, y] : c.baselines)
        EXPECT_EQ(g.find(QString::fromUtf8(label)).y, y) << label;
    EXPECT_EQ(extent.mypictheight, c.height);
    // The width is optional and is read on the next line, so the test must stop here if it is
    // missing.
    ASSERT_TRUE(extent.mypictwidth.has_value());
    EXPECT_EQ(*extent.mypictwidth, c.width < 0 ? 700 : c.width);
}

// Spacing grows by two pixels for each point of font adjustment. At 0 the three totals are 40 and
// 50 apart and the picture ends 70 below the last. At 3 these become 46, 56 and 76, giving 60,
// 106, 162 and a height of 238. At -3 they are 34, 44 and 64, giving 60, 94, 138 and 202.
INSTANTIATE_TEST_SUITE_P(
    Table, EmptyReport,
    ::testing::Values(
        GeometryCase{GeneralLedger, 0, {}, 90, -1},
        GeometryCase{3, 0, {}, 90, 0},
        GeometryCase{TaxableIncome, 0, {{"TOTAL", 60}}, 100, -1},
        GeometryCase{AllIncomeAndExpenses, 0,
                     {{"INCOME TOTAL", 60}, {"EXPENSE TOTAL", 100}, {"TOTAL (Income - Expenses)", 150}}, 220, -1},
        GeometryCase{ProfitAndLossStandard, 3, {{"INCOME TOTAL", 60}, {"EXPENSE TOTAL", 106}, {"NET INCOME", 162}},
                     238, -1},
        GeometryCase{ProfitAndLossStandard, -3, {{"INCOME TOTAL", 60}, {"EXPENSE TOTAL", 94}, {"NET INCOME", 138}},
                     202, -1}));

TEST_F(ReportTest, TotalLinesRuleFromTheLabelToTheAmountEdge) {
    for (int fa : {0, 3}) {
        ReportSettings s = settingsFor(ProfitAndLossStandard);
        s.fontadjust = fa;
        RecordingSurface g(700);
        draw(s, g);
        // Each tuple holds the label, its size before adjustment, and how far above the baseline
        // its two rules lie. At adjustment 3 the rules of INCOME TOTAL are 20 and 22 above, and
        // those of NET INCOME 22 and 24.
        for (const auto& [label, size, near, far] :
             {std::tuple{"INCOME TOTAL", 12, 17, 19}, std::tuple{"NET INCOME", 14, 19, 21}}) {
            const auto t = g.find(QString::fromUtf8(label));
            EXPECT_EQ(t.size, size + fa);
            EXPECT_TRUE(t.bold);
            // The label ends 120 before the right edge, at 580, which leaves the amount the 100
            // pixels up to 680. This holds while the amount is short, as ".00" is here.
            EXPECT_EQ(t.x, 700 - RecordingSurface::widthOf(t) - 120);
            int rules = 0;
            // Only lines that start exactly at the label and end at 680 count, so other lines on
            // the page don't disturb the count of two.
            for (const auto& l : g.lines)
                if (l.x1 == t.x && l.x2 == 680 && (l.y1 == t.y - (fa + near) || l.y1 == t.y - (fa + far)))
                    ++rules;
            EXPECT_EQ(rules, 2) << label << " at font " << fa;
            const QString amount = g.amountBeside(t.text);
            EXPECT_EQ(amount, QStringLiteral(".00"));
        }
    }
}

// A figure wider than the room beside its label moves the label left
// rather than running into it, at every font adjustment.
TEST_F(ReportTest, ATotalWiderThanItsRoomPushesItsLabelLeft) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 income = ledger.account({.type = AccountType::Income, .name = "Sales"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    // Income and expenses are equal, so the net is zero: two lines carry a wide figure and NET
    // INCOME a narrow one, and the same spacing rule must hold for both.
    ledger.transaction({.from = income, .to = bank, .amount = 9999999.99});
    ledger.transaction({.from = bank, .to = rent, .amount = 9999999.99});
    for (int fa : {-3, 0, 3}) {
        ReportSettings s = settingsFor(ProfitAndLossStandard);
        s.fontadjust = fa;
        RecordingSurface g(700);
        draw(s, g);
        for (const char* label : {"INCOME TOTAL", "EXPENSE TOTAL", "NET INCOME"}) {
            const auto t = g.find(QString::fromUtf8(label));
            const QStringList line = g.onLine(t.y);
            ASSERT_FALSE(line.isEmpty()) << label;
            // onLine returns only texts, so the figure is looked up again for its position. Of
            // equal texts the last one drawn is taken.
            const auto figure = g.all(line.last()).last();
            // The label has to give way, because the figure keeps its right edge at 680 whatever
            // its width. At least 10 pixels must stay free between the two.
            EXPECT_GE(figure.x - (t.x + RecordingSurface::widthOf(t)), 10) << label << " at font " << fa;
            EXPECT_EQ(figure.x + RecordingSurface::widthOf(figure), 680) << label << " at font " << fa;
        }
    }
}

TEST_F(ReportTest, SpecificAccountEndsWithItsTotalRightAligned) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 income = ledger.account({.type = AccountType::Income, .name = "Sales"});
    ledger.transaction({.from = income, .to = bank, .amount = 1234.5});
    ReportSettings s = settingsFor(SpecificAccount);
    s.accountfor = bank;
    RecordingSurface g(700);
    const ReportExtent extent = draw(s, g);

    const auto total = g.find(QStringLiteral("TOTAL"));
    // Label 120 from the right edge, amount ending on the edge 20 from it.
    EXPECT_EQ(total.x, 700 - RecordingSurface::widthOf(total) - 120);
    // The same amount also appears on the transaction's own row, so the last one drawn is the
    // total's.
    const auto amount = g.all(QStringLiteral("1,234.50")).last();
    EXPECT_EQ(amount.y, total.y);
    EXPECT_EQ(amount.x, 680 - RecordingSurface::widthOf(amount));
    EXPECT_EQ(extent.mypictheight, total.y + 40);

    // Excluded, the account leaves the title and a zero total.
    s.ExcludedDorivori = {bank};
    // A second surface is needed because a recording surface keeps adding to its list. The three
    // texts expected on it are the title, TOTAL and .00, and the height is 60 + 40 = 100.
    RecordingSurface h(700);
    const ReportExtent empty = draw(s, h);
    EXPECT_EQ(h.find(QStringLiteral("TOTAL")).y, 60);
    EXPECT_EQ(h.amountBeside(QStringLiteral("TOTAL")), QStringLiteral(".00"));
    EXPECT_EQ(empty.mypictheight, 100);
    EXPECT_EQ(h.texts.size(), 3);
}

// An account deleted since the window named it: the report says so, by the
// name the window gave it, and shows no figures of it.
TEST_F(ReportTest, ASpecificAccountDeletedSinceSaysSo) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 income = ledger.account({.type = AccountType::Income, .name = "Sales"});
    ledger.transaction({.from = income, .to = bank, .amount = 1234.5});
    // Only the account's row goes. Its transaction stays in the file, so the report could still
    // find amounts for this ID and must not show them.
    file.db().execute(QStringLiteral("DELETE FROM Dorivori WHERE ID = ?"), {bank});
    ReportSettings s = settingsFor(SpecificAccount);
    s.accountfor = bank;
    s.accountName = QStringLiteral("Checking");
    RecordingSurface g(700);
    draw(s, g);
    // One text means that not even a title is drawn. The assertion also guards the first() call
    // below, which needs a list that isn't empty.
    ASSERT_EQ(g.texts.size(), 1);
    EXPECT_EQ(g.texts.first().text,
              "The account \"Checking\" no longer exists; it may have been deleted in another window.");
}

// The accounts are created out of order, and "savings" in lower case tells the two sort rules
// apart: by character code it would come after "Zebra Bank".
TEST_F(ReportTest, GeneralLedgerListsByTypeThenNameIgnoringCase) {
    ledger.account({.type = AccountType::Expense, .name = "Rent"});
    ledger.account({.type = AccountType::Bank, .name = "savings"});
    ledger.account({.type = AccountType::Bank, .name = "Checking"});
    ledger.account({.type = AccountType::Bank, .name = "Zebra Bank"});
    RecordingSurface g;
    draw(settingsFor(GeneralLedger), g);
    QStringList headings;
    // A heading is the account's name, a space and its type, so the account "Zebra Bank" reads
    // "Zebra Bank Bank".
    for (const auto& t : g.texts)
        if (t.text.endsWith(QLatin1String(" Bank")) || t.text.endsWith(QLatin1String(" Expense")))
            headings << t.text;
    EXPECT_EQ(headings, (QStringList{"Checking Bank", "savings Bank", "Zebra Bank Bank", "Rent Expense"}));
}

}  // namespace
