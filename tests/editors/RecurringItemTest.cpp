/*
 * Tests recurring items from the load and save functions up to the editor window and the reminder
 * sheet. A new item is stored one step before the date entered, so that the due check, which steps
 * forward from the stored date, meets the entered date first; many expected values follow from
 * this. Window tests drive real controls with clicks and keys, then send the deferred deletes
 * themselves, because no event loop runs to do it. The clock is pinned, and tests that need
 * another day pin it again, as both captions and due dates depend on today.
 */
#include "editors/RecurringItem.h"
#include "editors/ui/WinAlertRecur.h"
#include "editors/ui/WinEditRecurringItem.h"

#include "RecurringFixture.h"

#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/moneyfield.h"
#include "data/LedgerRemovals.h"
#include "format/ModCurrency.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace RecurringItem;

namespace {

// Adds to the fixture a set of entries that saves without complaint, and helpers that work the
// editor and the reminder sheet as a user would.
class RecurringItemTest : public RecurringFixture {
protected:
    // Tests change one or two of these entries, so that a refusal can only come from what they
    // changed. The payee is left unset, and as a new item the date is stored as 2027-02-15.
    Entries valid() {
        Entries e;
        e.from = bank;
        e.to = rent;
        e.amount = "25.00";
        e.memo = "Lease";
        e.date = "3/15/2027";
        e.count = "1";
        e.unit = Months;
        return e;
    }
    // The editor the opener shows for an item (-1 a new one).
    static QPointer<WinEditRecurringItem> opened(qint64 id) {
        // The opener hands back no window, so the editor is looked up among the top-level widgets.
        // The first visible one is taken, so a test has to close or save one editor before it
        // opens the next.
        Globals::EditRecurringTransaction(id);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<WinEditRecurringItem*>(w); e && e->isVisible())
                return e;
        return nullptr;
    }
    // Select all makes the typed text replace the old one. Real key events also pass through the
    // field's own key handling, which setText would skip.
    static void type(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    // A new item from Checking to Rent typed into the editor, and OK; the
    // editor, still open when the save was refused.
    QPointer<WinEditRecurringItem> typeNew(const QString& date, const QString& count, int unit) {
        QPointer<WinEditRecurringItem> editor = opened(-1);
        if (!editor)
            return editor;
        // Key events and focus need an active window, and nothing else activates one when the
        // tests run offscreen.
        QApplication::setActiveWindow(editor);
        editor->CombAccountFrom->setCurrentIndex(editor->CombAccountFrom->findText("Checking"));
        editor->CombAccountTo->setCurrentIndex(editor->CombAccountTo->findText("Rent"));
        type(editor->EditField1, "31.00");
        type(editor->EditField11, date);
        type(editor->EditField111, count);
        editor->PopupMenu4->setCurrentIndex(unit);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        // A closed editor is only marked for deletion. Sending the deferred deletes here destroys
        // it at once and clears the QPointer, which is how callers tell a saved editor from a
        // refused one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor;
    }
    // The dates the due check lists in the reminder sheet, which it leaves
    // open.
    static QStringList dueDates() {
        ModDataDoers::CheckForRecurred(true, true);
        QStringList dates;
        // When nothing is due there is no sheet to read, and the list stays empty. The first
        // column holds the date.
        if (WinAlertRecur* sheet = recurReminderWindow().current())
            for (int i = 0; i < sheet->ListBox1->ListCount(); ++i)
                dates << sheet->ListBox1->Cell(i, 0);
        return dates;
    }
    // Puts the sheet off without entering anything and destroys it, so the next due check starts
    // with a sheet of its own.
    static void later() {
        if (WinAlertRecur* sheet = recurReminderWindow().current())
            QTest::mouseClick(sheet->PushButton2, Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs before the base fixture's destructor, so a sheet left open by a test goes away while
    // the company file still exists.
    ~RecurringItemTest() override {
        if (WinAlertRecur* sheet = recurReminderWindow().current())
            delete sheet;
    }

    QStringList stored() {
        return rows("SELECT AccountFrom, AccountTo, Payee, LastRecur, RecurInterval, RecurValue, Amount, Currency, Memo "
                    "FROM RecurringTransactions ORDER BY ID");
    }
};

// ---- loading ------------------------------------------------------------------------

TEST_F(RecurringItemTest, NewItemDefaultsFollowThePinnedClock) {
    // The pinned day is 3/20/2027, and a new item starts one week later, on 3/27/2027.
    const Loaded item = load(-1);
    EXPECT_EQ(item.status, Loaded::NewItem);
    EXPECT_EQ(item.date, "3/27/2027");
    EXPECT_EQ(item.count, "1");
    EXPECT_EQ(item.unit, Months);
    EXPECT_EQ(item.caption, "Initial Date:");
    EXPECT_TRUE(item.amount.isEmpty());
    EXPECT_TRUE(item.memo.isEmpty());
    EXPECT_EQ(item.from, 0);
    EXPECT_EQ(item.payee, 0);
}

TEST_F(RecurringItemTest, StoredItemsShowTheirDateUnderTheRightCaption) {
    // The caption depends on the day and not on the time. The clock stands at 10:30, yet both
    // 00:00 and 23:59 of the same day read "Initial Date:"; only an earlier day reads "Last
    // Recur:".
    struct Case {
        QVariant lastRecur;
        QString caption;
        QString date;
    } cases[] = {
        {"2027-03-19 00:00:00", "Last Recur:", "3/19/2027"},    // yesterday
        {"2027-03-20 00:00:00", "Initial Date:", "3/20/2027"},  // today at 00:00
        {"2027-03-20 23:59:00", "Initial Date:", "3/20/2027"},  // today at 23:59
        {"2027-06-01 00:00:00", "Initial Date:", "6/1/2027"},   // later
        {QVariant(), "Initial Date:", "3/20/2027"},             // none: now
    };
    for (const Case& c : cases) {
        // The local name is already in scope within its own initializer, so the fixture's helper
        // has to be reached through this.
        const Loaded item = load(this->item(c.lastRecur));
        EXPECT_EQ(item.status, Loaded::Stored);
        EXPECT_EQ(item.caption, c.caption) << c.lastRecur.toString().toStdString();
        EXPECT_EQ(item.date, c.date) << c.lastRecur.toString().toStdString();
    }
}

TEST_F(RecurringItemTest, OddStoredValuesFallBack) {
    struct Case {
        // Stored intervals 0, 1 and 2 are years, months and days. Any value outside them, tried
        // here with 3 and -1, is shown as months.
        int interval;
        int unit;
    } cases[] = {{3, Months}, {-1, Months}, {0, Years}, {2, Days}};
    for (const Case& c : cases)
        EXPECT_EQ(load(item("2027-01-01 00:00:00", c.interval, 4)).unit, c.unit) << c.interval;

    // Loading does not judge the accounts: 9999 belongs to no account and is still passed on as
    // stored, without a message. Leaving it unselected is up to the window.
    const Loaded odd = load(item("2027-01-01 00:00:00", 1, 4, -12.5, 0, 9999, rent, "Gone"));
    EXPECT_EQ(odd.amount, "-12.50");
    EXPECT_EQ(odd.count, "4");
    EXPECT_EQ(odd.memo, "Gone");
    EXPECT_EQ(odd.payee, 0);
    EXPECT_EQ(odd.from, 9999);
    EXPECT_TRUE(ui.messages().isEmpty());

    // A missing row is the one case here that speaks up, and it tells the window not to fill its
    // pickers.
    const Loaded missing = load(4242);
    EXPECT_EQ(missing.status, Loaded::Missing);
    EXPECT_FALSE(missing.fillsPickers());
    EXPECT_EQ(ui.messages(), QStringList{"This Recurring Transaction could not be found in the database!"});
}

// The window over a loaded item: the pickers list everything and select
// only what exists.
TEST_F(RecurringItemTest, EditorShowsTheItemInItsControls) {
    const qint64 id = item("2027-01-01 00:00:00", 7, 2, 40, 0, 9999, rent);
    WinEditRecurringItem editor;
    // The ID has to be set before loadinitem, which reads it to decide what to load.
    editor.myrecurID = int(id);
    editor.loadinitem();
    EXPECT_EQ(editor.CombAccountFrom->count(), 3);
    // Account 9999 does not exist, so nothing is selected, rather than the first account in the
    // list, which a save would then store. The interval of 7 falls back to months below.
    EXPECT_EQ(editor.CombAccountFrom->currentIndex(), -1);
    EXPECT_TRUE(editor.CombAccountFrom->currentText().isEmpty());
    EXPECT_EQ(editor.CombAccountTo->currentText(), "Rent");
    EXPECT_EQ(editor.CombPayee->count(), 1);
    EXPECT_EQ(editor.CombPayee->currentIndex(), -1);
    EXPECT_EQ(editor.PopupMenu4->currentIndex(), Months);
    EXPECT_EQ(editor.EditField1->text(), "40.00");
    EXPECT_EQ(editor.EditField111->text(), "2");
    EXPECT_EQ(editor.StaticText6->text(), "Last Recur:");

    // With no row behind it, the window keeps its pickers empty and its other controls as they
    // were built: the unit stays on its first entry, years, and the caption stays "Initial Date:".
    WinEditRecurringItem blank;
    blank.myrecurID = 4242;
    blank.loadinitem();
    EXPECT_EQ(blank.CombAccountFrom->count(), 0);
    EXPECT_EQ(blank.CombPayee->count(), 0);
    EXPECT_EQ(blank.PopupMenu4->currentIndex(), Years);
    EXPECT_EQ(blank.StaticText6->text(), "Initial Date:");
}

TEST_F(RecurringItemTest, TheOpenerShowsANewSheetEachTimeAndCancelWritesNothing) {
    // Two calls must give two separate sheets, not one raised twice. Both are then closed in
    // different ways, one by Cancel and one by the window's close, and neither may store a row.
    Globals::EditRecurringTransaction(-1);
    Globals::EditRecurringTransaction(-1);
    QList<WinEditRecurringItem*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<WinEditRecurringItem*>(w); e && e->isVisible())
            open << e;
    ASSERT_EQ(open.size(), 2);
    QPointer<WinEditRecurringItem> first = open.first();
    EXPECT_EQ(first->EditField11->text(), "3/27/2027");
    EXPECT_EQ(first->PopupMenu4->currentText(), "Months");
    EXPECT_EQ(first->CombAccountTo->count(), 3);
    EXPECT_TRUE(first->EditField1->isthisamoneyfield);
    EXPECT_TRUE(first->grab().toImage().save(picturePath("WinEditRecurringItem.png")));
    first->EditField2->setText("typed");
    first->PushButton2->click();
    open.last()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Shows that a cancelled sheet destroys itself and does not stay behind hidden.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(count("RecurringTransactions"), 0);
}

// ---- saving -------------------------------------------------------------------------

TEST_F(RecurringItemTest, ChecksRunInOrderAndWriteNothing) {
    // The order is proved by entries that are wrong in more than one way: the rows with "junk" as
    // the date fail on their accounts first, and only the row with good accounts reaches the
    // message about the date. Count and amount have empty defaults, so most rows can leave them
    // out.
    struct Case {
        const char* name;
        std::optional<qint64> from, to;
        QString date;
        SaveResult result;
        QString message;
        QString count{};
        QString amount{};
    } cases[] = {
        {"no accounts, bad date", std::nullopt, std::nullopt, "junk", SaveResult::Refused,
         "You must first select an Account To and an Account From."},
        {"one account", bank, std::nullopt, "3/15/2027", SaveResult::Refused,
         "You must first select an Account To and an Account From."},
        {"same account", sales, sales, "junk", SaveResult::Refused,
         "You cannot create a transaction from an Account to itself.\r\rPlease select a different Account To or "
         "Account From."},
        {"expense to income", rent, sales, "junk", SaveResult::Refused,
         "The Account To and Account From are not compatible Dorivori!\r\rPlease select a different Account To or "
         "Account From. Expense Dorivori and Income Dorivori, for example, are not compatible."},
        {"bad date", bank, rent, "junk", SaveResult::DateRefused,
         "The Date format is not compatible with your system setup. Please try entering another date."},
        // A count or an amount that does not read is refused, never cut or
        // stored as 0.
        {"count with a fraction", bank, rent, "3/15/2027", SaveResult::Refused,
         "The number 1.5 is not a whole number.", "1.5"},
        {"count too large", bank, rent, "3/15/2027", SaveResult::Refused,
         "The number 2147483648 is too large. A number here can be at most 2,147,483,647.", "2147483648"},
        {"amount too large", bank, rent, "3/15/2027", SaveResult::Refused,
         "The number 1000000000000000000000000000000 is too large. A number here can be at most 999,999,999,999.99.",
         "1", "1000000000000000000000000000000"},
        {"amount with an exponent", bank, rent, "3/15/2027", SaveResult::Refused,
         "\"1e30\" cannot be read as a number.", "1", "1e30"},
        {"amount no number", bank, rent, "3/15/2027", SaveResult::Refused, "\"lots\" cannot be read as a number.",
         "1", "lots"},
    };
    for (const Case& c : cases) {
        ui.shown.clear();
        Entries e = valid();
        e.from = c.from;
        e.to = c.to;
        e.date = c.date;
        // An empty count or amount in the table means that the valid entry stays, not that an
        // empty text is tried.
        if (!c.count.isEmpty())
            e.count = c.count;
        if (!c.amount.isEmpty())
            e.amount = c.amount;
        EXPECT_EQ(save(-1, e), c.result) << c.name;
        EXPECT_EQ(ui.messages(), QStringList{c.message}) << c.name;
        EXPECT_EQ(count("RecurringTransactions"), 0) << c.name;
    }
}

TEST_F(RecurringItemTest, ANewItemStoresOneStepBeforeTheEnteredDate) {
    // One step back from 1/5/2027 with 10 days is 2026-12-26, across the turn of the year. One
    // month back from 3/31/2027 would be 31 February, so the 28th is stored.
    struct Case {
        QString count;
        int unit;
        QString date;
        QString lastRecur;
        QString recurValue;
    } cases[] = {
        {"1", Months, "3/15/2027", "2027-02-15 00:00:00", "1"},
        {"2", Years, "1/1/2027", "2025-01-01 00:00:00", "2"},
        {"10", Days, "1/5/2027", "2026-12-26 00:00:00", "10"},
        // February lacks the day: its last day, and the item keeps the 31st.
        {"1", Months, "3/31/2027", "2027-02-28 00:00:00", "1"},
    };
    for (const Case& c : cases) {
        // The table is emptied for each case, because the check expects exactly one row.
        db().execute("DELETE FROM RecurringTransactions");
        commit();
        Entries e = valid();
        e.count = c.count;
        e.unit = c.unit;
        e.date = c.date;
        ASSERT_EQ(save(-1, e), SaveResult::Saved) << c.date.toStdString();
        EXPECT_EQ(rows("SELECT LastRecur, RecurValue, RecurInterval FROM RecurringTransactions"),
                  QStringList{c.lastRecur + "|" + c.recurValue + "|" + QString::number(c.unit)})
            << c.count.toStdString() << " " << c.date.toStdString();
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(RecurringItemTest, SavedRowsAreCommittedWithThePayeeRule) {
    // A new item without a payee stores none; one with a payee stores it.
    ASSERT_EQ(save(-1, valid()), SaveResult::Saved);
    Entries withPayee = valid();
    withPayee.payee = person;
    withPayee.amount = "1,234.50";
    ASSERT_EQ(save(-1, withPayee), SaveResult::Saved);
    // A second connection sees committed rows only, so the count of 2 proves that the saves did
    // not leave their rows in an open transaction.
    db::Database other;
    ASSERT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM RecurringTransactions").toInt(), 2);
    // The amounts are stored as numbers, so "25.00" reads back as 25 and "1,234.50" as 1234.5. The
    // currency of a new item stays NULL.
    EXPECT_EQ(stored(), (QStringList{
                            QString("%1|%2|NULL|2027-02-15 00:00:00|1|1|25|NULL|Lease").arg(bank).arg(rent),
                            QString("%1|%2|%3|2027-02-15 00:00:00|1|1|1234.5|NULL|Lease").arg(bank).arg(rent).arg(person),
                        }));

    // An edited item keeps the typed date and its payee, and takes the
    // default currency.
    const qint64 id = item("2026-11-02 00:00:00", 2, 3, 9, person);
    // These entries carry no payee, yet the row must keep the one it was stored with.
    Entries edited = valid();
    // An edit does not step back: 11/2/2026 is stored as that very day, while a new item with the
    // same date would be stored earlier.
    edited.date = "11/2/2026";
    edited.count = "3";
    edited.unit = Days;
    edited.memo = "Edited";
    ASSERT_EQ(save(id, edited), SaveResult::Saved);
    EXPECT_EQ(rows("SELECT Payee, LastRecur, RecurValue, RecurInterval, Amount, Currency, Memo FROM "
                   "RecurringTransactions WHERE ID = ?",
                   {id}),
              QStringList{QString("%1|2026-11-02 00:00:00|3|2|25|%2|Edited").arg(person).arg(ModCurrency::defaultcurrency())});
    // Still only Ann, so no save has added a person along the way.
    EXPECT_EQ(count("People"), 1);
}

TEST_F(RecurringItemTest, AFailedWriteIsReportedAndLeavesNothing) {
    const qint64 id = item("2026-11-02 00:00:00");
    // A new item is inserted and a stored one updated, so each path needs its own trigger. FAIL
    // stops the statement but leaves the transaction open in SQLite, so it is up to save to roll
    // back, which the inTransaction check confirms.
    db().execute("CREATE TRIGGER refuse_insert BEFORE INSERT ON RecurringTransactions BEGIN "
                 "SELECT RAISE(FAIL, 'refused'); END");
    db().execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON RecurringTransactions BEGIN "
                 "SELECT RAISE(FAIL, 'refused'); END");
    // Committed, as a rollback by the failing save would otherwise take the triggers away before
    // the second target is tried.
    commit();
    const QStringList before = stored();
    for (qint64 target : {qint64(-1), id}) {
        ui.shown.clear();
        EXPECT_EQ(save(target, valid()), SaveResult::Failed);
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().first().startsWith("Database Error: ")) << ui.messages().first().toStdString();
        EXPECT_TRUE(ui.messages().first().contains("refused"));
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(RecurringItemTest, AStoredRowThatIsGoneWritesNothing) {
    const qint64 id = item("2026-11-02 00:00:00");
    db().execute("DELETE FROM RecurringTransactions");
    commit();
    // An update that matches no row is not an error in SQL, so the save has to notice the missing
    // row itself. It must neither report success nor add the item again as a new one.
    EXPECT_EQ(save(id, valid()), SaveResult::Refused);
    EXPECT_EQ(ui.messages(), QStringList{"This Recurring Transaction could not be found in the database!"});
    EXPECT_EQ(count("RecurringTransactions"), 0);
    EXPECT_FALSE(db().inTransaction());
}

// The sheet stays open with the entries after a refusal and closes after a
// save.
TEST_F(RecurringItemTest, TheSheetClosesOnlyAfterASave) {
    // Created on the heap because a saved sheet is deleted through its deferred delete. A sheet on
    // the stack must not reach a successful save for that reason.
    auto* editor = new WinEditRecurringItem;
    QPointer<WinEditRecurringItem> guard = editor;
    editor->myrecurID = -1;
    editor->loadinitem();
    editor->show();
    editor->EditField11->setText("junk");
    editor->CombAccountFrom->setCurrentIndex(editor->CombAccountFrom->findText("Checking"));
    editor->CombAccountTo->setCurrentIndex(editor->CombAccountTo->findText("Rent"));
    editor->PushButton1->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->EditField11->text(), "junk");
    // The same sheet is corrected and accepted, so a refusal leaves it fully usable. One month
    // back from 4/1/2027 gives the stored 2027-03-01.
    editor->EditField11->setText("4/1/2027");
    editor->PushButton1->click();
    EXPECT_FALSE(editor->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(rows("SELECT LastRecur FROM RecurringTransactions"), QStringList{"2027-03-01 00:00:00"});
}

// A count the schedule would never step by is refused at OK, by Return or
// a click, with a word naming the field and what it takes; the sheet stays
// open as typed and the stored item keeps its count.
TEST_F(RecurringItemTest, ACountBelowOneIsRefusedAndTheStoredItemKept) {
    const qint64 id = item(QVariant("2027-02-15 00:00:00"), Months, 2);
    const QStringList before = stored();
    // Return in the field and a click on OK are tried separately, since they reach the save by
    // different ways and both must be refused.
    for (const bool byReturn : {true, false}) {
        for (const QString typed : {"-3", "0"}) {
            SCOPED_TRACE(typed.toStdString());
            ui.shown.clear();
            Globals::EditRecurringTransaction(id);
            QPointer<WinEditRecurringItem> editor;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = qobject_cast<WinEditRecurringItem*>(w); e && e->isVisible())
                    editor = e;
            ASSERT_TRUE(editor);
            QApplication::setActiveWindow(editor);
            // Confirms that the stored count was loaded, so the text found after the refusal can
            // only be the one typed here.
            ASSERT_EQ(editor->EditField111->text(), "2");
            QTest::mouseClick(editor->EditField111, Qt::LeftButton);
            QTest::keyClick(editor->EditField111, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor->EditField111, typed);
            if (byReturn)
                QTest::keyClick(editor->EditField111, Qt::Key_Return);
            else
                QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
            // Exactly one message: Return must not lead to a second save attempt and a repeated
            // refusal.
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.shown[0].text, "The number " + typed + " is too small. A number here must be at least 1.");
            EXPECT_EQ(ui.shown[0].explanation,
                      "The number of years, months or days takes a whole number from 1 to 2,147,483,647.");
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->EditField111->text(), typed);
            EXPECT_EQ(stored(), before);
            // Cancelled and destroyed in every pass, because the search above would otherwise find
            // an old editor still visible.
            QTest::mouseClick(editor->PushButton2, Qt::LeftButton);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(editor.isNull());
        }
    }
}

// An item entered for a day some months lack falls on that day where the
// month has it and on the month's last day where it does not: first on the
// entered date, then once in every later month or year, never in the month
// after.
TEST_F(RecurringItemTest, AnItemFallsOnItsDateAndOnceInEveryPeriod) {
    // Pinned anew on 16 December, which bounds the lists below: an occurrence on 12/28, 12/30 or
    // 12/31/2026 is not due yet, so the monthly lists end in November.
    PinnedClock today(2026, 12, 16, 10);
    struct Case {
        QString date;
        int unit;
        QStringList due;
    } cases[] = {
        {"3/31/2026", Months,
         {"3/31/2026", "4/30/2026", "5/31/2026", "6/30/2026", "7/31/2026", "8/31/2026", "9/30/2026", "10/31/2026",
          "11/30/2026"}},
        {"8/31/2026", Months, {"8/31/2026", "9/30/2026", "10/31/2026", "11/30/2026"}},
        {"2/29/2024", Years, {"2/29/2024", "2/28/2025", "2/28/2026"}},
        // A 30th stays a 30th where the month has one, and a 28th the 28th
        // after a February that ends on it.
        {"5/30/2026", Months,
         {"5/30/2026", "6/30/2026", "7/30/2026", "8/30/2026", "9/30/2026", "10/30/2026", "11/30/2026"}},
        {"3/28/2026", Months,
         {"3/28/2026", "4/28/2026", "5/28/2026", "6/28/2026", "7/28/2026", "8/28/2026", "9/28/2026", "10/28/2026",
          "11/28/2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        db().execute("DELETE FROM RecurringTransactions");
        commit();
        const QPointer<WinEditRecurringItem> editor = typeNew(c.date, "1", c.unit);
        // The editor is gone only if the save was accepted, so a refusal shows up here and not as
        // a puzzling list of dates.
        EXPECT_TRUE(editor.isNull());
        EXPECT_TRUE(ui.shown.isEmpty());
        // For 8/31/2026 the stored date is 7/31, and the steps give 8/31, 9/30, 10/31 and 11/30.
        // After the short September, October must return to the 31st, which stepping from the 30th
        // alone would miss.
        EXPECT_EQ(dueDates(), c.due);
        later();
    }
}

// The item keeps its day when its occurrences are entered and when it is
// opened and saved again: a month's end entered on 30 November is due on 31
// December.
TEST_F(RecurringItemTest, AMonthsEndStaysAMonthsEndAfterCreateAndAReopen) {
    PinnedClock today(2026, 12, 16, 10);
    ASSERT_TRUE(typeNew("8/31/2026", "1", Months).isNull());
    // The sheet has to be open for the click that follows, and the four dates become the four
    // transactions counted below.
    ASSERT_EQ(dueDates().size(), 4);
    QTest::mouseClick(recurReminderWindow().current()->PushButton1, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 id = db().scalar("SELECT ID FROM RecurringTransactions").toLongLong();
    // Entering the occurrences moves the stored date to the last one entered. It now reads the
    // 30th, so this date by itself no longer tells that the item falls on the 31st.
    EXPECT_EQ(lastRecur(id), "2026-11-30 00:00:00");
    EXPECT_EQ(count("Transactions"), 4);

    QPointer<WinEditRecurringItem> editor = opened(id);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->StaticText6->text(), "Last Recur:");
    EXPECT_EQ(editor->EditField11->text(), "11/30/2026");
    // Saved without a change. This must not turn the item into one for the 30th, although
    // 11/30/2026 is the date the field shows.
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());

    // Moved past the end of February, so that a long month, another long one and a short one are
    // all due. The first being 12/31 and not 12/30 shows that the day was kept.
    Clock::pin(QDateTime(QDate(2027, 3, 2), QTime(10, 0)));
    EXPECT_EQ(dueDates(), (QStringList{"12/31/2026", "1/31/2027", "2/28/2027"}));
}

// A new item is stored one step before its date; a count that would step
// it before the dates the program reads is refused with a word naming what
// the field takes there, and the largest one taken keeps the date through a
// reopen.
TEST_F(RecurringItemTest, ACountThatWouldStepBeforeTheDatesReadIsRefused) {
    PinnedClock today(2026, 12, 16, 10);
    // The earliest date read is 1/1/1500, which sets each limit. From 12/23/2026, 526 years back
    // is 12/23/1500 and 527 would be in 1499; 6,323 months back is 1/23/1500; 192,474 days back is
    // 1/1/1500 itself.
    struct Case {
        QString count;
        int unit;
        QString text;
        QString explanation;
    } cases[] = {
        {"2147483647", Years, "The number 2147483647 is too large. A number here can be at most 526.",
         "The number of years before 12/23/2026 takes a whole number from 1 to 526."},
        {"2100", Years, "The number 2100 is too large. A number here can be at most 526.",
         "The number of years before 12/23/2026 takes a whole number from 1 to 526."},
        {"2147483647", Months, "The number 2147483647 is too large. A number here can be at most 6,323.",
         "The number of months before 12/23/2026 takes a whole number from 1 to 6,323."},
        {"2147483647", Days, "The number 2147483647 is too large. A number here can be at most 192,474.",
         "The number of days before 12/23/2026 takes a whole number from 1 to 192,474."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.count + " " + QString::number(c.unit)).toStdString());
        ui.shown.clear();
        QPointer<WinEditRecurringItem> editor = typeNew("12/23/2026", c.count, c.unit);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].text, c.text);
        EXPECT_EQ(ui.shown[0].explanation, c.explanation);
        // The refusal comes before anything is written, and the sheet is then cancelled so that
        // the next case opens its own.
        EXPECT_EQ(count("RecurringTransactions"), 0);
        QTest::mouseClick(editor->PushButton2, Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ui.shown.clear();
    // The largest count allowed is accepted, and 2026 - 526 gives the stored year 1500.
    ASSERT_TRUE(typeNew("12/23/2026", "526", Years).isNull());
    const qint64 id = db().scalar("SELECT ID FROM RecurringTransactions").toLongLong();
    EXPECT_EQ(lastRecur(id), "1500-12-23 00:00:00");
    QPointer<WinEditRecurringItem> editor = opened(id);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->EditField11->text(), "12/23/1500");
    // A reopened item is not stepped back again, so the date at the edge is saved as it stands and
    // raises no message.
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(lastRecur(id), "1500-12-23 00:00:00");
    // The next step from 12/23/1500 is 12/23/2026, a week after the pinned day, so nothing is due
    // until the clock is moved to that date.
    EXPECT_TRUE(dueDates().isEmpty());
    Clock::pin(QDateTime(QDate(2026, 12, 23), QTime(10, 0)));
    EXPECT_EQ(dueDates(), QStringList{"12/23/2026"});
}

