/*
 * Drives the window that pays open items, bills as type 6 and expected payments as type 5. A test
 * stores items with ledger and commits before open(), because the window fills its list when it is
 * prepared; it then ticks rows, chooses the paying account and presses OK. Paying rewrites the
 * item's own row, with the paying account taking the place of the payable or receivable one, and a
 * part payment adds a second row for the rest. A refused OK must leave both the table and the
 * window standing, which is why many tests compare allRows() from before and after.
 */
#include "PayBillsWindowFixture.h"

#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/AccountBalances.h"
#include "data/AccountInfo.h"
#include "data/BalanceKinds.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"

#include <QLabel>
#include <QTest>

namespace {

// List columns as the tests use them: 2 is the payee, 3 the expense or income account, 4 the check
// number, 6 the amount and 7 the currency. The tag of column 0 holds the transaction ID, and the
// tag of column 2 is true for a row that belongs to a split.
class WinPayBillsTest : public PayBillsWindowFixture {};

TEST_F(WinPayBillsTest, PreparingSetsTheTextsTheBoxesAndTheList) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    // Expected payments are stored negative and listed positive: this -60 must appear as 60.00
    // once the window is prepared for type 5.
    ledger.transaction({.from = receivable, .to = sales, .amount = -60});
    commit();
    WinPayBills* w = open(6);
    EXPECT_EQ(w->windowTitle(), "Pay Bills");
    EXPECT_EQ(w->StaticText2->text(), "From Account:");
    EXPECT_EQ(w->ListBox1->Heading(3), "Expense Acct.");
    // Being offered here does not mean being accepted: "equipment" is in the list, yet OK refuses
    // it as an incompatible type in a later test.
    EXPECT_EQ(texts(w->CombAccountTo), QStringList({"Checking", "Dorivori Payable", "Dorivori Receivable", "equipment",
                                                    "Loan", "petty cash", "Visa"}));
    EXPECT_EQ(w->CombAccountTo->currentIndex(), -1);
    EXPECT_EQ(texts(w->MyComboField), QStringList({"Check", "Cash", "Money Order", "PayPal", "Wire Transfer", "Visa",
                                                   "MasterCard", "Discover", "AMEX", "Other"}));
    EXPECT_EQ(w->MyComboField->currentText(), "");
    // Two items are stored, but type 6 lists just the one that stands against the payable account.
    ASSERT_EQ(w->ListBox1->ListCount(), 1);
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "125.50");
    EXPECT_FALSE(w->STbalance->isVisible());

    // Ticked before the switch to show that preparing the window again keeps the box as it is
    // without applying it to the newly read rows.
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
    // The other parts point to this row's ID through attachedTo, so the head has to be stored
    // first.
    const qint64 head = ledger.transaction({.from = payable, .to = rent, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = payable, .to = loan, .amount = 20, .attachedTo = head});
    ledger.transaction({.from = payable, .to = equipment, .amount = 10, .attachedTo = head});
    // Dated after the builder's default of 2025-01-10, which puts this plain row below the three
    // split rows, at index 3.
    ledger.transaction({.from = payable, .to = rent, .amount = 100.25, .date = "2025-03-01 00:00:00"});
    // Gives Checking a balance of 1,000.00 for the Resulting Balance to start from.
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    commit();
    WinPayBills* w = open(6);
    w->show();
    // Ticking a part, not the head, must still tick the whole split.
    tick(w, 2, true);
    EXPECT_EQ(ticks(w), (QVector<bool>{true, true, true, false}));
    EXPECT_FALSE(w->STbalance->isVisible()) << "no account chosen";
    choose(w, "Checking");
    EXPECT_TRUE(w->STbalance->isVisible());
    // The split adds up to 30 + 20 + 10 = 60, and 1000 - 60 leaves 940.
    EXPECT_EQ(w->STbalance->text(), "Total: 60.00\nResulting Balance: 940.00");
    // Split parts are drawn in italic.
    EXPECT_TRUE(w->grab().toImage().save(picturePath("WinPayBills.png")));
    tick(w, 3, true);
    EXPECT_EQ(ticks(w), (QVector<bool>{true, true, true, true})) << "a plain row ticks alone";
    // The link works for unticking too, this time from the head, and leaves the plain row ticked.
    tick(w, 0, false);
    EXPECT_EQ(ticks(w), (QVector<bool>{false, false, false, true}));

    w->CheckBox1->setChecked(true);
    EXPECT_EQ(ticks(w), (QVector<bool>{true, true, true, true}));
    // Select All acts when it is switched; it does not follow the rows. One row unticked
    // afterwards leaves the box checked, so unchecking it can then clear the others.
    tick(w, 3, false);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    w->CheckBox1->setChecked(false);
    EXPECT_EQ(ticks(w), (QVector<bool>{false, false, false, false}));
    // A zero total is written as ".00", without a leading zero.
    EXPECT_EQ(w->STbalance->text(), "Total: .00\nResulting Balance: 1,000.00");
    EXPECT_EQ(w->ListBox1->CellTag(1, 2).toBool(), true);
    EXPECT_EQ(w->ListBox1->CellTag(3, 2).toBool(), false);
}

