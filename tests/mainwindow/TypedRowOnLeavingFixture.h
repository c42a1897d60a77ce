#pragma once

// The main window over a bank account's register, wired as the application
// wires it, for the tests of what the user does in the register.

#include "MainWindowFixture.h"


#include "app/ui/App.h"
#include "app/ui/QtUiService.h"
#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "base/OpeningHooks.h"
#include "base/RunState.h"
#include "controls/ui/CANVimagebutton.h"
#include "controls/ui/LocalizedControls.h"
#include "data/AfterChange.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinNewTransaction.h"
#include "format/DateHelper.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "settings/ui/WinProcessYears.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/Waits.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

// The main window on a bank account's register, with the application's own
// wiring of its services and opening hooks; only the quit's end is recorded
// instead of ending the test binary.
class TypedRowOnLeavingTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        savedServices = AppServices::instance();
        savedFactories = EditorOpeners::factories();
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Office Bank", .startingBalance = 100,
                               .startDate = QStringLiteral("2025-01-01 00:00:00")});
        cost = ledger.account({.type = AccountType::Expense, .name = "Cost 1"});
        file->db().commit();
        App::instance()->wireServices();
        AppServices::instance().Quit = [this] { ++quits; };
        ModPrefs::ConfirmSavingChanges = true;
        Clock::pinTicks(1000);
        window = WinMain::instance();
        window->show();
        QApplication::setActiveWindow(window);
        window->IRFLoadDorivori();
        window->SelectAccount(bank);
        settle(*window->ListTransactions);
    }
    void TearDown() override {
        // A window's own pop-ups (its combo editor's list) are top-level
        // widgets too and go with it.
        QList<QPointer<WinViewDorivorIeparate>> separates;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* separate = qobject_cast<WinViewDorivorIeparate*>(w))
                separates << separate;
        for (const QPointer<WinViewDorivorIeparate>& w : separates)
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w.data();
            }
        if (window) {
            LBTransactionViewer& list = *window->ListTransactions;
            list.CancelLoad();
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
        }
        MyTransLoadThread::builder() = nullptr;
        RunState::instance().quitRequested = false;
        ModPrefs::ConfirmSavingChanges = true;
        Clock::unpinTicks();
        MainWindowFixture::TearDown();
        AppServices::instance() = savedServices;
        EditorOpeners::factories() = savedFactories;
        file.reset();
    }
    static void settle(LBTransactionViewer& list) {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    static void clickCell(LBTransactionViewer& list, int row, int column) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
    }
    // A click on the box of a row's reconciled mark, where the list draws it.
    static void clickMark(LBTransactionViewer& list, int row) {
        QStyleOptionViewItem box;
        box.rect = list.visualRect(list.rows().index(row, 6));
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect drawn = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, &list);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, drawn.center());
    }
    // A payment typed on the blank row as a user types it, and left unsaved:
    // the account by its first letters (none when empty), then the amount.
    static void typePayment(LBTransactionViewer& list, const QString& account, const QString& amount) {
        const int blank = list.ListCount() - 1;
        if (!account.isEmpty()) {
            clickCell(list, blank, 4);
            QTest::keyClicks(list.comboEditor()->lineEdit(), account);
        }
        clickCell(list, blank, 5);
        QTest::keyClicks(list.textEditor(), amount);
    }
    QList<double> storedPayments() {
        QList<double> out;
        for (const db::Row& r : file->db().query(QStringLiteral("SELECT Amount FROM Transactions WHERE AccountFrom = ? "
                                                                "AND AccountTo = ?"),
                                                 {bank, cost}))
            out << r.value(QStringLiteral("Amount")).toDouble();
        return out;
    }
    // The separate register window of the account, opened as the account
    // list's menu opens it, its rows in.
    WinViewDorivorIeparate* separateWindowOf(qint64 account) {
        Globals::ViewAccountInNewWindow(int(account));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->myaccountviewing == account) {
                settle(*found->ListTransactions);
                return found;
            }
        return nullptr;
    }
    // The same window with nothing typed in it, its rows loaded afresh.
    WinViewDorivorIeparate* freshSeparateWindowOf(qint64 account) {
        WinViewDorivorIeparate* separate = separateWindowOf(account);
        if (!separate)
            return nullptr;
        separate->ListTransactions->InputCancelled(true);
        separate->IRFLoadTransactions();
        settle(*separate->ListTransactions);
        return separate;
    }
    // A click on the account's row of the account list where it is drawn.
    void clickAccountRow(qint64 account, Qt::MouseButton button) {
        const qint64 row = AccountListCommands::rowOfAccount(*window->ListDorivori, account);
        ASSERT_NE(row, -1);
        clickAccountListRow(int(row), button);
    }
    void clickAccountListRow(int row, Qt::MouseButton button) {
        LBmainwinCanv& accounts = *window->ListDorivori;
        accounts.repaint();
        const CanvRow& drawn = accounts.MyRows[size_t(row)];
        QTest::mouseClick(&accounts, button, {}, QPoint(accounts.width() / 2, int(drawn.Y + drawn.Height / 2)));
    }
    // The main window's menus (the year pop-up, the account list's menu)
    // choose the item with this text; the texts of every menu shown are kept.
    void menusChoose(const QString& text) {
        WinMain::popUpMenu = [this, text](QMenu& menu, const QPoint&) -> QAction* {
            QAction* found = nullptr;
            QStringList texts;
            for (QAction* a : menu.actions()) {
                texts << a->text();
                if (!a->isSeparator() && a->text() == text)
                    found = a;
            }
            menusShown << texts;
            return found;
        };
    }
    // A press on the year pop-up of the toolbar.
    void pressYearPopup() {
        CanvasToolbarBackgroundClass& bar = *window->CanvToolbarBackground;
        // Where the pop-up is drawn.
        bar.repaint();
        const QPoint at(int((bar.PopupLeft + bar.PopupRight) / 2), int((bar.PopupTop + bar.PopupBottom) / 2));
        QTest::mousePress(&bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
    }
    // The bank's register loaded afresh, in the main window or in a separate
    // register window, its window the active one.
    LBTransactionViewer* freshRegister(bool separately) {
        if (!separately) {
            QApplication::setActiveWindow(window);
            window->IRFLoadTransactions();
            settle(*window->ListTransactions);
            return window->ListTransactions;
        }
        WinViewDorivorIeparate* separate = freshSeparateWindowOf(bank);
        if (!separate)
            return nullptr;
        QApplication::setActiveWindow(separate);
        return separate->ListTransactions;
    }
    // The register on All Time with `count` daily payments up to today, the
    // save question off, opened at its blank row.
    LBTransactionViewer& registerOfDays(int count) {
        LedgerBuilder ledger;
        const QDate today = Clock::now().date();
        for (int i = 0; i < count; ++i)
            ledger.transaction({.from = bank, .to = cost, .amount = 1.0 + i,
                                .date = QDateTime(today.addDays(i - count + 1), QTime()).toString("yyyy-MM-dd hh:mm:ss")});
        file->db().commit();
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
        ModPrefs::ConfirmSavingChanges = false;
        window->IRFLoadTransactions();
        settle(*window->ListTransactions);
        return *window->ListTransactions;
    }
    // The transaction drawn at `at` in the register opened in the
    // transaction editor by a double click, and OK clicked there.
    void okInTransactionEditor(LBTransactionViewer& list, const QPoint& at) {
        QWidget* const host = list.window();
        Clock::stepTicks(1000);
        QTest::mouseDClick(host->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(host, at));
        WinNewTransaction* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible())
                editor = found;
        ASSERT_NE(editor, nullptr);
        QApplication::setActiveWindow(editor);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setActiveWindow(host);
    }
    // The questions and messages shown, by their texts.
    QStringList asked() const {
        QStringList out;
        for (const auto& shown : ui.shown)
            if (shown.kind == QLatin1String("ask") || shown.kind == QLatin1String("message"))
                out << shown.text;
        return out;
    }

    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    std::unique_ptr<TempCompanyFile> file = std::make_unique<TempCompanyFile>();
    QPointer<WinMain> window;
    AppServices savedServices;
    EditorOpeners::Factories savedFactories;
    qint64 bank = 0;
    qint64 cost = 0;
    int quits = 0;
    QList<QStringList> menusShown;
};

