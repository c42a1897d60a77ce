#include "OpenedCompanyTest.h"

#include "app/ui/App.h"
#include "base/Clock.h"
#include "base/HTTPSocket.h"
#include "base/OpenCompany.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinPayBills.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/B11ComboBox.h"
#include "companion/MyBranSyncer.h"
#include "controls/RowTags.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "data/THRcalculateAccountBalance.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "import/CompanionLookups.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/OverviewPage.h"
#include "mainwindow/ui/WinMain.h"
#include "register/RunningBalances.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSComboEditor.h"
#include "reports/ReportSettings.h"
#include "reports/ui/CanvReports.h"
#include "reports/ui/WinReport.h"
#include "settings/CompanySettingsPages.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/CompanyFileChecks.h"
#include "support/FakeCompanion.h"
#include "support/LedgerBuilder.h"
#include "support/PdfText.h"
#include "support/Pins.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>

namespace {

// A company in dollars with a Euro Bank, opened the program's way with its
// main window, and its rate changed on the settings page as a user types it.
class CurrencyRatesTest : public OpenedCompanyTest {
protected:
    void TearDown() override {
        OpenedCompanyTest::TearDown();
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
    }
    // The rate typed over the one of the currency in the Currencies page's
    // row, as a user types it.
    static void typeRate(WinCompanySettings& settings, int row, const char* rate) {
        settings.LBcurrencies->setListIndex(row);
        settings.EDcurexchange->setFocus();
        settings.EDcurexchange->clear();
        QTest::keyClicks(settings.EDcurexchange, rate);
    }
};

// The Euro Bank holds 500.00 EUR and a dollar sale of 1,000.00 converted at
// the euro's rate. A new rate, typed on the settings page or sent by the
// companion, moves the stored balance the account list shows at once, to the
// figure its register sums.
TEST_F(CurrencyRatesTest, ANewRateByEveryRoadMovesTheAccountListWithTheRegister) {
    enum Road { Typed, Companion };
    for (const Road road : {Typed, Companion}) {
        SCOPED_TRACE(road == Typed ? "typed on the settings page" : "sent by the companion");
        qint64 euro = 0;
        openWith(
            QStringLiteral("Rates%1.rudo").arg(int(road)), QStringLiteral("1.0837"),
            [&euro](LedgerBuilder& ledger) {
                euro = ledger.account(
                    {.type = AccountType::Bank, .name = QStringLiteral("Euro Bank"), .currency = "482913"});
                const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
                // Today, so that the register's fiscal year shows them.
                ledger.transaction({.from = sales, .to = euro, .amount = 500, .date = today(), .currency = "482913"});
                ledger.transaction({.from = sales, .to = euro, .amount = 1000, .date = today(), .currency = "CU-1111"});
            },
            road == Companion ? 1 : 2);
        LBmainwinCanv& list = *WinMain::instance()->ListDorivori;
        const int row = int(AccountListCommands::rowOfAccount(list, euro));
        ASSERT_GE(row, 0);
        // What the Euro Bank's register and totals sum: its rows as they read now.
        const auto summed = [euro] {
            BalanceCache::CollectingSink sink;
            return AccountBalances::GetMyBalance(OpenCompany::instance().db(), sink, euro,
                                                 DateHelper::endOfDay(Clock::now().date()), QStringLiteral("trans"));
        };
        EXPECT_EQ(summed(), QStringLiteral("1,422.76"));
        EXPECT_EQ(list.CachedBalances.value(row), QStringLiteral("1,422.76"));

        FakeCompanion companion;
        if (road == Typed) {
            WinCompanySettings* settings = settingsWindow();
            ASSERT_TRUE(settings);
            typeRate(*settings, 1, "1.20");
        } else {
            MyBranSyncer::socketPath() = companion.path();
            AppServices::instance().CompanionRequest(QStringLiteral("01-CURRENCIES"));
            ASSERT_TRUE(companion.waitForClient());
            ASSERT_TRUE(companion.waitForBytes(1));
            companion.send(FakeCompanion::reply(
                "CURRENCIES",
                "<CURRENCY0></ID/>CU-1111</ID/></CHAR/>$</CHAR/></ONLINEID/>USD</ONLINEID/></EXCHANGE/>1</EXCHANGE/>"
                "<CURRENCY0><CURRENCY1></ID/>482913</ID/></CHAR/>E</CHAR/></ONLINEID/>EUR</ONLINEID/>"
                "</EXCHANGE/>1.20</EXCHANGE/><CURRENCY1>"));
            FakeCompanion::settle();
        }
        ASSERT_EQ(ModCurrency::grabexchangerate(QStringLiteral("482913")), 1.2);

        // 500.00 + 1,000.00 / 1.20.
        settle();
        EXPECT_EQ(summed(), QStringLiteral("1,333.33"));
        EXPECT_TRUE(waitFor([&] {
            list.waitForBalances();
            return list.CachedBalances.value(row) == summed();
        })) << list.CachedBalances.value(row).toStdString();
        CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
        Globals::resetCompanionLink();
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
    }
}

// The overview and the reports sum their figures through the table as it is
// now: a rate changed, or per-item rates switched off, on the settings page
// while they show moves their figures without being chosen again, whether
// or not a stored balance moved (with a euro bank none does). 100.00 EUR of
// sales was stored at 1.10 while the euro stands at 1.10 or 2.
TEST_F(CurrencyRatesTest, TheOverviewAndAnOpenReportShowANewRateWithoutBeingChosenAgain) {
    struct Case {
        const char* road;
        const char* rateAtStart;
        bool perItem;
        bool euroBank;
    };
    for (const Case& c : {Case{"a rate typed", "1.10", false, false}, Case{"per-item rates switched off", "2", true, false},
                          Case{"a rate typed, a euro bank", "1.10", false, true},
                          Case{"per-item rates switched off, a euro bank", "2", true, true}}) {
        SCOPED_TRACE(c.road);
        openWith(
            QStringLiteral("Overview%1%2.rudo").arg(c.perItem).arg(c.euroBank), QString::fromLatin1(c.rateAtStart),
            [&c](LedgerBuilder& ledger) {
                const qint64 bank = ledger.account({.type = AccountType::Bank,
                                                    .name = QStringLiteral("Bank"),
                                                    .currency = c.euroBank ? QStringLiteral("482913") : QString()});
                const qint64 sales = ledger.account(
                    {.type = AccountType::Income, .name = QStringLiteral("Euro Sales"), .currency = "482913"});
                ledger.transaction(
                    {.from = sales, .to = bank, .amount = 100, .date = today(), .currency = "482913", .rate = 1.10});
            },
            2, c.perItem);
        WinMain& window = *WinMain::instance();
        selectRow([](LBmainwinCanv& list, int row) {
            return RowTags::asText(list.RowTag(row)) == QLatin1String("OVERVIEW");
        });
        const auto income = [&window] { return window.CanvOverview->data.TotalIncome; };
        EXPECT_TRUE(waitFor([&] { return std::abs(income() - 110.0) < 0.005; })) << income();
        // A profit and loss report open beside it, its first drawings done.
        AppServices::instance().OpenReport(ReportTypes::ProfitAndLossStandard);
        WinReport* report = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<WinReport*>(top)) report = r;
        ASSERT_TRUE(report);
        QSignalSpy drawn(report->Canvas1, &CanvReports::loadingEnded);
        report->show();
        ASSERT_TRUE(waitFor([&] {
            return !drawn.isEmpty() && !report->Timer1->isActive() && !report->Canvas1->myprocthread.runningnow();
        }));
        const QImage before = report->Canvas1->mydrawpict;
        QSignalSpy started(report->Canvas1, &CanvReports::loadingStarted);
        drawn.clear();

        WinCompanySettings* settings = settingsWindow();
        ASSERT_TRUE(settings);
        if (c.perItem) {
            settings->CHsaveperitem->click();
        } else {
            settings->LBcurrencies->setListIndex(1);
            settings->EDcurexchange->setFocus();
            settings->EDcurexchange->clear();
            QTest::keyClicks(settings->EDcurexchange, "2");
        }
        settle();
        EXPECT_TRUE(waitFor([&] { return std::abs(income() - 200.0) < 0.005; })) << income();
        EXPECT_FALSE(started.isEmpty()) << "the open report was not drawn anew";
        EXPECT_TRUE(waitFor([&] { return !drawn.isEmpty(); }));
        EXPECT_TRUE(report->Canvas1->mydrawpict != before) << "the report shows the old figures";
        delete report;
        settings->IsFinished = true;
        delete settings;
    }
}

