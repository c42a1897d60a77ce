#include "editors/RecurringItem.h"
#include "editors/ui/WinEditRecurringItem.h"

#include "RecurringFixture.h"

#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "data/LedgerRemovals.h"
#include "format/ModCurrency.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace RecurringItem;

namespace {

class RecurringItemTest : public RecurringFixture {
protected:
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
    QStringList stored() {
        return rows("SELECT AccountFrom, AccountTo, Payee, LastRecur, RecurInterval, RecurValue, Amount, Currency, Memo "
                    "FROM RecurringTransactions ORDER BY ID");
    }
};

// ---- loading ------------------------------------------------------------------------

TEST_F(RecurringItemTest, NewItemDefaultsFollowThePinnedClock) {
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
        const Loaded item = load(this->item(c.lastRecur));
        EXPECT_EQ(item.status, Loaded::Stored);
        EXPECT_EQ(item.caption, c.caption) << c.lastRecur.toString().toStdString();
        EXPECT_EQ(item.date, c.date) << c.lastRecur.toString().toStdString();
    }
}

TEST_F(RecurringItemTest, OddStoredValuesFallBack) {
    struct Case {
        int interval;
        int unit;
    } cases[] = {{3, Months}, {-1, Months}, {0, Years}, {2, Days}};
    for (const Case& c : cases)
        EXPECT_EQ(load(item("2027-01-01 00:00:00", c.interval, 4)).unit, c.unit) << c.interval;

    const Loaded odd = load(item("2027-01-01 00:00:00", 1, 4, -12.5, 0, 9999, rent, "Gone"));
    EXPECT_EQ(odd.amount, "-12.50");
    EXPECT_EQ(odd.count, "4");
    EXPECT_EQ(odd.memo, "Gone");
    EXPECT_EQ(odd.payee, 0);
    EXPECT_EQ(odd.from, 9999);
    EXPECT_TRUE(ui.messages().isEmpty());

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
    editor.myrecurID = int(id);
    editor.loadinitem();
    EXPECT_EQ(editor.CombAccountFrom->count(), 3);
    EXPECT_EQ(editor.CombAccountFrom->currentIndex(), -1);
    EXPECT_TRUE(editor.CombAccountFrom->currentText().isEmpty());
    EXPECT_EQ(editor.CombAccountTo->currentText(), "Rent");
    EXPECT_EQ(editor.CombPayee->count(), 1);
    EXPECT_EQ(editor.CombPayee->currentIndex(), -1);
    EXPECT_EQ(editor.PopupMenu4->currentIndex(), Months);
    EXPECT_EQ(editor.EditField1->text(), "40.00");
    EXPECT_EQ(editor.EditField111->text(), "2");
    EXPECT_EQ(editor.StaticText6->text(), "Last Recur:");

    WinEditRecurringItem blank;
    blank.myrecurID = 4242;
    blank.loadinitem();
    EXPECT_EQ(blank.CombAccountFrom->count(), 0);
    EXPECT_EQ(blank.CombPayee->count(), 0);
    EXPECT_EQ(blank.PopupMenu4->currentIndex(), Years);
    EXPECT_EQ(blank.StaticText6->text(), "Initial Date:");
}

TEST_F(RecurringItemTest, TheOpenerShowsANewSheetEachTimeAndCancelWritesNothing) {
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
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(count("RecurringTransactions"), 0);
}

// ---- saving -------------------------------------------------------------------------

TEST_F(RecurringItemTest, ChecksRunInOrderAndWriteNothing) {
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
        // The day February lacks carries into March, as the due check's steps do.
        {"1", Months, "3/31/2027", "2027-03-03 00:00:00", "1"},
    };
    for (const Case& c : cases) {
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
    db::Database other;
    ASSERT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM RecurringTransactions").toInt(), 2);
    EXPECT_EQ(stored(), (QStringList{
                            QString("%1|%2|NULL|2027-02-15 00:00:00|1|1|25|NULL|Lease").arg(bank).arg(rent),
                            QString("%1|%2|%3|2027-02-15 00:00:00|1|1|1234.5|NULL|Lease").arg(bank).arg(rent).arg(person),
                        }));

    // An edited item keeps the typed date and its payee, and takes the
    // default currency.
    const qint64 id = item("2026-11-02 00:00:00", 2, 3, 9, person);
    Entries edited = valid();
    edited.date = "11/2/2026";
    edited.count = "3";
    edited.unit = Days;
    edited.memo = "Edited";
    ASSERT_EQ(save(id, edited), SaveResult::Saved);
    EXPECT_EQ(rows("SELECT Payee, LastRecur, RecurValue, RecurInterval, Amount, Currency, Memo FROM "
                   "RecurringTransactions WHERE ID = ?",
                   {id}),
              QStringList{QString("%1|2026-11-02 00:00:00|3|2|25|%2|Edited").arg(person).arg(ModCurrency::defaultcurrency())});
    EXPECT_EQ(count("People"), 1);
}

TEST_F(RecurringItemTest, AFailedWriteIsReportedAndLeavesNothing) {
    const qint64 id = item("2026-11-02 00:00:00");
    db().execute("CREATE TRIGGER refuse_insert BEFORE INSERT ON RecurringTransactions BEGIN "
                 "SELECT RAISE(FAIL, 'refused'); END");
    db().execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON RecurringTransactions BEGIN "
                 "SELECT RAISE(FAIL, 'refused'); END");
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
    EXPECT_EQ(save(id, valid()), SaveResult::Refused);
    EXPECT_EQ(ui.messages(), QStringList{"This Recurring Transaction could not be found in the database!"});
    EXPECT_EQ(count("RecurringTransactions"), 0);
    EXPECT_FALSE(db().inTransaction());
}

// The sheet stays open with the entries after a refusal and closes after a
// save.
TEST_F(RecurringItemTest, TheSheetClosesOnlyAfterASave) {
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
            ASSERT_EQ(editor->EditField111->text(), "2");
            QTest::mouseClick(editor->EditField111, Qt::LeftButton);
            QTest::keyClick(editor->EditField111, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor->EditField111, typed);
            if (byReturn)
                QTest::keyClick(editor->EditField111, Qt::Key_Return);
            else
                QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.shown[0].text, "The number " + typed + " is too small. A number here must be at least 1.");
            EXPECT_EQ(ui.shown[0].explanation,
                      "The number of years, months or days takes a whole number from 1 to 2,147,483,647.");
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->EditField111->text(), typed);
            EXPECT_EQ(stored(), before);
            QTest::mouseClick(editor->PushButton2, Qt::LeftButton);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(editor.isNull());
        }
    }
}

// An account or payee chosen in the sheet and deleted elsewhere before OK is
// no account or person to store: the sheet stays as typed and says which.
TEST_F(RecurringItemTest, WhatWasDeletedUnderTheSheetIsNotStored) {
    struct Case {
        const char* name;
        const char* to;
        std::function<void()> remove;
        const char* told;
    };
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
        c.remove();
        ui.shown.clear();
        QTest::mouseClick(editor.PushButton1, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().first().startsWith(QString::fromUtf8(c.told) + " no longer exists"))
            << ui.messages().first().toStdString();
        EXPECT_EQ(count("RecurringTransactions"), 0);
    }
}

TEST_F(RecurringItemTest, AFailedWriteKeepsTheSheetAndItsEntries) {
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON RecurringTransactions BEGIN SELECT RAISE(FAIL, 'refused'); END");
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
    EXPECT_EQ(editor.EditField2->text(), "Kept");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Database Error: "));
    EXPECT_EQ(count("RecurringTransactions"), 0);
}

}  // namespace
