#include "MainWindowFixture.h"

#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/moneyfield.h"
#include "editors/ui/AccountWindows.h"
#include "editors/ui/WinNewAccount.h"
#include "format/NumberMask.h"
#include "mainwindow/AccountListCommands.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QApplication>
#include <QComboBox>

#include <memory>

namespace {

// The main window showing the register of a bank account with two
// payments, with the real register loads and the real account window.
class AccountChangeInRegisterTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        savedFactories = EditorOpeners::factories();
        AccountWindows::install();
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Office Bank", .startingBalance = 100,
                               .startDate = QStringLiteral("2025-01-01 00:00:00")});
        const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        ledger.transaction({.from = bank, .to = rent, .amount = 30});
        ledger.transaction({.from = bank, .to = rent, .amount = 20});
        file->db().commit();
        window = WinMain::instance();
        window->IRFLoadDorivori();
        window->SelectAccount(bank);
        settle();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* editor = qobject_cast<WinNewAccount*>(w))
                editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LBTransactionViewer& list = *window->ListTransactions;
        list.CancelLoad();
        list.mythr->waitForAll();
        list.MBalThr->waitForAll();
        EditorOpeners::factories() = savedFactories;
        MainWindowFixture::TearDown();
    }
    void settle() { settle(*window->ListTransactions); }
    void settle(LBTransactionViewer& list) {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    // The Balance cell of every transaction row, as numbers.
    QList<double> balances() { return balances(*window->ListTransactions); }
    static QList<double> balances(const LBTransactionViewer& list) {
        QList<double> out;
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() > 0)
                out << LocaleNumber::read(list.Cell(row, 9));
        return out;
    }
    // The account window on the shown account, as a double click opens it.
    WinNewAccount* editAccount() {
        Globals::EditAccount(bank, false);
        for (QWidget* w : QApplication::allWidgets())
            if (auto* editor = qobject_cast<WinNewAccount*>(w); editor && editor->isVisible())
                return editor;
        return nullptr;
    }

    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    std::unique_ptr<TempCompanyFile> file = std::make_unique<TempCompanyFile>();
    WinMain* window = nullptr;
    EditorOpeners::Factories savedFactories;
    qint64 bank = 0;
};

TEST_F(AccountChangeInRegisterTest, SavingTheShownAccountReloadsItsBalancesAndHeadings) {
    const QList<double> before = balances();
    ASSERT_EQ(before.size(), 2);

    WinNewAccount* editor = editAccount();
    ASSERT_NE(editor, nullptr);
    editor->EDOpeningBalance->setText("200.00");
    editor->PushButton1->click();
    settle();
    const QList<double> after = balances();
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(after.at(i), before.at(i) + 100) << i;
    EXPECT_EQ(window->ListTransactions->MyAccountFrom, bank);
    window->grab().save(picturePath("register-after-opening-balance-change.png"));

    // A new type brings its own headings.
    editor = editAccount();
    ASSERT_NE(editor, nullptr);
    const int creditCard = editor->POPAccountType->findData(QVariant(qint64(AccountType::CreditCard)));
    ASSERT_GE(creditCard, 0);
    editor->POPAccountType->setCurrentIndex(creditCard);
    editor->POPAccountType_Change();
    editor->PushButton1->click();
    settle();
    EXPECT_EQ(window->ListTransactions->Heading(5), "Charge");
    EXPECT_EQ(window->ListTransactions->Heading(7), "Payment");
    EXPECT_EQ(balances().size(), 2);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A separate window of the account holds a row the user typed and has not
// saved: the account's new opening balance moves its running balances and
// the typed row stays as typed.
TEST_F(AccountChangeInRegisterTest, ATypedRowInASeparateWindowOutlivesTheAccountsChange) {
    WinViewDorivorIeparate::install();
    Globals::ViewAccountInNewWindow(int(bank));
    WinViewDorivorIeparate* separate = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->myaccountviewing == bank)
            separate = found;
    ASSERT_NE(separate, nullptr);
    LBTransactionViewer& list = *separate->ListTransactions;
    settle(list);
    const QList<double> before = balances(list);
    ASSERT_EQ(before.size(), 2);
    const int blank = list.ListCount() - 1;
    list.EditRecord(list.CellTag(blank, 0).toLongLong(), blank, 5, false);
    list.UpdateFromInput(QStringLiteral("12"), -1);
    ASSERT_TRUE(list.ChangedCurrent);

    WinNewAccount* editor = editAccount();
    ASSERT_NE(editor, nullptr);
    editor->EDOpeningBalance->setText("200.00");
    editor->PushButton1->click();
    settle(list);

    ASSERT_EQ(list.ListCount() - 1, blank);
    EXPECT_EQ(list.Cell(blank, 5), "12.00");
    EXPECT_TRUE(list.ChangedCurrent);
    const QList<double> after = balances(list);
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(after.at(i), before.at(i) + 100) << i;
    // Nothing asked or told: the row simply stays.
    for (const auto& shown : ui.shown)
        EXPECT_NE(shown.kind, "ask") << shown.text.toStdString();
    EXPECT_TRUE(ui.messages().isEmpty());
    list.InputCancelled(true);
    separate->close();
}

}  // namespace
