/*
 * Computes the month grid, the cell positions, the auto-close countdown and the opening position
 * of a calendar window. The functions keep no state; the countdown lives with the caller and is
 * changed in place by tick.
 */
#include "controls/CalendarGrid.h"

#include "controls/DateRangePresets.h"

namespace CalendarGrid {

namespace {
// Qt treats two invalid dates as equal, hence the validity test.
bool sameDay(const QDate& a, const QDate& b) { return a.isValid() && a == b; }
}  // namespace

Month layMonth(const QDate& shown, const QDate& selected, const QDate& today) {
    Month month;
    QDate day = DateRangePresets::sundayOnOrBefore(QDate(shown.year(), shown.month(), 1));
    bool sixthRowNeeded = true;
    for (int i = 0; i < Cells; ++i, day = day.addDays(1)) {
        Day& cell = month.days[i];
        cell.date = day;
        cell.number = QString::number(day.day());
        if (day.month() == shown.month()) {
            const bool isSelected = sameDay(day, selected);
            const bool isToday = sameDay(day, today);
            cell.state = isSelected && isToday ? TodaySelected : isSelected ? Selected : isToday ? Today : Plain;
        } else {
            cell.state = OtherMonth;
            // The month ends inside the first five rows.
            if (i >= 7 && i <= 35)
                sixthRowNeeded = false;
        }
    }
    month.sixthRowNeeded = sixthRowNeeded;
    const int lastRow = sixthRowNeeded ? 35 : 28;
    month.stripTop = cellTopLeft(lastRow).y() + CellHeight;
    month.height = month.stripTop + StripHeight;
    return month;
}

QPoint cellTopLeft(int index) { return {-2 + PitchX * (index % 7), GridTop + PitchY * (index / 7)}; }

bool insideInclusive(int x, int y, int width, int height) { return x >= 0 && x <= width && y >= 0 && y <= height; }

QDate stepMonth(const QDate& day, int months) { return day.addMonths(months); }

// From 4 the third tick reaches 1 and answers true. From 0 the count runs down to -100 and returns
// to 0, so it never closes the window.
bool tick(qint64& timeToClose) {
    --timeToClose;
    if (timeToClose == 1)
        return true;
    if (timeToClose == -100)
        timeToClose = 0;
    return false;
}

QPoint placement(const QPoint& pointer, const QRect& screen, const QSize& size) {
    int left = pointer.x() - 5;
    int top = pointer.y() - 5;
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    if (right < left + size.width())
        left = right - size.width();
    if (bottom < top + size.height())
        top = bottom - size.height();
    return {left, top};
}

}  // namespace CalendarGrid
