#include "AppFakes.h"

#include "base/OpenCompany.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinPayBills.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewTransaction.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/CompanyFileChecks.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QPointer>
#include <QTest>

namespace {

// Two split bills, as the editor stores them (every line into the payable
// account), paid in part in Pay Bills as a user pays them, in a company
// opened the program's way with its main window.
class PartPaymentsTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != WinMain::existing()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (WinMain* main = WinMain::existing()) {
            main->ListTransactions->CancelLoad();
            main->ListTransactions->mythr->waitForAll();
            main->ListTransactions->MBalThr->waitForAll();
        }
        WinMain::destroyInstance();
        AppHomeTest::TearDown();
    }

    static void settle() {
        StoredBalanceWorkers::instance().waitForAll();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void settle(LBTransactionViewer& list) {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        settle();
    }
    db::Database& db() { return core().db(); }
    // What came into the account less what went out of it.
    double moved(qint64 account) {
        return db()
            .scalar(QStringLiteral("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                   "Transactions WHERE AccountTo = ?1 OR AccountFrom = ?1"),
                    {account})
            .toDouble();
    }
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        for (const db::Row& r : db().query(sql, values)) {
            QStringList cells;
            for (const QVariant& v : r.values) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The main window's register on the account, its rows in.
    LBTransactionViewer& registerOf(qint64 account) {
        WinMain* main = WinMain::instance();
        main->SelectAccount(account);
        main->IRFLoadTransactions();
        settle(*main->ListTransactions);
        return *main->ListTransactions;
    }
    QString told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown) out << s.text;
        return out.join(QStringLiteral(" | "));
    }
    static int rowOf(LBTransactionViewer& list, qint64 id) {
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() == id) return row;
        return -1;
    }
    // The transaction's row picked with a click in the account's register,
    // then Ctrl+Delete, and Delete answered.
    void deleteInRegister(qint64 account, qint64 id) {
        LBTransactionViewer& list = registerOf(account);
        const int row = rowOf(list, id);
        ASSERT_NE(row, -1);
        QApplication::setActiveWindow(WinMain::instance());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, 4)).center());
        ui.answers << QStringLiteral("Delete");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, Qt::Key_Delete,
                        Qt::ControlModifier);
        settle(list);
        EXPECT_TRUE(ui.answers.isEmpty()) << "asked to delete";
    }

    qint64 bank = 0, rent = 0, fees = 0, payable = 0;
    QVector<qint64> first, second;  // the bills' lines, head first
};

