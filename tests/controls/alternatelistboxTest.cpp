/*
 * Exercises a list control both by direct calls and by simulated clicks and keys: sorting,
 * selection, painting, filler rows and the callbacks to its owner. The fixture opens a four-column
 * list, and tests then set flags per column in its sorting member, which decide how a header click
 * orders the rows. Owner callbacks that answer true take the event or the painting over, and false
 * lets the list go on. Columns have to be set before opening, because opening sizes the flag
 * arrays, and rows have to reach the views before anything is clicked.
 */
#include "support/Trace.h"
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "controls/AlternateListRules.h"
#include "controls/ControlKeys.h"
#include "controls/ui/alternatelistbox.h"
#include "support/Pins.h"

#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads one column from top to bottom, so that a test can compare the complete row order after a
// sort in one step.
QStringList column(const alternatelistbox& list, int c) {
    QStringList out;
    for (int r = 0; r < list.ListCount(); ++r)
        out << list.Cell(r, c);
    return out;
}

class alternatelistboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.setColumnCount(4);
        list.setHasHeading(true);
        // Opening sizes the sorting flag arrays to the column count of that moment. With the
        // columns set afterwards, the tests would index flags that are not there.
        list.ensureOpened();
        // Four columns of 60 make 240, which fits the width of 260, so every column can be clicked
        // without scrolling.
        list.setColumnWidths({60, 60, 60, 60});
        list.setDefaultRowHeight(20);
        list.resize(260, 200);
    }
    // A row may have fewer texts than the list has columns; several tests fill only the first.
    void fill(const QList<QStringList>& rows) {
        for (const QStringList& r : rows)
            list.AddRow(r);
        QCoreApplication::processEvents();  // the views hear of the rows
    }
    // The click goes to the header's viewport, the widget that receives the mouse in a Qt item
    // view, 5 pixels inside the section's left edge.
    void clickHeader(int c) {
        QHeaderView* h = list.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
    }
    // visualRect answers in viewport coordinates, so the row has to exist and be scrolled into
    // view for the click to land on it.
    void clickCell(int r, int c) {
        const QRect cell = list.visualRect(list.rows().index(r, c));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Dates such as 3/15/2023 and numbers such as 1,000.5 are read by the locale. Declared before
    // the list, it is in force when the list is built and until the list is gone.
    PinnedLocale locale{"en_US"};
    alternatelistbox list;
};

// CompareRows returns whether a rule of the column settled the order, and gives the order through
// its last argument: -1 when the first row goes before the second, 0 when equal, 1 when after.
TEST_F(alternatelistboxTest, CompareRowsByRule) {
    fill({{"", "9", "x", "b"}, {"1/2/2024", "10", "y", "A"}, {"3/15/2023", "1,000.5", "z", "c"}, {"junk", "-2", "w", "d"}});
    // Rows 2 and 3 are left without a tag, so that a tagged row can be compared with an untagged
    // one.
    list.setCellTag(0, 2, 20);
    list.setCellTag(1, 2, 3);
    list.sorting.datearray[0] = true;
    list.sorting.numberarray[1] = true;
    list.sorting.celltagnumsort[2] = true;
    const ListBoxModel& rows = list.rows();
    struct Case {
        int row1, row2, column;
        bool decided;
        int result;
    } cases[] = {
        {0, 1, 0, true, -1},   // an empty date sorts before a readable one
        {1, 0, 0, true, 1},
        {0, 3, 0, true, 0},    // two unreadable dates are equal
        {2, 1, 0, true, -1},   // 2023 before 2024
        {1, 1, 0, true, 0},
        {0, 1, 1, true, -1},   // 9 before 10
        {2, 1, 1, true, 1},    // 1,000.5 after 10
        {3, 0, 1, true, -1},
        {1, 0, 2, true, -1},   // tag 3 before tag 20
        {0, 3, 2, true, 1},    // tag 20 after no tag
        {0, 1, 3, false, 0},   // no rule: the list compares the texts
        {0, 1, -1, false, 0},
        {0, 1, 4, false, 0},   // column = column count
        {0, 4, 0, false, 0},   // row out of range
    };
    for (const Case& c : cases) {
        // 99 is no possible answer, so a comparison that claims to have decided but leaves the
        // result unset fails.
        int result = 99;
        const bool decided = list.sorting.CompareRows(rows, c.row1, c.row2, c.column, result);
        EXPECT_EQ(decided, c.decided) << c.row1 << "," << c.row2 << " col " << c.column;
        if (c.decided) {
            EXPECT_EQ(result, c.result) << c.row1 << "," << c.row2 << " col " << c.column;
        }
    }

    // Date takes precedence over number.
    list.sorting.numberarray[0] = true;
    // Column 0 now has both flags, and the empty date must still come before 1/2/2024, as in the
    // first case above.
    int result = 0;
    ASSERT_TRUE(list.sorting.CompareRows(rows, 0, 1, 0, result));
    EXPECT_EQ(result, -1);
}

