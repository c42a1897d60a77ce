/*
 * Exercises the reminder sheet for recurring transactions that have fallen due, and
 * RecurredItems::create, which turns rows of date, item ID and amount into transactions. Rows
 * reach a sheet through AddItem or through ModDataDoers::CheckForRecurred, whose own sheet is
 * found with recurReminderWindow(). The tests edit cells, press PushButton1 to enter the rows or
 * PushButton2 to put them off, then read back the Transactions table, the item's last date, the
 * balance requests in recalc.calls and the messages in ui. The database, recalc and ui come from
 * the fixture and keep their contents within a test, so a test clears them before counting what
 * one step adds.
 */
#include "editors/RecurredItems.h"
#include "editors/ui/WinAlertRecur.h"

#include "RecurringFixture.h"

#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "data/LedgerRemovals.h"
#include "data/RecurringDue.h"
#include "editors/AccountEditing.h"
#include "editors/PersonQuickAdd.h"
#include "format/DateHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Two sheets can exist in one test: the one built here, which a test fills by hand, and the one
// the due check makes for itself. The destructor has to deal with both, because a sheet left
// behind would still be the current one when the next test runs.
class WinAlertRecurTest : public RecurringFixture {
protected:
    WinAlertRecurTest() { sheet = new WinAlertRecur; }
    ~WinAlertRecurTest() override {
        // The QPointer reads null once its sheet has been destroyed, and deleting null does
        // nothing, so a sheet that is already gone is not deleted twice.
        delete sheet.data();
        // A sheet the due check showed is the seam's.
        if (WinAlertRecur* shown = recurReminderWindow().current())
            delete shown;
    }
    // Flattens each row to its five cells joined by bars, then "#" and the tag of the first cell,
    // which is the item's ID. An item 7 would read "2/1/2027|Checking|Rent|Ann Lee|25.00#7", so
    // one string checks both the text shown and the item behind it.
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < sheet->ListBox1->ListCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << sheet->ListBox1->Cell(i, c);
            out << cells.join('|') + "#" + sheet->ListBox1->CellTag(i, 0).toString();
        }
        return out;
    }
    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Ordering by ID gives the rows in the order they were inserted, so a comparison with this
    // list also pins the order in which Create entered them. A NULL column comes out as the word
    // NULL.
    QStringList transactions() {
        return rows("SELECT Memo, AccountFrom, AccountTo, Payee, Amount, DateCreated, FiscalYear, "
                    "TransactionAttachedTo, Currency, ExchangeRate, CheckNumber FROM Transactions ORDER BY ID");
    }

    // A QPointer, because a test may delete or replace the sheet before the destructor runs.
    QPointer<WinAlertRecur> sheet;
};

// Shows what makes a row a duplicate: the same item with the same due date. The same day for
// another item, or another month for the same item, is a new row.
TEST_F(WinAlertRecurTest, AddItemListsEachOccurrenceOnce) {
    const qint64 a = item("2027-01-01 00:00:00", 1, 1, 25, person);
    const qint64 b = item("2027-01-01 00:00:00", 1, 1, -1234.5, QVariant(), bank, sales);
    // This ID was real when it was handed out, but its item is gone by the time AddItem gets it,
    // as when an item is deleted between the due check and the listing.
    const qint64 gone = item("2027-01-01 00:00:00");
    db().execute("DELETE FROM RecurringTransactions WHERE ID = ?", {gone});
    commit();

    // The steps run in order on one sheet, so rowsAfter is a running total and not the effect of
    // one step: 1, 1, 2, 2, 2, 3. Moving a step changes the totals after it.
    struct Step {
        const char* name;
        QDateTime date;
        qint64 id;
        int rowsAfter;
    } steps[] = {
        {"first", day(2027, 2, 1), a, 1},
        {"a repeat", day(2027, 2, 1), a, 1},
        {"another item, same day", day(2027, 2, 1), b, 2},
        {"no date", QDateTime(), a, 2},
        {"a deleted item", day(2027, 2, 1), gone, 2},
        {"the next month", day(2027, 3, 1), a, 3},
    };
    for (const Step& s : steps) {
        sheet->AddItem(s.date, s.id);
        EXPECT_EQ(sheet->ListBox1->ListCount(), s.rowsAfter) << s.name;
    }
    EXPECT_EQ(listed().at(0), QString("2/1/2027|Checking|Rent|Ann Lee|25.00#%1").arg(a));
    // The item has no payee, which leaves the fourth cell empty and puts two bars side by side.
    // The stored -1234.5 is shown with a thousands separator and two decimals.
    EXPECT_EQ(listed().at(1), QString("2/1/2027|Checking|Sales||-1,234.50#%1").arg(b));

    // A row whose date the user changed still stands for its occurrence.
    sheet->ListBox1->setCell(0, 0, "2/5/2027");
    sheet->AddItem(day(2027, 2, 1), a);
    EXPECT_EQ(sheet->ListBox1->ListCount(), 3);
}

