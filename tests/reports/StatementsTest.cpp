// The balance sheet and the statement of cash flows of hand-built companies,
// every figure worked out here.

#include "ReportFixture.h"

#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "data/BalanceKinds.h"
#include "data/CashTotal.h"
#include "data/CompanySettings.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"

using namespace ReportTypes;

namespace {

// Inside this namespace the plain name BalanceSheet means this fixture and hides the report type,
// so the tests below write ReportTypes::BalanceSheet for the type.
class BalanceSheet : public ReportTest {};

// Each account takes one path through the sheet. A card with money owed is a liability and a card
// in credit is an asset, so Visa and Amex land on opposite sides, and Discover, at zero, appears
// on neither. Till is also at zero but keeps its line, because a cash account is listed whatever
// it holds.
TEST_F(BalanceSheet, ListsWhatIsOwnedAndOwedAndBalancesThroughRetainedEarnings) {
    const qint64 checking =
        ledger.account({.type = AccountType::Bank, .name = "Checking", .startingBalance = 1000});
    // A child bank account keeps its own line and its own 40.00. The parent's figure stays at
    // 2,030.00 and doesn't include it.
    const qint64 reserve = ledger.account({.type = AccountType::Bank, .name = "Reserve", .parent = checking});
    ledger.account({.type = AccountType::Cash, .name = "Till"});
    const qint64 visa = ledger.account({.type = AccountType::CreditCard, .name = "Visa"});
    const qint64 amex = ledger.account({.type = AccountType::CreditCard, .name = "Amex"});
    ledger.account({.type = AccountType::CreditCard, .name = "Discover"});
    const qint64 payables = ledger.account({.type = AccountType::DorivoriPayable, .name = "Payables"});
    const qint64 receivables = ledger.account({.type = AccountType::DorivoriReceivable, .name = "Receivables"});
    const qint64 loan = ledger.account({.type = AccountType::Liability, .name = "Loan"});
    const qint64 owner = ledger.account({.type = AccountType::Equity, .name = "Owner"});
    // This account gets no line under equity, and Owner stays at 300.00 without it. Its 50 reaches
    // the sheet through Retained Earnings.
    const qint64 draws = ledger.account({.type = AccountType::Equity, .name = "Owner Draws", .parent = owner});
    const qint64 van = ledger.account({.type = AccountType::Asset, .name = "Van"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    const qint64 supplies = ledger.account({.type = AccountType::Expense, .name = "Supplies"});

    ledger.transaction({.from = visa, .to = supplies, .amount = 500});         // owed on the card
    ledger.transaction({.from = checking, .to = amex, .amount = 120});         // the card in credit
    ledger.transaction({.from = payables, .to = supplies, .amount = 125.50});  // an unpaid bill
    ledger.transaction({.from = loan, .to = checking, .amount = 1000});
    ledger.transaction({.from = owner, .to = checking, .amount = 300});
    ledger.transaction({.from = draws, .to = checking, .amount = 50});
    ledger.transaction({.from = checking, .to = van, .amount = 200});
    ledger.transaction({.from = sales, .to = receivables, .amount = 80});
    ledger.transaction({.from = sales, .to = reserve, .amount = 40});

    RecordingSurface g;
    const ReportExtent extent = draw(settingsFor(ReportTypes::BalanceSheet), g);

    struct Row {
        const char* label;
        int x;
        bool bold;
        const char* amount;  // empty: none
    };
    // Retained Earnings is the remainder that makes both sides equal, and it can be checked from
    // the other direction: 1000 opening balance + 120 sales - 625.50 supplies + 50 from Owner
    // Draws = 544.50. Total equity is then 300 + 544.50 = 844.50, and with liabilities of 1,625.50
    // the last line comes back to 2,470.00.
    const QList<Row> expected = {
        {"ASSETS", 20, true, ""},
        {"Checking", 30, false, "2,030.00"},  // 1000 - 120 + 1000 + 300 + 50 - 200
        {"Reserve", 30, false, "40.00"},
        {"Till", 30, false, ".00"},
        {"Amex", 30, false, "120.00"},
        {"Receivables", 30, false, "80.00"},
        {"Van", 30, false, "200.00"},
        {"TOTAL ASSETS", 40, true, "2,470.00"},
        {"LIABILITIES AND STOCKHOLDERS EQUITY", 20, true, ""},
        {"LIABILITIES", 30, false, ""},
        {"Visa", 40, false, "500.00"},
        {"Payables", 40, false, "125.50"},
        {"Loan", 40, false, "1,000.00"},
        {"TOTAL LIABILITIES", 50, true, "1,625.50"},
        {"STOCKHOLDERS' EQUITY", 30, false, ""},
        {"Owner", 40, false, "300.00"},
        {"Retained Earnings", 40, false, "544.50"},  // 2470 - (1625.50 + 300)
        {"TOTAL EQUITY", 50, true, "844.50"},
        {"TOTAL LIABILITIES AND STOCKHOLDERS EQUITY", 60, true, "2,470.00"},
    };
    // Everything after the title, in drawing order.
    QList<RecordingSurface::Text> drawn = g.texts.mid(1);
    // i walks the drawn texts and moves by one for a heading and by two for a row with an amount,
    // so an extra or missing text makes the rows after it fail too.
    int i = 0;
    int y = 50;
    for (const Row& row : expected) {
        // Both bounds checks must stop the test, since at() with an index past the end is not
        // allowed.
        ASSERT_LT(i, drawn.size());
        const auto label = drawn.at(i++);
        EXPECT_EQ(label.text, QString::fromUtf8(row.label));
        EXPECT_EQ(label.x, row.x) << row.label;
        EXPECT_EQ(label.bold, row.bold) << row.label;
        EXPECT_EQ(label.y, y) << row.label;
        if (*row.amount) {
            ASSERT_LT(i, drawn.size());
            const auto amount = drawn.at(i++);
            EXPECT_EQ(amount.text, QString::fromUtf8(row.amount)) << row.label;
            EXPECT_EQ(amount.y, label.y);
            // Amounts are right aligned, so their right edge at 500 is checked and not their x,
            // which changes with the number of digits.
            EXPECT_EQ(amount.x + RecordingSurface::widthOf(amount), 500) << row.label;
        }
        const QString l = label.text;
        // The step to the next baseline depends on the row just read: 40 after the two totals that
        // close a block, 20 after a heading, 18 otherwise. TOTAL LIABILITIES alone matches neither
        // of the longer tests and takes 18. From 50, ASSETS puts Checking at 70 and Reserve at 88.
        y += l.startsWith(QLatin1String("TOTAL ASSETS")) || l.startsWith(QLatin1String("TOTAL LIABILITIES AND"))
                 ? 40
             : l == QLatin1String("ASSETS") || l.startsWith(QLatin1String("LIABILITIES")) ||
                     l == QLatin1String("STOCKHOLDERS' EQUITY")
                 ? 20
                 : 18;
    }
    // Catches texts drawn after the last expected row, which the loop would not notice.
    EXPECT_EQ(i, drawn.size());
    // y has already moved 40 past the last total, so the picture ends 80 below that baseline.
    EXPECT_EQ(extent.mypictheight, y + 40);
    EXPECT_EQ(extent.mypictwidth, std::optional<int>(0));
    EXPECT_TRUE(g.lines.isEmpty());
}

TEST_F(BalanceSheet, AnEmptyCompanyShowsHeadingsAndZeroTotals) {
    RecordingSurface g;
    draw(settingsFor(ReportTypes::BalanceSheet), g);
    // The title, four headings, a label and amount for Retained Earnings, and a label and amount
    // for each of the four totals make 15 texts. Retained Earnings is drawn even when it is zero.
    EXPECT_EQ(g.texts.size(), 1 + 4 + 2 + 4 * 2);
    for (const char* total : {"TOTAL ASSETS", "TOTAL LIABILITIES", "Retained Earnings", "TOTAL EQUITY",
                              "TOTAL LIABILITIES AND STOCKHOLDERS EQUITY"})
        EXPECT_EQ(g.amountBeside(QString::fromUtf8(total)), QStringLiteral(".00")) << total;
}

// The sheet's date is given as midnight but covers the whole day: the sale at 14:00 on March 10
// counts, and the one at midnight on March 11 does not. With no date the sheet uses today, June
// 15, and both count: 7 + 90 = 97.
TEST_F(BalanceSheet, TakesBalancesAtTheEndOfItsDay) {
    const qint64 checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    ledger.transaction({.from = sales, .to = checking, .amount = 7, .date = "2025-03-10 14:00:00"});
    ledger.transaction({.from = sales, .to = checking, .amount = 90, .date = "2025-03-11 00:00:00"});
    for (const auto& [date, expected] : {std::pair{"2025-03-10 00:00:00", "7.00"}, std::pair{"", "97.00"}}) {
        ReportSettings s = settingsFor(ReportTypes::BalanceSheet);
        if (*date)
            s.startdate = at(date);
        RecordingSurface g;
        draw(s, g);
        EXPECT_EQ(g.amountBeside(QStringLiteral("Checking")), QString::fromUtf8(expected)) << date;
    }
}

class CashFlowStatement : public ReportTest {
protected:
    // The dates test both edges of the period from January 1 to March 31. The 60 falls an hour
    // before it and belongs to the opening cash, the 100 falls on its first instant, the 7 on its
    // last second, and the 9,999 on the first instant after it. A bound that is off by a second
    // changes a total by one of these amounts.
    void SetUp() override {
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking", .startingBalance = 1000});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        supplies = ledger.account({.type = AccountType::Expense, .name = "Supplies"});
        const qint64 visa = ledger.account({.type = AccountType::CreditCard, .name = "Visa"});
        const qint64 payables = ledger.account({.type = AccountType::DorivoriPayable, .name = "Payables"});
        const qint64 receivables = ledger.account({.type = AccountType::DorivoriReceivable, .name = "Receivables"});
        const qint64 loan = ledger.account({.type = AccountType::Liability, .name = "Loan"});
        const qint64 owner = ledger.account({.type = AccountType::Equity, .name = "Owner"});
        const qint64 van = ledger.account({.type = AccountType::Asset, .name = "Van"});
        ledger.transaction({.from = sales, .to = checking, .amount = 60, .date = "2024-12-31 23:00:00"});
        ledger.transaction({.from = sales, .to = checking, .amount = 100, .date = "2025-01-01 00:00:00"});
        ledger.transaction({.from = visa, .to = supplies, .amount = 30, .date = "2025-02-01 00:00:00"});
        ledger.transaction({.from = payables, .to = supplies, .amount = 50, .date = "2025-02-02 00:00:00"});
        ledger.transaction({.from = sales, .to = receivables, .amount = 40, .date = "2025-02-03 00:00:00"});
        ledger.transaction({.from = loan, .to = checking, .amount = 1000, .date = "2025-02-04 00:00:00"});
        ledger.transaction({.from = owner, .to = checking, .amount = 500, .date = "2025-02-05 00:00:00"});
        ledger.transaction({.from = checking, .to = van, .amount = 200, .date = "2025-02-06 00:00:00"});
        ledger.transaction({.from = sales, .to = checking, .amount = 7, .date = "2025-03-31 23:59:59"});
        ledger.transaction({.from = sales, .to = checking, .amount = 9999, .date = "2025-04-01 00:00:00"});
        file.db().commit();
    }
    // The stop date is midnight at the start of March 31, yet the sale at 23:59:59 that day must
    // count, so the report itself has to extend the stop to the end of its day.
    ReportSettings period() const {
        ReportSettings s = settingsFor(CashFlows);
        s.startdate = at("2025-01-01 00:00:00");
        s.stopdate = at("2025-03-31 00:00:00");
        return s;
    }
    qint64 checking = 0;
    qint64 sales = 0;
    qint64 supplies = 0;
};

// Net income includes sales and purchases that moved no cash, and the adjustments undo that: the
// 30 on the card and the 50 unpaid bill are added back, and the 40 not yet collected is taken off.
// Loan and van also sit in the operating part, and only equity counts as financing. The two
// subtotals give 907 + 500 = 1,407, and the opening cash is 1000 + 60 = 1,060, so the closing cash
// is 2,467.
TEST_F(CashFlowStatement, ExplainsTheChangeInCash) {
    RecordingSurface g;
    const ReportExtent extent = draw(period(), g);
    struct Line {
        const char* label;
        int x, y;
        const char* amount;
    };
    for (const Line& l : {
             Line{"OPERATING ACTIVITIES", 40, 50, ""},
             Line{"Net Income", 50, 70, "67.00"},  // 100 + 40 + 7 - 30 - 50
             Line{"Adjustments", 50, 88, ""},
             Line{"Loan", 60, 106, "1,000.00"},
             Line{"Payables", 60, 124, "50.00"},
             Line{"Receivables", 60, 142, "-40.00"},
             Line{"Van", 60, 160, "-200.00"},
             Line{"Visa", 60, 178, "30.00"},
             Line{"Net Cash from Operating Activities", 40, 196, "907.00"},  // 67+1000+50-40-200+30
             Line{"FINANCING ACTIVITIES", 40, 234, ""},
             Line{"Owner", 60, 254, "500.00"},
             Line{"Net Cash from Financing Activities", 40, 272, "500.00"},
             Line{"Net Cash increase for period", 40, 310, "1,407.00"},
             Line{"Cash at beginning of period", 40, 348, "1,060.00"},
             Line{"Cash at end of period", 30, 366, "2,467.00"},
         }) {
        const auto label = g.find(QString::fromUtf8(l.label));
        EXPECT_EQ(label.x, l.x) << l.label;
        EXPECT_EQ(label.y, l.y) << l.label;
        if (*l.amount) {
            // One amount can be drawn on several lines, as 500.00 is for Owner and for its
            // subtotal, so all of them are fetched and one must be on the label's baseline with
            // its right edge at 500.
            const auto amount = g.all(QString::fromUtf8(l.amount));
            ASSERT_FALSE(amount.isEmpty()) << l.amount;
            bool beside = false;
            for (const auto& a : amount)
                beside |= a.y == l.y && a.x + RecordingSurface::widthOf(a) == 500;
            EXPECT_TRUE(beside) << l.label;
        }
    }
    // The last line at 366 is followed by one row step of 18 and a margin of 40, so the height is
    // 424.
    EXPECT_EQ(extent.mypictheight, 366 + 18 + 40);
    EXPECT_EQ(extent.mypictwidth, std::optional<int>(0));
    // No income or expense account is listed on its own.
    EXPECT_FALSE(g.has(QStringLiteral("Sales")));
    EXPECT_FALSE(g.has(QStringLiteral("Supplies")));

    // The increase is the change of the cash the bank and cash accounts hold.
    const double before = Globals::GetCashTotalAtDate(at("2024-12-31 23:59:59"));
    // Worked out from the account balances and not from the report, so it confirms the statement
    // independently: 1060 + 100 + 1000 + 500 - 200 + 7 = 2467.
    const double after = Globals::GetCashTotalAtDate(at("2025-03-31 23:59:59"));
    EXPECT_DOUBLE_EQ(before, 1060);
    EXPECT_DOUBLE_EQ(after - before, 1407);
}

// A bill left unpaid and a sale not yet collected: each line of the
// operating column shows what it adds, so the lines drawn sum to the
// subtotal under them.
TEST_F(CashFlowStatement, TheOperatingLinesAddUpToTheirSubtotal) {
    RecordingSurface g;
    draw(period(), g);
    // Reads the figure back as drawn, so the sum is made of the rounded amounts a reader sees.
    const auto amount = [&](const char* label) {
        return LedgerMoney::readMoneyText(g.amountBeside(QString::fromUtf8(label)));
    };
    double drawn = 0;
    // A new account in SetUp that adds a line to the operating part must be named here too, or the
    // sum falls short of the subtotal.
    for (const char* line : {"Net Income", "Loan", "Payables", "Receivables", "Van", "Visa"})
        drawn += amount(line);
    EXPECT_NEAR(drawn, amount("Net Cash from Operating Activities"), 1e-9);
    EXPECT_NEAR(amount("Net Cash from Operating Activities"), 907, 1e-9);
}

TEST_F(CashFlowStatement, AskForBothDates) {
    // Each round leaves out one of the dates, since either one missing is enough to bring up the
    // message.
    for (const auto& [start, stop] : {std::pair{"2025-01-01 00:00:00", ""}, std::pair{"", "2025-03-31 00:00:00"}}) {
        ReportSettings s = settingsFor(CashFlows);
        if (*start)
            s.startdate = at(start);
        if (*stop)
            s.stopdate = at(stop);
        RecordingSurface g(640);
        const ReportExtent extent = draw(s, g);
        const auto message = g.find(QStringLiteral("You must enter a start and stop date for Cash Flow Reports"));
        EXPECT_EQ(message.x, 40);
        EXPECT_EQ(message.y, 40);
        // Only the title and the message are drawn, so no figures appear for a half-open period.
        EXPECT_EQ(g.texts.size(), 2);
        EXPECT_EQ(extent.mypictheight, 90);
        EXPECT_EQ(extent.mypictwidth, std::optional<int>(640));
    }
}

TEST_F(CashFlowStatement, AStartAfterTheStopChangesNothing) {
    ReportSettings s = period();
    // The period now runs from March 31 back to January 1, and no transaction can fall inside it.
    std::swap(s.startdate, s.stopdate);
    RecordingSurface g;
    draw(s, g);
    EXPECT_EQ(g.amountBeside(QStringLiteral("Net Cash increase for period")), QStringLiteral(".00"));
    // Every account is still listed.
    EXPECT_EQ(g.amountBeside(QStringLiteral("Loan")), QStringLiteral(".00"));
    // The two are compared with each other because the rule is that no change leaves them equal,
    // whatever the amount is.
    EXPECT_EQ(g.amountBeside(QStringLiteral("Cash at beginning of period")),
              g.amountBeside(QStringLiteral("Cash at end of period")));
}

// Historical data are totals entered for months before the rows: no money
// moved through the accounts for them, and the opening balances already hold
// their effect. Counted in the period they would explain cash nobody holds.
TEST_F(CashFlowStatement, HistoricalAmountsInThePeriodMoveNoCash) {
    Globals::SaveCompanySetting(QStringLiteral("HistoricalDataMode"), 0);  // monthly totals
    // Both this amount and the March one fall in the period, so counting them would turn the net
    // income of 67 into 67 + 5000 - 1200 = 3,867. The February amount does belong in the account's
    // own total, checked at the end: 5000 + the 40 sold on February 3 = 5,040.00.
    ledger.historical({.account = sales, .amount = 5000, .period = "2025-2"});
    ledger.historical({.account = supplies, .amount = 1200, .period = "2025-3"});
    ledger.historical({.account = sales, .amount = 800, .period = "2024-12"});  // before the period

    RecordingSurface g(800, 1000);
    draw(period(), g);
    const auto figure = [&g](const char* label) {
        return LedgerMoney::readMoneyText(g.amountBeside(QString::fromUtf8(label)));
    };
    // Net income is what Profit and Loss shows for the same period.
    RecordingSurface pl(800, 1000);
    // Only the report type changes, so both reports cover exactly the same dates and their net
    // income can be compared.
    ReportSettings plSettings = period();
    plSettings.reporttype = ProfitAndLossStandard;
    draw(plSettings, pl);
    EXPECT_DOUBLE_EQ(figure("Net Income"), 67);
    // The dollar sign is removed first because this report draws one on its net income and the
    // cash flow statement does not.
    EXPECT_DOUBLE_EQ(LedgerMoney::readMoneyText(pl.amountBeside(QStringLiteral("NET INCOME")).remove(u'$')), 67);

    // The balances of the cash accounts serve as the reference here: 2,467 is the same closing
    // cash as without the historical amounts, and the statement has to match it.
    const double held = Globals::GetCashTotalAtDate(at("2025-03-31 23:59:59"));
    EXPECT_DOUBLE_EQ(held, 2467);
    EXPECT_DOUBLE_EQ(figure("Cash at end of period"), held);
    // Opening cash plus increase must still reach the closing cash. If historical amounts entered
    // only the increase, the first two figures would no longer add up to the third.
    EXPECT_DOUBLE_EQ(figure("Cash at beginning of period") + figure("Net Cash increase for period"),
                     figure("Cash at end of period"));

    // The totals that list the historical data still count them.
    EXPECT_EQ(AccountBalances::CalculateMyBalance(file.db(), sink, sales, BalanceKinds::ExplicitRange, {},
                                                  at("2025-02-01 00:00:00"), at("2025-02-28 23:59:59"), false,
                                                  QString(), ModYearSplit::AllTime),
              QStringLiteral("5,040.00"));
}

}  // namespace
