/*
 * Runs the copy, cut and paste menu on a line edit without showing it, by overriding the step that
 * waits for the user. The fixture ties menu and field together, and each test sets text, selection
 * and clipboard before choosing a row. The last test calls the rules directly, with no widget.
 */
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "controls/CopyPasteCutRules.h"
#include "controls/ui/CMCopyPasteCut.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Answers with the row whose text equals rowToChoose, case included, so the spelling a test names
// is the one that reaches the menu. Without a match it returns null, as a dismissed menu does.
class ChoosingMenu : public CMCopyPasteCut {
public:
    QString rowToChoose;
    int actions = 0;

protected:
    QAction* popUp(QMenu& menu) override {
        for (QAction* a : menu.actions())
            if (a->text() == rowToChoose)
                return a;
        return nullptr;
    }
};

class CMCopyPasteCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu.myeditfield = &field;
        menu.Action = [this](const QString&, const QString&) { ++ownerActions; };
        for (const char* row : {"copy", "cut", "Paste", "PASTE", "Cut", "COPY", "Select"})
            menu.AddRow(row, "");
    }
    void choose(const QString& row) {
        menu.rowToChoose = row;
        menu.Open();
    }
    QClipboard* clipboard() { return QGuiApplication::clipboard(); }
    QLineEdit field;
    ChoosingMenu menu;
    int ownerActions = 0;
};

TEST_F(CMCopyPasteCutTest, PasteReplacesExactlyTheSelection) {
    field.setText("abcdef");
    field.setSelection(1, 2);  // "bc"
    clipboard()->setText("XYZ");
    // Emptied first, so the trail compared below comes from this paste alone.
    AppCore::instance().clearTraceTrail();
    choose("PASTE");
    // "bc" gives way to "XYZ" between "a" and "def", and the cursor lands behind it: 1 + 3 = 4.
    EXPECT_EQ(field.text(), "aXYZdef");
    EXPECT_EQ(field.cursorPosition(), 4);
    EXPECT_FALSE(field.hasSelectedText());
    EXPECT_EQ(AppCore::instance().traceTrail(), QStringList{"0001127"});
    EXPECT_EQ(ownerActions, 0) << "the menu handles its own rows";

    // With no selection the same text is inserted at the cursor.
    field.setCursorPosition(1);
    choose("Paste");
    EXPECT_EQ(field.text(), "aXYZXYZdef");
    EXPECT_EQ(field.cursorPosition(), 4);
}

TEST_F(CMCopyPasteCutTest, PasteWithoutClipboardTextChangesNothing) {
    field.setText("abc");
    field.setSelection(0, 1);
    // The clipboard takes ownership of the new object, which holds no text.
    clipboard()->setMimeData(new QMimeData);
    choose("Paste");
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(field.selectedText(), "a");
}

TEST_F(CMCopyPasteCutTest, CutAndCopyInAnyCase) {
    field.setText("Hello world");
    field.setSelection(6, 5);
    choose("COPY");
    EXPECT_EQ(clipboard()->text(), "world");
    EXPECT_EQ(field.text(), "Hello world");

    field.setSelection(0, 6);
    choose("Cut");
    EXPECT_EQ(clipboard()->text(), "Hello ");
    EXPECT_EQ(field.text(), "world");
    EXPECT_EQ(field.cursorPosition(), 0);

    // With nothing selected the clipboard gets the empty text; the field stays.
    field.setCursorPosition(2);
    choose("cut");
    EXPECT_EQ(clipboard()->text(), "");
    EXPECT_EQ(field.text(), "world");
}

TEST_F(CMCopyPasteCutTest, OtherRowsAndAMissingFieldDoNothing) {
    field.setText("abc");
    clipboard()->setText("keep");
    choose("Select");
    EXPECT_EQ(field.text(), "abc");
    menu.myeditfield = nullptr;
    choose("Paste");
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(clipboard()->text(), "keep");
}

TEST(CopyPasteCutRulesTest, SelectionBeyondTheTextIsClamped) {
    // The selection reaches past the two characters, so only "b" is replaced. That gives "aZ" with
    // the cursor at 2.
    const auto out = CopyPasteCutRules::apply("paste", {"ab", 1, 10}, QString("Z"));
    ASSERT_TRUE(out.changesField);
    EXPECT_EQ(out.field.text, "aZ");
    EXPECT_EQ(out.field.selStart, 2);
}

}  // namespace