// Covers both ends of an edit: text that is refused and dropped, and a valid amount that moves the
// Total. The account has no other transactions, so the Resulting Balance is simply the Total with
// a minus sign.
TEST_F(WinPayBillsTest, AnEditedAmountChangesTheTotal) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    commit();
    WinPayBills* w = open(6);
    w->show();
    QApplication::setActiveWindow(w);
    // The activation the platform sends for the show comes in before any key:
    // later, it would take the focus from a cell opened by then.
    QCoreApplication::processEvents();
    choose(w, "Checking");
    tick(w, 0, true);
    typeAmount(w, 0, "x");
    // The refused cell is opened again from the event loop, so the events must run before the
    // editor can be looked at.
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->ListBox1->isEditingCell()) << "refused: open again with what was typed";
    EXPECT_EQ(w->ListBox1->cellEditor()->text(), "x");
    QTest::keyClick(w->ListBox1->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "125.50") << "dropped: the amount comes back";
    EXPECT_EQ(w->STbalance->text(), "Total: 125.50\nResulting Balance: -125.50");
    // The Total follows the amount in the cell, 125.75, and not the 125.50 stored with the bill.
    typeAmount(w, 0, "125.75");
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "125.75");
    EXPECT_EQ(w->STbalance->text(), "Total: 125.75\nResulting Balance: -125.75");
    EXPECT_FALSE(w->ListBox1_CellClick(0, 2)) << "the payee is not edited";
}

// One bill is ticked and one is not. The paid row keeps its date, fiscal year and expense account;
// AccountFrom changes from payable to the bank, and the payment method is written. The other must
// still stand against payable.
TEST_F(WinPayBillsTest, OKPaysTheTickedItemsAndCloses) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    const qint64 left = ledger.transaction({.from = payable, .to = loan, .amount = 7});
    commit();
    WinPayBills* w = open(6);
    // The name is given in lower case as typed text, without picking an entry, and must still find
    // "Checking".
    w->CombAccountTo->setEditText("checking");
    w->MyComboField->setEditText("Wire Transfer");
    tick(w, 0, true);
    w->PushButton1->click();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(closed());
    EXPECT_EQ(paid(bill), QStringLiteral("%1|%2|125.5|0|2025-01-10 00:00:00|2025||Wire Transfer").arg(bank).arg(rent));
    EXPECT_EQ(paid(left).section('|', 0, 0), QString::number(payable));
}

