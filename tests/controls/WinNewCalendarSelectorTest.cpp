/*
 * Checks a month calendar of 42 day cells whose layout, day states and month steps depend on the
 * shown date, the selected date and a pinned clock. Each test sets the window's public fields
 * first and then has ShowMonth build the cells from them. Clicks on the header arrows and the
 * bottom strip, direct calls and hand-made timer ticks then drive the same window. A chosen date
 * goes to the linked edit field as text and the window closes, which may also delete it, so checks
 * after a close go through a guarded pointer.
 */
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "controls/CalendarGrid.h"
#include "controls/ui/CalendarSelectorDayCanvas.h"
#include "controls/ui/DateEntryPictures.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/WinNewCalendarSelector.h"
#include "support/Pins.h"
#include "support/Trace.h"
#include "support/Waits.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Midnight matters: the cells keep their dates at 0:00, so comparing saveddate with any other time
// of day would fail.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// A calendar as the opener leaves it, deleted at the end unless it closed.
struct Calendar {
    // The dates and the target field are set before ShowMonth, so that the first layout already
    // has its month and its selection. The window itself is not shown here.
    Calendar(const QDateTime& shown, const QDateTime& selected) : window(new WinNewCalendarSelector) {
        window->dateat = shown;
        window->selecteddate = selected;
        window->fieldtogoto = &field;
        window->ShowMonth();
    }
    // If closing has already deleted the window, the pointer is null and the delete does nothing.
    // Otherwise the window goes here, before the edit field it points to is destroyed.
    ~Calendar() { delete window.data(); }
    // A day number can stand in the grid twice: with February 2026 shown, 1 is in cell 0 and, for
    // March, in cell 28. The inMonth argument picks between them. A day not found gives -1, which
    // callers pass straight to CDay, so they must ask for a day the month has.
    int find(int day, bool inMonth = true) const {
        for (int i = 0; i < 42; ++i)
            if (window->CDay(i)->saveddate.date().day() == day &&
                (window->CDay(i)->state != CalendarGrid::OtherMonth) == inMonth)
                return i;
        return -1;
    }
    SelectAllEditField field;
    // Turns null when the window is deleted, so "window && window->isVisible()" is false for a
    // closed window whether it was only hidden or also destroyed.
    QPointer<WinNewCalendarSelector> window;
};