// With currencies switched off amounts are used as entered, never converted:
// a dollar bank holding 500.00 USD and a 100.00 EUR transfer (1.40) is 640.00
// with currencies on and 600.00 off, and the account list, the totals bar
// under its register, the register's last running balance and the balance
// sheet each show that one figure, in the session and after reopening.
TEST_F(CurrencyRatesTest, EveryDisplayShowsOneFigureForAnAccountWithCurrenciesOnAndOff) {
    const QString file = path(QStringLiteral("Off.rudo"));
    qint64 bank = 0;
    openWith(QStringLiteral("Off.rudo"), QStringLiteral("1.40"), [&](LedgerBuilder& ledger) {
        bank = ledger.account(
            {.type = AccountType::Bank, .name = QStringLiteral("Dollar Bank"), .startDate = "2020-01-01 00:00:00"});
        const qint64 euro =
            ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Euro Bank"), .currency = "482913"});
        const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        ledger.transaction({.from = sales, .to = bank, .amount = 500, .date = today(), .currency = "CU-1111"});
        ledger.transaction({.from = euro, .to = bank, .amount = 100, .date = today(), .currency = "482913"});
    });
    const auto figures = [&] {
        WinMain& window = *WinMain::instance();
        LBmainwinCanv& list = *window.ListDorivori;
        list.waitForBalances();
        QStringList shown;
        shown << list.CachedBalances.value(int(AccountListCommands::rowOfAccount(list, bank)));
        shown << (window.CanvTotals->IsLoading ? QString() : window.CanvTotals->MyCalculatedTotals.value(0));
        LBTransactionViewer& reg = *window.ListTransactions;
        // Oldest first: the last balance drawn is the account's.
        QString running;
        for (int row = 0; row < reg.ListCount(); ++row)
            if (!reg.Cell(row, RunningBalances::kBalanceColumn).isEmpty())
                running = reg.Cell(row, RunningBalances::kBalanceColumn);
        shown << running;
        return shown;
    };
    const auto sheet = [&] {
        AppServices::instance().OpenReport(ReportTypes::BalanceSheet);
        WinReport* report = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<WinReport*>(top)) report = r;
        if (!report) return QString();
        QSignalSpy ended(report->Canvas1, &CanvReports::loadingEnded);
        report->show();
        EXPECT_TRUE(waitFor([&] { return !ended.isEmpty(); })) << "the balance sheet was not drawn";
        const QString pdf = path(QStringLiteral("sheet.pdf"));
        QFile::remove(pdf);
        {
            struct PdfOut : ScriptedUi {
                explicit PdfOut(const QString& at) : writer(at) {}
                QPagedPaintDevice* choosePrinter() override { return &writer; }
                QPdfWriter writer;
            } out(pdf);
            report->runMenuCommand(QStringLiteral("FilePrint"));
        }
        delete report;
        for (const QString& line : pdfPages(pdf).join(QString()).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("Dollar Bank")))
                return line.simplified().remove(QStringLiteral("Dollar Bank")).trimmed();
        return QString();
    };
    const auto expectEverywhere = [&](const QString& figure) {
        selectRow(
            [bank](LBmainwinCanv& list, int row) { return AccountListCommands::rowOfAccount(list, bank) == row; });
        const QStringList expected{figure, figure, figure};
        EXPECT_TRUE(waitFor([&] { return figures() == expected; })) << figures().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sheet(), figure);
        CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
    };

    expectEverywhere(QStringLiteral("640.00"));
    WinCompanySettings* settings = settingsWindow();
    ASSERT_TRUE(settings);
    settings->CHusecurrencies->click();
    ASSERT_FALSE(ModCurrency::enablecurrencies());
    settings->IsFinished = true;
    delete settings;
    settle();
    expectEverywhere(QStringLiteral("600.00"));
    reopen(file);
    expectEverywhere(QStringLiteral("600.00"));
}