// The values are chosen so that plain text order would fail: as text, 10 and 100 come before 9,
// and 1/2/2024 before 3/15/2023. The first click on a header sorts ascending, a second one on the
// same header descending, and another header begins ascending again.
TEST_F(alternatelistboxTest, HeaderClicksSortEachRule) {
    fill({{"3/15/2023", "10", "b", "pear"}, {"", "9", "c", "Apple"}, {"1/2/2024", "100", "a", "banana"}});
    // The tags 20, 3 and 100 run against the texts b, c and a, so the order c, b, a can only come
    // from the tags.
    list.setCellTag(0, 2, 20);
    list.setCellTag(1, 2, 3);
    list.setCellTag(2, 2, 100);
    list.setRowTag(1, "the empty date");
    list.sorting.datearray[0] = true;
    list.sorting.numberarray[1] = true;
    list.sorting.celltagnumsort[2] = true;
    list.show();

    clickHeader(0);
    EXPECT_EQ(column(list, 0), (QStringList{"", "3/15/2023", "1/2/2024"}));
    EXPECT_EQ(list.RowTag(0).toString(), "the empty date") << "tags travel with their rows";
    clickHeader(0);
    EXPECT_EQ(column(list, 0), (QStringList{"1/2/2024", "3/15/2023", ""}));
    clickHeader(1);
    EXPECT_EQ(column(list, 1), (QStringList{"9", "10", "100"}));
    clickHeader(2);
    EXPECT_EQ(column(list, 2), (QStringList{"c", "b", "a"}));
    clickHeader(3);
    EXPECT_EQ(column(list, 3), (QStringList{"Apple", "banana", "pear"}));

    // A column added after opening has no rule and sorts as text.
    list.setColumnCount(5);
    list.setCell(0, 4, "b");
    list.setCell(1, 4, "C");
    list.setCell(2, 4, "a");
    // From code, the column and the direction are set first, and Sort then applies them. "C"
    // coming last shows that the text order ignores case; by character code it would be first.
    list.setSortedColumn(4);
    list.setSortAscending(true);
    list.Sort();
    EXPECT_EQ(column(list, 4), (QStringList{"a", "b", "C"}));
}

TEST_F(alternatelistboxTest, SelectionFollowsItsRowThroughASort) {
    fill({{"b"}, {"c"}, {"a"}});
    int changes = 0;
    list.Change = [&] { ++changes; };
    list.setListIndex(1);
    EXPECT_EQ(changes, 1);
    list.setSortedColumn(0);
    list.Sort();
    // Row "c" was selected at index 1 and lies at index 2 after the sort: the selection belongs to
    // the row, not to the position.
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Cell(list.ListIndex(), 0), "c");
    list.setListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    // Three rows have the indexes 0 to 2, so 3 is the first that must throw.
    EXPECT_THROW(list.Cell(3, 0), OutOfBoundsException);
}

TEST_F(alternatelistboxTest, OwnersHeaderPressedAnswerDecidesTheSort) {
    fill({{"b"}, {"a"}});
    list.show();
    bool answer = true;
    QList<int> pressed;
    // The comma expression notes the column and then returns the current answer. True means the
    // owner has dealt with the click, and the list leaves its rows alone.
    list.HeaderPressed = [&](int c) { return pressed << c, answer; };
    clickHeader(0);
    EXPECT_EQ(column(list, 0), (QStringList{"b", "a"}));
    answer = false;
    clickHeader(0);
    // Ascending order here also shows that the click the owner took did not count as the first of
    // two, which would have made this one descending.
    EXPECT_EQ(column(list, 0), (QStringList{"a", "b"}));
    EXPECT_EQ(pressed, (QList<int>{0, 0}));
}