TEST_F(WinAlertRecurTest, UnparsableDatesSortFirst) {
    const qint64 a = item("2027-01-01 00:00:00");
    sheet->show();
    sheet->AddItem(day(2027, 3, 1), a);
    sheet->AddItem(day(2027, 2, 1), a);
    sheet->AddItem(day(2027, 1, 15), a);
    // Row 1 holds 2/1/2027 whether the rows stand as added or already by date, being the middle
    // one either way. So 1/15 and 3/1 are the dates that remain readable.
    sheet->ListBox1->setCell(1, 0, "soon");
    // Sorting the cells as plain text would put "soon" last, since letters come after digits; the
    // first place shows that an unreadable date has a rank of its own.
    sheet->domyendsort();
    EXPECT_EQ(sheet->ListBox1->Cell(0, 0), "soon");
    EXPECT_EQ(sheet->ListBox1->Cell(1, 0), "1/15/2027");
    EXPECT_EQ(sheet->ListBox1->Cell(2, 0), "3/1/2027");
}

// The later month is listed first on purpose: entering February after March must not pull the
// item's last date back to February.
TEST_F(WinAlertRecurTest, CreateEntersTwoMissedMonthsInAnyOrder) {
    const qint64 a = item("2027-01-01 00:00:00", 1, 1, 25, QVariant());
    sheet->AddItem(day(2027, 3, 1), a);
    sheet->AddItem(day(2027, 2, 1), a);
    // Row 1 is February, and its edited amount must win over the item's own 25. March keeps 25, so
    // the two stored amounts show that each row brings its own.
    sheet->ListBox1->setCell(1, 4, "30.00");
    sheet->show();
    sheet->PushButton1->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(transactions(),
              (QStringList{QString("Lease|%1|%2|0|25|2027-03-01 00:00:00|2027|NULL|NULL|NULL|NULL").arg(bank).arg(rent),
                           QString("Lease|%1|%2|0|30|2027-02-01 00:00:00|2027|NULL|NULL|NULL|NULL").arg(bank).arg(rent)}));
    // The last date is the latest one entered, although the February row was entered after it.
    EXPECT_EQ(lastRecur(a), "2027-03-01 00:00:00");
    EXPECT_FALSE(db().inTransaction());
    // Two transactions touch the same two accounts in the same year, yet each account is asked for
    // once. A request reads as account ID, slash, year.
    EXPECT_EQ(recalc.calls, (QStringList{QString("%1/2027").arg(bank), QString("%1/2027").arg(rent)}));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Balance requests are gathered over the whole batch. Accounts shared by several rows appear once,
// and the part after the slash depends on whether all the rows fall in one year.
TEST_F(WinAlertRecurTest, BalanceRequestsNameTheOneYearOrAll) {
    const qint64 toRent = item("2026-11-01 00:00:00", 1, 1, 10);
    const qint64 toSales = item("2026-11-01 00:00:00", 1, 1, 10, QVariant(), bank, sales);
    using RecurredItems::Row;
    ASSERT_TRUE(RecurredItems::create({Row{"2/1/2027", toRent, "10"}, Row{"2/1/2027", toSales, "10"}}));
    EXPECT_EQ(recalc.calls, (QStringList{QString("%1/2027").arg(bank), QString("%1/2027").arg(rent),
                                         QString("%1/2027").arg(sales)}));
    recalc.calls.clear();
    // One row falls in 2026 and the other in 2027, so no single year fits, and each account gets
    // -2 in place of the year.
    ASSERT_TRUE(RecurredItems::create({Row{"12/1/2026", toRent, "10"}, Row{"2/2/2027", toRent, "10"}}));
    EXPECT_EQ(recalc.calls, (QStringList{QString("%1/-2").arg(bank), QString("%1/-2").arg(rent)}));
    recalc.calls.clear();
    // An empty list counts as success and requests no balances.
    ASSERT_TRUE(RecurredItems::create({}));
    EXPECT_TRUE(recalc.calls.isEmpty());
}

TEST_F(WinAlertRecurTest, RowsWhoseItemIsGoneArePassedOver) {
    const qint64 a = item("2027-02-01 00:00:00");
    const qint64 deleted = item("2027-01-01 00:00:00");
    db().execute("DELETE FROM RecurringTransactions WHERE ID = ?", {deleted});
    commit();
    using RecurredItems::Row;
    // The empty amount is entered as 0, and the row whose item was deleted is skipped without
    // failing the call, so one transaction results from two rows.
    ASSERT_TRUE(RecurredItems::create({Row{"1/10/2027", a, ""}, Row{"2/1/2027", deleted, "5"}}));
    // An earlier date is entered and leaves the schedule where it was.
    EXPECT_EQ(rows("SELECT Amount, DateCreated FROM Transactions"), QStringList{"0|2027-01-10 00:00:00"});
    EXPECT_EQ(lastRecur(a), "2027-02-01 00:00:00");
    // An amount that reads as none the program takes enters no row at all.
    for (const char* amount : {"abc", "12abc", "1,5", "1e5", "99999999999999999999"}) {
        ui.shown.clear();
        // The first row is good and the second is not, so an unchanged table shows that the
        // amounts hold back the batch as a whole. "12abc" and "1e5" are texts a lenient number
        // parser would take as 12 and 100000; here they are refused.
        EXPECT_FALSE(RecurredItems::create({Row{"1/11/2027", a, "5"}, Row{"1/12/2027", a, amount}})) << amount;
        ASSERT_EQ(ui.shown.size(), 1) << amount;
        EXPECT_EQ(ui.shown[0].explanation, "The amount takes an amount of at most 999,999,999,999.99.");
        EXPECT_EQ(rows("SELECT Amount, DateCreated FROM Transactions"), QStringList{"0|2027-01-10 00:00:00"});
    }
}

// A date cell that does not read names the row and enters nothing, before
// the other rows could move the item past that occurrence for good.
TEST_F(WinAlertRecurTest, ADateThatDoesNotReadEntersNothing) {
    const qint64 yearly = item("2024-01-15 00:00:00", 0, 1, 229);
    // The item last recurred on 1/15/2024 and three occurrences are due, so row 1, the one spoilt
    // below, has a readable row on either side that could have been entered without it.
    EXPECT_EQ(ModDataDoers::CheckForRecurred(true, true), 3);
    QPointer<WinAlertRecur> shown = recurReminderWindow().current();
    ASSERT_TRUE(shown);
    // Qt gives keyboard focus to widgets of the active window, and the cell editor needs that
    // focus for typing and for Return.
    QApplication::setActiveWindow(shown);
    alternatelistbox* list = shown->ListBox1;
    ASSERT_EQ(list->Cell(1, 0), "1/15/2026");
    // An item view takes its mouse events on the viewport, and visualRect answers in viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->rows().index(1, 0)).center());
    QLineEdit* cell = list->cellEditor();
    ASSERT_TRUE(cell);
    cell->selectAll();
    QTest::keyClicks(cell, "31 Feb 2026");
    QTest::keyClick(cell, Qt::Key_Return);
    // The cell itself accepts any text as a date; reading it is left to Create. This check makes
    // sure the bad text really is in the row before the button is pressed.
    ASSERT_EQ(list->Cell(1, 0), "31 Feb 2026");
    ui.shown.clear();

    QTest::mouseClick(shown->PushButton1, Qt::LeftButton);

    EXPECT_TRUE(shown->isVisible());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, "The date \"31 Feb 2026\" cannot be read as a date.");
    EXPECT_EQ(ui.shown[0].explanation,
              "No transaction was entered. Change the date of the recurring transaction from Checking to Rent, or "
              "choose Later.");
    EXPECT_EQ(count("Transactions"), 0);
    EXPECT_EQ(lastRecur(yearly), "2024-01-15 00:00:00");
    EXPECT_TRUE(recalc.calls.isEmpty());
    // Later closes the sheet without entering anything, so the bad date does not stand in its way.
    QTest::mouseClick(shown->PushButton2, Qt::LeftButton);
}

