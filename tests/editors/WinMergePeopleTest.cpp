/*
 * Drives the window that merges several people into one and checks what the ledger holds
 * afterwards. The fixture seeds three people to merge, a bystander, five transactions and a
 * recurring item, and open() brings the window up through Globals::MergePeople. Tests pick the
 * person to keep in PopupMenu1, fire PushButton1 by call or click, and read the tables back. Where
 * nothing may change, state() is taken before and after and compared.
 */
#include "editors/ui/WinMergePeople.h"

#include "PeopleFixture.h"

#include "base/EditorOpeners.h"
#include "data/LedgerRemovals.h"
#include "editors/ui/PeopleWindows.h"
#include "editors/ui/WinAlertRecur.h"
#include "mainwindow/MainWindowSeams.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class WinMergePeopleTest : public PeopleFixture {
protected:
    // The global factories and seams are copied before anything can replace them. Person c is
    // payee of two transactions, so a merge that moved just one row per person would be caught,
    // and other must come through every merge untouched.
    WinMergePeopleTest() : savedFactories(EditorOpeners::factories()), savedSeams(MainWindowSeams::seams()) {
        a = ledger.person({.first = "Ann", .last = "Able"});
        b = ledger.person({.first = "Bo", .company = "Bee Co"});
        c = ledger.person({.company = "Cee"});
        other = ledger.person({.first = "Other"});
        ledger.transaction({.from = bank, .to = rent, .amount = 1, .payee = a});
        ledger.transaction({.from = bank, .to = rent, .amount = 2, .payee = b});
        ledger.transaction({.from = bank, .to = rent, .amount = 3, .payee = c});
        ledger.transaction({.from = bank, .to = rent, .amount = 4, .payee = other});
        ledger.transaction({.from = bank, .to = rent, .amount = 5, .payee = c});
        db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, Amount) "
                                    "VALUES (?, ?, ?, 9)"),
                     {bank, rent, a});
        commit();
    }
    // The windows are gathered as QPointers first: if deleting one takes another with it, the
    // later entry reads null and its delete does nothing.
    ~WinMergePeopleTest() override {
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinMergePeople*>(w)) left << w;
        for (const QPointer<QWidget>& w : left) delete w.data();
        EditorOpeners::factories() = savedFactories;
        MainWindowSeams::seams() = savedSeams;
    }
    // Returns the visible merge window, or null when none came up, so callers assert on the result
    // before using it.
    WinMergePeople* open() {
        PeopleWindows::install();
        Globals::MergePeople({a, b, c});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WinMergePeople*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // The recurring query needs no ORDER BY because the fixture seeds a single item.
    QStringList state() { return people() + payees() + rows("SELECT Payee FROM RecurringTransactions"); }

    const EditorOpeners::Factories savedFactories;
    const MainWindowSeams::Seams savedSeams;
    qint64 a = 0, b = 0, c = 0, other = 0;
};