// In this mode a click on a header or a cell only sets highlightedcolumn and raises
// ColumnSelectionChanged. The rows keep their order, nothing is selected, and neither
// HeaderPressed nor CellClick is raised.
TEST_F(alternatelistboxTest, HighlightModeChoosesColumnsInsteadOfSortingOrSelecting) {
    fill({{"b", "1"}, {"a", "2"}});
    list.docolumnhighlighting = true;
    QList<int> chosen;
    int headerPressed = 0;
    int cellClicks = 0;
    list.ColumnSelectionChanged = [&](int c) { chosen << c; };
    list.HeaderPressed = [&](int) { return ++headerPressed, false; };
    list.CellClick = [&](int, int, int, int) { return ++cellClicks, false; };
    list.show();
    AppCore::instance().clearTraceTrail();

    clickHeader(1);
    EXPECT_EQ(list.highlightedcolumn, 1);
    EXPECT_EQ(column(list, 0), (QStringList{"b", "a"}));
    clickCell(1, 2);
    EXPECT_EQ(list.highlightedcolumn, 2);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(chosen, (QList<int>{1, 2}));
    EXPECT_EQ(headerPressed, 0);
    EXPECT_EQ(cellClicks, 0);
    EXPECT_TRUE(recordedTrace().contains("0001102"));
    EXPECT_TRUE(recordedTrace().contains("0001100"));

    // With the mode off, the same kind of click reaches CellClick again, and its false answer lets
    // the list select the row.
    list.docolumnhighlighting = false;
    clickCell(1, 0);
    EXPECT_EQ(cellClicks, 1);
    EXPECT_EQ(list.ListIndex(), 1);
}

TEST_F(alternatelistboxTest, StripesShadingAndHighlightArePainted) {
    // The cells hold a single space, so no letter can cover a pixel that is checked.
    fill({{" "}, {" "}, {" "}});
    list.show();
    // Grabs the list afresh on each call, so it sees the current flags. A negative dx counts from
    // the right edge: as QRect::right is the last pixel inside, -1 gives exactly that pixel.
    auto pixel = [&](int row, int col, int dx) {
        const QImage image = list.viewport()->grab().toImage();
        const QRect cell = list.visualRect(list.rows().index(row, col));
        const int x = dx >= 0 ? cell.left() + dx : cell.right() + 1 + dx;
        return QColor(image.pixel(x, cell.center().y()));
    };
    EXPECT_EQ(pixel(0, 1, 30), alternatelistbox::StripeColor);
    EXPECT_NE(pixel(1, 1, 30), alternatelistbox::StripeColor);
    EXPECT_EQ(pixel(2, 0, 30), alternatelistbox::StripeColor);

    // Shading shows on row 1, which has no stripe, and there in column 0 but not in column 1. The
    // separator at a cell's last pixel is drawn on striped rows as well.
    list.alternatecolumncolors = true;
    list.updateallcells();
    EXPECT_EQ(pixel(1, 0, 30), alternatelistbox::ShadeColor);
    EXPECT_NE(pixel(1, 1, 30), alternatelistbox::ShadeColor);
    EXPECT_EQ(pixel(1, 1, -1), alternatelistbox::SeparatorColor);  // x = W - 1
    EXPECT_EQ(pixel(0, 0, -1), alternatelistbox::SeparatorColor);

    list.docolumnhighlighting = true;
    list.highlightedcolumn = 2;
    list.updateallcells();
    // The highlight has to win on row 0, which is striped, as well as on row 1.
    EXPECT_EQ(pixel(0, 2, 30), alternatelistbox::HighlightColor);
    EXPECT_EQ(pixel(1, 2, 30), alternatelistbox::HighlightColor);

    // The owner paints over the list's colours.
    list.CellBackgroundPaint = [](ListCellGraphics& g, int row, int) {
        // The painter works in the cell's own coordinates, from 0, 0 to Width, Height. Answering
        // true for row 1 alone leaves the other rows to the list.
        if (row == 1)
            g.painter->fillRect(0, 0, g.Width, g.Height, Qt::blue);
        return row == 1;
    };
    list.updateallcells();
    EXPECT_EQ(pixel(1, 1, 30), QColor(Qt::blue));
}

TEST_F(alternatelistboxTest, FillerRowsAndRowHeight) {
    struct Case {
        // In the first case 5 rows become 19. Four rows of 25 fill a height of 100 exactly, and
        // ten rows of 20 already exceed it, so nothing is added there.
        int height, rowHeight, rows, added;
    } cases[] = {{236, 12, 5, 14}, {100, 24, 4, 1}, {100, 25, 4, 0}, {100, 20, 10, 0}};
    for (const Case& c : cases) {
        alternatelistbox l;
        l.resize(100, c.height);
        l.setDefaultRowHeight(c.rowHeight);
        for (int i = 0; i < c.rows; ++i)
            l.AddRow(QString::number(i));
        l.filltobottom();
        EXPECT_EQ(l.ListCount() - c.rows, c.added) << c.height << "/" << c.rowHeight;
        // bottomline keeps the index of the last real row, also when no filler was needed; the
        // first filler follows it and holds a single space.
        EXPECT_EQ(l.bottomline, c.rows - 1);
        if (c.added) {
            EXPECT_EQ(l.Cell(c.rows, 0), " ");
        }
    }
    list.setDefaultRowHeight(25);
    EXPECT_EQ(list.ActualRowHeight(), 25);
    // With -1 the row height comes from the text size, here 12 for size 10, and the vertical
    // header has to follow so that rows are drawn at that height.
    list.setDefaultRowHeight(-1);
    list.setTextSize(10);
    EXPECT_EQ(list.ActualRowHeight(), 12);
    EXPECT_EQ(list.verticalHeader()->defaultSectionSize(), 12);
}