// A date or an amount Create cannot read: after the word about it the keys
// are in that cell with its text selected, so the value typed at once
// replaces it, and Create enters it.
TEST_F(WinAlertRecurTest, TheCellCreateRefusedTakesTheKeysTypedNext) {
    // Each case spoils one cell of the middle row and corrects it. The other cell keeps its listed
    // value: a date corrected to 2/1/2026 is stored with the item's 25, and an amount corrected to
    // 30 with the listed 1/15/2026.
    const struct {
        int column;
        const char* refused;
        const char* corrected;
        const char* entered;  // the corrected row as stored
    } cases[] = {{0, "31 Feb 2026", "2/1/2026", "25|2026-02-01 00:00:00"}, {4, "12abc", "30", "30|2026-01-15 00:00:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        const qint64 yearly = item("2024-01-15 00:00:00", 0, 1, 25);
        ASSERT_EQ(ModDataDoers::CheckForRecurred(true, true), 3);
        QPointer<WinAlertRecur> shown = recurReminderWindow().current();
        ASSERT_TRUE(shown);
        QApplication::setActiveWindow(shown);
        alternatelistbox* list = shown->ListBox1;
        ASSERT_EQ(list->Cell(1, 0), "1/15/2026");
        // Kept for the check further down, where the editor that Create reopens must cover exactly
        // this rectangle and so be in the refused cell.
        const QRect cell = list->visualRect(list->rows().index(1, c.column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(list->cellEditor());
        list->cellEditor()->selectAll();
        QTest::keyClicks(list->cellEditor(), c.refused);
        QTest::keyClick(list->cellEditor(), Qt::Key_Return);
        ui.shown.clear();
        QTest::mouseClick(shown->PushButton1, Qt::LeftButton);
        ASSERT_EQ(ui.shown.size(), 1);
        ASSERT_TRUE(list->isEditingCell());
        EXPECT_EQ(list->cellEditor()->geometry(), cell);
        // Having an editor open is not enough: it must also hold the focus and have its whole text
        // selected, or the next keys would go elsewhere or be added to the refused text.
        EXPECT_EQ(QApplication::focusWidget(), list->cellEditor());
        EXPECT_EQ(list->cellEditor()->selectedText(), c.refused);
        // The keys go to whichever widget has the focus, not to the editor by name, as they would
        // for a user. The first key replaces the selected text.
        for (const QChar key : QString::fromLatin1(c.corrected))
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        // Pressed with the editor still open, so Create has to take over the text being typed
        // before it reads the rows.
        QTest::mouseClick(shown->PushButton1, Qt::LeftButton);
        EXPECT_EQ(ui.shown.size(), 1);
        // The corrected row and its two neighbours are all entered; the refused attempt before had
        // left none of them behind.
        EXPECT_EQ(count("Transactions"), 3);
        EXPECT_TRUE(rows("SELECT Amount, DateCreated FROM Transactions").contains(c.entered))
            << rows("SELECT Amount, DateCreated FROM Transactions").join(" ").toStdString();
        // The QPointer may already be null if closing destroyed the sheet, so both outcomes count
        // as closed.
        EXPECT_FALSE(shown && shown->isVisible());
        // The next case expects exactly three due rows and three transactions, so neither the item
        // nor its transactions may be left over.
        db().execute("DELETE FROM Transactions");
        db().execute("DELETE FROM RecurringTransactions WHERE ID = ?", {yearly});
        commit();
    }
}

// An item whose account was deleted after it was listed (or never had one
// on file) has nowhere to enter its money: Create enters nothing at all and
// says which account is gone and of which item, and the sheet stays open. A
// payee deleted since is entered as none, as deleting a person leaves its
// transactions.
TEST_F(WinAlertRecurTest, AnItemWhoseAccountIsGoneEntersNothingAndSaysWhy) {
    const qint64 lease = item("2027-01-01 00:00:00", 1, 1, 25, person);
    const qint64 other = item("2027-01-01 00:00:00", 1, 1, 7, QVariant(), sales, bank);
    // This item has both its accounts and is listed first, so it could be entered before the
    // trouble with the second row shows. It must be held back all the same.
    sheet->AddItem(day(2027, 2, 1), other);
    sheet->AddItem(day(2027, 2, 1), lease);
    sheet->show();
    // Gone as an older version left it: its deletion took no recurring item.
    db().execute("DELETE FROM Dorivori WHERE ID = ?", {rent});
    commit();
    recalc.calls.clear();
    ui.shown.clear();

    QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);

    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->ListBox1->ListCount(), 2);
    // ui.messages() joins the text and the explanation of a message with "\r\r", so one string
    // checks both.
    EXPECT_EQ(ui.messages(), QStringList{"The account \"Rent\" no longer exists; it may have been deleted in another "
                                         "window.\r\rNo transaction was entered. Change the recurring transaction "
                                         "due 2/1/2027, or choose Later."});
    EXPECT_EQ(count("Transactions"), 0);
    EXPECT_EQ(lastRecur(lease), "2027-01-01 00:00:00");
    EXPECT_EQ(lastRecur(other), "2027-01-01 00:00:00");
    EXPECT_TRUE(recalc.calls.isEmpty());

    // The payee deleted, the item's accounts there: entered, naming no one.
    db().execute("UPDATE RecurringTransactions SET AccountTo = ? WHERE ID = ?", {sales, lease});
    db().execute("UPDATE RecurringTransactions SET AccountFrom = ? WHERE ID = ?", {bank, lease});
    commit();
    ASSERT_TRUE(Globals::RemovePerson(person));
    ui.shown.clear();
    QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.isEmpty());
    // A payee of 0 means no person. Both rows have it: one item never had a payee, and the other
    // lost its own just before Create.
    EXPECT_EQ(rows("SELECT Payee, Amount FROM Transactions ORDER BY Amount"), (QStringList{"0|7", "0|25"}));
}

