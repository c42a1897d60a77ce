/*
 * Checks how list columns divide the width they are given, first as plain arithmetic and then in
 * real lists on the screen. The arithmetic cases pass design widths, needed widths and a room to
 * the sharing function and compare whole results. The list cases open a window for each shape, act
 * on it as a user might, and compare every column with a width measured here independently from
 * the heading and the rows in sight. Both parts hold to one idea: texts are kept whole by taking
 * from columns with width to spare, and sideways scrolling is the last resort.
 */
#include "ControlsTestPrinters.h"
#include "controls/ColumnFit.h"
#include "controls/ui/alternatelistbox.h"
#include "support/Pictures.h"
#include "support/Waits.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Stands for a "*" column in a design list, one that has no width of its own and shares what the
// fixed columns leave.
constexpr int S = ColumnFit::kShared;

// The sharing rule on its own, in a room of 300 px.
TEST(ColumnFitShare, SharesGivesBackAndScrollsByTheRule) {
    // In a design, 0 marks a column that is left out, whatever its texts need. Giving is levelled,
    // so that the givers end with equal spare. For {S, 100, S} needing {180, 50, 20}, each column
    // starts at 100 and the first lacks 80. The other two have 50 and 80 to spare, 130 together;
    // after giving 80 they keep 25 each, which makes 75 and 45.
    struct Case {
        const char* shape;
        QList<int> design, need;
        bool scrolls;
        QList<int> widths;
    } cases[] = {
        {"stars share what is left, the odd pixel to the first", {S, 100, S}, {0, 0, 0}, false, {100, 100, 100}},
        {"", {S, 99, S}, {0, 0, 0}, false, {101, 99, 100}},
        {"a star that needs more takes from those with most to spare", {S, 100, S}, {180, 50, 20}, false, {180, 75, 45}},
        {"room left goes to the last column", {100, 100}, {10, 10}, false, {100, 200}},
        {"a column left out stays out", {100, 0, 100}, {10, 500, 10}, false, {100, 0, 200}},
        {"the most spare gives first, levelled", {150, 150, 100}, {50, 130, 40}, false, {80, 150, 70}},
        {"texts that need more than the room scroll", {100, 100, 100}, {200, 150, 90}, false, {200, 150, 90}},
        {"a layout meant to scroll keeps its widths", {200, 200}, {250, 20}, true, {250, 200}},
        {"a narrowed star layout gives back from the fixed columns", {S, 250, S}, {90, 60, 80}, false, {90, 130, 80}},
    };
    // For {150, 150, 100} needing {50, 130, 40}, the design is 100 too wide and the spare is 100,
    // 20 and 60. The middle column has the least and gives nothing; the outer two come down to 30
    // each, so the widths are 80, 150 and 70.
    for (const Case& c : cases)
        EXPECT_EQ(ColumnFit::share(c.design, c.need, 300, c.scrolls), c.widths) << c.shape;
    // A list with no sideways scroll bar keeps every column in sight: the
    // "*" columns are cut, the widest first, or every column without one.
    const struct {
        const char* shape;
        // Cutting is levelled as well. Needs of {200, 150, 90} are 140 over the room, so the two
        // widest come down to 105 each and the 90 stays. A star stops at 16 px: beside a fixed 280
        // the two stars make 312 in a room of 300, and the last 12 px are out of sight.
        QList<int> design, need, widths;
    } noScrollBar[] = {
        {"stars are cut, the fixed columns stay whole", {S, 100, S}, {300, 100, 60}, {140, 100, 60}},
        {"", {S, 100, S}, {300, 100, 200}, {100, 100, 100}},
        {"down to the least, then what is left stays out of sight", {S, 280, S}, {90, 280, 90}, {16, 280, 16}},
        {"without a star every column gives", {100, 100, 100}, {200, 150, 90}, {105, 105, 90}},
        {"texts that fit are never cut", {S, 100, S}, {90, 100, 60}, {100, 100, 100}},
    };
    for (const auto& c : noScrollBar)
        EXPECT_EQ(ColumnFit::share(c.design, c.need, 300, false, false), c.widths) << c.shape;
    // Only fixed widths that add up to more than the room make a layout scroll: 240 in 200 does,
    // exactly 200 in 200 does not. One "*" column is enough to rule it out, even where the fixed
    // ones alone pass the room.
    EXPECT_TRUE(ColumnFit::scrolls({80, 80, 80}, 200));
    EXPECT_FALSE(ColumnFit::scrolls({80, 80, S}, 100));
    EXPECT_FALSE(ColumnFit::scrolls({100, 100}, 200));
}

