#pragma once

#include "WindowSystemTest.h"

#include "bills/BillEntry.h"
#include "bills/ui/WinNewBill.h"
#include "companyfile/APARAccounts.h"
#include "data/CompanySettings.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSTextEditor.h"

#include <QLineEdit>
#include <QMenu>

// A company with a bank account paying rent twice, bills enabled, opened
// with its main window on the test's X server; a register's Payment cell
// typed into by keys the server made.
class RegisterCompanyTest : public WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (HasFatalFailure())
            return;
        openCompany(QStringLiteral("Roads.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Receivable);
            Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
            first = ledger.transaction({.from = checking, .to = rent, .amount = 850, .date = "2025-02-01 00:00:00"});
            ledger.transaction({.from = checking, .to = rent, .amount = 60, .date = "2025-02-05 00:00:00"});
        });
    }
    double stored() {
        return core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble();
    }
    // The first row's Payment cell of `list` opened by a click and its text
    // typed anew.
    QLineEdit* typedPayment(LBTransactionViewer& list, const QString& text) {
        clickCell(list, rowOf(list, first), 5);
        QLineEdit* cell = nullptr;
        EXPECT_TRUE(waitForWork([&] { return (cell = list.textEditor()) && cell->hasFocus(); }))
            << "the click opened no Payment cell with the keys";
        if (!cell)
            return nullptr;
        key(Qt::Key_A, Qt::ControlModifier);
        type(text);
        EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == text; }))
            << "the keys never reached the cell";
        return list.textEditor();
    }
    // The main window's register on the bank account.
    QLineEdit* typedPayment(const QString& text) { return typedPayment(registerOf(checking), text); }
    static QMenu* menuUp() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // A due item that reminds at once, left for the main window's timer.
    void recurringItemDue() {
        core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, "
                                           "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, 1, 1, 25, ?)"),
                            {checking, rent, QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Lease")});
        ASSERT_TRUE(core().OrdersDB->commit());
    }

    // A new payable bill's window, up with the keys.
    WinNewBill* newBill() {
        EXPECT_TRUE(chooseFromMenu(QStringLiteral("CompanyNewPayableBill")));
        WinNewBill* bill = waitForWindow<WinNewBill>();
        EXPECT_TRUE(bill && waitForKeys(bill));
        return bill;
    }

    qint64 checking = 0, rent = 0, first = 0;
};