// The newest person, or account, of the file named by a listed item is
// deleted, and a person is quick-added or an account of its type made:
// Create enters nothing that names the newcomer.
TEST_F(WinAlertRecurTest, CreateNeverEntersARecordMadeAfterTheItemsOwnWasDeleted) {
    // Inside this loop person is the case being run and hides the fixture's person, which is an
    // ID.
    for (const bool person : {true, false}) {
        SCOPED_TRACE(person ? "the payee" : "the To account");
        const qint64 gone = person ? ledger.person({.first = "Cara", .last = "Diaz"})
                                   : ledger.account({.type = AccountType::Income, .name = "Travl"});
        const qint64 listed = person ? item("2027-01-01 00:00:00", 1, 1, 25, gone)
                                     : item("2027-01-01 00:00:00", 1, 1, 25, QVariant(), bank, gone);
        // A fresh sheet for each case, so that no row of the case before is still listed.
        delete sheet.data();
        sheet = new WinAlertRecur;
        sheet->AddItem(day(2027, 2, 1), listed);
        sheet->show();
        ASSERT_TRUE(person ? Globals::RemovePerson(gone) : Globals::RemoveAccount(gone));
        qint64 newcomer = 0;
        if (person) {
            newcomer = PersonQuickAdd::create(2, "Bob", "Stone", QString());
        } else {
            AccountEditing::Entries entries;
            entries.name = "Travel";
            entries.type = AccountTypes::code(AccountType::Income);
            // Saving with -1 makes a new account, and the ID it was given comes back in newID.
            newcomer = AccountEditing::save(-1, entries).newID;
        }
        ASSERT_GT(newcomer, 0);

        QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);

        // The numbered parameter compares one ID with all three columns. The check holds whether
        // Create enters nothing or enters the row without the newcomer.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM Transactions WHERE ?1 IN (Payee, AccountFrom, AccountTo)", {newcomer}),
                  QStringList{"0"})
            << rows("SELECT AccountFrom, AccountTo, Payee FROM Transactions").join(' ').toStdString();
    }
}