// Holds the register's loader, in every load started while it is set, once
// it has read a number of rows, until it is let go: a test reaches a moment
// of the reading as it means to, however fast the machine.
class LoaderGate {
public:
    LoaderGate() {
        MyTransLoadThread::builder() = [state = state_](db::Database& db, const RegisterRows::LoadInputs& in,
                                                        RegisterRows::RowSink& sink,
                                                        const std::function<bool()>& cancelled) {
            struct Through : RegisterRows::RowSink {
                State* state = nullptr;
                RegisterRows::RowSink* sink = nullptr;
                const std::function<bool()>* cancelled = nullptr;
                int read = 0;
                void addRow(RegisterRows::Row&& row) override {
                    if (read++ == state->holdAt) {
                        state->held = true;
                        while (state->holdAt >= 0 && !(*cancelled)())
                            QThread::msleep(1);
                    }
                    sink->addRow(std::move(row));
                }
                void loadFailed() override { sink->loadFailed(); }
            } through;
            through.state = state.get();
            through.sink = &sink;
            through.cancelled = &cancelled;
            return RegisterRows::DoActualAccountLoad(db, in, RegisterRows::kAllTransactions, through, cancelled);
        };
    }
    ~LoaderGate() { letGo(); }
    // -1: no hold.
    void holdAt(int rows) {
        state_->held = false;
        state_->holdAt = rows;
    }
    void letGo() { state_->holdAt = -1; }
    bool held() const { return state_->held; }

private:
    struct State {
        std::atomic<int> holdAt{-1};
        std::atomic<bool> held{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Holds every balance run the register starts while it is set, before the
// run hands its last balances, until it is let go: a test acts while the
// balances of a load that has ended are still coming, however fast the
// machine.
class BalanceGate {
public:
    BalanceGate() {
        THRLoadBalancesForListbox::beforeLastHand() = [state = state_](const std::function<bool()>& cancelled) {
            if (!state->holding)
                return;
            state->held = true;
            while (state->holding && !cancelled())
                QThread::msleep(1);
        };
    }
    ~BalanceGate() {
        letGo();
        THRLoadBalancesForListbox::beforeLastHand() = nullptr;
    }
    void hold() {
        state_->held = false;
        state_->holding = true;
    }
    void letGo() { state_->holding = false; }
    bool held() const { return state_->held; }

private:
    struct State {
        std::atomic<bool> holding{false};
        std::atomic<bool> held{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