// A sixth row is needed once the first cell plus the days of the month exceed 35: May 2025 gives 4
// + 31 = 35 and stays at five rows, August 2025 gives 5 + 31 = 36. The sixth row makes the window
// 34 higher, 269 instead of 235.
TEST(WinNewCalendarSelectorTest, MonthLayoutsAndHeights) {
    PinnedClock clock(2020, 1, 1);
    struct Case {
        QDate month;
        int firstCell;
        int height;
    } cases[] = {
        {{2024, 9, 1}, 0, 235},   // begins on a Sunday
        {{2026, 2, 1}, 0, 235},   // common February from a Sunday: four rows of its own
        {{2025, 5, 1}, 4, 235},   // 31 days from a Thursday: last day in cell 34
        {{2025, 10, 1}, 3, 235},  // (Wednesday start)
        {{2020, 2, 1}, 6, 235},   // leap February from a Saturday
        {{2025, 8, 1}, 5, 269},   // 31 days from a Friday
        {{2025, 3, 1}, 6, 269},   // 31 days from a Saturday
        {{2025, 11, 1}, 6, 269},  // 30 days from a Saturday
    };
    for (const Case& c : cases) {
        // Opens on the 10th at 14:00, so the midnight dates checked below cannot simply be copies
        // of the shown date. The selection in 1999 lies outside every grid here.
        Calendar calendar(QDateTime(c.month.addDays(9), QTime(14, 0)), at(1999, 1, 1));
        WinNewCalendarSelector& w = *calendar.window;
        const std::string what = c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(w.CDay(c.firstCell)->mydaynumber, "1") << what;
        EXPECT_EQ(w.CDay(c.firstCell)->saveddate, at(c.month.year(), c.month.month(), 1)) << what;
        EXPECT_EQ(w.height(), c.height) << what;
        // The strip takes the lowest 20 pixels, so it has to move down with the sixth row.
        EXPECT_EQ(w.CanvClearButton()->y(), c.height - 20) << what;
        // The window is never shown in this test, so isVisible would be false for all its
        // controls; isVisibleTo asks whether they would appear if it were.
        EXPECT_TRUE(w.CanvClearButton()->isVisibleTo(&w)) << what;
        // Cell 35 is the first of the sixth row, cell 34 the last of the fifth.
        EXPECT_EQ(w.CDay(35)->isVisibleTo(&w), c.height == 269) << what;
        EXPECT_EQ(w.CDay(34)->isVisibleTo(&w), true) << what;
        if (c.firstCell > 0) {
            EXPECT_EQ(w.CDay(0)->state, CalendarGrid::OtherMonth) << what;
        }
        // Qt counts Monday as 1 and Sunday as 7, so the remainder by 7 puts Sunday in column 0.
        // Cells of a hidden sixth row must hold proper dates too.
        for (int i = 0; i < 42; ++i)
            EXPECT_EQ(QDate(w.CDay(i)->saveddate.date()).dayOfWeek() % 7, i % 7) << what << " cell " << i;
    }
    // The 28 days fill cells 0 to 27, and the fifth row still appears, with 1 to 7 March in it.
    Calendar february(at(2026, 2, 14), at(1999, 1, 1));
    for (int i = 28; i <= 34; ++i) {
        EXPECT_EQ(february.window->CDay(i)->state, CalendarGrid::OtherMonth);
        EXPECT_EQ(february.window->CDay(i)->mydaynumber, QString::number(i - 27));
    }
}

TEST(WinNewCalendarSelectorTest, DayStates) {
    PinnedClock clock(2025, 3, 15, 9, 30);
    Calendar calendar(at(2025, 3, 20), at(2025, 3, 20));
    EXPECT_EQ(calendar.window->CDay(calendar.find(15))->state, CalendarGrid::Today);
    EXPECT_EQ(calendar.window->CDay(calendar.find(20))->state, CalendarGrid::Selected);
    EXPECT_EQ(calendar.window->CDay(calendar.find(21))->state, CalendarGrid::Plain);

    // The selection carries 17:05 while the cell holds midnight: only the date decides the match.
    Calendar both(at(2025, 3, 15), QDateTime(QDate(2025, 3, 15), QTime(17, 5)));
    EXPECT_EQ(both.window->CDay(both.find(15))->state, CalendarGrid::TodaySelected);

    // Today and the selected day among April's leading March days stay "other month".
    PinnedClock late(2025, 3, 31);
    // April 2025 begins on a Tuesday, so cell 0 is the selected 30 March and cell 1 is today, 31
    // March.
    Calendar april(at(2025, 4, 2), at(2025, 3, 30));
    EXPECT_EQ(april.window->CDay(0)->saveddate, at(2025, 3, 30));
    EXPECT_EQ(april.window->CDay(0)->state, CalendarGrid::OtherMonth);
    EXPECT_EQ(april.window->CDay(1)->state, CalendarGrid::OtherMonth);
}