// A date no step of any count leaves room before is refused naming the date
// (never as a count too large for a largest of 0); the day after the first
// step from the first date read is taken.
TEST_F(RecurringItemTest, ADateWithNoRoomForAStepBackIsRefusedAsTooEarly) {
    PinnedClock today(2026, 12, 16, 10);
    // One step back from each date lands in 1499: on 12/31 in all three cases. The earliest date
    // depends on the unit: one day, one month or one year after 1/1/1500.
    struct Case {
        const char* date;
        int unit;
        const char* earliest;
    } cases[] = {{"1/1/1500", Days, "1/2/1500"}, {"1/31/1500", Months, "2/1/1500"}, {"12/31/1500", Years, "1/1/1501"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        ui.shown.clear();
        QPointer<WinEditRecurringItem> editor = typeNew(c.date, "1", c.unit);
        ASSERT_TRUE(editor);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("The date %1 is too early.").arg(c.date));
        EXPECT_EQ(ui.shown[0].explanation,
                  QStringLiteral("A new item is kept one step before its date, and no date before 1/1/1500 is read: "
                                 "the date takes a day from %1 on.")
                      .arg(c.earliest));
        EXPECT_EQ(count("RecurringTransactions"), 0);
        QTest::mouseClick(editor->PushButton2, Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui.shown.clear();
    // One day back is 1/1/1500, the first date that is read, so the limit itself is allowed.
    EXPECT_TRUE(typeNew("1/2/1500", "1", Days).isNull());
    EXPECT_TRUE(ui.shown.isEmpty());
}

// An account or payee chosen in the sheet and deleted elsewhere before OK is
// no account or person to store: the sheet stays as typed and says which.
TEST_F(RecurringItemTest, WhatWasDeletedUnderTheSheetIsNotStored) {
    // The removal is kept as a function, so that it can run after the sheet has been filled and
    // its choices made.
    struct Case {
        const char* name;
        const char* to;
        std::function<void()> remove;
        const char* told;
    };
    // The cases share one company and run in this order. The first removes Rent, so the second has
    // to use Sales as its To account; otherwise the missing account would be met again.
    const Case cases[] = {
        {"the To account", "Rent", [&] { ASSERT_TRUE(Globals::RemoveAccount(rent)); }, "The account \"Rent\""},
        {"the payee", "Sales", [&] { ASSERT_TRUE(Globals::RemovePerson(person)); }, "The person \"Ann Lee\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinEditRecurringItem editor;
        editor.myrecurID = -1;
        editor.loadinitem();
        editor.show();
        editor.CombAccountFrom->setCurrentIndex(editor.CombAccountFrom->findText("Checking"));
        editor.CombAccountTo->setCurrentIndex(editor.CombAccountTo->findText(QString::fromUtf8(c.to)));
        editor.CombPayee->setCurrentIndex(editor.CombPayee->findText("Ann Lee"));
        // Runs while the pickers still list what it removes, which is how the sheet comes to hold
        // a stale choice.
        c.remove();
        // Cleared after the removal, so that the single message counted below is the one from OK.
        ui.shown.clear();
        QTest::mouseClick(editor.PushButton1, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
        ASSERT_EQ(ui.messages().size(), 1);
        // Only the start is compared: it names the kind of record and the name chosen in the
        // sheet, which has to be given although the record itself is gone.
        EXPECT_TRUE(ui.messages().first().startsWith(QString::fromUtf8(c.told) + " no longer exists"))
            << ui.messages().first().toStdString();
        EXPECT_EQ(count("RecurringTransactions"), 0);
    }
}

TEST_F(RecurringItemTest, AFailedWriteKeepsTheSheetAndItsEntries) {
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON RecurringTransactions BEGIN SELECT RAISE(FAIL, 'refused'); END");
    // The trigger must be final before the save, or its rollback would remove the refusal as well.
    commit();
    WinEditRecurringItem editor;
    editor.myrecurID = -1;
    editor.loadinitem();
    editor.show();
    editor.CombAccountFrom->setCurrentIndex(editor.CombAccountFrom->findText("Checking"));
    editor.CombAccountTo->setCurrentIndex(editor.CombAccountTo->findText("Rent"));
    editor.EditField2->setText("Kept");
    editor.PushButton1->click();
    EXPECT_TRUE(editor.isVisible());
    // A failure in the database is treated like a refused entry: the sheet stays with what was
    // typed, so the user can try again without entering it anew.
    EXPECT_EQ(editor.EditField2->text(), "Kept");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Database Error: "));
    EXPECT_EQ(count("RecurringTransactions"), 0);
}

}  // namespace
