/*
 * Drives the split list of a real, shown transaction window with keys, presses and focus changes,
 * and reads back what it holds and draws. The list has two editors that it moves over its cells: a
 * text field for columns 1, 3 and 4 and a combo for 0, 2 and 5. EditSpot opens a cell, a change in
 * the editor goes straight into that cell and marks its line as changed, and the sentence under
 * the list follows. The loadingme flag of an editor holds this back while code fills it.
 */
#include "editors/ui/LBSplitEditor.h"

#include "controls/ui/B11ComboBox.h"
#include "controls/ui/SelectAllEditField.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinNewTransaction.h"
#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/EventHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A blank new transaction to Bank in a shown, active editor window.
class LBSplitEditorTest : public ::testing::Test {
protected:
    // The preferences are fixed first, so that the tests don't depend on what an earlier one left.
    // The accounts are committed before the window is made. The window is activated last, because
    // the tests that ask for the focus widget need an active window.
    void SetUp() override {
        saved = {ModPrefs::SplitTabEndofLineBehavior, ModPrefs::ArrowKeyFunction};
        ModPrefs::SplitTabEndofLineBehavior = 0;
        ModPrefs::ArrowKeyFunction = 0;
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        file.db().commit();
        w = new WinNewTransaction;
        w->loadblanktransaction(false);
        w->LoadAccountToMenu(static_cast<int>(bank));
        w->show();
        QApplication::setActiveWindow(w);
        list = w->ListBox1;
    }
    // The preferences go back after the window has closed, so it runs under the settings of its
    // test to the end.
    void TearDown() override {
        w->close();
        settle();
        ModPrefs::SplitTabEndofLineBehavior = saved.first;
        ModPrefs::ArrowKeyFunction = saved.second;
    }

    // The point is in viewport coordinates, as press expects. A line scrolled out of sight gives a
    // point outside the viewport.
    QPoint cellPoint(int row, int column) const { return list->visualRect(list->rows().index(row, column)).center(); }
    void press(const QPoint& at) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); }
    // Needs at least one line in the list, and free space of 15 pixels below the last one.
    QPoint belowLastLine() const {
        const QRect last = list->visualRect(list->rows().index(list->LastIndex(), 0));
        return {last.center().x(), last.bottom() + 15};
    }
    QPair<int, int> cell() const { return {list->CurrentEditRow, list->CurrentEditColumn}; }
    // Must agree with the list's own choice of editor. Here 1 is Amount, 3 is Num and 4 is Memo;
    // the casts give both branches the one type that the conditional needs.
    QWidget* editorFor(int column) const {
        return column == 1 || column == 3 || column == 4 ? static_cast<QWidget*>(w->SPLTEXT)
                                                         : static_cast<QWidget*>(w->SPLCOMB);
    }

    // Holds the end-of-line setting first and the arrow key setting second; both are shared by the
    // whole program and would otherwise leak into later tests.
    QPair<qint64, qint64> saved;
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0;
    WinNewTransaction* w = nullptr;
    LBSplitEditor* list = nullptr;
};

TEST_F(LBSplitEditorTest, TabAtTheEndOfALineFollowsTheSetting) {
    // Next Row: the first Tab only adds a line, the second opens its Payee cell.
    list->EditSpot(0, LBSplitEditor::PmtMeth, false);
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(cell(), qMakePair(0, 5));
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(1, 0));
    EXPECT_TRUE(w->SPLCOMB->isVisible());

    // Shift-Tab out of the first cell goes to the date, its text selected.
    list->EditSpot(0, LBSplitEditor::Payee, false);
    QTest::keyClick(w->SPLCOMB, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_FALSE(w->SPLCOMB->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->DateField);
    EXPECT_EQ(w->DateField->selectedText(), w->DateField->text());

    // Same Row: both ends wrap within the line and no line is added.
    ModPrefs::SplitTabEndofLineBehavior = 1;
    list->EditSpot(1, LBSplitEditor::PmtMeth, false);
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(1, 0));
    QTest::keyClick(w->SPLCOMB, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cell(), qMakePair(1, 5));
    EXPECT_EQ(list->ListCount(), 2);

    // Tab from a text cell moves right, Shift-Tab left.
    list->EditSpot(1, LBSplitEditor::Amount, false);
    // Both moves end in column 2, so they also cross from the text editor to the combo.
    QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(1, 2));
    list->EditSpot(1, LBSplitEditor::Num, false);
    QTest::keyClick(w->SPLTEXT, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cell(), qMakePair(1, 2));
}