// A dollar bank's register shows this fiscal year: 500.00 USD and 100.00 EUR
// this year, and 100.00 EUR last year, which the year starts from, all
// converted at the euro's rate (no rates per item). A rate typed on the
// Currencies page, then the euro removed there (its rows then count as
// entered), move the year's start with the rest: the register's last running
// balance comes to its totals bar's Balance and the account list's figure
// without the account being chosen again.
TEST_F(CurrencyRatesTest, ARateChangeMovesTheRunningBalancesOfTheYearShownWithTheTotalsAndTheList) {
    qint64 bank = 0;
    openWith(QStringLiteral("YearStart.rudo"), QStringLiteral("1.10"), [&bank](LedgerBuilder& ledger) {
        const QDateTime now(Clock::now().date(), QTime());
        const QDateTime lastYear = now.addYears(-1);
        const qint64 thisYear = ModYearSplit::GetFiscalYearForDate(now);
        for (const qint64 year : {thisYear - 1, thisYear})
            OpenCompany::instance().db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"),
                                                 {year});
        ModYearSplit::CurrentSelectedFiscalYear = thisYear;
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank A")});
        const qint64 sales =
            ledger.account({.type = AccountType::Income, .name = QStringLiteral("Euro Sales"), .currency = "482913"});
        ledger.transaction({.from = sales,
                            .to = bank,
                            .amount = 100,
                            .date = DateHelper::toSqlText(lastYear),
                            .currency = "482913"});
        ledger.transaction({.from = sales, .to = bank, .amount = 100, .date = today(), .currency = "482913"});
        ledger.transaction({.from = sales, .to = bank, .amount = 500, .date = today(), .currency = "CU-1111"});
    });
    ASSERT_FALSE(HasFatalFailure());
    WinMain& window = *WinMain::instance();
    LBmainwinCanv& list = *window.ListDorivori;
    selectRow([bank](LBmainwinCanv& l, int row) { return AccountListCommands::rowOfAccount(l, bank) == row; });
    LBTransactionViewer& reg = *window.ListTransactions;
    // The register's last running balance, its totals bar's Balance and the
    // account list's figure.
    const auto shown = [&] {
        QString running;
        for (int row = 0; row < reg.ListCount(); ++row)
            if (!reg.Cell(row, RunningBalances::kBalanceColumn).isEmpty())
                running = reg.Cell(row, RunningBalances::kBalanceColumn);
        const QString totals = window.CanvTotals->IsLoading ? QString() : window.CanvTotals->MyCalculatedTotals.value(0);
        return QStringList{running, totals, list.CachedBalances.value(int(AccountListCommands::rowOfAccount(list, bank)))}
            .join(u'|');
    };
    ASSERT_TRUE(waitFor([&] { return shown() == QLatin1String("720.00|720.00|720.00"); }))
        << shown().toStdString();

    WinCompanySettings* settings = settingsWindow();
    ASSERT_TRUE(settings);
    typeRate(*settings, 1, "1.20");
    ASSERT_EQ(ModCurrency::grabexchangerate(QStringLiteral("482913")), 1.2);
    EXPECT_TRUE(waitFor([&] { return shown() == QLatin1String("740.00|740.00|740.00"); }))
        << "a rate typed: " << shown().toStdString();

    settings->LBcurrencies->setListIndex(1);
    settings->BBdeletecurrency->click();
    ASSERT_EQ(ModCurrency::currencies().size(), 1);
    EXPECT_TRUE(waitFor([&] { return shown() == QLatin1String("700.00|700.00|700.00"); }))
        << "the euro removed: " << shown().toStdString();
    EXPECT_EQ(reg.MyAccountFrom, bank);
    settings->IsFinished = true;
    delete settings;
    settle();
    CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
}

