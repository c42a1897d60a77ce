#include "bills/ui/WinPayBills.h"

#include "BillsFixture.h"

#include "bills/BillCommands.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/AccountBalances.h"
#include "data/AccountInfo.h"
#include "data/BalanceKinds.h"
#include "data/ModYearSplit.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/TransactionSaveSteps.h"
#include "editors/ui/WinNewTransaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
    // What came into the account less what went out of it.
    double moved(qint64 account) {
        return db().scalar(QStringLiteral("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                          "Transactions WHERE AccountTo = ?1 OR AccountFrom = ?1"),
                           {account})
            .toDouble();
    }
    // A cell as the user changes it: a click on it, keys, Return.
    static void typeIn(WinPayBills* w, int row, int column, const QString& keys) {
        alternatelistbox& list = *w->ListBox1;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
        ASSERT_TRUE(list.isEditingCell());
        QTest::keyClicks(list.cellEditor(), keys);
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
    }
    static void typeAmount(WinPayBills* w, int row, const QString& keys) { typeIn(w, row, 6, keys); }
    // The row listing the transaction.
    static int rowOf(WinPayBills* w, qint64 id) {
        for (int row = 0; row < w->ListBox1->ListCount(); ++row)
            if (w->ListBox1->CellTag(row, 0).toLongLong() == id) return row;
        ADD_FAILURE() << "not listed: " << id;
        return 0;
    }
    // A stored transaction opened in its editor from `account`, as the
    // register opens it.
    QPointer<WinNewTransaction> openEditor(qint64 id, qint64 account) {
        const EditorOpeners::Factories saved = EditorOpeners::factories();
        TransactionSaveSteps::install();
        Globals::EditTransaction(id, int(account));
        EditorOpeners::factories() = saved;
        // The fixture's window service shows nothing: the editor made is
        // shown here.
        QPointer<WinNewTransaction> editor;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->TransIDHere == id) editor = found;
        EXPECT_TRUE(editor);
        if (!editor) return editor;
        editor->show();
        QApplication::setActiveWindow(editor);
        return editor;
    }
    // OK in the editor: saved and closed without a word.
    void saveEditor(QPointer<WinNewTransaction> editor) {
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        QStringList told;
        for (const ScriptedUi::Shown& shown : ui.shown) told << shown.text;
        ASSERT_TRUE(!editor || !editor->isVisible()) << told.join(" | ").toStdString();
    }
    // A line of a stored transaction changed in its editor, as a user changes
    // it: the editor opened from `account`, the cell's text typed over, OK.
    void changeInEditor(qint64 id, qint64 account, int column, const QString& typed, int line = 0) {
        QPointer<WinNewTransaction> editor = openEditor(id, account);
        ASSERT_TRUE(editor);
        editor->ListBox1->EditSpot(line, column, false);
        QLineEdit* field = column == LBSplitEditor::FromAccount || column == LBSplitEditor::Payee
                               ? editor->SPLCOMB->lineEdit()
                               : editor->SPLTEXT;
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Tab);
        saveEditor(editor);
    }
    // The balance line's Resulting Balance.
    static QString resultingBalance(WinPayBills* w) { return w->STbalance->text().section(QStringLiteral(": "), -1); }
    // The cells a user reads in a row: date, payee, account, memo, amount.
    static QStringList shown(WinPayBills* w, int row) {
        return {w->ListBox1->Cell(row, 1), w->ListBox1->Cell(row, 2), w->ListBox1->Cell(row, 3),
                w->ListBox1->Cell(row, 5), w->ListBox1->Cell(row, 6)};
    }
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