// A check number typed into the Num cell that no check can carry is
// refused there with a word naming the field; dropped with Escape, the cell
// shows what it showed and the payment is written without it. One stored so
// before, left as it is, is kept as it is.
TEST_F(WinPayBillsTest, ANegativeCheckNumberIsRefusedInTheNumCell) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    // Already outside the range the Num cell takes. Because that cell is never edited here, the
    // payment must carry -3 through unchanged.
    const qint64 stored = ledger.transaction({.from = payable, .to = loan, .amount = 7, .check = -3});
    commit();
    WinPayBills* w = open(6);
    w->show();
    QApplication::setActiveWindow(w);
    // The activation the platform sends for the show comes in before any key:
    // later, it would take the focus from a cell opened by then.
    QCoreApplication::processEvents();
    choose(w, "Checking");
    tick(w, 0, true);
    tick(w, 1, true);
    // Kept so that the cell can be compared after Escape without assuming how an absent number is
    // shown.
    const QString before = w->ListBox1->Cell(0, 4);
    alternatelistbox& list = *w->ListBox1;
    // A real mouse click on the cell opens its editor the way a user does; the keys then go to
    // that editor.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, 4)).center());
    ASSERT_TRUE(list.isEditingCell());
    QTest::keyClicks(list.cellEditor(), "-5");
    QTest::keyClick(list.cellEditor(), Qt::Key_Return);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, "The number -5 is too small. A number here must be at least 0.");
    EXPECT_EQ(ui.shown[0].explanation, "The check number takes a whole number from 0 to 9,007,199,254,740,991.");
    // As with the amount, the cell is opened again by a later event.
    QCoreApplication::processEvents();
    ASSERT_TRUE(list.isEditingCell()) << "open again with what was typed";
    EXPECT_EQ(list.cellEditor()->text(), "-5");
    QTest::keyClick(list.cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(list.Cell(0, 4), before);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(closed());
    // Field 3 of paid() is the check number: 0 for the bill, since the refused -5 must leave no
    // trace.
    EXPECT_EQ(paid(bill).section('|', 3, 3), "0");
    EXPECT_EQ(paid(stored).section('|', 0, 3), QStringLiteral("%1|%2|7|-3").arg(bank).arg(loan));
}

TEST_F(WinPayBillsTest, ARefusedAccountOrDatabaseKeepsTheWindowOpen) {
    ledger.transaction({.from = payable, .to = rent, .amount = 125.5});
    commit();
    // Taken before the window opens, so both refusals are measured against the same untouched
    // rows.
    const QStringList before = allRows();
    WinPayBills* w = open(6);
    tick(w, 0, true);
    // Not an account one can pay from, although the box lists it.
    choose(w, "equipment");
    w->PushButton1->click();
    EXPECT_EQ(ui.messages(), QStringList{"This is not a compatible Account Type."});
    EXPECT_FALSE(closed());

    ui.shown.clear();
    // Set up after the first refusal so that the second OK gets past the account check and fails
    // at the database instead.
    refuse("BEFORE UPDATE ON Transactions BEGIN SELECT RAISE(ABORT, 'locked'); END");
    choose(w, "Checking");
    w->PushButton1->click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    EXPECT_FALSE(closed());
    // The tick survives the failed save, leaving the user able to press OK again.
    EXPECT_EQ(ticks(w), QVector<bool>{true});
    EXPECT_EQ(allRows(), before);
}

