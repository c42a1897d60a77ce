/*
 * Gives tests a company file that has been written, closed and loaded again, so that they see
 * stored data and not what setup left in memory. openWith writes currencies and the test's rows,
 * commits, and hands over to reopen, which loads the file and waits for the balances. SetUp must
 * have run first, and TearDown removes windows before the base fixture ends.
 */
#pragma once

#include "AppFakes.h"

#include "base/Clock.h"
#include "base/HTTPSocket.h"
#include "base/OpenCompany.h"
#include "companion/MyBranSyncer.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/THRcalculateAccountBalance.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "import/CompanionLookups.h"
#include "mainwindow/ui/WinMain.h"
#include "reports/ui/WinReport.h"
#include "settings/CompanySettingsPages.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/LedgerBuilder.h"

#include <QApplication>

#include <functional>

// A company in dollars with a euro, opened the program's way with its main
// window; the settings window and reports it opens go with the test.
class OpenedCompanyTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
        // The sender is a static hook, so this stops currency requests going out through it for
        // the whole test.
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
    }
    void TearDown() override {
        Globals::resetCompanionLink();
        deleteTopLevels([](QWidget* w) { return qobject_cast<WinReport*>(w) != nullptr; });
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
        // Destroys objects waiting on deleteLater now, before the main window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WinMain::destroyInstance();
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
        ModCurrency::reset();
        AppHomeTest::TearDown();
    }
    // Waits for the workers first, so that events they posted are there to process. The repeated
    // passes also run events posted by earlier handlers.
    static void settle() {
        StoredBalanceWorkers::instance().waitForAll();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // A company in dollars with a euro, its options saved, then the rows the
    // test writes, opened again the program's way with its main window.
    void openWith(const QString& name, const QString& euroRate, const std::function<void(LedgerBuilder&)>& rows,
                  int ratesFrom = 2, bool perItem = false) {
        const QString file = path(name);
        // A failed ASSERT leaves only this function, so the calling test must check
        // HasFatalFailure before going on.
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        ModCurrency::setcurrencies(
            {{"CU-1111", "$", "USD", "1", {}, {}, {}}, {"482913", "E", "EUR", euroRate, {}, {}, {}}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        ModCurrency::setenablecurrencies(true);
        ModCurrency::setupdatecurrenciesfrom(ratesFrom);
        ModCurrency::setuseindividualexchangerates(perItem);
        ModCurrency::savecurrenciestodb();
        LedgerBuilder ledger;
        rows(ledger);
        // Written after the rows and committed with them, so the reopened file already holds the
        // setting.
        Globals::WriteCompanySetting(core().db(), BalancesPending::kSettingName, true);
        ASSERT_TRUE(core().OrdersDB->commit());
        reopen(file);
    }
    void reopen(const QString& file) {
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain::instance()->ListDorivori->waitForBalances();
        settle();
    }
    static QString today() { return DateHelper::toSqlText(QDateTime(Clock::now().date(), QTime(0, 0))); }
    // Selects the first row that matches; with none, the test fails but runs on with the selection
    // unchanged.
    static void selectRow(const std::function<bool(LBmainwinCanv&, int)>& is) {
        LBmainwinCanv& list = *WinMain::instance()->ListDorivori;
        for (int row = 0; row < list.ListCount(); ++row)
            if (is(list, row)) {
                list.setListIndex(row);
                return;
            }
        ADD_FAILURE() << "no such row in the account list";
    }
    static WinCompanySettings* settingsWindow() {
        auto* settings = openFromMenu<WinCompanySettings>(QStringLiteral("CompanyCompanySettings"));
        // Does not stop the test: a null window is still returned, so callers must check it.
        EXPECT_TRUE(settings);
        return settings;
    }
};