// An item stored with no account has no name to give as gone: Create says
// which account the item lacks.
TEST_F(WinAlertRecurTest, AnItemStoredWithNoAccountSaysWhichItLacks) {
    const qint64 lease = item("2027-01-01 00:00:00");
    // Set straight in the table because 0 is no account's ID; there is no name to look up, so the
    // message has to say which side is empty.
    db().execute("UPDATE RecurringTransactions SET AccountTo = 0 WHERE ID = ?", {lease});
    commit();
    ui.shown.clear();
    EXPECT_FALSE(RecurredItems::create({RecurredItems::Row{"2/1/2027", lease, "25"}}));
    EXPECT_EQ(ui.messages(), QStringList{"The recurring transaction due 2/1/2027 has no Account To.\r\rNo transaction "
                                         "was entered. Change the recurring transaction due 2/1/2027, or choose Later."});
    EXPECT_EQ(count("Transactions"), 0);
}

TEST_F(WinAlertRecurTest, AFailureOnTheSecondRowUndoesTheWholeCreate) {
    const qint64 a = item("2027-01-01 00:00:00", 1, 1, 25);
    // The trigger lets February in and stops March. RAISE(FAIL) ends the statement but does not
    // roll back the transaction, so SQLite does not remove the February row by itself; Create has
    // to undo it.
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON Transactions WHEN NEW.DateCreated LIKE '2027-03%' BEGIN "
                 "SELECT RAISE(FAIL, 'refused'); END");
    commit();
    sheet->AddItem(day(2027, 2, 1), a);
    sheet->AddItem(day(2027, 3, 1), a);
    sheet->show();
    sheet->PushButton1->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->ListBox1->ListCount(), 2);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Database Error: "));
    EXPECT_EQ(count("Transactions"), 0);
    EXPECT_EQ(lastRecur(a), "2027-01-01 00:00:00");
    // A failed Create must also end its transaction, or later writes would join the one left open.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(recalc.calls.isEmpty());
}

