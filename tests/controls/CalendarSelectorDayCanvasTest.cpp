/*
 * Drives the day cells of a calendar window with synthetic mouse and hover events, and renders
 * loose cells into images to compare them pixel by pixel. The event tests build a fresh window
 * fixed on March 2025, whose cells write into a text field and share the window's close countdown.
 * The drawing tests need no window: they set a cell's state and number directly, then look for
 * colours and measure where the number's ink falls.
 */
#include "ControlsTestPrinters.h"
#include "controls/CalendarGrid.h"
#include "controls/ui/CalendarSelectorDayCanvas.h"
#include "controls/ui/DateEntryPictures.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/WinNewCalendarSelector.h"
#include "support/Pins.h"

#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared, not the order of the initialiser list, so
// locale and clock are pinned before the window exists. The destructor body runs before the
// members go, so the window is deleted while the field it points to is still alive. The window is
// held through a QPointer because choosing a day may already have destroyed it; the delete then
// gets null and does nothing.
struct Calendar {
    Calendar() : window(new WinNewCalendarSelector) {
        window->dateat = QDateTime(QDate(2025, 3, 10), QTime(0, 0));
        window->selecteddate = window->dateat;
        // The target field, the month and the selected date must be in place before ShowMonth
        // fills the cells.
        window->fieldtogoto = &field;
        window->ShowMonth();
        window->show();
    }
    ~Calendar() { delete window.data(); }
    // Counts as closed both when the window is hidden and when it has been deleted, so the tests
    // don't depend on which of the two happens.
    bool open() const { return window && window->isVisible(); }
    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 3, 15};
    SelectAllEditField field;
    QPointer<WinNewCalendarSelector> window;
};

// Press and release are sent apart because mouseClick takes a single point. Both go to the cell
// itself, even when the release point lies outside it, as Qt does for the widget that took the
// press.
void release(QWidget* cell, QPoint pressAt, QPoint releaseAt) {
    QTest::mousePress(cell, Qt::LeftButton, {}, pressAt);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, releaseAt);
}

TEST(CalendarSelectorDayCanvasTest, AReleaseInsideChoosesFarEdgesIncluded) {
    {
        Calendar calendar;
        CalendarSelectorDayCanvas* cell = calendar.window->CDay(10);  // Wednesday 5 March 2025
        ASSERT_EQ(cell->width(), 37);
        ASSERT_EQ(cell->height(), 35);
        // The last pixel of a 37 by 35 cell is (36, 34), so this point is one past it on both axes
        // and still counts as inside. One further, 38 or 36, is outside in the loop below.
        release(cell, QPoint(5, 5), QPoint(37, 35));
        EXPECT_EQ(calendar.field.text(), "3/5/2025");
        EXPECT_FALSE(calendar.open());
    }
    {
        Calendar calendar;
        release(calendar.window->CDay(10), QPoint(5, 5), QPoint(0, 0));
        EXPECT_EQ(calendar.field.text(), "3/5/2025");
    }
    // Released beside the cell (over its neighbour, or off it): nothing is chosen.
    for (QPoint outside : {QPoint(38, 10), QPoint(10, 36), QPoint(-1, 10), QPoint(10, -1)}) {
        Calendar calendar;
        release(calendar.window->CDay(10), QPoint(5, 5), outside);
        EXPECT_EQ(calendar.field.text(), "") << outside.x() << "," << outside.y();
        EXPECT_TRUE(calendar.open());
    }
}

TEST(CalendarSelectorDayCanvasTest, ADayOfTheNextMonthIsChosenLikeAnyOther) {
    Calendar calendar;
    // The grid starts on Sunday 23 February, so cell 6 is 1 March, cell 36 is 31 March and cell 41
    // is 5 April.
    CalendarSelectorDayCanvas* cell = calendar.window->CDay(41);
    ASSERT_EQ(cell->state, CalendarGrid::OtherMonth);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(18, 17));
    EXPECT_EQ(calendar.field.text(), "4/5/2025");
    EXPECT_FALSE(calendar.open());
}