TEST(WinNewCalendarSelectorTest, ArrowsStepTheMonthAndTheSelectionComesBack) {
    PinnedClock clock(2020, 6, 1);
    Calendar calendar(at(2025, 1, 31), at(2025, 1, 31));
    WinNewCalendarSelector& w = *calendar.window;
    const QPixmap& left = DateEntryPictures::picture("leftarrow.png");
    const QPixmap& right = DateEntryPictures::picture("rightarrow.png");
    // A picture that failed to load has no size, and the corner clicks computed from it would
    // prove nothing.
    ASSERT_FALSE(left.isNull());

    // The far corner of the left arrow still counts.
    QTest::mouseClick(w.Canvas1(), Qt::LeftButton, {}, QPoint(15 + left.width(), 8 + left.height()));
    EXPECT_EQ(w.dateat.date(), QDate(2024, 12, 31));
    // December has a 31st as well, but the selection is 31 January: the whole date is compared,
    // not the day number.
    EXPECT_EQ(w.CDay(calendar.find(31))->state, CalendarGrid::Plain);

    // The right arrow is placed from its right edge, 15 pixels inside the header, and its
    // clickable area reaches left from there by the picture's width.
    const int rightEdge = CalendarGrid::HeaderWidth - 15;
    QTest::mouseClick(w.Canvas1(), Qt::LeftButton, {}, QPoint(rightEdge, 8));
    EXPECT_EQ(w.dateat.date(), QDate(2025, 1, 31));
    // Stepping away changes dateat only, so the selected day is marked again once its month is
    // back.
    EXPECT_EQ(w.CDay(calendar.find(31))->state, CalendarGrid::Selected);

    // From the 31st the next month is February, at its last day.
    QTest::mouseClick(w.Canvas1(), Qt::LeftButton, {}, QPoint(rightEdge - right.width(), 8 + right.height()));
    EXPECT_EQ(w.dateat.date(), QDate(2025, 2, 28));
    EXPECT_EQ(w.CDay(calendar.find(1))->saveddate, at(2025, 2, 1));

    // Outside the arrows nothing moves.
    QTest::mouseClick(w.Canvas1(), Qt::LeftButton, {}, QPoint(14, 8));
    // These three clicks miss by one pixel each: left of the left arrow, right of the right arrow,
    // and below the left arrow.
    QTest::mouseClick(w.Canvas1(), Qt::LeftButton, {}, QPoint(rightEdge + 1, 8));
    QTest::mouseClick(w.Canvas1(), Qt::LeftButton, {}, QPoint(20, 8 + left.height() + 1));
    EXPECT_EQ(w.dateat.date(), QDate(2025, 2, 28));

    // Stepping on from December must also raise the year.
    Calendar december(at(2024, 12, 5), at(2024, 12, 5));
    QTest::mouseClick(december.window->Canvas1(), Qt::LeftButton, {}, QPoint(rightEdge, 8));
    EXPECT_EQ(december.window->dateat.date(), QDate(2025, 1, 5));
}

TEST(WinNewCalendarSelectorTest, ChoosingWritesTheShortDateAndCloses) {
    // The written date follows the user's short date format, so the expected text holds only under
    // a fixed locale.
    PinnedLocale locale("en_US");
    PinnedClock clock(2025, 3, 15, 16, 20);
    Calendar calendar(at(2025, 3, 1), at(2025, 3, 1));
    calendar.window->show();
    // The chosen date is neither today nor in the month shown, and its time of day must not appear
    // in the field.
    calendar.window->DidSelectDate(QDateTime(QDate(2024, 11, 9), QTime(13, 14, 15)));
    EXPECT_EQ(calendar.field.text(), "11/9/2024");
    EXPECT_FALSE(calendar.window && calendar.window->isVisible());

    // The strip chooses today, also outside its drawn button.
    Calendar strip(at(2025, 1, 1), at(2025, 1, 1));
    strip.window->show();
    // January is shown and selected, so the text can only come from the pinned clock.
    QTest::mouseClick(strip.window->CanvClearButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(strip.field.text(), "3/15/2025");
    EXPECT_FALSE(strip.window && strip.window->isVisible());

    // Without a field choosing only closes.
    Calendar none(at(2025, 1, 1), at(2025, 1, 1));
    none.window->fieldtogoto = nullptr;
    none.window->show();
    none.window->DidSelectDate(at(2025, 1, 2));
    EXPECT_EQ(none.field.text(), "");
    EXPECT_FALSE(none.window && none.window->isVisible());
}

// A leave sets the counter to 4 and each tick takes one off, so the third tick brings it to 1 and
// closes the window. Counting down from 0 never meets 1, as the counter goes back to 0 on reaching
// -100.
TEST(WinNewCalendarSelectorTest, ClosesAtTheThirdTickAfterThePointerLeft) {
    PinnedClock clock(2025, 3, 15);
    Calendar calendar(at(2025, 3, 15), at(2025, 3, 15));
    WinNewCalendarSelector& w = *calendar.window;
    w.show();
    for (int i = 0; i < 250; ++i)  // freshly opened: runs down, wraps, never closes
        w.Timer1_Action();
    EXPECT_TRUE(w.isVisible());

    w.TimetoClose = 0;
    for (int i = 0; i < 99; ++i)
        w.Timer1_Action();
    EXPECT_EQ(w.TimetoClose, -99);
    w.Timer1_Action();
    EXPECT_EQ(w.TimetoClose, 0);  // -100 starts again at 0

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.CanvClearButton(), &leave);
    EXPECT_EQ(w.TimetoClose, 4);
    w.Timer1_Action();
    w.Timer1_Action();
    EXPECT_TRUE(w.isVisible());
    w.Timer1_Action();
    // The reference w may dangle once the window has closed, so this check uses the guarded
    // pointer.
    EXPECT_FALSE(calendar.window && calendar.window->isVisible());
}