// What a column's heading and the cells in sight need to be drawn whole: the
// delegate draws a cell's text 3 px from its left edge and stops 2 px short
// of its right.
int need(LocalizedListBox& list, int column) {
    int need = 0;
    QHeaderView* header = list.horizontalHeader();
    // A hidden header sets no minimum, so only the cells count.
    if (!header->isHidden()) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = list.Heading(column);
        // The style is asked for the size because it adds its own margins around the heading's
        // text.
        need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    }
    const int top = std::max(0, list.rowAt(0));
    // rowAt gives -1 when the rows end above the bottom of the viewport; the loop then runs to the
    // last row. In an empty list the top is also -1, which is raised to 0 above, and the loop has
    // nothing to visit.
    const int bottom = list.rowAt(list.viewport()->height() - 1);
    const QFontMetricsF metrics(list.font());
    for (int row = top; row < list.ListCount() && (bottom < 0 || row <= bottom); ++row)
        need = std::max(need, int(std::ceil(metrics.horizontalAdvance(list.Cell(row, column)))) + 5);
    return need;
}

// The texts in sight of a column that its delegate shortens.
QStringList cut(LocalizedListBox& list, int column) {
    // Cross-checks the measured need by asking Qt to shorten each visible text to the column's
    // width less the same 5 px. A text that comes back changed would not be drawn whole.
    QStringList out;
    const int top = std::max(0, list.rowAt(0));
    const int bottom = list.rowAt(list.viewport()->height() - 1);
    const QFontMetrics metrics(list.font());
    const int room = list.columnWidth(column) - 5;
    for (int row = top; row < list.ListCount() && (bottom < 0 || row <= bottom); ++row)
        if (metrics.elidedText(list.Cell(row, column), Qt::ElideRight, room) != list.Cell(row, column))
            out << list.Cell(row, column);
    return out;
}

QList<int> widths(const LocalizedListBox& list) {
    QList<int> out;
    for (int c = 0; c < list.ColumnCount(); ++c)
        out << list.columnWidth(c);
    return out;
}

// Joins the widths into one line for failure messages, such as "100,75,45".
std::string shown(const QList<int>& widths) {
    QStringList out;
    for (int w : widths)
        out << QString::number(w);
    return out.join(QLatin1Char(',')).toStdString();
}

// One row of the table the test below walks through. The name labels failures and becomes part of
// the picture's file name. An empty function means the step is skipped, and an empty heading list
// opens the list without a header.
struct Shape {
    const char* name;
    int width;
    QList<int> design;
    QStringList headings;
    QList<QStringList> rows;
    std::function<void(alternatelistbox&)> then;  // what the user does after it opens
    bool scrollsSideways;
    std::function<void(alternatelistbox&)> more;  // what else the shape shows
};

QStringList row(int n, const QString& text) { return QStringList(n, text); }

// Numbers every row in all its columns, then puts the long text into column 1 of a single row, so
// at least two columns are needed. A longRow outside the count leaves every row short.
QList<QStringList> manyRows(int count, int columns, int longRow, const QString& longText) {
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        QStringList cells = row(columns, QString::number(i));
        if (i == longRow)
            cells[1] = longText;
        rows << cells;
    }
    return rows;
}

