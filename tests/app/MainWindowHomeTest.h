#pragma once

#include "AppFakes.h"

#include "data/THRcalculateAccountBalance.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"

#include <QApplication>

// A company opened the program's way with its main window: the windows a
// test opens close with it, and the register's loads end before the main
// window goes.
class MainWindowHomeTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
    }
    void TearDown() override {
        closeTopLevels([](QWidget* w) { return w->isVisible() && w != WinMain::existing(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (WinMain* main = WinMain::existing()) {
            main->ListTransactions->CancelLoad();
            main->ListTransactions->mythr->waitForAll();
            main->ListTransactions->MBalThr->waitForAll();
        }
        WinMain::destroyInstance();
        AppHomeTest::TearDown();
    }
    // The register's rows and running balances loaded, then settled.
    static void settleRegister(LBTransactionViewer& list) {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        settle();
    }
    // The stored balances written and the events they queued handled.
    static void settle() {
        StoredBalanceWorkers::instance().waitForAll();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
