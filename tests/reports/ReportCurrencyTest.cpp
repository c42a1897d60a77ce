// Reports shown in a currency other than the default, over rows stored the
// ways the program writes them: with the default currency's ID, with "none"
// (the register, for an account of no particular currency) and with no
// currency at all (a recurring item's Create, the QIF import).

#include "ReportFixture.h"

#include "data/AccountType.h"
#include "data/LedgerMoney.h"
#include "format/ModCurrency.h"

using namespace ReportTypes;

namespace {

// Room for the few lines these reports draw.
constexpr int kWidth = 640, kHeight = 800;

class SecondCurrencyReport : public ReportTest {
protected:
    void SetUp() override {
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1"}, {"CU-2222", "C$", "CAD", "0.72"}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        lease = ledger.account({.type = AccountType::Expense, .name = "Van Lease"});
        const char* march = "2025-03-05 00:00:00";
        ledger.transaction({.from = sales, .to = checking, .amount = 1440, .date = march});  // no currency
        ledger.transaction({.from = checking, .to = lease, .amount = 689, .date = march});   // no currency
        ledger.transaction({.from = checking, .to = lease, .amount = 72, .date = march, .currency = "CU-1111"});
        ledger.transaction({.from = checking, .to = lease, .amount = 36, .date = march, .currency = "none"});
        file.db().commit();
    }
    void TearDown() override {
        ModCurrency::setcurrencies(savedCurrencies);
        ModCurrency::setdefaultcurrency(savedDefault);
    }
    ReportSettings inCanadianDollars(int type) const {
        ReportSettings s = settingsFor(type);
        s.DisplayedCurrency = QStringLiteral("CU-2222");
        s.startdate = at("2025-03-01 00:00:00");
        s.stopdate = at("2025-03-31 00:00:00");
        s.DrawEachItem = true;  // the account sections draw their total lines
        return s;
    }
    static double figure(const RecordingSurface& g, const char* label) {
        return LedgerMoney::readMoneyText(g.amountBeside(QString::fromUtf8(label)).remove(u'$').remove(u'+'));
    }

    qint64 checking = 0, sales = 0, lease = 0;
    QList<QStringList> savedCurrencies = ModCurrency::currencies();
    QString savedDefault = ModCurrency::defaultcurrency();
};

// Every road a report converts along takes a row without a currency as the
// default currency's: 689.00 US is 956.94 C$ at 0.72, so the lease costs
// (689 + 72 + 36) / 0.72 and the sales bring 1,440 / 0.72.
TEST_F(SecondCurrencyReport, RowsWithoutACurrencyConvertLikeTheDefaultCurrency) {
    const double leaseCosts = 1106.94, salesIn = 2000, held = 2000 - 1106.94;
    struct Case {
        const char* name;
        int type;
        const char* label;
        double expected;
    };
    for (const Case& c : {
             Case{"profit and loss, one account", ProfitAndLossStandard, "Van Lease Total", leaseCosts},
             Case{"profit and loss, income", ProfitAndLossStandard, "INCOME TOTAL", salesIn},
             Case{"profit and loss, net", ProfitAndLossStandard, "NET INCOME", salesIn - leaseCosts},
             Case{"specific account", SpecificAccount, "TOTAL", leaseCosts},
             Case{"general ledger", GeneralLedger, "Van Lease Total", leaseCosts},
             Case{"balance sheet", BalanceSheet, "Checking", held},
             Case{"cash flows, net income", CashFlows, "Net Income", held},
             Case{"cash flows, closing cash", CashFlows, "Cash at end of period", held},
         }) {
        ReportSettings s = inCanadianDollars(c.type);
        s.accountfor = lease;
        if (c.type == BalanceSheet)
            s.startdate = at("2025-03-31 00:00:00");
        RecordingSurface g(kWidth, kHeight);
        draw(s, g);
        EXPECT_NEAR(figure(g, c.label), c.expected, 0.005) << c.name;
    }

    // Each row shown on its own carries the converted amount.
    ReportSettings each = inCanadianDollars(SpecificAccount);
    each.accountfor = lease;
    RecordingSurface g(kWidth, kHeight);
    draw(each, g);
    EXPECT_TRUE(g.has(QStringLiteral("956.94")));
    EXPECT_FALSE(g.has(QStringLiteral("689.00")));
}

// A dollar cent is 0.0139 Canadian: each converted row counts to the cent, so
// every total is the sum of the lines drawn above it, and Net Income and the
// closing cash are the same figures in every report.
TEST_F(SecondCurrencyReport, EveryTotalIsTheSumOfItsLinesAndOneFigureReadsAlikeInEveryReport) {
    const char* april = "2025-04-05 00:00:00";
    for (const char* name : {"Pens", "Clips", "Tape"}) {
        const qint64 expense = ledger.account({.type = AccountType::Expense, .name = name});
        ledger.transaction({.from = checking, .to = expense, .amount = 0.01, .date = april});
    }
    ledger.transaction({.from = sales, .to = checking, .amount = 100, .date = april});
    const auto inApril = [&](int type) {
        ReportSettings s = inCanadianDollars(type);
        s.startdate = at("2025-04-01 00:00:00");
        s.stopdate = at("2025-04-30 00:00:00");
        return s;
    };

    RecordingSurface pl(kWidth, kHeight);
    draw(inApril(ProfitAndLossStandard), pl);
    double expenses = 0;
    for (const char* line : {"Pens Total", "Clips Total", "Tape Total", "Van Lease Total"})
        expenses += figure(pl, line);
    EXPECT_NEAR(figure(pl, "Pens Total"), 0.01, 1e-9);
    EXPECT_NEAR(figure(pl, "EXPENSE TOTAL"), expenses, 1e-9);
    EXPECT_NEAR(figure(pl, "INCOME TOTAL"), figure(pl, "Sales Total"), 1e-9);
    const double net = figure(pl, "NET INCOME");
    EXPECT_NEAR(net, figure(pl, "INCOME TOTAL") - expenses, 1e-9);

    RecordingSurface flows(kWidth, kHeight);
    draw(inApril(CashFlows), flows);
    EXPECT_NEAR(figure(flows, "Net Income"), net, 1e-9);
    ReportSettings sheet = inApril(BalanceSheet);
    sheet.startdate = at("2025-04-30 00:00:00");
    RecordingSurface held(kWidth, kHeight);
    draw(sheet, held);
    EXPECT_NEAR(figure(flows, "Cash at end of period"), figure(held, "Checking"), 1e-9);
    EXPECT_NEAR(figure(flows, "Cash at end of period"),
                figure(flows, "Cash at beginning of period") + figure(flows, "Net Cash increase for period"), 1e-9);
}

// In the default currency nothing converts, and rows in their own currency
// show as stored.
TEST_F(SecondCurrencyReport, TheDefaultCurrencyAndEachRowsOwnLeaveAmountsAsStored) {
    for (const char* shown : {"CU-1111", "", "trans"}) {
        ReportSettings s = inCanadianDollars(SpecificAccount);
        s.DisplayedCurrency = QString::fromLatin1(shown);
        s.accountfor = lease;
        RecordingSurface g(kWidth, kHeight);
        draw(s, g);
        EXPECT_NEAR(figure(g, "TOTAL"), 797, 0.005) << shown;
        EXPECT_TRUE(g.has(QStringLiteral("689.00")) || g.has(QStringLiteral("689.00 USD"))) << shown;
    }
}

}  // namespace