// Paying less than a bill (or receiving less than a payment expected): the
// rest stays owed, listed as an open item of its own with the bill's payee,
// account, due date, memo and currency, and the expense or income keeps the
// bill's whole amount.
TEST_F(WinPayBillsTest, APartPaymentLeavesTheRestOwed) {
    const struct {
        int type;
        qint64 apar, other;
        double stored;
        const char* paying;
        qint64 payingID;
        double sign;  // of what comes into the expense or income account
    } cases[] = {{6, payable, rent, 860, "Checking", bank, 1}, {5, receivable, sales, -860, "petty cash", cash, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const qint64 bill = ledger.transaction(
            {.from = c.apar, .to = c.other, .amount = c.stored, .date = "2026-12-17 00:00:00", .payee = ann,
             .memo = "invoice 17", .currency = "EU-2", .rate = 1.25});
        commit();
        WinPayBills* w = open(c.type);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        QStringList rest = shown(w, 0);
        rest[4] = "460.00";
        tick(w, 0, true);
        typeAmount(w, 0, "400");
        EXPECT_EQ(w->ListBox1->Cell(0, 6), "400.00");
        choose(w, c.paying);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty());
        EXPECT_TRUE(closed());

        EXPECT_DOUBLE_EQ(moved(c.apar), -c.sign * 460) << "the rest is still owed";
        EXPECT_DOUBLE_EQ(moved(c.other), c.sign * 860) << "the whole bill";
        EXPECT_DOUBLE_EQ(moved(c.payingID), -c.sign * 400);
        EXPECT_EQ(paid(bill).section('|', 0, 2), QStringLiteral("%1|%2|%3").arg(c.payingID).arg(c.other).arg(c.sign * 400));
        EXPECT_EQ(rows("SELECT Payee, Currency, ExchangeRate, FiscalYear, Reconciled FROM Transactions WHERE "
                       "AccountFrom = ? AND ID <> ?",
                       {c.apar, bill}),
                  QStringList(QStringLiteral("%1|EU-2|1.25|2026|0").arg(ann)));

        w = open(c.type);
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        EXPECT_EQ(shown(w, 0), rest);
        EXPECT_EQ(w->ListBox1->Cell(0, 7), "EUR");
        w->close();
        ASSERT_TRUE(closed());
    }
}

// A ticked bill deleted in another window since the list was read: OK names
// it, pays nothing (not the other ticked bills either) and keeps the window,
// whose list and Total no longer hold it; OK again pays the others.
TEST_F(WinPayBillsTest, ATickedBillDeletedElsewhereIsToldAndNothingIsPaid) {
    const qint64 kept = ledger.transaction({.from = payable, .to = rent, .amount = 10, .date = "2026-12-01 00:00:00"});
    const qint64 gone = ledger.transaction(
        {.from = payable, .to = loan, .amount = 860, .date = "2026-12-17 00:00:00", .payee = ann});
    commit();
    WinPayBills* w = open(6);
    w->show();
    w->CheckBox1->setChecked(true);
    choose(w, "Checking");
    EXPECT_TRUE(w->STbalance->text().startsWith("Total: 870.00\n"));
    db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {gone});
    commit();
    const QStringList before = allRows();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_EQ(ui.messages(),
              QStringList(QStringLiteral("The bill \"%1, Ann Lee, Loan, 860.00\" no longer exists; it may have been "
                                         "deleted in another window.\r\rNothing was saved. The list no longer shows "
                                         "what was deleted: check it, then click OK again.")
                              .arg(ModDataDoers::FRMDate(QDateTime(QDate(2026, 12, 17), QTime(0, 0))))));
    EXPECT_FALSE(closed());
    ASSERT_EQ(w->ListBox1->ListCount(), 1) << "the deleted bill left the list";
    EXPECT_EQ(w->ListBox1->CellTag(0, 0).toLongLong(), kept);
    EXPECT_EQ(ticks(w), (QVector<bool>{true}));
    EXPECT_TRUE(w->STbalance->text().startsWith("Total: 10.00\n")) << w->STbalance->text().toStdString();
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(recalc.calls.isEmpty());

    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(closed());
    EXPECT_EQ(paid(kept).section('|', 0, 2), QStringLiteral("%1|%2|10").arg(bank).arg(rent));
}

