#include "bills/ui/WinPayBills.h"

#include "BillsFixture.h"

#include "bills/BillCommands.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"

#include <QLabel>
#include <QTest>

namespace {

class WinPayBillsTest : public BillsFixture {
protected:
    WinPayBills* open(int type) {
        Globals::PayBillsOrPayments(type);
        WinPayBills* window = WinPayBills::existing();
        EXPECT_NE(window, nullptr);
        return window;
    }
    static bool closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !WinPayBills::existing();
    }
    static QStringList texts(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static void choose(WinPayBills* w, const QString& name) { w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(name)); }
    // A tick by the user: through the list's model, as a click on the box.
    static void tick(WinPayBills* w, int row, bool on) {
        ListBoxModel& model = w->ListBox1->rows();
        model.setData(model.index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    static QVector<bool> ticks(WinPayBills* w) {
        QVector<bool> out;
        for (int row = 0; row < w->ListBox1->ListCount(); ++row)
            out << w->ListBox1->rows().CellCheck(row, 0);
        return out;
    }
    QStringList allRows() { return rows("SELECT * FROM Transactions ORDER BY ID"); }
};

TEST_F(WinPayBillsTest, PreparingSetsTheTextsTheBoxesAndTheList) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    ledger.transaction({.from = receivable, .to = sales, .amount = -60});
    commit();
    WinPayBills* w = open(6);
    EXPECT_EQ(w->windowTitle(), "Pay Bills");
    EXPECT_EQ(w->StaticText2->text(), "From Account:");
    EXPECT_EQ(w->ListBox1->Heading(3), "Expense Acct.");
    EXPECT_EQ(texts(w->CombAccountTo), QStringList({"Checking", "Dorivori Payable", "Dorivori Receivable", "equipment",
                                                    "Loan", "petty cash", "Visa"}));
    EXPECT_EQ(w->CombAccountTo->currentIndex(), -1);
    EXPECT_EQ(texts(w->MyComboField), QStringList({"Check", "Cash", "Money Order", "PayPal", "Wire Transfer", "Visa",
                                                   "MasterCard", "Discover", "AMEX", "Other"}));
    EXPECT_EQ(w->MyComboField->currentText(), "");
    ASSERT_EQ(w->ListBox1->ListCount(), 1);
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "125.50");
    EXPECT_FALSE(w->STbalance->isVisible());

    w->CheckBox1->setChecked(true);
    EXPECT_EQ(open(5), w) << "the same window, prepared in place";
    EXPECT_EQ(w->windowTitle(), "Receive Payments");
    EXPECT_EQ(w->StaticText2->text(), "To Account:");
    EXPECT_EQ(w->ListBox1->Heading(3), "Income Acct.");
    ASSERT_EQ(w->ListBox1->ListCount(), 1);
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "60.00");
    EXPECT_TRUE(w->CheckBox1->isChecked()) << "the select-all box keeps its state";
    EXPECT_EQ(ticks(w), QVector<bool>{false});
}

TEST_F(WinPayBillsTest, TicksAreLinkedWithinASplitAndFollowSelectAll) {
    const qint64 head = ledger.transaction({.from = payable, .to = rent, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = payable, .to = loan, .amount = 20, .attachedTo = head});
    ledger.transaction({.from = payable, .to = equipment, .amount = 10, .attachedTo = head});
    ledger.transaction({.from = payable, .to = rent, .amount = 100.25, .date = "2025-03-01 00:00:00"});
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    commit();
    WinPayBills* w = open(6);
    w->show();
    tick(w, 2, true);
    EXPECT_EQ(ticks(w), (QVector<bool>{true, true, true, false}));
    EXPECT_FALSE(w->STbalance->isVisible()) << "no account chosen";
    choose(w, "Checking");
    EXPECT_TRUE(w->STbalance->isVisible());
    EXPECT_EQ(w->STbalance->text(), "Total: 60.00\nResulting Balance: 940.00");
    // Split parts are drawn in italic.
    EXPECT_TRUE(w->grab().toImage().save(picturePath("WinPayBills.png")));
    tick(w, 3, true);
    EXPECT_EQ(ticks(w), (QVector<bool>{true, true, true, true})) << "a plain row ticks alone";
    tick(w, 0, false);
    EXPECT_EQ(ticks(w), (QVector<bool>{false, false, false, true}));

    w->CheckBox1->setChecked(true);
    EXPECT_EQ(ticks(w), (QVector<bool>{true, true, true, true}));
    tick(w, 3, false);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    w->CheckBox1->setChecked(false);
    EXPECT_EQ(ticks(w), (QVector<bool>{false, false, false, false}));
    EXPECT_EQ(w->STbalance->text(), "Total: .00\nResulting Balance: 1,000.00");
    EXPECT_EQ(w->ListBox1->CellTag(1, 2).toBool(), true);
    EXPECT_EQ(w->ListBox1->CellTag(3, 2).toBool(), false);
}

