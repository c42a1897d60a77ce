#include "MainWindowHomeTest.h"

#include "base/OpenCompany.h"
#include "bills/BillEntry.h"
#include "data/LedgerMoney.h"
#include "bills/ui/WinPayBills.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinNewTransaction.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/CompanyFileChecks.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Two split bills, as the editor stores them (every line into the payable
// account), paid in part in Pay Bills as a user pays them, in a company
// opened the program's way with its main window.
class PartPaymentsTest : public MainWindowHomeTest {
protected:
    using MainWindowHomeTest::settle;
    static void settle(LBTransactionViewer& list) { settleRegister(list); }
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
    QString told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown) out << s.text;
        return out.join(QStringLiteral(" | "));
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

    // A company opened the program's way with its main window: Checking
    // holding 1,000.00, Rent, Fees and the payable account in use; `fill`
    // writes its bills before the opening.
    void openCompany(const std::function<void(LedgerBuilder&)>& fill) {
        openShown(QStringLiteral("Parts%1.rudo").arg(++companies), [&](LedgerBuilder& ledger) {
            bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            fees = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Fees")});
            payable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
            Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
            ledger.transaction({.from = sales, .to = bank, .amount = 1000});
            fill(ledger);
        });
        ui.shown.clear();
    }
    // A cell of a line typed over in the editor, then Tab.
    static void typeInLine(WinNewTransaction* editor, int line, int column, const QString& typed) {
        editor->ListBox1->EditSpot(line, column, false);
        QLineEdit* field = column == LBSplitEditor::FromAccount ? editor->SPLCOMB->lineEdit() : editor->SPLTEXT;
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // OK in the editor; true when it saved and closed without a word.
    bool saved(QPointer<WinNewTransaction> editor) {
        QApplication::setActiveWindow(editor);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_TRUE(ui.shown.isEmpty()) << told().toStdString();
        return ui.shown.isEmpty() && (!editor || !editor->isVisible());
    }
    // Rows on the payable account inside a split that also holds a row of
    // the bank: what a payment must never hold.
    QStringList owedInsideAPayment() {
        return rows(QStringLiteral(
                        "SELECT o.ID, o.Amount FROM Transactions o WHERE ?1 IN (o.AccountFrom, o.AccountTo) AND "
                        "o.TransactionAttachedTo <> 0 AND EXISTS (SELECT 1 FROM Transactions p WHERE ?2 IN "
                        "(p.AccountFrom, p.AccountTo) AND p.ID <> o.ID AND (CASE WHEN p.TransactionAttachedTo = -2 "
                        "THEN p.ID ELSE p.TransactionAttachedTo END) = (CASE WHEN o.TransactionAttachedTo = -2 THEN "
                        "o.ID ELSE o.TransactionAttachedTo END))"),
                    {payable, bank});
    }

    int companies = 0;
    qint64 bank = 0, rent = 0, fees = 0, payable = 0;
    QVector<qint64> first, second;  // the bills' lines, head first
};

TEST_F(PartPaymentsTest, ASplitBillPaidInPartLeavesThePaymentAndTheRestEachTheirOwn) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    openCompany([this](LedgerBuilder& ledger) {
        for (QVector<qint64>* bill : {&first, &second})
            for (const auto& [from, amount] : {std::pair{rent, 120.0}, std::pair{fees, 80.0}})
                *bill << ledger.transaction({.from = from,
                                             .to = payable,
                                             .amount = -amount,
                                             .date = bill == &first ? "2025-02-01 00:00:00" : "2025-02-02 00:00:00",
                                             .attachedTo = bill->isEmpty() ? LedgerBuilder::SplitHead : bill->first()});
    });
    if (HasFatalFailure()) return;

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
        QPointer<WinNewTransaction> editor = openInEditor(bank, first[0]);
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->ListBox1->ListCount(), 2) << "the payment's own lines, no rest among them";
        QStringList lines;
        for (int line = 0; line < 2; ++line)
            lines << editor->ListBox1->Cell(line, LBSplitEditor::FromAccount) + QLatin1Char(' ') +
                         editor->ListBox1->Cell(line, LBSplitEditor::Amount);
        EXPECT_EQ(lines, QStringList({QStringLiteral("Rent -75.00"), QStringLiteral("Fees -50.00")}));
        EXPECT_TRUE(saved(editor)) << "saved and closed";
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