// Moving over either control puts the counter back to 0, from where it cannot run into a close.
// The events are sent directly, so neither a shown window nor a real pointer is needed.
TEST(WinNewCalendarSelectorTest, TheHeaderAndStripHoldTheCountdownOff) {
    PinnedClock clock(2025, 3, 15);
    Calendar calendar(at(2025, 3, 15), at(2025, 3, 15));
    WinNewCalendarSelector& w = *calendar.window;
    QEvent leave(QEvent::Leave);
    for (QWidget* control : {static_cast<QWidget*>(w.Canvas1()), static_cast<QWidget*>(w.CanvClearButton())}) {
        QCoreApplication::sendEvent(control, &leave);
        EXPECT_EQ(w.TimetoClose, 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), control->mapToGlobal(QPointF(6, 6)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &move);
        EXPECT_EQ(w.TimetoClose, 0);
    }
}

TEST(WinNewCalendarSelectorTest, WeekdayNames) {
    WinNewCalendarSelector w;
    // The trail is shared by the whole program; clearing it leaves just the entries of the four
    // calls below. Numbers outside 1 to 7 give an empty name but are traced like the others.
    AppCore::instance().clearTraceTrail();
    EXPECT_EQ(w.getdayshort(1), "Sun");
    EXPECT_EQ(w.getdayshort(7), "Sat");
    EXPECT_EQ(w.getdayshort(0), "");
    EXPECT_EQ(w.getdayshort(8), "");
    EXPECT_EQ(recordedTrace(), (QStringList{"0001144", "0001144", "0001144", "0001144"}));
}

TEST(WinNewCalendarSelectorTest, RenderedPicture) {
    PinnedLocale locale("en_US");
    PinnedClock clock(2025, 3, 15);
    Calendar calendar(at(2025, 3, 15), at(2025, 3, 20));
    WinNewCalendarSelector& w = *calendar.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kWorkDeadlineMs));
    const QImage image = w.grab().toImage();
    QTemporaryDir temp;
    // The temporary folder is removed with its contents at the end of the test; setting the
    // variable keeps the picture for viewing.
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : temp.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath("WinNewCalendarSelector.png")));
    // A grab on a high-density screen has more pixels than the window has units, so the size is
    // divided by the ratio first.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(250, 269));  // March 2025 needs six rows
    // The strip's dark fill and its light button.
    EXPECT_EQ(QColor(image.pixel(3, 269 - 3)), QColor(70, 70, 70));
    bool button = false;
    // Searches a whole pixel row, 4 below the strip's top, so the test does not depend on where
    // across the strip the button is drawn.
    for (int x = 0; x < 250; ++x)
        button = button || QColor(image.pixel(x, 269 - 20 + 4)) == QColor(200, 200, 200);
    EXPECT_TRUE(button);
}

}  // namespace