TEST(CalendarSelectorDayCanvasTest, ThePointerHoldsTheCountdown) {
    Calendar calendar;
    WinNewCalendarSelector& w = *calendar.window;
    QEvent leave(QEvent::Leave);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(w.CDay(3), &enter);
    EXPECT_EQ(w.TimetoClose, 0);
    QCoreApplication::sendEvent(w.CDay(3), &leave);
    // Leaving a cell starts the count at 4, and entering one, or merely moving over it, puts it
    // back to 0.
    EXPECT_EQ(w.TimetoClose, 4);
    // To the neighbour: it leaves the first cell, then moves over the next.
    QCoreApplication::sendEvent(w.CDay(4), &enter);
    EXPECT_EQ(w.TimetoClose, 0);
    QCoreApplication::sendEvent(w.CDay(4), &leave);
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.CDay(5), &move);
    EXPECT_EQ(w.TimetoClose, 0);

    // A cell outside a window does nothing.
    CalendarSelectorDayCanvas loose;
    QCoreApplication::sendEvent(&loose, &leave);
    QTest::mouseClick(&loose, Qt::LeftButton, {}, QPoint(3, 3));
}

// Only DrawChildren is passed, so Qt leaves out the widget's own window background and pixels the
// cell doesn't paint stay transparent. The fill is needed because a new QImage holds undefined
// pixels.
QImage paint(qint64 state, const QString& number) {
    CalendarSelectorDayCanvas cell;
    cell.state = state;
    cell.mydaynumber = number;
    QImage image(37, 35, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    cell.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The match is exact, alpha included, so a blended pixel at a glyph's edge doesn't count.
bool holds(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor::fromRgba(image.pixel(x, y)) == colour)
                return true;
    return false;
}

// Left and right margins of the pixels differing from the empty cell.
std::pair<int, int> inkMargins(const QImage& image, const QImage& empty) {
    // Ink from x = 12 to x = 23 in a 37 px image gives margins 12 and 13. When no pixel differs,
    // both margins come out as 37.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != empty.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, image.width() - 1 - right};
}

TEST(CalendarSelectorDayCanvasTest, EachStateHasItsPictureAndNumber) {
    struct Case {
        qint64 state;
        const char* picture;
        bool shadowed;
        QColor plain;
    } cases[] = {{0, "datecell.png", false, QColor(50, 50, 50)},
                 {1, "datecellselected.png", true, {}},
                 {2, "today.png", true, {}},
                 {3, "todayselected.png", true, {}},
                 {4, "datecell.png", false, QColor(150, 150, 150)}};
    // The shadowed states must show two colours, white and a dark one, and their plain colour is
    // left unset because it is not read. The others draw the number in one grey, lighter for state
    // 4.
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarSelectorDayCanvas::pictureFor(c.state), c.picture) << c.state;
        const QImage background = DateEntryPictures::picture(c.picture).toImage();
        const QImage empty = paint(c.state, QString());
        // Without a number only the picture, stretched over the cell.
        EXPECT_EQ(empty.convertToFormat(QImage::Format_ARGB32),
                  background.scaled(37, 35).convertToFormat(QImage::Format_ARGB32))
            << c.state;
        const QImage drawn = paint(c.state, "28");
        if (c.shadowed) {
            EXPECT_TRUE(holds(drawn, Qt::white)) << c.state;
            EXPECT_TRUE(holds(drawn, QColor(87, 100, 102))) << c.state;
        } else {
            EXPECT_TRUE(holds(drawn, c.plain)) << c.state;
        }
        // Both widths of number are centred by their own width.
        for (const char* number : {"1", "31"}) {
            const auto [left, right] = inkMargins(paint(c.state, number), empty);
            EXPECT_LE(std::abs(left - right), 2) << c.state << " " << number;
        }
    }
    // A state without a picture gives an empty name, and the cell then paints nothing behind its
    // number.
    EXPECT_EQ(CalendarSelectorDayCanvas::pictureFor(9), "");
    const QImage none = paint(9, QString());
    EXPECT_EQ(QColor::fromRgba(none.pixel(2, 2)).alpha(), 0);  // no background at all
}

}  // namespace