TEST_F(alternatelistboxTest, FillerModeKeepsTheSelectionOnRealRows) {
    fill({{"a"}, {"b"}});
    list.dofillall = true;
    list.filltobottom();
    // Without filler rows below the two real ones, the checks that follow would pass without
    // testing anything.
    ASSERT_GT(list.ListCount(), 2);
    int keyDowns = 0;
    list.KeyDown = [&](const QString&) { return ++keyDowns, false; };
    list.show();
    list.setFocus();
    list.setListIndex(1);
    // Index 1 is the last real row, so Down must neither move onto a filler nor reach the owner's
    // KeyDown. Up is passed to the owner, and its false answer lets the selection move.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(keyDowns, 0);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(keyDowns, 1);

    // The last row is a filler, and clicking it clears the selection instead of selecting it.
    clickCell(list.ListCount() - 1, 0);
    EXPECT_EQ(list.ListIndex(), -1);
}

TEST_F(alternatelistboxTest, OpensequenceKeepsFlagsAndOpenRaisesAfterSizing) {
    // Needs a list of its own, because the fixture's list was already opened in SetUp.
    alternatelistbox l;
    l.setColumnCount(3);
    int sizeInOpen = -1;
    // Reads the size while Open is running: the arrays must already fit the columns, so that an
    // owner can set flags in its handler.
    l.Open = [&] { sizeInOpen = static_cast<int>(l.sorting.numberarray.size()); };
    l.ensureOpened();
    EXPECT_EQ(sizeInOpen, 3);
    l.sorting.numberarray[1] = true;
    l.setColumnCount(5);
    // Running the sequence again grows the arrays from 3 to 5; the flag already set stays, and the
    // new entries start as false.
    l.opensequence();
    EXPECT_EQ(l.sorting.numberarray.size(), 5);
    EXPECT_TRUE(l.sorting.numberarray[1]);
    EXPECT_FALSE(l.sorting.numberarray[4]);
}

TEST_F(alternatelistboxTest, HitTestAndMouseOverCell) {
    using R = AlternateListRules;
    // With widths of 50 and 50, x = 50 still counts as column 0 and x = 60 as column 1. With rows
    // 20 high, y = 30 gives row 1. A point with no row under it answers row 0, which a caller
    // cannot tell from a hit on the first row.
    EXPECT_EQ(R::hitTest({50, 50}, 20, 2, 50, 10).column, 0);  // on a boundary
    const auto hit = R::hitTest({50, 50}, 20, 2, 60, 30);
    EXPECT_EQ(hit.column, 1);
    EXPECT_EQ(hit.row, 1);
    EXPECT_EQ(R::hitTest({50, 50}, 20, -1, 60, 30).row, 0);  // no rows
    EXPECT_EQ(R::hitTest({50, 50}, 20, 2, 60, 100).row, 0);  // below the rows

    fill({{"a"}, {"b"}});
    QList<QPoint> over;
    QList<QPoint> moves;
    // Points are kept as column, row, so x() below is the column: the pointer at 70 is in the
    // second of the columns 60 wide.
    list.MouseOverCell = [&](int r, int c) { over << QPoint(c, r); };
    list.MouseMove = [&](int x, int y) { moves << QPoint(x, y); };
    list.show();
    QTest::mouseMove(list.viewport(), QPoint(70, 5));
    ASSERT_FALSE(over.isEmpty());
    EXPECT_EQ(over.last().x(), 1);
    EXPECT_EQ(moves.size(), over.size());
}

// How fast this is belongs to AlternateListBoxBench (BM_ShownListFill100k).
TEST(ListBoxModelTest, HundredThousandRowsFillAtOnce) {
    alternatelistbox list;
    list.setColumnCount(5);
    list.resize(600, 400);
    list.show();
    for (int i = 0; i < 100000; ++i)
        list.AddRow(QStringList{QString::number(i), "1/2/2024", "Payee", "12.50", "Memo"});
    // The loop above never returns to the event loop, so the pending work for all the added rows
    // is handled here, before the view's count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.ListCount(), 100000);
    EXPECT_EQ(list.verticalHeader()->count(), 100000) << "the view has heard of every row";
    list.scrollToBottom();
    list.setListIndex(99999);
    EXPECT_EQ(list.ListIndex(), 99999);
    EXPECT_EQ(list.Cell(99999, 0), "99999");
}

}  // namespace