// Paying less than a bill (or receiving less than a payment expected): the
// rest stays owed, listed as an open item of its own with the bill's payee,
// account, due date, memo and currency, and the expense or income keeps the
// bill's whole amount.
TEST_F(WinPayBillsTest, APartPaymentLeavesTheRestOwed) {
    // Both cases pay 400 of 860 and leave 460. The rows of the first case are still in the table
    // when the second runs, so the two use separate accounts and neither sum picks up the other's
    // money.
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
        // The rest must look exactly like the bill did, apart from the amount: the row's texts are
        // taken now and the last one is replaced by 860 - 400 = 460.
        QStringList rest = shown(w, 0);
        rest[4] = "460.00";
        tick(w, 0, true);
        // Typed as a positive amount for both types, although the expected payment is stored as
        // -860.
        typeAmount(w, 0, "400");
        EXPECT_EQ(w->ListBox1->Cell(0, 6), "400.00");
        choose(w, c.paying);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty());
        EXPECT_TRUE(closed());

        // moved() gives what came into an account. For the bill that is -460 in payable, 860 in
        // rent and -400 in Checking, which add up to zero; for the expected payment the signs are
        // reversed.
        EXPECT_DOUBLE_EQ(moved(c.apar), -c.sign * 460) << "the rest is still owed";
        EXPECT_DOUBLE_EQ(moved(c.other), c.sign * 860) << "the whole bill";
        EXPECT_DOUBLE_EQ(moved(c.payingID), -c.sign * 400);
        // The original row becomes the payment, now for 400 between the paying account and the
        // expense or income account.
        EXPECT_EQ(paid(bill).section('|', 0, 2), QStringLiteral("%1|%2|%3").arg(c.payingID).arg(c.other).arg(c.sign * 400));
        // The rest is found as the one row still against the payable or receivable account that is
        // not the original. It takes over payee, currency and rate, gets its fiscal year from the
        // 2026 due date and is not reconciled.
        EXPECT_EQ(rows("SELECT Payee, Currency, ExchangeRate, FiscalYear, Reconciled FROM Transactions WHERE "
                       "AccountFrom = ? AND ID <> ?",
                       {c.apar, bill}),
                  QStringList(QStringLiteral("%1|EU-2|1.25|2026|0").arg(ann)));

        // Opening the window again shows that the rest is a true open item, not just a row with
        // the right columns.
        w = open(c.type);
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        EXPECT_EQ(shown(w, 0), rest);
        EXPECT_EQ(w->ListBox1->Cell(0, 7), "EUR");
        // Closed so that the next case starts with a window of its own.
        w->close();
        ASSERT_TRUE(closed());
    }
}

// A pay amount that is not wholly an amount the program takes is refused with
// a word naming the field, and the cell keeps what it showed: nothing is
// written then, and OK pays the split as listed, with no rest row that
// nobody typed.
TEST_F(WinPayBillsTest, APayAmountThatIsNoAmountIsRefusedAndTheSplitPaysAsListed) {
    for (const char* typed : {"12345678901234567890", "1e15", "1,5", "12abc"}) {
        SCOPED_TRACE(typed);
        // Clears what the previous pass paid, so that the final query sees just the two rows of
        // this split.
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        const qint64 head = ledger.transaction({.from = payable, .to = rent, .amount = 300,
                                                .attachedTo = LedgerBuilder::SplitHead, .currency = "EU-2",
                                                .rate = 1.25});
        ledger.transaction({.from = payable, .to = loan, .amount = 100, .attachedTo = head, .currency = "EU-2",
                            .rate = 1.25});
        commit();
        const QStringList before = allRows();
        WinPayBills* w = open(6);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), 2);
        // The head is found by its ID because both parts have the same date, and the test does not
        // rely on which comes first.
        const int row = w->ListBox1->CellTag(0, 0).toLongLong() == head ? 0 : 1;
        ui.shown.clear();
        typeAmount(w, row, QString::fromLatin1(typed));
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].explanation, "The amount takes an amount of at most 999,999,999,999.99.");
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->ListBox1->isEditingCell()) << "what was typed stays to be mended";
        EXPECT_EQ(w->ListBox1->cellEditor()->text(), QString::fromLatin1(typed));
        QTest::keyClick(w->ListBox1->cellEditor(), Qt::Key_Escape);
        EXPECT_EQ(w->ListBox1->Cell(row, 6), "300.00") << "dropped with Escape";
        EXPECT_EQ(allRows(), before) << "nothing written";

        // Ticking the head ticks the other part with it, so OK pays both.
        tick(w, row, true);
        choose(w, "Checking");
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        // Still the one message from the refused amount: OK added none.
        EXPECT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(closed());
        // Two rows with their original amounts. Had the dropped text been taken for a smaller
        // payment, a third row for the rest would appear here.
        EXPECT_EQ(rows("SELECT Amount FROM Transactions ORDER BY Amount"), QStringList({"100", "300"}))
            << "the split paid as listed, no row added";
        EXPECT_DOUBLE_EQ(moved(payable), 0);
    }
}