TEST_F(WinPayBillsTest, AnEditedAmountChangesTheTotal) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    commit();
    WinPayBills* w = open(6);
    w->show();
    choose(w, "Checking");
    tick(w, 0, true);
    ASSERT_TRUE(w->ListBox1_CellClick(0, 6));
    ASSERT_TRUE(w->ListBox1->isEditingCell());
    w->ListBox1->cellEditor()->setText("x");
    w->ListBox1->EndEdit();
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "125.50") << "refused: the amount comes back";
    w->ListBox1_CellClick(0, 6);
    w->ListBox1->cellEditor()->setText("125.75");
    w->ListBox1->EndEdit();
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "125.75");
    EXPECT_EQ(w->STbalance->text(), "Total: 125.75\nResulting Balance: -125.75");
    EXPECT_FALSE(w->ListBox1_CellClick(0, 2)) << "the payee is not edited";
}

TEST_F(WinPayBillsTest, OKPaysTheTickedItemsAndCloses) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    const qint64 left = ledger.transaction({.from = payable, .to = loan, .amount = 7});
    commit();
    WinPayBills* w = open(6);
    w->CombAccountTo->setEditText("checking");
    w->MyComboField->setEditText("Wire Transfer");
    tick(w, 0, true);
    w->PushButton1->click();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(closed());
    EXPECT_EQ(paid(bill), QStringLiteral("%1|%2|125.5|0|2025-01-10 00:00:00|2025||Wire Transfer").arg(bank).arg(rent));
    EXPECT_EQ(paid(left).section('|', 0, 0), QString::number(payable));
}

TEST_F(WinPayBillsTest, ARefusedAccountOrDatabaseKeepsTheWindowOpen) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    commit();
    const QStringList before = allRows();
    WinPayBills* w = open(6);
    tick(w, 0, true);
    choose(w, "equipment");
    w->PushButton1->click();
    EXPECT_EQ(ui.messages(), QStringList{"This is not a compatible Account Type."});
    EXPECT_FALSE(closed());

    ui.shown.clear();
    refuse("BEFORE UPDATE ON Transactions BEGIN SELECT RAISE(ABORT, 'locked'); END");
    choose(w, "Checking");
    w->PushButton1->click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    EXPECT_FALSE(closed());
    EXPECT_EQ(ticks(w), QVector<bool>{true});
    EXPECT_EQ(allRows(), before);
}

TEST_F(WinPayBillsTest, EscapeCancelAndTheCloseBoxWriteNothing) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    commit();
    const QStringList before = allRows();
    for (int way = 0; way < 3; ++way) {
        WinPayBills* w = open(6);
        w->show();
        choose(w, "Checking");
        tick(w, 0, true);
        if (way == 0)
            QTest::keyClick(w, Qt::Key_Escape);
        else if (way == 1)
            w->PushButton2->click();
        else
            w->close();
        EXPECT_TRUE(closed()) << way;
    }
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(recalc.calls.isEmpty());
}

}  // namespace