// A company in dollars whose accounts were made with "None Specified" as
// their currency, a German user's: a row typed in the register is stored in
// the dollars it was typed in, as a row made elsewhere (the editor, a bill,
// an import) is. Once the euro is made the default and the dollar is at
// 0,50, the Cur column says dollars on both rows, and the figures convert
// both at that rate (rates are not kept per item here).
TEST_F(CurrencyRatesTest, ARowTypedInTheRegisterStaysInTheCurrencyItWasTypedInWhenTheDefaultChanges) {
    const PinnedLocale german{"de_DE"};
    qint64 cash = 0;
    openWith(QStringLiteral("German.rudo"), QStringLiteral("1.10"), [&cash](LedgerBuilder& ledger) {
        cash = ledger.account({.type = AccountType::Cash, .name = QStringLiteral("Kasse"), .currency = "none"});
        const qint64 office =
            ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Porto"), .currency = "none"});
        // As the transaction editor, a bill and an import store it.
        ledger.transaction({.from = cash, .to = office, .amount = 10, .date = today(), .currency = "CU-1111"});
    });
    WinMain& window = *WinMain::instance();
    selectRow([cash](LBmainwinCanv& list, int row) { return AccountListCommands::rowOfAccount(list, cash) == row; });
    LBTransactionViewer& reg = *window.ListTransactions;
    ASSERT_TRUE(waitFor([&] { return reg.ListCount() == 2; }));
    // 35,90 paid to Porto, typed on the blank entry row.
    const int blank = reg.ListCount() - 1;
    QTest::mouseClick(reg.viewport(), Qt::LeftButton, {}, reg.visualRect(reg.rows().index(blank, 4)).center());
    ASSERT_EQ(reg.CurrentEditColumn, 4);
    QTest::keyClicks(reg.comboEditor()->lineEdit(), QStringLiteral("Porto"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(reg.CurrentEditColumn, 5);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("35,90"));
    ui.answers << "Save";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    const auto rows = [&] {
        return core().db().query(QStringLiteral("SELECT Amount, Currency FROM Transactions ORDER BY ID"));
    };
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1].value("Currency").toString(), QStringLiteral("CU-1111"));

    WinCompanySettings* settings = settingsWindow();
    ASSERT_TRUE(settings);
    settings->LBcurrencies->setListIndex(1);
    settings->BBdefaultcurrency->click();
    ASSERT_EQ(ModCurrency::defaultcurrency(), QStringLiteral("482913"));
    settings->LBcurrencies->setListIndex(0);
    settings->EDcurexchange->setFocus();
    settings->EDcurexchange->clear();
    QTest::keyClicks(settings->EDcurexchange, "0,50");
    ASSERT_EQ(ModCurrency::grabexchangerate(QStringLiteral("CU-1111")), 0.5);
    settings->IsFinished = true;
    delete settings;
    settle();

    // Both rows in dollars, said so and counted so: 45,90 $ at 0,50.
    const QString dollars = ModCurrency::getcurrencydescriptivestring(QStringLiteral("CU-1111"));
    LBmainwinCanv& list = *window.ListDorivori;
    EXPECT_TRUE(waitFor([&] {
        QStringList cur;
        for (int row = 0; row < reg.ListCount(); ++row)
            if (reg.CellTag(row, 0).toLongLong() > 0) cur << reg.Cell(row, LBTransactionViewer::kCurrencyColumn);
        return cur == QStringList{dollars, dollars};
    }));
    EXPECT_TRUE(waitFor([&] {
        list.waitForBalances();
        return list.CachedBalances.value(int(AccountListCommands::rowOfAccount(list, cash))) == QStringLiteral("-22,95");
    })) << list.CachedBalances.value(int(AccountListCommands::rowOfAccount(list, cash))).toStdString();
    CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
}

}  // namespace