TEST_F(WinAlertRecurTest, LaterWritesNothing) {
    const qint64 a = item("2027-01-01 00:00:00");
    sheet->AddItem(day(2027, 2, 1), a);
    sheet->show();
    sheet->PushButton2->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(count("Transactions"), 0);
    EXPECT_EQ(lastRecur(a), "2027-01-01 00:00:00");
    // Showing the sheet and choosing Later must not store the reminder interval either.
    EXPECT_EQ(count("CompanySettings WHERE SettingName = 'RecurRemindTime'"), 0);
}

// The popup's row is found from the stored number. 0 and 2 select the rows of the same index,
// nothing stored selects row 1, and 600 matches no row and leaves the popup without a selection.
TEST_F(WinAlertRecurTest, RemindEveryShowsAndSavesTheInterval) {
    struct Case {
        QVariant stored;
        int row;
    } cases[] = {{QVariant(), 1}, {0, 0}, {2, 2}, {600, -1}};
    for (const Case& c : cases) {
        db().execute("DELETE FROM CompanySettings WHERE SettingName = 'RecurRemindTime'");
        if (c.stored.isValid())
            Globals::SaveCompanySetting("RecurRemindTime", c.stored);
        commit();
        // A new sheet for each case, because the setting is read when the sheet opens.
        WinAlertRecur opened;
        opened.ensureOpened();
        EXPECT_EQ(opened.PopupMenu1->currentIndex(), c.row) << c.stored.toString().toStdString();
        // Opening must not write the popup's state back: 600 has no row of its own and still has
        // to be 600 afterwards.
        EXPECT_EQ(Globals::GetCompanySetting("RecurRemindTime", "number", 3), c.stored.isValid() ? c.stored : 1);
        EXPECT_FALSE(db().inTransaction());
    }
    WinAlertRecur opened;
    opened.ensureOpened();
    // Choosing a row saves at once, with no button to confirm it, and the open transaction check
    // below shows that the save is finished too.
    opened.PopupMenu1->setCurrentIndex(0);
    EXPECT_EQ(Globals::GetCompanySetting("RecurRemindTime", "number", 3).toInt(), 0);
    EXPECT_FALSE(db().inTransaction());
}

