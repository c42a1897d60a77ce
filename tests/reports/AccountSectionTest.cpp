// One account's section: signs, the period, exclusions, sub-accounts and the
// General Ledger's running total.

#include "ReportFixture.h"

#include "data/AccountType.h"

using namespace ReportTypes;

namespace {

// Draws the section of a single account by calling the engine's AddAccount directly, so position
// and running total can be checked without the rest of a report.
class AccountSection : public ReportTest {
protected:
    // What AddAccount hands back: its return value, and the line position and running total as it
    // left them.
    struct Drawn {
        bool stopped;
        int y;
        double total;
    };
    // y and total are copies here that AddAccount moves on, and the result carries their final
    // values. The section starts at x = 10, which the column positions checked below build on.
    // Rows are committed first so that a test need not do it.
    Drawn section(const ReportSettings& s, qint64 account, RecordingSurface& g, int y = 50, double total = 0) {
        file.db().commit();
        ReportEngine e = engine(s);
        const bool stopped = e.AddAccount(account, g, 10, y, total, true, false, true);
        return {stopped, y, total};
    }
    // With DrawEachItem set the section lists its transactions as well as its totals.
    ReportSettings eachItem(int type = GeneralLedger) {
        ReportSettings s = settingsFor(type);
        s.DrawEachItem = true;
        return s;
    }
};

// The row's amount follows the direction alone, negative when money leaves the account. The
// closing amount depends on the account type too, so the two can differ in sign.
struct SignCase {
    const char* name;
    AccountType type;  // the account the section is drawn for
    bool accountIsTo;  // the row moves money into it
    const char* line;  // the row's amount
    const char* sum;   // the closing line's amount
    double added;      // what the running total grows by
};

class SectionSign : public AccountSection, public ::testing::WithParamInterface<SignCase> {};

TEST_P(SectionSign, FollowsTheDirectionAndTheAccountType) {
    const SignCase c = GetParam();
    const qint64 account = ledger.account({.type = c.type, .name = "Subject"});
    const qint64 other = ledger.account({.type = AccountType::Cash, .name = "Till"});
    // The other account takes the opposite side, so one flag decides whether the subject receives
    // or gives the 100.
    ledger.transaction({.from = c.accountIsTo ? other : account, .to = c.accountIsTo ? account : other, .amount = 100});
    RecordingSurface g;
    // Drawn as AllIncome for all account types, because the General Ledger would take a bank's
    // share out of the running total and hide its sign.
    const Drawn d = section(eachItem(AllIncome), account, g);
    EXPECT_FALSE(d.stopped);
    EXPECT_TRUE(g.has(QString::fromUtf8(c.line))) << c.name;
    EXPECT_EQ(g.amountBeside(QStringLiteral("Subject Total")), QString::fromUtf8(c.sum)) << c.name;
    EXPECT_DOUBLE_EQ(d.total, c.added) << c.name;
}

// Income and equity turn the sign round: an outgoing 100 gives a line of -100.00 but adds 100. A
// liability does not, so the same direction adds -100. Bank and equity totals carry a plus sign
// when positive, the others do not.
INSTANTIATE_TEST_SUITE_P(
    Table, SectionSign,
    ::testing::Values(SignCase{"income sale", AccountType::Income, false, "-100.00", "100.00", 100},
                      SignCase{"bank deposit", AccountType::Bank, true, "100.00", "+100.00", 100},
                      SignCase{"loan received", AccountType::Liability, false, "-100.00", "-100.00", -100},
                      SignCase{"owner's money", AccountType::Equity, false, "-100.00", "+100.00", 100},
                      SignCase{"expense paid", AccountType::Expense, true, "100.00", "100.00", 100},
                      SignCase{"refund of an expense", AccountType::Expense, false, "-100.00", "-100.00", -100}));

// The row matches the account on both sides but is counted once, as money coming in: 40, neither
// 80 nor a cancelled 0.
TEST_F(AccountSection, ASelfTransferCountsAsPlusAndNamesTheAccountItself) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    ledger.transaction({.from = bank, .to = bank, .amount = 40});
    RecordingSurface g;
    const Drawn d = section(eachItem(), bank, g);
    EXPECT_DOUBLE_EQ(d.total, 0);  // the General Ledger takes a bank's share back out
    EXPECT_EQ(g.amountBeside(QStringLiteral("Checking Total")), QStringLiteral("+40.00"));
    EXPECT_TRUE(g.has(QStringLiteral("Checking")));
}