// A ticked bill changed as a whole item in the editor while Pay Bills is
// open (a line added to a split, a plain bill made a split, a line removed):
// OK tells it and writes nothing, and the list shows the bill as it now
// stands, ticked, its Total with it. OK again pays it, part of a line only:
// no payment holds a line still owed, each owed line deleted leaves the bank
// as it was after OK, and the payment opens and saves in the editor.
TEST_F(PartPaymentsTest, ABillChangedAsAWholeWhilePayBillsIsOpenIsPaidAsItNowStands) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    struct Case {
        const char* name;
        QVector<std::pair<const char*, double>> lines;  // the bill's lines: account, amount; one is a plain bill
        // In the editor opened from the payable register.
        std::function<void(WinNewTransaction*)> edit;
        const char* total;  // of the list as it then stands
        const char* told;   // what changed, as told
    };
    const auto addFees25 = [](WinNewTransaction* editor) {
        LBSplitEditor& list = *editor->ListBox1;
        const int added = list.ListCount();
        const QRect last = list.visualRect(list.rows().index(added - 1, LBSplitEditor::Memo));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, last.height()));
        ASSERT_EQ(list.ListCount(), added + 1) << "a line added below the last";
        typeInLine(editor, added, LBSplitEditor::Amount, QStringLiteral("-25"));
        typeInLine(editor, added, LBSplitEditor::FromAccount, QStringLiteral("Fees"));
    };
    const Case cases[] = {
        {"a line added to a split", {{"Rent", 120}, {"Fees", 80}}, addFees25, "225.00", ": a line was added."},
        {"a plain bill made a split", {{"Rent", 120}}, addFees25, "145.00", ": a line was added."},
        {"a line removed",
         {{"Rent", 120}, {"Fees", 80}, {"Fees", 30}},
         [](WinNewTransaction* editor) {
             LBSplitEditor& list = *editor->ListBox1;
             ASSERT_EQ(list.ListCount(), 3);
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualRect(list.rows().index(1, LBSplitEditor::State)).center());
             ASSERT_EQ(list.ListCount(), 2);
         },
         "150.00", ": its line \"2/1/2025, Fees, 80.00\" was removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<qint64> bill;
        openCompany([&](LedgerBuilder& ledger) {
            for (const auto& [account, amount] : c.lines)
                bill << ledger.transaction(
                    {.from = QLatin1String(account) == QLatin1String("Rent") ? rent : fees,
                     .to = payable,
                     .amount = -amount,
                     .date = "2025-02-01 00:00:00",
                     .attachedTo = c.lines.size() == 1 ? 0 : bill.isEmpty() ? LedgerBuilder::SplitHead : bill.first()});
        });
        if (HasFatalFailure()) return;

        auto* pay = openFromMenu<WinPayBills>(QStringLiteral("CompanyPayBills"));
        ASSERT_TRUE(pay);
        QTest::mouseClick(pay->CheckBox1, Qt::LeftButton);
        pay->CombAccountTo->setCurrentIndex(pay->CombAccountTo->findText(QStringLiteral("Checking")));
        ASSERT_EQ(pay->ListBox1->ListCount(), c.lines.size());

        QPointer<WinNewTransaction> editor = openInEditor(payable, bill.first());
        ASSERT_TRUE(editor);
        c.edit(editor);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(saved(editor));
        const QStringList stored = rows(QStringLiteral("SELECT * FROM Transactions ORDER BY ID"));

        QApplication::setActiveWindow(pay);
        QTest::mouseClick(pay->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_TRUE(told().contains(QStringLiteral("was changed in another window after the list was shown") +
                                    QLatin1String(c.told)))
            << told().toStdString();
        EXPECT_EQ(told().count(QStringLiteral("The bill \"")), 1) << "told once";
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Transactions ORDER BY ID")), stored) << "nothing was written";
        ASSERT_TRUE(WinPayBills::existing()) << "the window stays";
        // The list as the bill now stands: its lines, each ticked, the Total theirs.
        QVector<qint64> listed;
        for (int row = 0; row < pay->ListBox1->ListCount(); ++row) {
            listed << pay->ListBox1->CellTag(row, 0).toLongLong();
            EXPECT_TRUE(pay->ListBox1->rows().CellCheck(row, 0)) << row;
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, QVector<qint64>::fromList(
                              [&] {
                                  QList<qint64> ids;
                                  for (const QString& id : rows(QStringLiteral("SELECT ID FROM Transactions WHERE "
                                                                               "AccountTo = ? ORDER BY ID"),
                                                                {payable}))
                                      ids << id.toLongLong();
                                  return ids;
                              }()));
        EXPECT_TRUE(pay->STbalance->text().startsWith(QStringLiteral("Total: %1\n").arg(c.total)))
            << pay->STbalance->text().toStdString();

        // OK again, 100.00 of the Rent line paid: the rest stays owed alone.
        ui.shown.clear();
        for (int row = 0; row < pay->ListBox1->ListCount(); ++row) {
            if (pay->ListBox1->Cell(row, 3) != QLatin1String("Rent")) continue;
            alternatelistbox& list = *pay->ListBox1;
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, 6)).center());
            ASSERT_TRUE(list.isEditingCell());
            QTest::keyClicks(list.cellEditor(), QStringLiteral("100"));
            QTest::keyClick(list.cellEditor(), Qt::Key_Return);
        }
        QTest::mouseClick(pay->PushButton1, Qt::LeftButton);
        settle();
        ASSERT_TRUE(ui.shown.isEmpty()) << told().toStdString();
        const double owed = -20;
        EXPECT_DOUBLE_EQ(moved(payable), owed);
        const double bankAfterOK = moved(bank);
        EXPECT_DOUBLE_EQ(bankAfterOK, 1000 - (LedgerMoney::readMoneyText(QString::fromLatin1(c.total)) + owed));
        EXPECT_EQ(owedInsideAPayment(), QStringList()) << "no payment holds a line still owed";

        // The payment opens and saves as it is.
        const auto payment = [&] {
            return rows(QStringLiteral("SELECT ID, TransactionAttachedTo, AccountFrom, AccountTo, Payee, Amount FROM "
                                       "Transactions WHERE ? IN (AccountFrom, AccountTo) ORDER BY ID"),
                        {bank});
        };
        const QStringList paidRows = payment();
        editor = openInEditor(bank, bill.first());
        ASSERT_TRUE(editor);
        EXPECT_TRUE(saved(editor));
        EXPECT_EQ(payment(), paidRows);

        // Every line still owed deleted in the payable register: the bank as after OK.
        for (const QString& id : rows(QStringLiteral("SELECT ID FROM Transactions WHERE ? IN (AccountFrom, "
                                                     "AccountTo)"),
                                      {payable})) {
            deleteInRegister(payable, id.toLongLong());
            if (HasFatalFailure()) return;
            EXPECT_DOUBLE_EQ(moved(bank), bankAfterOK);
        }
        EXPECT_DOUBLE_EQ(moved(payable), 0);
        settle();
        CompanyFileChecks::expectEveryStoredBalanceCurrent(db());

        closeTopLevels([](QWidget* w) { return w->isVisible() && w != WinMain::existing(); });
        settle();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

}  // namespace