// A ticked item changed in another window after the list was read: OK
// writes nothing, names it as it now stands and what changed, and the list
// shows it so, still ticked; OK again pays it as it now is. Never the old
// figures, and never a window closed as if it paid. In both windows, for
// each thing that may change, and for an item deleted.
TEST_F(WinPayBillsTest, ATickedItemChangedElsewhereIsShownAsItIsBeforeAnythingIsPaid) {
    ledger.account({.type = AccountType::Expense, .name = "Utilities"});
    ledger.account({.type = AccountType::Income, .name = "Fees"});
    const qint64 bob = ledger.person({.first = "Bob", .last = "Stone"});
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    commit();
    const QString due = ModDataDoers::FRMDate(QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
    const QString later = ModDataDoers::FRMDate(QDateTime(QDate(2026, 12, 24), QTime(0, 0)));
    struct Change {
        const char* name;
        // Changes the item (ID, listed under `apar`, its other account `other`).
        std::function<void(qint64 id, qint64 apar, qint64 other, int type)> change;
        QStringList now;  // date, person, account, memo, amount as it now stands; empty: deleted
        const char* what;
    };
    const Change changes[] = {
        {"its amount, in its editor",
         [this](qint64 id, qint64, qint64 other, int type) {
             // From the income or expense account's side the bill reads as
             // it is stored.
             changeInEditor(id, other, LBSplitEditor::Amount, type == 6 ? "100" : "-100");
         },
         {due, "Ann Lee", "", "", "100.00"},
         "its amount"},
        {"its account, in its editor",
         [this](qint64 id, qint64 apar, qint64, int type) {
             changeInEditor(id, apar, LBSplitEditor::FromAccount, type == 6 ? "Utilities" : "Fees");
         },
         {due, "Ann Lee", "*", "", "150.00"},
         "its account"},
        {"its person",
         [this, bob](qint64 id, qint64, qint64, int) {
             db().execute("UPDATE Transactions SET Payee = ? WHERE ID = ?", {bob, id});
             commit();
         },
         {due, "Bob Stone", "", "", "150.00"},
         "its person"},
        {"its currency",
         [this](qint64 id, qint64, qint64, int) {
             db().execute("UPDATE Transactions SET Currency = 'EU-2', ExchangeRate = 1.25 WHERE ID = ?", {id});
             commit();
         },
         {due, "Ann Lee", "", "", "150.00"},
         "its currency"},
        {"its date",
         [this](qint64 id, qint64, qint64, int) {
             db().execute("UPDATE Transactions SET DateCreated = '2026-12-24 00:00:00' WHERE ID = ?", {id});
             commit();
         },
         {later, "Ann Lee", "", "", "150.00"},
         "its date"},
        {"deleted",
         [this](qint64 id, qint64, qint64, int) {
             db().execute("DELETE FROM Transactions WHERE ID = ?", {id});
             commit();
         },
         {},
         nullptr},
    };
    for (const int type : {6, 5}) {
        const qint64 apar = type == 6 ? payable : receivable;
        const qint64 other = type == 6 ? rent : sales;
        const QString word = type == 6 ? "The bill" : "The expected payment";
        for (const Change& c : changes) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(type).arg(c.name).toStdString());
            ui.shown.clear();
            const qint64 id = ledger.transaction({.from = apar,
                                                  .to = other,
                                                  .amount = type == 6 ? 150.0 : -150.0,
                                                  .date = "2026-12-17 00:00:00",
                                                  .payee = ann});
            commit();
            WinPayBills* w = open(type);
            w->show();
            ASSERT_EQ(w->ListBox1->ListCount(), 1);
            const QStringList before = shown(w, 0);
            tick(w, 0, true);
            choose(w, "Checking");
            c.change(id, apar, other, type);
            const QStringList stored = allRows();
            recalc.calls.clear();

            QTest::mouseClick(w->PushButton1, Qt::LeftButton);

            EXPECT_FALSE(closed()) << "nothing was paid";
            EXPECT_EQ(allRows(), stored) << "nothing was written";
            EXPECT_TRUE(recalc.calls.isEmpty());
            ASSERT_EQ(ui.messages().size(), 1);
            const QString told = ui.messages().front();
            if (c.now.isEmpty()) {
                EXPECT_EQ(told, QStringLiteral("%1 \"%2\" no longer exists; it may have been deleted in another "
                                               "window.\r\rNothing was saved. The list no longer shows what was "
                                               "deleted: check it, then click OK again.")
                                    .arg(word, QStringList{before[0], before[1], before[2], before[4]}.join(", ")));
                EXPECT_EQ(w->ListBox1->ListCount(), 0) << "no longer listed";
                EXPECT_TRUE(w->STbalance->text().startsWith("Total: .00\n")) << w->STbalance->text().toStdString();
                w->close();
                ASSERT_TRUE(closed());
                continue;
            }
            QStringList now = c.now;
            now[2] = now[2] == "*" ? (type == 6 ? "Utilities" : "Fees") : before[2];
            EXPECT_EQ(shown(w, 0), now) << "the list shows the item as it now is";
            EXPECT_EQ(ticks(w), QVector<bool>{true});
            EXPECT_EQ(told, QStringLiteral("%1 \"%2\" was changed in another window after the list was shown: %3."
                                           "\r\rNothing was saved. The list now shows each changed item as it is, "
                                           "still ticked: check it, then click OK again.")
                                .arg(word, QStringList{now[0], now[1], now[2], now[4]}.join(", "), c.what));

            ui.shown.clear();
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
            EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
            EXPECT_TRUE(closed());
            EXPECT_EQ(
                rows("SELECT ? IN (AccountFrom, AccountTo), ABS(Amount) FROM Transactions WHERE ID = ?", {bank, id}),
                QStringList(QStringLiteral("1|%1").arg(BillEntry::readNumber(now[4]))))
                << "paid as it now is, never at the old figures";
            EXPECT_EQ(rows("SELECT COUNT(*) FROM Transactions WHERE ? IN (AccountFrom, AccountTo)", {apar}),
                      QStringList{"0"})
                << "paid whole, as it now is: nothing left owed";
        }
    }
}