// A ticked bill deleted in another window since the list was read: OK names
// it, pays nothing (not the other ticked bills either) and keeps the window,
// whose list and Total no longer hold it; OK again pays the others.
TEST_F(WinPayBillsTest, ATickedBillDeletedElsewhereIsToldAndNothingIsPaid) {
    // The earlier date puts this bill first. Together the two come to 10 + 860 = 870, the Total
    // expected below.
    const qint64 kept = ledger.transaction({.from = payable, .to = rent, .amount = 10, .date = "2026-12-01 00:00:00"});
    const qint64 gone = ledger.transaction(
        {.from = payable, .to = loan, .amount = 860, .date = "2026-12-17 00:00:00", .payee = ann});
    commit();
    WinPayBills* w = open(6);
    w->show();
    w->CheckBox1->setChecked(true);
    choose(w, "Checking");
    EXPECT_TRUE(w->STbalance->text().startsWith("Total: 870.00\n"));
    // Deleted directly in the database, so the open window is not told and its list goes stale
    // until OK looks at the rows again.
    db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {gone});
    commit();
    // Taken after the deletion, so a difference later can come from OK alone.
    const QStringList before = allRows();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    // The deleted bill is named by what the list showed for it: date, payee, account and amount.
    EXPECT_EQ(ui.messages(),
              QStringList(QStringLiteral("The bill \"%1, Ann Lee, Loan, 860.00\" no longer exists; it may have been "
                                         "deleted in another window.\r\rNothing was saved. The list no longer shows "
                                         "what was deleted: check it, then click OK again.")
                              .arg(ModDataDoers::FRMDate(QDateTime(QDate(2026, 12, 17), QTime(0, 0))))));
    EXPECT_FALSE(closed());
    ASSERT_EQ(w->ListBox1->ListCount(), 1) << "the deleted bill left the list";
    EXPECT_EQ(w->ListBox1->CellTag(0, 0).toLongLong(), kept);
    // The surviving bill stays ticked, so the user need not choose it again.
    EXPECT_EQ(ticks(w), (QVector<bool>{true}));
    EXPECT_TRUE(w->STbalance->text().startsWith("Total: 10.00\n")) << w->STbalance->text().toStdString();
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(recalc.calls.isEmpty());

    // The message is cleared first, to prove that the second OK pays without another one.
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
    // The accounts and the person that the changes below move an item to. They exist before the
    // window opens, so a change touches the item and nothing else.
    ledger.account({.type = AccountType::Expense, .name = "Utilities"});
    ledger.account({.type = AccountType::Income, .name = "Fees"});
    const qint64 bob = ledger.person({.first = "Bob", .last = "Stone"});
    ledger.transaction({.from = sales, .to = bank, .amount = 1000});
    commit();
    const QString due = ModDataDoers::FRMDate(QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
    const QString later = ModDataDoers::FRMDate(QDateTime(QDate(2026, 12, 24), QTime(0, 0)));
    // One way an item can change behind the window's back, with the row expected afterwards and
    // the words the message uses for it. The name serves the failure trace alone.
    struct Change {
        const char* name;
        // Changes the item (ID, listed under `apar`, its other account `other`).
        std::function<void(qint64 id, qint64 apar, qint64 other, int type)> change;
        QStringList now;  // date, person, account, memo, amount as it now stands; empty: deleted
        const char* what;
    };
    // In the account place of `now`, "*" stands for the newly chosen account, Utilities or Fees,
    // and an empty text means that the account is unchanged. Both are resolved in the loop,
    // because the names depend on the type.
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
             // Opened from the payable or receivable side, where the account to change is the one
             // opposite.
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
             // The number stays 150.00 while the currency changes, so comparing amounts alone
             // would miss it.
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
    // Each pass ends with its item paid or deleted, which is why the list is expected to hold
    // exactly one row in the next pass without the table being emptied.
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
            // The row as first listed. It supplies the wording for a deleted item, and the account
            // name where the account did not change.
            const QStringList before = shown(w, 0);
            tick(w, 0, true);
            choose(w, "Checking");
            // The change has to come after the tick and the account choice: the window is then
            // ready to pay figures that are no longer true.
            c.change(id, apar, other, type);
            // Taken after the change, so the comparison below shows whether OK wrote something,
            // not whether the item was changed.
            const QStringList stored = allRows();
            // Drops requests the change itself may have caused, leaving just those made by OK.
            recalc.calls.clear();

            QTest::mouseClick(w->PushButton1, Qt::LeftButton);

            EXPECT_FALSE(closed()) << "nothing was paid";
            EXPECT_EQ(allRows(), stored) << "nothing was written";
            EXPECT_TRUE(recalc.calls.isEmpty());
            ASSERT_EQ(ui.messages().size(), 1);
            const QString told = ui.messages().front();
            // With the item gone there is nothing left to pay, so this case ends at the emptied
            // list and closes the window by hand.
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
            // The message names the item by its new values, not those first listed, and skips the
            // memo at index 3.
            EXPECT_EQ(told, QStringLiteral("%1 \"%2\" was changed in another window after the list was shown: %3."
                                           "\r\rNothing was saved. The list now shows each changed item as it is, "
                                           "still ticked: check it, then click OK again.")
                                .arg(word, QStringList{now[0], now[1], now[2], now[4]}.join(", "), c.what));

            ui.shown.clear();
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
            EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
            EXPECT_TRUE(closed());
            // The paying account must be on the row, and the amount is compared without its sign
            // since the two types store opposite signs. The changed amount gives "1|100", the
            // other changes "1|150".
            EXPECT_EQ(
                rows("SELECT ? IN (AccountFrom, AccountTo), ABS(Amount) FROM Transactions WHERE ID = ?", {bank, id}),
                QStringList(QStringLiteral("1|%1").arg(LedgerMoney::readMoneyText(now[4]))))
                << "paid as it now is, never at the old figures";
            // A row still against the payable or receivable account would mean the difference
            // between old and new figures was taken for a part payment.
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
    // The bill's stored rate of 1.1 differs on purpose from the 1.25 the expected balance is
    // worked out with, so using the wrong one shows up in the result.
    ledger.transaction({.from = payable, .to = rent, .amount = 220, .payee = ann, .currency = "EU-2", .rate = 1.1});
    ledger.transaction(
        {.from = receivable, .to = sales, .amount = -950, .payee = ann, .currency = "CU-1111", .rate = 1});
    commit();
    // Checking: 220 × 1.25 = 275, and 1000 - 275 = 725; the bill's own 1.1 would give 758. Euro
    // Bank goes the other way: 950 / 1.25 = 760, and 5000 + 760 = 5,760.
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
        // Read before OK, because the window and its label are gone afterwards.
        EXPECT_EQ(resultingBalance(w), c.promised);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(closed());
        // Summed afresh from the rows, as the recalculation after OK sums it.
        AccountInfo account;
        // The number has to be set first, since the account's currency is then asked of this
        // object for the sum below.
        account.AccountNumber = c.account;
        EXPECT_EQ(AccountBalances::CalculateMyBalance(c.account, BalanceKinds::Balance, QDateTime(), {}, {}, false,
                                                      account.GetMyCurrencyID(), ModYearSplit::AllTime),
                  c.promised);
    }
}

// Three ways out without paying: Escape, the Cancel button and closing the window. An account is
// chosen and a bill ticked each time, so a payment was ready to be made and leaving must drop it.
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
        // Also makes sure that the next way out is tried on a new window.
        EXPECT_TRUE(closed()) << way;
    }
    // Compared once after the loop, which is enough: a write on one of the three passes would
    // still show in the rows or in the recorded recalculations.
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(recalc.calls.isEmpty());
}

}  // namespace