TEST_F(PartPaymentsTest, ASplitBillPaidInPartLeavesThePaymentAndTheRestEachTheirOwn) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    const QString file = path(QStringLiteral("Parts.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
    fees = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Fees")});
    payable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
    Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    for (QVector<qint64>* bill : {&first, &second})
        for (const auto& [from, amount] : {std::pair{rent, 120.0}, std::pair{fees, 80.0}})
            *bill << ledger.transaction({.from = from,
                                         .to = payable,
                                         .amount = -amount,
                                         .date = bill == &first ? "2025-02-01 00:00:00" : "2025-02-02 00:00:00",
                                         .attachedTo = bill->isEmpty() ? LedgerBuilder::SplitHead : bill->first()});
    Globals::WriteCompanySetting(db(), BalancesPending::kSettingName, true);
    ASSERT_TRUE(core().OrdersDB->commit());
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    WinMain* main = WinMain::instance();
    main->show();
    settle();
    ui.shown.clear();

    // 75.00 of each bill's 120.00 line and 50.00 of its 80.00 line paid.
    auto* pay = openFromMenu<WinPayBills>(QStringLiteral("CompanyPayBills"));
    ASSERT_TRUE(pay);
    QApplication::setActiveWindow(pay);
    ASSERT_EQ(pay->ListBox1->ListCount(), 4);
    ListBoxModel& ticks = pay->ListBox1->rows();
    ticks.setData(ticks.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    ticks.setData(ticks.index(2, 0), Qt::Checked, Qt::CheckStateRole);
    for (int row = 0; row < 4; ++row) {
        alternatelistbox& list = *pay->ListBox1;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, 6)).center());
        ASSERT_TRUE(list.isEditingCell());
        const bool rentLine = list.Cell(row, 3) == QLatin1String("Rent");
        QTest::keyClicks(list.cellEditor(), rentLine ? QStringLiteral("75") : QStringLiteral("50"));
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
    }
    pay->CombAccountTo->setCurrentIndex(pay->CombAccountTo->findText(QStringLiteral("Checking")));
    QTest::mouseClick(pay->PushButton1, Qt::LeftButton);
    settle();
    ASSERT_TRUE(ui.shown.isEmpty()) << told().toStdString();
    EXPECT_DOUBLE_EQ(moved(bank), 1000 - 250);
    EXPECT_DOUBLE_EQ(moved(payable), -150);
    const auto restOf = [this](qint64 head) {
        return db()
            .scalar(QStringLiteral("SELECT ID FROM Transactions WHERE AccountTo = ? AND AccountFrom = ? AND "
                                   "TransactionAttachedTo = -2 AND DateCreated = (SELECT DateCreated FROM "
                                   "Transactions WHERE ID = ?)"),
                    {payable, rent, head})
            .toLongLong();
    };
    const qint64 firstRest = restOf(first[0]);
    const qint64 secondRest = restOf(second[0]);
    ASSERT_GT(firstRest, 0);
    ASSERT_GT(secondRest, 0);
    // The payments' rows (the editor's save states their currency and rate,
    // which these rows were made without), as text a failure shows.
    const auto paymentRows = [&] {
        return rows(QStringLiteral("SELECT ID, TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, Payee, "
                                   "DateCreated, Amount, Memo FROM Transactions WHERE ID IN (?, ?, ?, ?) ORDER BY ID"),
                    {first[0], first[1], second[0], second[1]})
            .join(QStringLiteral("\n"))
            .toStdString();
    };
    const std::string payments = paymentRows();

    // The first payment opened from the bank's register with a double click
    // shows its own two lines and the amount paid, and OK saves it as it is.
    {
        LBTransactionViewer& list = registerOf(bank);
        const int row = rowOf(list, first[0]);
        ASSERT_NE(row, -1);
        const QPoint cell = list.visualRect(list.rows().index(row, 2)).center();
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(main, cell));
        settle();
        QPointer<WinNewTransaction> editor;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible()) editor = found;
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->ListBox1->ListCount(), 2) << "the payment's own lines, no rest among them";
        QStringList lines;
        for (int line = 0; line < 2; ++line)
            lines << editor->ListBox1->Cell(line, LBSplitEditor::FromAccount) + QLatin1Char(' ') +
                         editor->ListBox1->Cell(line, LBSplitEditor::Amount);
        EXPECT_EQ(lines, QStringList({QStringLiteral("Rent -75.00"), QStringLiteral("Fees -50.00")}));
        QApplication::setActiveWindow(editor);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_TRUE(ui.shown.isEmpty()) << told().toStdString();
        EXPECT_TRUE(!editor || !editor->isVisible()) << "saved and closed";
        EXPECT_EQ(paymentRows(), payments);
    }

    // The first bill's rest deleted in the payable register: only what was
    // still owed is written off.
    {
        deleteInRegister(payable, firstRest);
        if (HasFatalFailure())
            return;
        EXPECT_DOUBLE_EQ(moved(bank), 1000 - 250) << "the bank as it was";
        EXPECT_DOUBLE_EQ(moved(payable), -75) << "the second bill's rest still owed";
        EXPECT_EQ(paymentRows(), payments) << "every payment as it was";
    }

    // The second payment deleted in the bank's register: its rest is still
    // owed.
    {
        ui.shown.clear();
        deleteInRegister(bank, second[0]);
        if (HasFatalFailure())
            return;
        EXPECT_DOUBLE_EQ(moved(bank), 1000 - 125);
        EXPECT_DOUBLE_EQ(moved(payable), -75) << "the rest is still owed";
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ID IN (?, ?)"), {second[0], second[1]}),
                  QStringList{"0"});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ? IN (ID, TransactionAttachedTo)"),
                       {secondRest}),
                  QStringList{"2"});
    }
    settle();
    CompanyFileChecks::expectEveryStoredBalanceCurrent(db());
}

}  // namespace