// Every shape of list opened at its width, filled and used as a user would:
// each column at least as wide as its heading and the cells in sight need,
// and sideways scrolling only where the texts together need more than the
// list or the layout was wider than the list to begin with.
TEST(ListColumnsFit, EveryShapeKeepsItsColumnsWhole) {
    const QString description = QStringLiteral("CORNER GROCERY STORE 1234 HARBOUR STREET");
    const QString longName = QStringLiteral("Margaret Harbourside-Whitfield");
    const QString longCompany = QStringLiteral("Harbourside Wholesale Ltd");
    // The lambdas that capture by reference use the strings above, which outlive the loop that
    // calls them.
    const Shape shapes[] = {
        {"fitting, a long cell beside short ones", 539, {150, 150, 150}, {}, {{"12/01/2026", description, "-54.20"}},
         nullptr, false, nullptr},
        {"wider than the list", 539, QList<int>(7, 80), {}, {row(7, "1.00"), {"a", description, "b", "c", "d", "e", "f"}},
         nullptr, true,
         [](const alternatelistbox& list) {
             // Short columns keep the layout's width; the list scrolls.
             EXPECT_EQ(list.columnWidth(0), 80);
             // Seven columns of 80 make 560 in a list of 539, so this layout is meant to scroll
             // and its last column isn't squeezed to fit.
             EXPECT_EQ(list.columnWidth(6), 80);
         }},
        {"\"*\" columns", 730, {S, S, 90, 100, S}, {"Name", "Company", "Type", "Phone", "Email"},
         {{longName, longCompany, "Customer", "555-0100", "m@harbour.example"}, {"Ann Lee", "", "Vendor", "", ""}},
         nullptr, false, nullptr},
        {"\"*\" columns with short texts share alike", 567, {S, S, 90, 100, S}, {"Name", "Company", "Type", "Phone", "Email"},
         {{"Ann", "Lee", "Vendor", "555", "a@b"}}, nullptr, false,
         [](const alternatelistbox& list) {
             // The three stars divide what the 90 and 100 px columns leave, so they can differ
             // only by the odd pixels of that division.
             EXPECT_LE(std::abs(list.columnWidth(0) - list.columnWidth(1)), 1);
             EXPECT_LE(std::abs(list.columnWidth(0) - list.columnWidth(4)), 1);
             EXPECT_EQ(list.columnWidth(2), 90);
             EXPECT_EQ(list.columnWidth(3), 100);
         }},
        {"narrowed", 904, QList<int>(4, 226), {"Date", "Gross", "Fees", "Net"},
         {{"Sep 30", "1022.50", "-48.10", "974.40"}},
         [](alternatelistbox& list) { list.resize(list.width() - 200, list.height()); }, false,
         [](alternatelistbox& list) {
             // The room came from all four alike: each has as much to spare.
             QList<int> spare;
             // Spare is the width beyond what the column needs. Levelled giving leaves it equal in
             // all four columns, but for one pixel of rounding.
             for (int c = 0; c < 4; ++c)
                 spare << list.columnWidth(c) - need(list, c);
             EXPECT_LE(*std::max_element(spare.begin(), spare.end()) - *std::min_element(spare.begin(), spare.end()), 1)
                 << shown(spare);
         }},
        {"narrowed and grown again", 904, QList<int>(4, 226), {"Date", "Gross", "Fees", "Net"},
         {{"Sep 30", "1022.50", "-48.10", "974.40"}},
         [](alternatelistbox& list) {
             // Shrinks and grows by the same 200 px; the widths must come back from the layout and
             // not from what the narrow list was left with.
             list.resize(list.width() - 200, list.height());
             list.resize(list.width() + 200, list.height());
         },
         false,
         [](const alternatelistbox& list) {
             // Only the frame's pixels are missing from the layout's widths.
             for (int c = 0; c < 4; ++c)
                 EXPECT_GE(list.columnWidth(c), 224) << c;
         }},
        {"rows added late", 400, {100, 100, 200}, {}, {},
         [&](alternatelistbox& list) {
             // Added once the list is on the screen, so the columns have to be shared out again
             // for a text that wasn't there when it opened.
             list.AddRow({"1", description, "2"});
             QCoreApplication::processEvents();
         },
         false, nullptr},
        {"a long cell far down, scrolled to", 460, {100, 100, 200}, {}, manyRows(1600, 3, 1595, description),
         [](alternatelistbox& list) {
             // The click gives the list a current cell in the first row, and Ctrl+End then goes to
             // the last of the 1600 rows. The long text in row 1595 is far out of sight at first
             // and only counts once it has been scrolled to.
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, 0)).center());
             QTest::keyClick(&list, Qt::Key_End, Qt::ControlModifier);
             QCoreApplication::processEvents();
         },
         false,
         [&](const alternatelistbox& list) { EXPECT_GE(list.rowAt(list.viewport()->height() - 1), 1595); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A new list for each shape, so no widths or rows carry over.
        auto list = std::make_unique<alternatelistbox>();
        const int columns = int(shape.design.size());
        list->setColumnCount(columns);
        list->setHasHeading(!shape.headings.isEmpty());
        for (int c = 0; c < shape.headings.size(); ++c)
            list->setHeading(c, shape.headings.at(c));
        list->setGeometry(0, 0, shape.width, 260);
        // Size, design and rows are all set before the list is shown; changes made to an open list
        // are covered by the shape's own step.
        list->setColumnWidths(shape.design);
        for (const QStringList& cells : shape.rows)
            list->AddRow(cells);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get(), kWorkDeadlineMs));
        QCoreApplication::processEvents();
        if (shape.then)
            shape.then(*list);
        // Work that the step has queued must run before the columns are measured.
        QCoreApplication::processEvents();
        for (int c = 0; c < columns; ++c) {
            EXPECT_GE(list->columnWidth(c), need(*list, c)) << "column " << c << " of " << shown(widths(*list));
            EXPECT_EQ(cut(*list, c), QStringList()) << "column " << c;
        }
        // The header's length is the sum of its column widths, and it is kept even while the
        // header is hidden. Without scrolling it must equal the viewport exactly: more would hide
        // a column's edge, less would leave a gap after the last column.
        const int length = list->horizontalHeader()->length();
        if (shape.scrollsSideways)
            EXPECT_GT(length, list->viewport()->width());
        else
            EXPECT_EQ(length, list->viewport()->width()) << shown(widths(*list));
        if (shape.more)
            shape.more(*list);
        // Quotes, commas, spaces and stars are taken out to make a plain file name: the shape "*"
        // columns is saved as ListColumnsFit-star-columns.png.
        list->grab().save(picturePath(QStringLiteral("ListColumnsFit-%1.png").arg(QString::fromLatin1(shape.name))
                                          .replace(QLatin1Char(' '), QLatin1Char('-'))
                                          .remove(QLatin1Char('"'))
                                          .remove(QLatin1Char(','))
                                          .replace(QLatin1Char('*'), QLatin1String("star"))));
    }
}

}  // namespace