TEST_F(WinMergePeopleTest, MergingABAndCIntoBMovesEveryTransactionToB) {
    QPointer<WinMergePeople> d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Merge People");
    QStringList texts;
    for (int i = 0; i < d->PopupMenu1->count(); ++i) texts << d->PopupMenu1->itemText(i);
    // Bo has both a first name and a company and is listed by name; Cee has only a company and is
    // listed with the mark.
    EXPECT_EQ(texts, (QStringList{"Ann Able", "Bo", "Cee (*)"}));
    EXPECT_EQ(d->PopupMenu1->currentIndex(), 0);
    // Each row must carry its person's ID as item data, since the text alone could not tell two
    // people of the same name apart.
    EXPECT_EQ(d->PopupMenu1->itemData(1).toLongLong(), b);
    EXPECT_TRUE(d->grab().toImage().save(picturePath("WinMergePeople.png")));

    QStringList reloads;
    MainWindowSeams::seams().LoadPeople = [&] { reloads << "people"; };
    // The whole row of the person kept is compared, so a merge that copied fields over from the
    // others would fail.
    const QString bBefore = rows("SELECT * FROM People WHERE ID = ?", {b}).join(';');
    d->PopupMenu1->setCurrentIndex(1);
    EXPECT_TRUE(d->PushButton1_Action());
    // No event loop runs here, so the pending deletion must be flushed by hand before the QPointer
    // can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_EQ(ui.messages(), QStringList{"The selected people have been successfully merged!"});
    EXPECT_EQ(rows("SELECT ID FROM People ORDER BY ID"), (QStringList{QString::number(b), QString::number(other)}));
    EXPECT_EQ(rows("SELECT * FROM People WHERE ID = ?", {b}).join(';'), bBefore);
    // The seeded payees were a, b, c, other, c, so the expected order is b, b, b, other, b.
    EXPECT_EQ(rows("SELECT Payee FROM Transactions ORDER BY ID"),
              (QStringList{QString::number(b), QString::number(b), QString::number(b), QString::number(other),
                           QString::number(b)}));
    // A merged-away person's recurring items go to the person kept, as
    // their transactions do.
    EXPECT_EQ(rows("SELECT Payee FROM RecurringTransactions"), QStringList{QString::number(b)});
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(WinMergePeopleTest, AFailureAtTheSecondPersonLeavesTheFileAsItWas) {
    // The refused ID is a bound value in a table of its own: a trigger's text
    // takes no parameters.
    db().execute(QStringLiteral("CREATE TABLE RefusedIds (id INTEGER)"));
    db().execute(QStringLiteral("INSERT INTO RefusedIds (id) VALUES (?)"), {c});
    // The window is opened with a, b, c and b is kept, so a is merged before the trigger refuses
    // the deletion of c. The work already done for a has to be undone too.
    refuse(QStringLiteral("BEFORE DELETE ON People WHEN OLD.ID IN (SELECT id FROM RefusedIds) "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = state();
    QPointer<WinMergePeople> d = open();
    ASSERT_TRUE(d);
    d->PopupMenu1->setCurrentIndex(1);
    EXPECT_FALSE(d->PushButton1_Action());
    ASSERT_EQ(ui.messages().size(), 1);
    // Only the prefix is compared, as the rest is the database's own wording.
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    EXPECT_TRUE(d && d->isVisible());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(db().inTransaction());
}

// The person chosen to merge into was deleted elsewhere while the window
// was open: the others keep their transactions and stay on file.
TEST_F(WinMergePeopleTest, AChosenPersonDeletedMeanwhileTakesNothing) {
    QPointer<WinMergePeople> d = open();
    ASSERT_TRUE(d);
    d->PopupMenu1->setCurrentIndex(1);
    // The window filled its list before this removal, so row 1 still offers b. The snapshot is
    // taken after it, so that the removal itself does not count as a change.
    ASSERT_TRUE(Globals::RemovePerson(b));
    const QStringList before = state();
    QTest::mouseClick(d->PushButton1, Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"The person \"Bo\" no longer exists; it may have been deleted in another "
                                         "window.\r\rNothing was saved; the window stays as it is."});
    EXPECT_TRUE(d && d->isVisible());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(WinMergePeopleTest, CancelAndEscChangeNothing) {
    const QStringList before = state();
    QPointer<WinMergePeople> d = open();
    ASSERT_TRUE(d);
    d->PushButton2->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    // The first window is gone by now, so Esc is tried on a fresh one.
    d = open();
    ASSERT_TRUE(d);
    QTest::keyClick(d.data(), Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A recurring item of a person merged away enters the person kept: the
// person chosen with the keys, Merge clicked, then Create clicked on the
// item's reminder.
TEST_F(WinMergePeopleTest, AMergedAwayPersonsRecurringItemEntersThePersonKept) {
    const qint64 item = rows("SELECT ID FROM RecurringTransactions").value(0).toLongLong();
    QPointer<WinMergePeople> d = open();
    ASSERT_TRUE(d);
    d->PopupMenu1->setFocus();
    // One press of Down goes from the first row to the second, which is b.
    QTest::keyClick(d->PopupMenu1, Qt::Key_Down);
    ASSERT_EQ(d->PopupMenu1->currentText(), "Bo");
    QTest::mouseClick(d->PushButton1, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(d);

    const qint64 before = count("Transactions");
    WinAlertRecur reminder;
    reminder.AddItem(QDateTime(QDate(2027, 3, 1), QTime(0, 0)), item);
    reminder.show();
    QTest::mouseClick(reminder.PushButton1, Qt::LeftButton);
    EXPECT_EQ(count("Transactions"), before + 1);
    // The newest transaction has the highest ID. It must pair b with the 9 seeded on the item that
    // belonged to a.
    EXPECT_EQ(rows("SELECT Payee, Amount FROM Transactions ORDER BY ID DESC LIMIT 1"),
              QStringList(QStringLiteral("%1|9").arg(b)));
}

// Two refusals with different messages: with no one to merge the list is empty and nothing is
// selected, while a row added without item data is selected but carries no person ID.
TEST_F(WinMergePeopleTest, WithoutATargetNothingIsWritten) {
    const QStringList before = state();
    WinMergePeople d;
    d.LoadMergees();
    EXPECT_FALSE(d.PushButton1_Action());
    d.PopupMenu1->addItem("untagged");
    d.PopupMenu1->setCurrentIndex(0);
    EXPECT_FALSE(d.PushButton1_Action());
    EXPECT_EQ(ui.messages(), (QStringList{"Please select a person to merge into.",
                                          "There was a problem. Please close this window and try again."}));
    EXPECT_EQ(state(), before);
}

}  // namespace
