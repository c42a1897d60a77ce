/*
 * Types, clicks and waits on a real combo box and checks how entered text turns into a chosen row.
 * The fixture starts with no row chosen and counts the callbacks, so the tests can tell a change
 * of text from a change of row. Most checks depend on the widget being shown and focused first.
 * The last test covers the matching rules directly, without a widget.
 */
#include "ControlsTestPrinters.h"
#include "controls/ComboCompletion.h"
#include "controls/ui/B11ComboBox.h"
#include "support/Waits.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class B11ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        combo.addItems({"Bank", "Bills"});
        // Clears the choice before the callbacks are connected, so the counters start at zero.
        combo.setCurrentIndex(-1);
        combo.resize(269, 20);
        combo.TextChanged = [this] { ++textChanges; };
        combo.Change = [this] { ++changes; };
        // The comma expression records the key and then returns false.
        combo.KeyDown = [this](const QString& key) { return keys << key, false; };
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo, kWorkDeadlineMs));
        combo.setFocus();
    }
    QLineEdit* edit() { return combo.lineEdit(); }
    B11ComboBox combo;
    int textChanges = 0;
    int changes = 0;
    QStringList keys;
};

TEST_F(B11ComboBoxTest, TypingCompletesAndSelectsTheUntypedTail) {
    QTest::keyClicks(&combo, "b");
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(edit()->text(), "Bank");
    EXPECT_EQ(edit()->selectedText(), "ank");

    // The letter replaces the selected tail "ank", so the text becomes "bi" and completes to
    // Bills. The row went from none to 0 and then to 1, which makes two changes.
    QTest::keyClicks(&combo, "i");
    EXPECT_EQ(edit()->text(), "Bills");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(edit()->selectedText(), "lls");
    EXPECT_EQ(changes, 2);
    EXPECT_GE(textChanges, 2);
}

TEST_F(B11ComboBoxTest, TextThatBeginsNoRowStaysAsTyped) {
    QTest::keyClicks(&combo, "z");
    EXPECT_EQ(edit()->text(), "z");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(textChanges, 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(B11ComboBoxTest, WithoutCompletionOnlyReturnChooses) {
    combo.AutoComplete = false;
    QTest::keyClicks(&combo, "bills");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(edit()->text(), "bills");
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(edit()->text(), "Bills");
    // Character 13 is the carriage return.
    EXPECT_EQ(keys.last(), QString(QChar(13))) << "Return still reaches KeyDown";
}

TEST_F(B11ComboBoxTest, BackspaceEmptiesTheWholeFieldWithOneChange) {
    QTest::keyClicks(&combo, "ba");
    ASSERT_EQ(combo.currentIndex(), 0);
    changes = 0;
    keys.clear();
    // Puts the cursor in the middle of "Bank" and drops the selection: one Backspace still empties
    // the field, not just one letter.
    edit()->setCursorPosition(2);
    QTest::keyClick(&combo, Qt::Key_Backspace);
    EXPECT_EQ(edit()->text(), "");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.LastListIndex, -1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(keys.isEmpty());

    QTest::keyClicks(&combo, "b");
    keys.clear();
    QTest::keyClick(&combo, Qt::Key_Delete);
    EXPECT_EQ(edit()->text(), "");
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(B11ComboBoxTest, TimerChoosesAgainWithoutASecondChange) {
    ASSERT_TRUE(combo.MyUpdateTimer);
    QTest::keyClicks(&combo, "bi");
    EXPECT_TRUE(combo.MyUpdateTimer->isActive());
    changes = 0;
    // When the timer runs out, the row is already 1, and choosing it again must not report a
    // change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo.MyUpdateTimer->isActive(); }, kWorkDeadlineMs));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(changes, 0);

    // Rows removed before the timer fires: it does nothing.
    QTest::keyClick(&combo, Qt::Key_Backspace);
    QTest::keyClicks(&combo, "bi");
    combo.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo.MyUpdateTimer->isActive(); }, kWorkDeadlineMs));
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(B11ComboBoxTest, ExactRowWinsOverAnEarlierLongerRow) {
    combo.clear();
    combo.addItems({"Bank Fees", "Bank"});
    combo.setCurrentIndex(-1);
    // A single "b" takes the first row that begins with it, Bank Fees. The full text "bank" also
    // begins that row but equals row 1, and equality wins.
    QTest::keyClicks(&combo, "b");
    EXPECT_EQ(combo.currentIndex(), 0);
    edit()->setText("bank");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(edit()->text(), "Bank");
}

TEST_F(B11ComboBoxTest, RowPickedFromTheListKeepsItsOwnTag) {
    // Both rows read the same, so only the tag shows which was picked. A search by text would give
    // the first row, with tag 1.
    combo.clear();
    combo.addItem("Smith", 1);
    combo.addItem("Smith", 2);
    combo.setCurrentIndex(-1);
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    const QRect second = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    // The pick is taken once the list has closed and the choosing timer, had
    // the pick started it, has fired.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible() && !combo.MyUpdateTimer->isActive(); },
                                kWorkDeadlineMs));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.currentData().toInt(), 2);

    // Return looks at the text again and must keep the second row.
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(combo.currentData().toInt(), 2);
}

TEST(ComboCompletionTest, RowChoiceRules) {
    const QStringList rows{"Bank Fees", "bank", "Bills", "Smith", "Smith"};
    EXPECT_EQ(ComboCompletion::completionRow(rows, "BAN"), 0);
    EXPECT_EQ(ComboCompletion::completionRow(rows, "BANK"), 1);
    EXPECT_EQ(ComboCompletion::completionRow(rows, ""), -1);
    EXPECT_EQ(ComboCompletion::completionRow(rows, "x"), -1);
    // The last argument is the current row. Row 4 matches and is kept; from row 2, which does not
    // match, the first match, 3, is taken.
    EXPECT_EQ(ComboCompletion::completionRow(rows, "smith", 4), 4);
    EXPECT_EQ(ComboCompletion::completionRow(rows, "smith", 2), 3);
    EXPECT_EQ(ComboCompletion::equalRow(rows, "bills"), 2);
    EXPECT_EQ(ComboCompletion::equalRow(rows, "bil"), -1);
}

}  // namespace