// Pay Bills converts what it pays at the rate of now (rates are not kept per
// item): a 100.00 EUR bill ticked with 40 typed shows 44.00 at 1.10, and a
// rate typed on the Currencies page while the window is open shows the 50.00
// OK then moves the bank by, before OK.
TEST_F(CurrencyRatesTest, PayBillsShowsWhatARateChangedMeanwhileWillPay) {
    PinnedLocale locale{"en_US"};
    qint64 bank = 0;
    openWith(QStringLiteral("PayAtRate.rudo"), QStringLiteral("1.10"), [&bank](LedgerBuilder& ledger) {
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
        const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        const qint64 trips =
            ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Trips"), .currency = "482913"});
        const qint64 payable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
        Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
        ledger.transaction({.from = sales, .to = bank, .amount = 1000, .date = today()});
        ledger.transaction({.from = trips, .to = payable, .amount = -100, .date = today(), .currency = "482913"});
    });
    ASSERT_FALSE(HasFatalFailure());
    auto* pay = openFromMenu<WinPayBills>(QStringLiteral("CompanyPayBills"));
    ASSERT_TRUE(pay);
    QApplication::setActiveWindow(pay);
    ASSERT_EQ(pay->ListBox1->ListCount(), 1);
    alternatelistbox& list = *pay->ListBox1;
    list.rows().setData(list.rows().index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, 6)).center());
    ASSERT_TRUE(list.isEditingCell());
    QTest::keyClicks(list.cellEditor(), QStringLiteral("40"));
    QTest::keyClick(list.cellEditor(), Qt::Key_Return);
    pay->CombAccountTo->setCurrentIndex(pay->CombAccountTo->findText(QStringLiteral("Checking")));
    EXPECT_EQ(pay->STbalance->text(), QStringLiteral("Total: 44.00\nResulting Balance: 956.00"));

    WinCompanySettings* settings = settingsWindow();
    ASSERT_TRUE(settings);
    typeRate(*settings, 1, "1.25");
    ASSERT_EQ(ModCurrency::grabexchangerate(QStringLiteral("482913")), 1.25);
    settings->IsFinished = true;
    delete settings;
    settle();
    EXPECT_EQ(pay->STbalance->text(), QStringLiteral("Total: 50.00\nResulting Balance: 950.00"));

    QPointer<WinPayBills> window = pay;
    QApplication::setActiveWindow(pay);
    QTest::mouseClick(pay->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_DOUBLE_EQ(core()
                         .db()
                         .scalar(QStringLiteral("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN 1 ELSE -1 END * Amount * "
                                                "CASE WHEN Currency = '482913' THEN 1.25 ELSE 1 END) FROM Transactions "
                                                "WHERE ?1 IN (AccountTo, AccountFrom)"),
                                 {bank})
                         .toDouble(),
                     950);
}
