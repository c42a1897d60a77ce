/*
 * Exercises the program's edit field: its Select All command, the menu item for that command, very
 * long texts and the events it passes to its owner. Commands are asked for by item name and run
 * either directly or through the menu call. For menu enabling and key presses, the owner's handler
 * has the last word over the field's own behaviour. One test applies the same paste to the text
 * part of the combo box.
 */
#include "support/Trace.h"
#include "support/Waits.h"
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "controls/MenuBar1.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/SelectAllEditField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The shared Select All item of the menu bar, disabled to start with.
struct SelectAllItem {
    // The item must exist in the menu bar, as the pointer is used unchecked.
    SelectAllItem() : item(MenuBar1::instance().find("EditSelectAll")) { item->Enabled = false; }
    // The menu bar is shared by the whole program, so the item is enabled again for whatever runs
    // next.
    ~SelectAllItem() { item->Enabled = true; }
    MenuItem* item;
};

TEST(SelectAllEditFieldTest, SelectAllSelectsEveryCharacter) {
    SelectAllEditField field;
    AppCore::instance().clearTraceTrail();
    EXPECT_FALSE(field._editselectAll_Action());
    // QLineEdit answers -1 when nothing is selected.
    EXPECT_EQ(field.selectionStart(), -1);  // nothing to select in an empty field
    EXPECT_EQ(field.selectedText(), "");

    // The emoji takes two QChars, so a selection measured in visible characters would fall one
    // short.
    field.setText(QString::fromUtf8("Café 😀 Zürich"));
    // Puts the cursor inside the text, so the selection has to start at 0 and not at the cursor.
    field.setCursorPosition(3);
    EXPECT_TRUE(field.handlesMenuCommand("editselectAll"));  // item names compare ignoring case
    EXPECT_FALSE(field.handlesMenuCommand("EditCopy"));
    // The false is the action's own answer and does not mean that the command was refused; the
    // selection below shows that it ran.
    EXPECT_FALSE(field.runMenuCommand("editselectAll"));
    EXPECT_EQ(field.selectionStart(), 0);
    EXPECT_EQ(field.selectedText(), field.text());
    // One entry comes from the direct call on the empty field and one from the menu call; asking
    // handlesMenuCommand adds none.
    EXPECT_EQ(recordedTrace(), (QStringList{"0001126", "0001126"}));
}

// A paste of any length is taken whole, into the program's field and into
// the text of its combo boxes, with the keys a user presses.
TEST(SelectAllEditFieldTest, APasteOfAnyLengthIsTakenWhole) {
    QString pasted;
    // QLineEdit holds 32767 characters by default, so this length fits only where that limit has
    // been raised.
    pasted.reserve(300000);
    for (int i = 0; pasted.size() < 300000; ++i)
        pasted += QChar(u'a' + i % 26);
    QGuiApplication::clipboard()->setText(pasted);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new SelectAllEditField;
    auto* combo = new B11ComboBox;
    layout->addWidget(field);
    layout->addWidget(combo);
    window.show();
    for (QLineEdit* edit : {static_cast<QLineEdit*>(field), combo->lineEdit()}) {
        edit->setText(QStringLiteral("Name: "));
        edit->setFocus();
        // Moves the cursor to the end without selecting, since a paste over a selection would
        // replace "Name: ".
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // The 6 is the length of "Name: ".
        EXPECT_EQ(edit->text().size(), pasted.size() + 6);
        EXPECT_EQ(edit->text(), QStringLiteral("Name: ") + pasted);
        // and a text set by the program, as a stored name is shown
        edit->setText(pasted + pasted);
        EXPECT_EQ(edit->text().size(), 2 * pasted.size());
    }
}

TEST(SelectAllEditFieldTest, FocusedFieldEnablesSelectAllBeforeItsOwnerIsAsked) {
    SelectAllItem item;
    SelectAllEditField field;
    bool enabledWhenAsked = false;
    // Records the item's state at the moment the owner is asked, which shows that the field
    // enabled it beforehand.
    field.EnableMenuItems = [&] { enabledWhenAsked = item.item->Enabled; };
    field.enableMenuItems(MenuBar1::instance());
    EXPECT_TRUE(enabledWhenAsked);
    EXPECT_TRUE(item.item->Enabled);

    item.item->Enabled = false;
    // The owner is asked last, so its decision to disable the item stands.
    field.EnableMenuItems = [&] { item.item->Enabled = false; };
    field.enableMenuItems(MenuBar1::instance());
    EXPECT_FALSE(item.item->Enabled);
}

TEST(SelectAllEditFieldTest, EventsReachTheOwnerAndItsAnswerDecides) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new SelectAllEditField(&window);
    auto* other = new SelectAllEditField(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    field->isdatefield = true;
    int opens = 0;
    int lostFocus = 0;
    QStringList keys;
    field->Open = [&] { ++opens; };
    field->LostFocus = [&] { ++lostFocus; };
    // Notes every key first, then answers true for "x" alone.
    field->KeyDown = [&](const QString& key) { return keys << key, key == "x"; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    EXPECT_EQ(opens, 1);

    field->setFocus();
    QTest::keyClicks(field, "1/5/2025x");
    EXPECT_EQ(field->text(), "1/5/2025") << "a key the owner answers true for is not typed";
    // Eight characters of the date plus the "x": the refused key is reported too.
    EXPECT_EQ(keys.size(), 9);

    // Moving the focus to the second field is what raises LostFocus on the first.
    other->setFocus();
    EXPECT_EQ(lostFocus, 1);
    EXPECT_EQ(field->text(), "1/5/2025") << "a date field keeps its text exactly on focus loss";
}

}  // namespace