// The due check shows the one sheet and adds to it while it is up.
TEST_F(WinAlertRecurTest, ChecksAddRowsToAnOpenSheet) {
    const qint64 a = item("2027-01-01 00:00:00");
    EXPECT_EQ(ModDataDoers::CheckForRecurred(true, true), 2);
    QPointer<WinAlertRecur> shown = recurReminderWindow().current();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->ListBox1->ListCount(), 2);
    {
        // Moves the clock to April 2 for this block, so the occurrence of April 1 is due. The
        // fixture's clock is back after the closing brace.
        PinnedClock later(2027, 4, 2, 9);
        EXPECT_EQ(ModDataDoers::CheckForRecurred(true, true), 3);
    }
    EXPECT_EQ(recurReminderWindow().current(), shown.data());
    ASSERT_EQ(shown->ListBox1->ListCount(), 3);
    EXPECT_EQ(shown->ListBox1->Cell(2, 0), "4/1/2027");
    EXPECT_EQ(shown->ListBox1->CellTag(2, 0).toLongLong(), a);
    EXPECT_TRUE(shown->grab().toImage().save(picturePath("WinAlertRecur.png")));
    shown->PushButton2->click();
    // After Later there is no current sheet.
    EXPECT_EQ(recurReminderWindow().current(), nullptr);
}

TEST_F(WinAlertRecurTest, AmountsRoundTripInTheUsersLocale) {
    // Typed is what goes into the editor, shown is the cell after Create, and entered is the
    // stored amount. An amount below one is shown without its leading zero, so 0.004 becomes ".00"
    // and the German -0,5 becomes "-,50".
    struct Case {
        const char* locale;
        QString typed;
        QString shown;
        double entered;
    } cases[] = {{"en_US", "1234.5", "1,234.50", 1234.5},
                 // Entered as the cents shown.
                 {"en_US", "10.004", "10.00", 10},
                 {"en_US", "0.004", ".00", 0},
                 // Refused, as typed: nothing entered.
                 {"en_US", "abc", "abc", 0},
                 {"en_US", "1,5", "1,5", 0},
                 {"en_US", "12abc", "12abc", 0},
                 {"de_DE", "1234,5", "1.234,50", 1234.5},
                 {"de_DE", "-0,5", "-,50", -0.5}};
    for (const Case& c : cases) {
        // Pinned before the sheet is built, so that showing the item's amount and reading the
        // typed one both use this locale. In de_DE the comma is the decimal sign, which is why
        // "1234,5" is an amount there.
        PinnedLocale pinned(c.locale);
        db().execute("DELETE FROM Transactions");
        db().execute("DELETE FROM RecurringTransactions");
        commit();
        const qint64 a = item("2027-01-01 00:00:00");
        WinAlertRecur edited;
        edited.show();
        edited.AddItem(day(2027, 2, 1), a);
        edited.ListBox1->EditCell(0, 4);
        ASSERT_TRUE(edited.ListBox1->cellEditor());
        edited.ListBox1->cellEditor()->setText(c.typed);
        // Create ends the open edit first; its text counts.
        edited.PushButton1->click();
        EXPECT_EQ(edited.ListBox1->Cell(0, 4), c.shown) << c.locale << " " << c.typed.toStdString();
        // For a refused amount the table is empty and the missing value reads as 0, so this line
        // alone does not tell it from a stored zero; the cell's text does.
        EXPECT_EQ(db().scalar("SELECT Amount FROM Transactions").toDouble(), c.entered) << c.locale;
    }
}

}  // namespace
