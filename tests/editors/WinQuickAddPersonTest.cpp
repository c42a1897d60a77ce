/*
 * These tests check how a typed name becomes a new row in the People table, first through the name
 * splitter alone and then through the dialog that asks for the person's type. The dialog tests
 * fill the window with prepare or ShowModal, act on its list and buttons, and compare the returned
 * ID with the row read back from the database. Confirming inserts one row and closes the window;
 * cancelling or a refused insert yields -1 and leaves the table empty. The last test goes through
 * the global opener, which depends on a factory being installed beforehand.
 */
#include "editors/PersonQuickAdd.h"
#include "editors/ui/WinQuickAddPerson.h"

#include "PeopleFixture.h"

#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "editors/ui/PeopleWindows.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

// The first space is consumed and the rest is kept untouched, so two spaces in "John  Smith" leave
// the last name " Smith". A leading space gives an empty first name, and a tab doesn't count as a
// separator.
TEST(PersonQuickAdd, TheTypedNameSplitsAtTheFirstSpaceOnly) {
    const struct {
        const char *typed, *first, *last;
    } cases[] = {
        {"John Smith", "John", "Smith"},
        {"Mary Ann Smith", "Mary", "Ann Smith"},
        {"John  Smith", "John", " Smith"},
        {" Smith", "", "Smith"},
        {"Acme ", "Acme", ""},
        {"Acme", "Acme", ""},
        {"", "", ""},
        {"Acme\tCo", "Acme\tCo", ""},
    };
    for (const auto& c : cases) {
        const PersonQuickAdd::Name n = PersonQuickAdd::splitName(QString::fromLatin1(c.typed));
        EXPECT_EQ(n.first, c.first) << '"' << c.typed << '"';
        EXPECT_EQ(n.last, c.last) << '"' << c.typed << '"';
    }
}

class WinQuickAddPersonTest : public PeopleFixture {
protected:
    // One string per row, its columns joined by "|". A database NULL reads as "NULL" while an
    // empty text leaves nothing between the bars, so the tests can tell an empty Company from an
    // unset Title.
    QStringList stored() { return rows("SELECT ID, Type, FirstName, LastName, Company, Title FROM People"); }
};

TEST_F(WinQuickAddPersonTest, ReturnAtOnceAddsAVendorWithTheTypedNames) {
    WinQuickAddPerson dialog;
    dialog.prepare("Mary Ann Smith");
    EXPECT_EQ(dialog.windowTitle(), "Add Person");
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(dialog.StaticText2->text(), "A person or company from whom you generally purchase goods or services.");
    EXPECT_EQ(dialog.EDfirstname->text(), "Mary");
    EXPECT_EQ(dialog.EDlastname->text(), "Ann Smith");
    EXPECT_EQ(dialog.EDcompany->text(), "");
    dialog.show();
    EXPECT_TRUE(dialog.grab().toImage().save(picturePath("WinQuickAddPerson.png")));
    // Return is sent to the list rather than to a button, so this covers confirming without moving
    // the focus or the preselected row 0.
    QTest::keyClick(dialog.ListBox1, Qt::Key_Return);
    const qint64 id = dialog.myreturnid;
    EXPECT_GT(id, 0);
    EXPECT_FALSE(dialog.isVisible());
    // Type is stored as the row index of the list, here 0, and Company stays empty although the
    // dialog has a field for it.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("%1|0|Mary|Ann Smith||NULL").arg(id)});
    EXPECT_FALSE(db().inTransaction()) << "committed";
}

TEST_F(WinQuickAddPersonTest, TheChosenRowIsTheType) {
    {
        WinQuickAddPerson dialog;
        dialog.prepare("Acme");
        dialog.ListBox1->setCurrentRow(2);
        EXPECT_EQ(dialog.StaticText2->text(),
                  "A person or company who generally purchases goods or services from you.");
        dialog.PushButton1->click();
        EXPECT_EQ(stored().last(), QStringLiteral("%1|2|Acme|||NULL").arg(dialog.myreturnid));
    }
    {
        WinQuickAddPerson dialog;
        dialog.prepare("Bo");
        dialog.show();
        QListWidgetItem* employee = dialog.ListBox1->item(1);
        // The item's rectangle is in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the list box itself.
        const QPoint at = dialog.ListBox1->visualItemRect(employee).center();
        QTest::mouseClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(stored().last(), QStringLiteral("%1|1|Bo|||NULL").arg(dialog.myreturnid));
    }
    // Both blocks write to the same database, one row from the button and one from the double
    // click; a click handled twice would raise this count.
    EXPECT_EQ(count("People"), 2);
}

TEST_F(WinQuickAddPersonTest, CancelEscAndTheCloseBoxGiveMinusOneAndNoRow) {
    const std::function<void(WinQuickAddPerson&)> ways[] = {
        [](WinQuickAddPerson& d) { d.PushButton2->click(); },
        [](WinQuickAddPerson& d) { QTest::keyClick(d.ListBox1, Qt::Key_Escape); },
        [](WinQuickAddPerson& d) { d.close(); },
    };
    for (const auto& way : ways) {
        WinQuickAddPerson dialog;
        // ShowModal blocks, so the action is queued first and runs once its event loop starts.
        QTimer::singleShot(0, &dialog, [&] { way(dialog); });
        EXPECT_EQ(dialog.ShowModal("John Smith"), -1);
    }
    EXPECT_EQ(count("People"), 0);
}

TEST_F(WinQuickAddPersonTest, AFailedInsertIsShownAndGivesMinusOne) {
    // The trigger aborts the INSERT inside SQLite, which makes the dialog take its error path with
    // otherwise valid input.
    refuse(QStringLiteral("BEFORE INSERT ON People BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    WinQuickAddPerson dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.PushButton1->click(); });
    EXPECT_EQ(dialog.ShowModal("John Smith"), -1);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("Database Error: "));
    EXPECT_EQ(count("People"), 0);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(WinQuickAddPersonTest, TheOpenerReturnsTheNewID) {
    // The factories are shared by the whole process, so they are saved here and put back at the
    // end; otherwise later tests would see this test's setting.
    const EditorOpeners::Factories saved = EditorOpeners::factories();
    EditorOpeners::factories().quickAddPerson = nullptr;
    EXPECT_EQ(Globals::QuickAddPerson("Ann Lee"), -1) << "no dialog installed";
    PeopleWindows::install();
    QTimer::singleShot(0, [] {
        // The dialog is created inside the opener and no pointer to it is available here, so it is
        // looked up among the visible top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WinQuickAddPerson*>(w); d && d->isVisible()) d->PushButton1->click();
    });
    const qint64 id = Globals::QuickAddPerson("Ann Lee");
    EXPECT_EQ(stored(), QStringList{QStringLiteral("%1|0|Ann|Lee||NULL").arg(id)});
    EditorOpeners::factories() = saved;
}

}  // namespace