// The Resulting Balance is what the account holds after OK: an item in
// another currency counts as the account's figures will count it.
TEST_F(WinPayBillsTest, TheResultingBalanceIsTheBalanceAfterOK) {
    const qint64 euroBank = ledger.account({.type = AccountType::Bank, .name = "Euro Bank", .currency = "EU-2"});
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    ledger.transaction({.from = sales, .to = euroBank, .amount = 5000, .currency = "EU-2", .rate = 1.25});
    ledger.transaction({.from = payable, .to = rent, .amount = 220, .payee = ann, .currency = "EU-2", .rate = 1.1});
    ledger.transaction(
        {.from = receivable, .to = sales, .amount = -950, .payee = ann, .currency = "CU-1111", .rate = 1});
    commit();
    const struct {
        int type;
        const char* paying;
        qint64 account;
        const char* promised;
    } cases[] = {{6, "Checking", bank, "725.00"}, {5, "Euro Bank", euroBank, "5,760.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WinPayBills* w = open(c.type);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        tick(w, 0, true);
        choose(w, c.paying);
        EXPECT_EQ(resultingBalance(w), c.promised);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(closed());
        // Summed afresh from the rows, as the recalculation after OK sums it.
        AccountInfo account;
        account.AccountNumber = c.account;
        EXPECT_EQ(AccountBalances::CalculateMyBalance(c.account, BalanceKinds::Balance, QDateTime(), {}, {}, false,
                                                      account.GetMyCurrencyID(), ModYearSplit::AllTime),
                  c.promised);
    }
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

// A ticked item's Num and Memo changed in its editor while the list is
// open, then paid in part: the payment keeps what was typed there, save a
// Memo the user typed in the list, and the payment method the item held
// when the window's box is left empty; the rest keeps the item's own.
TEST_F(WinPayBillsTest, ANumOrMemoTypedElsewhereIsWhatAPaymentKeeps) {
    const struct {
        int type;
        qint64 apar, other;
        double stored;
        const char* memoInList;  // typed in the list, or nothing
    } cases[] = {{6, payable, rent, 60, nullptr}, {6, payable, rent, 60, "typed here"}, {5, receivable, sales, -60, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.memoInList).toStdString());
        const qint64 bill = ledger.transaction(
            {.from = c.apar, .to = c.other, .amount = c.stored, .payee = ann, .check = 5, .memo = "as listed"});
        db().execute("UPDATE Transactions SET PaymentMethod = 'Check' WHERE ID = ?", {bill});
        commit();
        WinPayBills* w = open(c.type);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        tick(w, 0, true);
        changeInEditor(bill, c.other, LBSplitEditor::Memo, "typed elsewhere");
        changeInEditor(bill, c.other, LBSplitEditor::Num, "77");
        ASSERT_EQ(rows("SELECT CheckNumber, Memo FROM Transactions WHERE ID = ?", {bill}),
                  QStringList("77|typed elsewhere"));
        QApplication::setActiveWindow(w);
        typeAmount(w, 0, "40");
        if (c.memoInList) typeIn(w, 0, 5, c.memoInList);
        choose(w, "Checking");
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT CheckNumber, Memo, PaymentMethod, ABS(Amount) FROM Transactions WHERE ID = ?", {bill}),
                  QStringList(QStringLiteral("77|%1|Check|40").arg(c.memoInList ? c.memoInList : "typed elsewhere")));
        EXPECT_EQ(rows("SELECT CheckNumber, Memo, ABS(Amount) FROM Transactions WHERE ? IN (AccountFrom, AccountTo)",
                       {c.apar}),
                  QStringList("77|typed elsewhere|20"))
            << "the rest";
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

// An amount typed in the list, its item changed elsewhere before OK: the
// change is told and nothing written; the row keeps the typed amount while
// the item still owes that much, and is left unticked with a word where it
// no longer does. OK again pays what was typed, or nothing of that item;
// never more than the user typed. A plain bill, and a line of a split
// expected payment whose other line changed.
TEST_F(WinPayBillsTest, AnAmountTypedIsNeverRaisedAfterAChangeIsTold) {
    const qint64 bob = ledger.person({.first = "Bob", .last = "Stone"});
    const qint64 consulting = ledger.account({.type = AccountType::Income, .name = "Consulting"});
    const qint64 products = ledger.account({.type = AccountType::Income, .name = "Products"});
    commit();
    (void)bob;
    const struct {
        const char* name;
        int type;
        // Other account and amount as listed. One line: a bill as its window
        // stores it, changed in the editor opened from the other account;
        // several: a split as the editor stores it, opened from the payable
        // or receivable account.
        QVector<std::pair<qint64, double>> lines;
        const char* typedOn;                       // the account of the line typed on
        const char* typed;
        int changedLine;
        int column;  // changed in the editor opened from the item's income or expense account
        const char* changedTo;
        const char* told;
        const char* shownAfter;  // on the typed line
        bool tickedAfter;
        double paid;  // by OK again, in all
    } cases[] = {
        {"its person", 6, {{rent, 80}}, "Rent", "30", 0, LBSplitEditor::Payee, "Bob Stone", "its person", "30.00",
         true, 30},
        {"its amount, below the typed", 6, {{rent, 80}}, "Rent", "30", 0, LBSplitEditor::Amount, "20", "its amount",
         "20.00", false, 0},
        {"another line of a split", 5, {{sales, 50}, {consulting, 30}, {products, 20}}, "Sales", "20", 1,
         LBSplitEditor::Payee, "Bob Stone", "its person", "20.00", true, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 apar = c.type == 6 ? payable : receivable;
        const bool split = c.lines.size() > 1;
        const double sign = c.type == 6 ? 1 : -1;
        QVector<qint64> item;
        for (const auto& [other, amount] : c.lines)
            item << ledger.transaction({.from = split ? other : apar,
                                        .to = split ? apar : other,
                                        .amount = split ? -sign * amount : sign * amount,
                                        .date = "2026-12-17 00:00:00",
                                        .attachedTo = !split          ? 0
                                                      : item.isEmpty() ? LedgerBuilder::SplitHead
                                                                       : item.first()});
        commit();
        const double bankBefore = moved(bank);
        WinPayBills* w = open(c.type);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), c.lines.size());
        tick(w, 0, true);
        int typedRow = -1;
        for (int row = 0; row < w->ListBox1->ListCount(); ++row)
            if (w->ListBox1->Cell(row, 3) == QLatin1String(c.typedOn)) typedRow = row;
        ASSERT_NE(typedRow, -1);
        typeAmount(w, typedRow, c.typed);
        choose(w, "Checking");
        changeInEditor(item.first(), split ? apar : c.lines.first().first, c.column, c.changedTo, c.changedLine);
        QApplication::setActiveWindow(w);
        const QStringList stored = allRows();

        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_FALSE(closed());
        EXPECT_EQ(allRows(), stored) << "nothing was written";
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().front().contains(c.told)) << ui.messages().front().toStdString();
        EXPECT_EQ(ui.messages().front().contains("left unticked"), !c.tickedAfter) << ui.messages().front().toStdString();
        typedRow = rowOf(w, item.first());
        EXPECT_EQ(w->ListBox1->Cell(typedRow, 6), c.shownAfter);
        EXPECT_EQ(ticks(w), QVector<bool>(c.lines.size(), c.tickedAfter));

        ui.shown.clear();
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_DOUBLE_EQ(moved(bank) - bankBefore, c.type == 6 ? -c.paid : c.paid);
        db().execute("DELETE FROM Transactions WHERE ? IN (AccountFrom, AccountTo)", {apar});
        commit();
        ui.shown.clear();
    }
}