// The amounts are powers of ten, so a total names the rows that were counted: 110 is February and
// March without January.
struct PeriodCase {
    const char* name;
    const char* start;  // empty: none
    const char* stop;
    double total;  // of rows on 1 Jan 09:00, 1 Feb 00:00, 1 Mar 18:30 (1, 10, 100)
};

class SectionPeriod : public AccountSection, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(SectionPeriod, TakesTheRowsInsideBothBounds) {
    const PeriodCase c = GetParam();
    const qint64 income = ledger.account({.type = AccountType::Income, .name = "Sales"});
    const qint64 bank = ledger.account(AccountType::Bank);
    ledger.transaction({.from = income, .to = bank, .amount = 1, .date = "2025-01-01 09:00:00"});
    ledger.transaction({.from = income, .to = bank, .amount = 10, .date = "2025-02-01 00:00:00"});
    ledger.transaction({.from = income, .to = bank, .amount = 100, .date = "2025-03-01 18:30:00"});
    ReportSettings s = settingsFor(AllIncome);
    // An empty string leaves the bound as settingsFor made it, which is how a case goes without
    // one.
    if (*c.start)
        s.startdate = at(c.start);
    if (*c.stop)
        s.stopdate = at(c.stop);
    RecordingSurface g;
    EXPECT_DOUBLE_EQ(section(s, income, g).total, c.total) << c.name;
}

// Both bounds are inclusive. A start of 09:00 keeps the row of that very minute, giving 1 + 10 =
// 11, and a stop of 1 March at midnight still takes the row at 18:30, giving 10 + 100 = 110. A
// start after the stop yields 0 and no error.
INSTANTIATE_TEST_SUITE_P(
    Table, SectionPeriod,
    ::testing::Values(PeriodCase{"no bounds", "", "", 111}, PeriodCase{"start only", "2025-02-01 00:00:00", "", 110},
                      PeriodCase{"stop only", "", "2025-02-01 00:00:00", 11},
                      PeriodCase{"row exactly at the start", "2025-01-01 09:00:00", "2025-02-01 00:00:00", 11},
                      // The stop day counts whole, a row late that day included.
                      PeriodCase{"late on the stop day", "2025-02-01 00:00:00", "2025-03-01 00:00:00", 110},
                      PeriodCase{"start after stop", "2025-03-02 00:00:00", "2025-01-01 00:00:00", 0}));

TEST_F(AccountSection, AnExcludedParentHidesItsChild) {
    const qint64 parent = ledger.account({.type = AccountType::Income, .name = "Sales"});
    const qint64 child = ledger.account({.type = AccountType::Income, .name = "Online", .parent = parent});
    const qint64 bank = ledger.account(AccountType::Bank);
    ledger.transaction({.from = child, .to = bank, .amount = 25});
    ReportSettings s = eachItem(AllIncome);
    s.ExcludedDorivori = {parent};
    RecordingSurface g;
    // Starts from y = 70 and a total of 5, values other than the defaults, so the checks can tell
    // that both came back untouched and were not merely reset.
    const Drawn d = section(s, parent, g, 70, 5);
    EXPECT_FALSE(d.stopped);
    EXPECT_EQ(d.y, 70);
    EXPECT_DOUBLE_EQ(d.total, 5);
    EXPECT_TRUE(g.texts.isEmpty());

    // The child alone excluded: the parent is drawn without it.
    s.ExcludedDorivori = {child};
    RecordingSurface h;
    // The only money is in the child, so without it the parent's total is 0, yet its closing line
    // is still drawn.
    EXPECT_DOUBLE_EQ(section(s, parent, h).total, 0);
    EXPECT_TRUE(h.has(QStringLiteral("Sales Total")));
    EXPECT_FALSE(h.has(QStringLiteral("Online Income")));
}

