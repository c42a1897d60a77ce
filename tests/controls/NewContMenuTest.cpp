/*
 * Exercises a contextual menu that is filled row by row and reports the chosen row's text and tag
 * to Action. Open raises OpenEvent, shows the rows through the overridable popUp and passes on the
 * choice, if there is one. Most tests use a subclass that answers popUp from a script, so nothing
 * appears and nothing waits for a user; the last one drives the real menu with the keyboard.
 */
#include "ControlsTestPrinters.h"
#include "controls/ui/NewContMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Records what the menu showed and chooses the row asked for (or none).
class ScriptedMenu : public NewContMenu {
public:
    int choose = -1;  // index among the shown entries, separators included
    int popUps = 0;
    QStringList shown;

protected:
    // Stands in for the step that shows the menu and waits. A null result means that the user
    // dismissed it.
    QAction* popUp(QMenu& menu) override {
        ++popUps;
        shown.clear();
        for (QAction* a : menu.actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The index is not checked against the rows, so a script must choose an entry that exists.
        return choose >= 0 ? menu.actions().at(choose) : nullptr;
    }
};

TEST(NewContMenuTest, NoRowsShowNothing) {
    ScriptedMenu menu;
    int opens = 0;
    int actions = 0;
    menu.OpenEvent = [&] { ++opens; };
    menu.Action = [&](const QString&, const QString&) { ++actions; };
    menu.Open();
    // The owner is asked even when there are no rows, which gives it the chance to add some before
    // the menu is shown.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(menu.popUps, 0);

    menu.AddRow("Edit", "");
    menu.DeleteAllRows();
    menu.Open();
    EXPECT_EQ(menu.popUps, 0);
    EXPECT_EQ(actions, 0);
}

TEST(NewContMenuTest, RowsKeepTheirOrderSeparatorsAndAmpersands) {
    ScriptedMenu menu;
    QStringList reported;
    menu.Action = [&](const QString& text, const QString& tag) { reported << text << tag; };
    menu.AddSeparator();
    menu.AddRow("View in New Window", "");
    menu.AddRow("Smith & Sons", "7");
    menu.AddRow("View in New Window", "second");
    menu.AddSeparator();

    // The leading separator counts as entry 0, so 2 is "Smith & Sons".
    menu.choose = 2;
    menu.Open();
    // QMenu takes a single ampersand as a shortcut marker, so the menu shows it doubled, while
    // Action gets the text as it was added.
    EXPECT_EQ(menu.shown, (QStringList{"-", "View in New Window", "Smith && Sons", "View in New Window", "-"}));
    EXPECT_EQ(reported, (QStringList{"Smith & Sons", "7"}));

    reported.clear();
    // Entries 1 and 3 have the same text, and only the tag shows which one was chosen.
    menu.choose = 3;
    menu.Open();  // rows stay after Open
    EXPECT_EQ(reported, (QStringList{"View in New Window", "second"}));

    reported.clear();
    menu.choose = 1;
    menu.Open();
    EXPECT_EQ(reported, (QStringList{"View in New Window", ""}));

    reported.clear();
    menu.choose = -1;  // dismissed
    menu.Open();
    EXPECT_TRUE(reported.isEmpty());
}

TEST(NewContMenuTest, RealMenuPopsUpAndReportsTheKeyboardChoice) {
    NewContMenu menu;
    QStringList reported;
    menu.Action = [&](const QString& text, const QString&) { reported << text; };
    menu.AddRow("Edit Account...", "");
    menu.AddSeparator();
    menu.AddRow("Delete Account...", "");
    bool sawSeparator = false;
    // Open() does not return until the menu closes, so the keys are queued first and sent from the
    // menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        sawSeparator = popup->actions().at(1)->isSeparator();
        QTest::keyClick(popup, Qt::Key_Down);
        // The first Down lands on "Edit Account..."; this one passes over the separator to "Delete
        // Account...".
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    menu.Open();
    EXPECT_TRUE(sawSeparator);
    EXPECT_EQ(reported, QStringList{"Delete Account..."});

    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
    });
    menu.Open();
    // Escape reports nothing, so the one entry from the first choice remains.
    EXPECT_EQ(reported.size(), 1);
}

}  // namespace