// A split bill changed elsewhere is told in one entry that names every
// change found in it: a line changed, a line removed, the bill deleted. A
// bill moved off the payable account is told by its account alone.
TEST_F(WinPayBillsTest, EachChangedBillIsToldOnceWithWhatChangedInIt) {
    const struct {
        const char* name;
        bool split;
        std::function<void(const QVector<qint64>& bill)> change;
        QStringList told;     // in the one entry
        QStringList notTold;  // nowhere in it
    } cases[] = {
        {"a line's amount", true,
         [this](const QVector<qint64>& bill) { changeInEditor(bill[0], payable, LBSplitEditor::Amount, "-25", 1); },
         {"after the list was shown: its line \"", "Loan, 20.00\": its amount."}, {"its lines", "its account"}},
        {"a line removed", true,
         [this](const QVector<qint64>& bill) {
             QPointer<WinNewTransaction> editor = openEditor(bill[0], payable);
             ASSERT_TRUE(editor);
             LBSplitEditor& list = *editor->ListBox1;
             ASSERT_EQ(list.ListCount(), 3);
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualRect(list.rows().index(2, LBSplitEditor::State)).center());
             ASSERT_EQ(list.ListCount(), 2);
             saveEditor(editor);
         },
         {"equipment, 10.00\" was removed."}, {"no longer exists"}},
        {"deleted", true,
         [this](const QVector<qint64>& bill) {
             db().execute("DELETE FROM Transactions WHERE ? IN (ID, TransactionAttachedTo)", {bill[0]});
             commit();
         },
         {"Rent, 30.00\" no longer exists"}, {"was changed"}},
        {"moved off the payable", false,
         [this](const QVector<qint64>& bill) { changeInEditor(bill[0], rent, LBSplitEditor::FromAccount, "Checking"); },
         {"after the list was shown: its account. It is no longer waiting to be paid."}, {"its amount"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<qint64> bill;
        if (c.split)
            for (const auto& [other, amount] : {std::pair{rent, 30.0}, std::pair{loan, 20.0}, std::pair{equipment, 10.0}})
                bill << ledger.transaction({.from = other,
                                            .to = payable,
                                            .amount = -amount,
                                            .attachedTo = bill.isEmpty() ? LedgerBuilder::SplitHead : bill.first()});
        else
            bill << ledger.transaction({.from = rent, .to = payable, .amount = -80});
        commit();
        WinPayBills* w = open(6);
        w->show();
        tick(w, 0, true);
        choose(w, "Checking");
        c.change(bill);
        if (HasFatalFailure()) return;
        QApplication::setActiveWindow(w);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_EQ(ui.messages().size(), 1);
        const QString told = ui.messages().front();
        EXPECT_EQ(told.count("The bill \""), 1) << told.toStdString();
        for (const QString& text : c.told) EXPECT_TRUE(told.contains(text)) << told.toStdString();
        for (const QString& text : c.notTold) EXPECT_FALSE(told.contains(text)) << told.toStdString();
        w->close();
        ASSERT_TRUE(closed());
        db().execute("DELETE FROM Transactions");
        commit();
        ui.shown.clear();
    }
}

// Keys typed in the list reach a cell: Tab and Shift+Tab end the cell being
// edited and open the next editable one, row after row and round; the text
// typed in each is what OK writes. A character typed on the list with no
// cell open goes into the selected row's cell last edited. Both windows.
TEST_F(WinPayBillsTest, TabAndShiftTabOpenTheNextEditableCell) {
    const QString firstDay = ModDataDoers::FRMDate(QDateTime(QDate(2027, 3, 1), QTime(0, 0)));
    for (const int type : {6, 5}) {
        SCOPED_TRACE(type);
        const qint64 apar = type == 6 ? payable : receivable;
        const qint64 other = type == 6 ? rent : sales;
        const double sign = type == 6 ? 1 : -1;
        const qint64 first = ledger.transaction({.from = apar, .to = other, .amount = sign * 80, .date = "2026-12-01 00:00:00"});
        const qint64 second = ledger.transaction({.from = apar, .to = other, .amount = sign * 50, .date = "2026-12-02 00:00:00"});
        commit();
        WinPayBills* w = open(type);
        w->show();
        QApplication::setActiveWindow(w);
        alternatelistbox& list = *w->ListBox1;
        ASSERT_EQ(list.ListCount(), 2);
        ASSERT_EQ(list.CellTag(0, 0).toLongLong(), first);
        const auto openAt = [&list](int row, int column) {
            return list.isEditingCell() && list.cellEditor()->geometry() == list.visualRect(list.rows().index(row, column));
        };
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, 1)).center());
        ASSERT_TRUE(openAt(0, 1));
        const std::pair<int, int> walk[] = {{0, 4}, {0, 5}, {0, 6}, {1, 1}, {1, 4}, {1, 5}, {1, 6}, {0, 1}};
        for (const auto& [row, column] : walk) {
            QTest::keyClick(list.cellEditor(), Qt::Key_Tab);
            EXPECT_TRUE(openAt(row, column)) << "Tab to " << row << ", " << column;
        }
        for (int step = std::size(walk) - 2; step >= -1; --step) {
            const auto [row, column] = step >= 0 ? walk[step] : std::pair{0, 1};
            QTest::keyClick(list.cellEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(openAt(row, column)) << "Shift+Tab to " << row << ", " << column;
        }
        // The date typed, Tab, a number, Tab, a memo, Return.
        ASSERT_TRUE(openAt(0, 1));
        QTest::keyClicks(list.cellEditor(), firstDay);
        QTest::keyClick(list.cellEditor(), Qt::Key_Tab);
        QTest::keyClicks(list.cellEditor(), "1006");
        QTest::keyClick(list.cellEditor(), Qt::Key_Tab);
        QTest::keyClicks(list.cellEditor(), "March rent");
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
        EXPECT_FALSE(list.isEditingCell());
        // The second row picked by its payee, a number typed on the list.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(1, 3)).center());
        // Each key goes where the focus is, as a user's keys go.
        for (const QChar key : QStringLiteral("Second")) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        ASSERT_TRUE(openAt(1, 5));
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
        EXPECT_EQ(list.Cell(1, 5), "Second");

        w->CheckBox1->setChecked(true);
        choose(w, "Checking");
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT CheckNumber, DateCreated, Memo FROM Transactions WHERE ID IN (?, ?) ORDER BY ID",
                       {first, second}),
                  QStringList({"1006|2027-03-01 00:00:00|March rent", "0|2026-12-02 00:00:00|Second"}));
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

