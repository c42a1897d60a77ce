#pragma once

#include "AppFakes.h"

#include "base/OpenCompany.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/ui/WinNewTransaction.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/LedgerBuilder.h"

#include <QApplication>
#include <QTest>

#include <functional>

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
    // A new company file written by `fill`, its balances left to the
    // opening, then opened again the program's way with its main window
    // shown.
    void openShown(const QString& name, const std::function<void(LedgerBuilder&)>& fill) {
        const QString file = path(name);
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger;
        fill(ledger);
        Globals::WriteCompanySetting(core().db(), BalancesPending::kSettingName, true);
        ASSERT_TRUE(core().OrdersDB->commit());
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain::instance()->show();
        settle();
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
    // The main window's register on the account, its rows in.
    static LBTransactionViewer& registerOf(qint64 account) {
        WinMain* main = WinMain::instance();
        main->SelectAccount(account);
        main->IRFLoadTransactions();
        settleRegister(*main->ListTransactions);
        return *main->ListTransactions;
    }
    static int rowOf(LBTransactionViewer& list, qint64 id) {
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() == id) return row;
        return -1;
    }
    // The transaction opened with a double click on its row in the account's
    // register, its editor made the active window.
    static WinNewTransaction* openInEditor(qint64 account, qint64 id) {
        LBTransactionViewer& list = registerOf(account);
        const int row = rowOf(list, id);
        EXPECT_NE(row, -1) << id;
        if (row == -1) return nullptr;
        WinMain* main = WinMain::instance();
        const QPoint cell = list.visualRect(list.rows().index(row, 2)).center();
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(main, cell));
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible()) {
                QApplication::setActiveWindow(found);
                return found;
            }
        ADD_FAILURE() << "no editor for " << id;
        return nullptr;
    }
    // A click on a cell of a list through the window system, its window
    // made the active one first.
    static void clickCell(LocalizedListBox& list, int row, int column) {
        QWidget* top = list.window();
        QApplication::setActiveWindow(top);
        // The activation the platform sends for a window just shown comes
        // in first: later, it would take the focus from the cell opened.
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
        QCoreApplication::processEvents();
        const QModelIndex cell = list.rows().index(row, column);
        list.scrollTo(cell);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          list.viewport()->mapTo(top, list.visualRect(cell).center()));
        QCoreApplication::processEvents();
    }
    // A menu bar item chosen as the user chooses it, its enabling brought up
    // to date first as opening its menu does: false when it was disabled.
    static bool chooseFromMenu(const QString& item) {
        AppMenuBar& menus = App::instance()->menus();
        menus.refresh(true);
        QAction* action = menus.action(item);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        QCoreApplication::processEvents();
        return true;
    }
    // The stored balances written and the events they queued handled.
    static void settle() {
        StoredBalanceWorkers::instance().waitForAll();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