TEST_F(AccountSection, GeneralLedgerShowsAParentsOwnRowsAndKeepsTheRunningTotal) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 sub = ledger.account({.type = AccountType::Bank, .name = "Reserve", .parent = bank});
    const qint64 income = ledger.account({.type = AccountType::Income, .name = "Sales"});
    ledger.transaction({.from = income, .to = bank, .amount = 70});
    ledger.transaction({.from = income, .to = sub, .amount = 5});
    RecordingSurface g;
    // Starts at 12.5, so an unchanged total cannot be mistaken for one that was never set.
    const Drawn d = section(eachItem(GeneralLedger), bank, g, 50, 12.5);
    EXPECT_DOUBLE_EQ(d.total, 12.5);
    // The parent's subtotal and total are both 70: the 5 of the sub-account stays out of them and
    // appears under Reserve alone.
    EXPECT_EQ(g.amountBeside(QStringLiteral("Checking Subtotal")), QStringLiteral("+70.00"));
    EXPECT_EQ(g.amountBeside(QStringLiteral("Checking Total")), QStringLiteral("+70.00"));
    EXPECT_EQ(g.amountBeside(QStringLiteral("Reserve Subtotal")), QStringLiteral("+5.00"));

    // Elsewhere the parent's total holds its sub-accounts.
    RecordingSurface h;
    // Another report type on the same accounts, starting from 0: 70 + 5 = 75 now reaches both the
    // running total and the parent's closing line.
    EXPECT_DOUBLE_EQ(section(eachItem(SpecificAccount), bank, h).total, 75);
    EXPECT_EQ(h.amountBeside(QStringLiteral("Checking Total")), QStringLiteral("+75.00"));
}

TEST_F(AccountSection, ACycleOfParentsIsDrawnOnce) {
    const qint64 a = ledger.account({.type = AccountType::Expense, .name = "Alpha"});
    const qint64 b = ledger.account({.type = AccountType::Expense, .name = "Beta", .parent = a});
    // Closes the circle afterwards, since Alpha had to exist before Beta could name it as parent.
    setParent(a, b);
    const qint64 bank = ledger.account(AccountType::Bank);
    ledger.transaction({.from = bank, .to = b, .amount = 8});
    RecordingSurface g;
    const Drawn d = section(settingsFor(AllExpenses), a, g);
    EXPECT_FALSE(d.stopped);
    // Beta is reached through Alpha, and Alpha again through Beta. Without a stop the drawing
    // would not end, and a second visit would count the 8 twice.
    EXPECT_DOUBLE_EQ(d.total, 8);
    EXPECT_EQ(g.all(QStringLiteral("Beta Expense")).size(), 1);
    EXPECT_EQ(g.all(QStringLiteral("Alpha Expense")).size(), 1);
}

TEST_F(AccountSection, RowsShowDateNumberPayeeOtherAccountAndMemo) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    const qint64 landlord = ledger.person({.first = "Ada", .last = "Lovelace"});
    ledger.transaction({.from = bank, .to = rent, .amount = 850, .date = "2025-04-03 00:00:00", .payee = landlord,
                        .check = 1021, .memo = "April"});
    ledger.transaction({.from = bank, .to = rent, .amount = 10, .date = "2025-04-04 00:00:00"});
    RecordingSurface g;
    section(eachItem(AllExpenses), rent, g);
    const auto date = g.find(QStringLiteral("4/3/2025"));
    // The date column stands 30 pixels in from the section's left edge at 10.
    EXPECT_EQ(date.x, 40);
    // The texts of one line from left to right. The amount is positive because the money goes into
    // the expense account, and Checking is the other side of the transaction.
    EXPECT_EQ(g.onLine(date.y), (QStringList{"4/3/2025", "1021", "Ada Lovelace", "Checking", "April", "850.00"}));
    // No check number: the column stays empty.
    const auto second = g.find(QStringLiteral("4/4/2025"));
    // Of the six texts above only the number is missing, so nothing is drawn in its place, not
    // even an empty text.
    EXPECT_EQ(g.onLine(second.y).size(), 5);
    for (const char* heading : {"Date", "Num", "Payee", "Account To/From", "Memo", "Amount"})
        EXPECT_EQ(g.find(QString::fromUtf8(heading)).color, QColor(150, 150, 150)) << heading;
}

TEST_F(AccountSection, OnANarrowPageTheMemoIsCutAwayWhole) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    ledger.transaction({.from = bank, .to = rent, .amount = 5, .memo = "A memo far too long for the column"});
    // One page wide enough for a shortened memo and three that are not. At 400 the page ends
    // before the memo column, which starts at x = 405, so no room is left at all.
    for (int width : {600, 520, 515, 400}) {
        RecordingSurface g(width);
        section(eachItem(AllExpenses), rent, g);
        const auto date = g.find(QStringLiteral("1/10/2025"));
        // Stays in place if no text is drawn at the memo's position, and then fails either branch
        // below. An empty memo is thereby told apart from one that was not drawn.
        QString memo = QStringLiteral("<none>");
        for (const auto& t : g.texts)
            if (t.y == date.y && t.x == 10 + 395)
                memo = t.text;
        // The wide page keeps the beginning of the memo before the dots; on the others nothing of
        // its wording may remain.
        if (width > 560)
            EXPECT_TRUE(memo.endsWith(QLatin1String("..."))) << width;
        else
            EXPECT_TRUE(memo.isEmpty() || memo == QLatin1String("...")) << width << memo.toStdString();
    }
}

