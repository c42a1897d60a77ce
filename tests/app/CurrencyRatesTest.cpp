#include "AppFakes.h"

#include "app/ui/App.h"
#include "base/Clock.h"
#include "base/HTTPSocket.h"
#include "base/OpenCompany.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/THRcalculateAccountBalance.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/WinMain.h"
#include "settings/CompanySettingsPages.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/CompanyFileChecks.h"
#include "support/LedgerBuilder.h"

#include <QApplication>
#include <QTest>

namespace {

// A company in dollars with a Euro Bank, opened the program's way with its
// main window, and its rate changed on the settings page as a user types it.
class CurrencyRatesTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
    }
    void TearDown() override {
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WinMain::destroyInstance();
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
        ModCurrency::reset();
        AppHomeTest::TearDown();
    }
    static void settle() {
        StoredBalanceWorkers::instance().waitForAll();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// The Euro Bank holds 500.00 EUR and a dollar sale of 1,000.00 converted at
// the euro's rate. A new rate typed on the settings page moves the stored
// balance the account list shows at once, to the figure its register sums.
TEST_F(CurrencyRatesTest, ARateTypedOnTheSettingsPageMovesTheAccountListWithTheRegister) {
    const QString file = path(QStringLiteral("Rates.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"482913", "E", "EUR", "1.0837", {}, {}, {}}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    ModCurrency::setenablecurrencies(true);
    ModCurrency::savecurrenciestodb();
    LedgerBuilder ledger;
    const qint64 euro =
        ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Euro Bank"), .currency = "482913"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    // Today, so that the register's fiscal year shows them.
    const QString today = DateHelper::toSqlText(QDateTime(Clock::now().date(), QTime(0, 0)));
    ledger.transaction({.from = sales, .to = euro, .amount = 500, .date = today, .currency = "482913"});
    ledger.transaction({.from = sales, .to = euro, .amount = 1000, .date = today, .currency = "CU-1111"});
    Globals::WriteCompanySetting(core().db(), BalancesPending::kSettingName, true);
    ASSERT_TRUE(core().OrdersDB->commit());
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    ASSERT_TRUE(core().LoadDataBase(file, true, false));

    WinMain* window = WinMain::instance();
    LBmainwinCanv& list = *window->ListDorivori;
    list.waitForBalances();
    settle();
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

    auto* settings = openFromMenu<WinCompanySettings>(QStringLiteral("CompanyCompanySettings"));
    ASSERT_TRUE(settings);
    settings->LBcurrencies->setListIndex(1);
    settings->EDcurexchange->setFocus();
    settings->EDcurexchange->clear();
    QTest::keyClicks(settings->EDcurexchange, "1.20");
    ASSERT_EQ(ModCurrency::grabexchangerate(QStringLiteral("482913")), 1.2);

    // 500.00 + 1,000.00 / 1.20.
    settle();
    EXPECT_EQ(summed(), QStringLiteral("1,333.33"));
    EXPECT_TRUE(waitFor([&] {
        list.waitForBalances();
        return list.CachedBalances.value(row) == summed();
    })) << list.CachedBalances.value(row).toStdString();
    CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
}

}  // namespace