// OK with a cell still open takes the cell first; a cell whose text it
// cannot take is opened again with that text, and nothing is saved until
// the user mends it or drops the edit with Escape.
TEST_F(WinPayBillsTest, OKTakesAnOpenCellAndNeverSavesPastOneItCannotRead) {
    const struct {
        int column;
        const char* typed;
        bool taken;
        const char* stored;  // CheckNumber, Amount after OK
    } cases[] = {{4, "1006", true, "1006|80"},  {6, "30", true, "0|30"},   {1, "not a date", false, "0|80"},
                 {6, "abc", false, "0|80"},      {4, "0", false, "0|80"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.column).arg(c.typed).toStdString());
        const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 80});
        commit();
        const QStringList before = allRows();
        WinPayBills* w = open(6);
        w->show();
        QApplication::setActiveWindow(w);
        alternatelistbox& list = *w->ListBox1;
        tick(w, 0, true);
        choose(w, "Checking");
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, c.column)).center());
        ASSERT_TRUE(list.isEditingCell());
        QTest::keyClicks(list.cellEditor(), c.typed);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        if (!c.taken) {
            ASSERT_FALSE(closed());
            EXPECT_EQ(allRows(), before) << "nothing was saved";
            ASSERT_TRUE(list.isEditingCell()) << "the cell is open again";
            EXPECT_EQ(list.cellEditor()->text(), c.typed);
            EXPECT_EQ(list.cellEditor()->geometry(), list.visualRect(list.rows().index(0, c.column)));
            QTest::keyClick(list.cellEditor(), Qt::Key_Escape);
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        }
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT CheckNumber, Amount FROM Transactions WHERE ID = ?", {bill}), QStringList(c.stored));
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

}  // namespace