TEST_F(AccountSection, WithoutItemsALeafTakesOneLineAndTwoSteps) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    for (int fa : {0, 3}) {
        ReportSettings s = settingsFor(GeneralLedger);
        s.fontadjust = fa;
        RecordingSurface g;
        const Drawn d = section(s, bank, g);
        // A step is 15 plus the font adjustment: 50 + 2 * 15 = 80 without one and 50 + 2 * 18 = 86
        // with 3. The heading and the closing total share the first line, so no separate total
        // line is drawn.
        EXPECT_EQ(d.y, 50 + 2 * (fa + 15));
        // An account without rows still shows its amount, and a zero is written without a leading
        // digit.
        EXPECT_EQ(g.onLine(50), (QStringList{"Checking Bank", "+.00"}));
    }
}

TEST_F(AccountSection, TransShowsEachRowInItsOwnCurrencyAndSumsInTheDefault) {
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 income = ledger.account({.type = AccountType::Income, .name = "Sales"});
    ledger.transaction({.from = income, .to = bank, .amount = 10, .currency = "EUR", .rate = 2});
    ReportSettings s = eachItem(SpecificAccount);
    s.DisplayedCurrency = QStringLiteral("TRANS");
    s.currencies.currencies = {{"USD", "$", "USD", "1", "", "", ""}, {"EUR", "E", "EUR", "2", "", "", ""}};
    s.currencies.defaultcurrency = QStringLiteral("USD");
    // The expected sum comes from the same conversion the settings offer, with the row's own rate
    // of 2, so the test checks that it is applied and not how it calculates.
    const double inDefault = s.currencies.totalincurrency(10, QStringLiteral("EUR"), QStringLiteral("USD"), 2);
    // If the conversion left 10 as it was, a section that forgot to convert would pass unnoticed.
    ASSERT_NE(inDefault, 10);
    RecordingSurface g;
    const Drawn d = section(s, bank, g);
    EXPECT_DOUBLE_EQ(d.total, inDefault);
    // The row keeps its 10.00 with the euro description, although the total above was converted.
    EXPECT_TRUE(g.has(QStringLiteral("10.00 ") + s.currencies.getcurrencydescriptivestring(QStringLiteral("EUR"))));
}

TEST_F(AccountSection, TheTaxableFilterPicksTopLevelAccountsOnly) {
    // Each parent has a child with the opposite tax setting, and the amounts are powers of ten, so
    // a total shows exactly which of the four accounts were included.
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 taxable = ledger.account({.type = AccountType::Income, .name = "Fees"});
    const qint64 plainChild = ledger.account({.type = AccountType::Income, .name = "Tips", .parent = taxable});
    const qint64 plain = ledger.account({.type = AccountType::Income, .name = "Gifts"});
    const qint64 taxableChild = ledger.account({.type = AccountType::Income, .name = "Prizes", .parent = plain});
    setTaxable(taxable, true);
    setTaxable(plainChild, false);
    setTaxable(plain, false);
    setTaxable(taxableChild, true);
    ledger.transaction({.from = taxable, .to = bank, .amount = 1});
    ledger.transaction({.from = plainChild, .to = bank, .amount = 10});
    ledger.transaction({.from = plain, .to = bank, .amount = 100});
    ledger.transaction({.from = taxableChild, .to = bank, .amount = 1000});

    // The parent's setting decides for its children: the taxable report holds 1 + 10 = 11 with the
    // untaxed Tips, the other 100 + 1000 = 1,100 with the taxable Prizes.
    for (const auto& [type, total, listed, missing] :
         {std::tuple{TaxableIncome, "11.00", "Tips Income", "Prizes Income"},
          std::tuple{NonTaxableIncome, "1,100.00", "Prizes Income", "Tips Income"}}) {
        RecordingSurface g;
        // Draws the whole report and not one section, because the filter works on the choice of
        // top-level accounts, a step that a direct AddAccount call would skip.
        draw(settingsFor(type), g);
        EXPECT_TRUE(g.has(QString::fromUtf8(listed))) << type;
        EXPECT_FALSE(g.has(QString::fromUtf8(missing))) << type;
        EXPECT_EQ(g.amountBeside(QStringLiteral("TOTAL")), QString::fromUtf8(total)) << type;
    }
}

}  // namespace