// Setting 0 leaves the cell alone. 1 moves between lines in both editors, 2 moves in four
// directions from a text cell but just sideways from a combo, and 3 lets Down leave a combo as
// well.
TEST_F(LBSplitEditorTest, ArrowKeysFollowThePreferenceInBothEditors) {
    list->AddBlank();
    struct Case {
        int setting;
        int column;  // 1 opens the text editor, 2 the combo
        Qt::Key key;
        QPair<int, int> after;
    };
    const Case cases[] = {
        {0, 1, Qt::Key_Down, {0, 1}}, {0, 2, Qt::Key_Up, {0, 2}},
        {1, 1, Qt::Key_Left, {0, 1}},  // left and right stay in the cell
        {1, 2, Qt::Key_Right, {0, 2}}, {1, 1, Qt::Key_Down, {1, 1}}, {1, 2, Qt::Key_Down, {1, 2}},
        {1, 1, Qt::Key_Up, {1, 1}},    // up from the first line goes to the last
        {2, 1, Qt::Key_Down, {1, 1}},  // down leaves a text cell ...
        {2, 2, Qt::Key_Down, {0, 2}},  // ... but not a combo cell
        {2, 2, Qt::Key_Left, {0, 1}},  {2, 1, Qt::Key_Right, {0, 2}}, {3, 2, Qt::Key_Down, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " column " << c.column << " key " << c.key);
        ModPrefs::ArrowKeyFunction = c.setting;
        list->EditSpot(0, c.column, false);
        QTest::keyClick(editorFor(c.column), c.key);
        EXPECT_EQ(cell(), c.after);
    }
}

TEST_F(LBSplitEditorTest, ReturnEnterAndEscapeEndTheEditKeepingWhatWasTyped) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        list->EditSpot(0, LBSplitEditor::Amount, false);
        // From the second round on the cell already holds "12.00"; selecting it makes the typed
        // text replace it and not join it.
        w->SPLTEXT->selectAll();
        QTest::keyClicks(w->SPLTEXT, QStringLiteral("12"));
        QTest::keyClick(w->SPLTEXT, key);
        EXPECT_FALSE(list->IsEditing);
        EXPECT_FALSE(w->SPLTEXT->isVisible());
        // Ending the edit formats the amount, so "12" comes back as "12.00". Escape keeps the text
        // too and does not undo it.
        EXPECT_EQ(list->Cell(0, LBSplitEditor::Amount), QStringLiteral("12.00"));
        EXPECT_EQ(list->Cell(0, LBSplitEditor::State), QStringLiteral("change"));
        EXPECT_TRUE(w->isVisible());  // Escape never reaches the window
    }
    list->EditSpot(0, LBSplitEditor::Payee, false);
    QTest::keyClick(w->SPLCOMB, Qt::Key_Escape);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_TRUE(w->isVisible());
}

// Matching ignores case and tries the exact text before the first entry that begins with it. "b"
// takes "Bank Fees" because it stands first. Text that fits no entry stays in the cell with tag
// -1, and empty text chooses nothing, although every entry begins with it.
TEST_F(LBSplitEditorTest, ComboCellTakesTheEntryTheTypedTextChooses) {
    list->EditSpot(0, LBSplitEditor::FromAccount, false);
    SPLTcomboeditor* combo = w->SPLCOMB;
    // Clearing and filling the combo changes its text. With the flag set, those changes don't
    // reach the open cell.
    combo->loadingme = true;
    combo->clear();
    combo->addItem(QStringLiteral("Bank Fees"), 5);
    combo->addItem(QStringLiteral("Bank"), 6);
    combo->addItem(QStringLiteral("Bills"), 7);
    combo->loadingme = false;
    struct Case {
        const char* typed;
        const char* cell;
        qint64 tag;
    };
    const Case cases[] = {
        {"b", "Bank Fees", 5}, {"Bank", "Bank", 6},  // an exact entry wins over an earlier longer one
        {"bi", "Bills", 7},    {"Banks", "Banks", -1}, {"", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        combo->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(list->Cell(0, LBSplitEditor::FromAccount), QString::fromLatin1(c.cell));
        EXPECT_EQ(list->CellTag(0, LBSplitEditor::FromAccount).toLongLong(), c.tag);
    }

    // Opening another column gives the same combo that column's entries, so the three accounts
    // added above are gone.
    list->EditSpot(0, LBSplitEditor::PmtMeth, false);
    combo->setEditText(QStringLiteral("vi"));
    EXPECT_EQ(list->Cell(0, LBSplitEditor::PmtMeth), QStringLiteral("Visa"));
    // Starts at -1 so that the 0 below can only have come from the call.
    qint64 id = -1;
    QString name;
    EXPECT_TRUE(combo->findrowfromname(id, name));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(name, QStringLiteral("Visa"));
}

// Opening a cell puts its text into the editor, which must not pass for typing: a line marked as
// changed by a mere visit could no longer be told from an edited one.
TEST_F(LBSplitEditorTest, FillingACellNeverMarksItsLineButTypingDoes) {
    for (int column = 0; column <= 5; ++column) {
        list->EditSpot(0, column, false);
        EXPECT_EQ(list->Cell(0, LBSplitEditor::State), QStringLiteral("nochange")) << column;
        EXPECT_TRUE(editorFor(column)->isVisible()) << column;
    }
    // Set to a mark that typing has to replace, so the quiet fill and the real change give
    // different results.
    list->setCell(0, LBSplitEditor::State, QStringLiteral("error"));
    list->EditSpot(0, LBSplitEditor::Memo, false);
    w->SPLTEXT->loadingme = true;
    w->SPLTEXT->setText(QStringLiteral("quiet"));
    w->SPLTEXT->loadingme = false;
    EXPECT_EQ(list->Cell(0, LBSplitEditor::State), QStringLiteral("error"));
    // The same call as the quiet one, now with the flag off: it counts as typing, clears the error
    // mark and stores the text.
    w->SPLTEXT->setText(QStringLiteral("lunch"));
    EXPECT_EQ(list->Cell(0, LBSplitEditor::State), QStringLiteral("change"));
    EXPECT_EQ(list->Cell(0, LBSplitEditor::Memo), QStringLiteral("lunch"));
}

// MyAccountTo does more than answer: it also puts the chosen entry's full name in the box. "bank"
// gives 6 by the exact name, "ban" gives 5 as the first that begins so. Empty text gives -1, and a
// name that fits no entry gives -2 and is left as typed.
TEST_F(LBSplitEditorTest, ToAccountIsChosenExactFirstThenByBeginning) {
    B11ComboBox* to = w->CombAccountTo;
    to->clear();
    to->addItem(QStringLiteral("Bank Fees"), 5);
    to->addItem(QStringLiteral("Bank"), 6);
    struct Case {
        const char* typed;
        qint64 account;
        const char* shown;
    };
    const Case cases[] = {{"bank", 6, "Bank"}, {"ban", 5, "Bank Fees"}, {"", -1, ""}, {"Zed", -2, "Zed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops the choice of the case before, so that the answer rests on the text alone.
        to->setCurrentIndex(-1);
        to->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(list->MyAccountTo(), c.account);
        EXPECT_EQ(to->currentText(), QString::fromLatin1(c.shown));
    }
}

TEST_F(LBSplitEditorTest, SentenceUnderTheListFollowsTheLines) {
    // Choosing the To account alone does not redo the sentence.
    EXPECT_EQ(w->StaticText1->text(),
              QStringLiteral("Please select an Account to associate the transaction(s) with."));
    // A total of zero is worded as paid from the To account. A positive one, as below, turns the
    // sentence round and is paid to it.
    list->UpdateTotalField();
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("A total of .00 will be paid from \"Bank\" to \"Account....\""));
    list->EditSpot(0, LBSplitEditor::Amount, false);
    // Typing an amount redoes the sentence by itself, with no call to UpdateTotalField.
    w->SPLTEXT->setText(QStringLiteral("1,250.5"));
    EXPECT_EQ(w->StaticText1->text(),
              QStringLiteral("A total of 1,250.50 will be paid to \"Bank\" from \"Account....\""));
    w->CombAccountTo->setCurrentIndex(-1);
    // Fits no entry, so the sentence speaks of a new account. Changing the box does not redo it,
    // hence the call that follows.
    w->CombAccountTo->setEditText(QStringLiteral("Brand New"));
    list->UpdateTotalField();
    EXPECT_EQ(w->StaticText1->text(),
              QStringLiteral("A total of 1,250.50 will be paid to new account named \"Brand New\" from \"Account....\""));
}

TEST_F(LBSplitEditorTest, PressesAddDeleteAndOpenCellsByWhereTheyLand) {
    list->AddBlank();
    // The tag of the State cell carries the transaction's ID. Deleting the line passes it on to
    // DeletedTransactions, which is how 77 is found there later.
    list->setCellTag(1, LBSplitEditor::State, qint64(77));
    // Below the last line: a line is added only when no cell was open.
    press(belowLastLine());
    EXPECT_EQ(list->ListCount(), 3);
    list->EditSpot(0, LBSplitEditor::Memo, false);
    press(belowLastLine());
    EXPECT_EQ(list->ListCount(), 3);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_FALSE(w->SPLTEXT->isVisible());

    // The delete column removes any line but the first, without asking.
    press(cellPoint(2, LBSplitEditor::State));
    press(cellPoint(1, LBSplitEditor::State));
    EXPECT_EQ(list->ListCount(), 1);
    EXPECT_EQ(w->DeletedTransactions, (QList<qint64>{-1, 77}));
    EXPECT_TRUE(ui.shown.isEmpty());

    press(cellPoint(0, LBSplitEditor::State));
    EXPECT_EQ(list->ListCount(), 1);
    // Editing is on although neither editor shows, so the next press below the lines has a cell to
    // close and adds no line.
    EXPECT_TRUE(list->IsEditing);  // the first line's delete column only selects
    EXPECT_FALSE(w->SPLTEXT->isVisible());
    EXPECT_FALSE(w->SPLCOMB->isVisible());
    press(belowLastLine());
    EXPECT_EQ(list->ListCount(), 1);  // that press only closed

    press(cellPoint(0, LBSplitEditor::Memo));
    EXPECT_EQ(cell(), qMakePair(0, 4));
    EXPECT_TRUE(w->SPLTEXT->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->SPLTEXT);
}

TEST_F(LBSplitEditorTest, FocusOpensTheFirstCellOnlyWhenThereIsOne) {
    // The focus has to be elsewhere first, or giving it to the list would be no change and open
    // nothing.
    w->DateField->setFocus(Qt::OtherFocusReason);
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(cell(), qMakePair(0, 0));
    EXPECT_TRUE(w->SPLCOMB->isVisible());

    w->DateField->setFocus(Qt::OtherFocusReason);
    // With no line there is no first cell; taking the focus must then leave both editors hidden
    // and start no edit.
    list->DeleteAllRows();
    list->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_FALSE(w->SPLCOMB->isVisible());
    EXPECT_FALSE(w->SPLTEXT->isVisible());
}

TEST_F(LBSplitEditorTest, EditorFollowsItsCellThroughResizesAndHidesNearTheEdges) {
    list->EditSpot(0, LBSplitEditor::Memo, false);
    w->SPLTEXT->setText(QStringLiteral("abc"));
    // Neither the start nor the end of "abc", so a resize that filled the editor anew would likely
    // show in the cursor's place.
    w->SPLTEXT->setCursorPosition(1);
    const QRect before = w->SPLTEXT->geometry();
    w->resize(w->width() + 150, w->height() + 40);
    settle();
    const QRect after = w->SPLTEXT->geometry();
    EXPECT_GT(after.width(), before.width());
    // The editor is not a child of the viewport, so the cell's corner goes through global
    // coordinates to be compared in those of the editor's parent.
    EXPECT_EQ(after.topLeft(), w->SPLTEXT->parentWidget()->mapFromGlobal(
                                   list->viewport()->mapToGlobal(list->visualRect(list->rows().index(0, 4)).topLeft())));
    EXPECT_EQ(w->SPLTEXT->text(), QStringLiteral("abc"));
    EXPECT_EQ(w->SPLTEXT->cursorPosition(), 1);
    EXPECT_TRUE(w->SPLTEXT->isVisible());

    // A resize places an open editor again, but it must not bring back one that was hidden.
    list->HideInputs();
    w->resize(w->width() - 100, w->height());
    settle();
    EXPECT_FALSE(w->SPLTEXT->isVisible());
    EXPECT_FALSE(w->SPLCOMB->isVisible());

    // An editor whose line has scrolled out of sight is hidden when placed again.
    for (int i = 0; i < 30; ++i)
        list->AddBlank();
    list->EditSpot(28, LBSplitEditor::Amount, false);
    EXPECT_TRUE(w->SPLTEXT->isVisible());
    list->scrollToTop();
    // With true the list does not scroll back to the line. The edit stays open and its text field
    // is hidden, so that it can't float over other cells.
    list->EditSpot(28, LBSplitEditor::Amount, true);
    EXPECT_TRUE(list->IsEditing);
    EXPECT_FALSE(w->SPLTEXT->isVisible());
}

// The editors belong to the first page's list, so leaving that page has to end the edit and hide
// them.
TEST_F(LBSplitEditorTest, PagesAndEditingMeetOnlyOnTheFirstPage) {
    list->EditSpot(0, LBSplitEditor::Amount, false);
    w->TabPanel1->setCurrentIndex(1);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_FALSE(w->SPLTEXT->isVisible());
}

// What the list draws: a bold head, a delete mark on every other line, and a
// pink line for one the save's check rejected.
TEST_F(LBSplitEditorTest, DrawsHeadMarksAndRejectedLines) {
    list->DeleteAllRows();
    for (int i = 0; i < 3; ++i) {
        // The seven texts go in column order: payee, amount, account, three left empty, then the
        // state. The empty Num cell leaves plain background to measure below.
        list->AddRow(QStringList{QStringLiteral("Payee %1").arg(i), QStringLiteral("10.00"), QStringLiteral("Rent"),
                                 QString(), QString(), QString(), QString()});
        list->setCellTag(i, LBSplitEditor::State, qint64(100 + i));
    }
    list->setCell(2, LBSplitEditor::State, QStringLiteral("error"));
    // No line is selected, so a selection colour can't hide the pink or change the count of dark
    // pixels.
    list->setListIndex(-1);
    settle();
    const QImage shot = list->viewport()->grab().toImage();
    // Pictures are written only when this variable names a folder; the checks below use the image
    // in memory either way.
    if (const QByteArray out = qgetenv("TALLYMOOR_SHOT_DIR"); !out.isEmpty()) {
        shot.save(QString::fromLocal8Bit(out) + QStringLiteral("/split-lines.png"));
        w->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/editor.png"));
    }

    const auto at = [&](int row, int column, int dx, int dy) {
        // The image was taken of the viewport, so the cell's rectangle can be used on it without
        // mapping.
        const QRect cell = list->visualRect(list->rows().index(row, column));
        return shot.pixelColor(cell.left() + dx, cell.top() + dy);
    };
    const QColor pink(255, 200, 200);
    // Two pixels below the top edge of an empty cell: background, with no text in the way.
    EXPECT_EQ(at(2, LBSplitEditor::Num, 5, 2), pink);
    EXPECT_NE(at(1, LBSplitEditor::Num, 5, 2), pink);
    // The mark's grey disc, on the second and third lines only.
    const QColor mark(160, 160, 160);
    EXPECT_NE(at(0, LBSplitEditor::State, 7, 5), mark);
    EXPECT_EQ(at(1, LBSplitEditor::State, 7, 5), mark);
    EXPECT_EQ(at(2, LBSplitEditor::State, 7, 5), mark);

    // The head's text is drawn heavier than the same text on another line.
    const auto ink = [&](int row) {
        // Both lines hold "Rent" in this column, so a difference in dark pixels comes from the
        // weight of the font and not from the words.
        const QRect cell = list->visualRect(list->rows().index(row, LBSplitEditor::FromAccount));
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (shot.pixelColor(x, y).lightness() < 100)
                    ++dark;
        return dark;
    };
    EXPECT_GT(ink(0), ink(1));
}

TEST_F(LBSplitEditorTest, PicturePageShowsTheThumbnail) {
    // One flat colour, so that a single pixel is enough to tell the picture from the page.
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 220));
    QMimeData drop;
    drop.setImageData(picture);
    w->TabPanel1->setCurrentIndex(2);
    settle();
    // Calls the drop handler directly with the image data, so no drag has to be played.
    w->ImageWell1_DropObject(&drop);
    settle();
    const QImage page = w->TabPanel1->currentWidget()->grab().toImage();
    if (const QByteArray out = qgetenv("TALLYMOOR_SHOT_DIR"); !out.isEmpty())
        w->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/picture-page.png"));
    const QPoint centre = w->ImageWell1->geometry().center();
    EXPECT_EQ(page.pixelColor(centre), QColor(20, 120, 220));
    const QSize well = w->ImageWell1->size();
    // The picture is scaled to leave 30 pixels of the well's width free: a well 330 wide holds one
    // 300 wide, whatever the 1200 of the original.
    EXPECT_EQ(w->ImageWell1->pixmap().width(), well.width() - 30);
}

}  // namespace
