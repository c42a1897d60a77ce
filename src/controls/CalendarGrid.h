#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

// The month calendar's rules, apart from its window: the 42-day grid from
// the Sunday on or before the 1st, the day states, whether a sixth week row
// is needed, the window's height, where it opens and when it closes itself.
namespace CalendarGrid {

constexpr int Cells = 42;
constexpr int CellWidth = 37;
constexpr int CellHeight = 35;
constexpr int PitchX = 36;
constexpr int PitchY = 34;
constexpr int GridTop = 44;
constexpr int HeaderWidth = 251;
constexpr int HeaderHeight = 44;
constexpr int WindowWidth = 250;
constexpr int LaidOutHeight = 249;
constexpr int StripHeight = 20;

// How a day cell is drawn.
enum State { Plain = 0, Selected = 1, Today = 2, TodaySelected = 3, OtherMonth = 4 };

struct Day {
    QDate date;
    int state = Plain;
    QString number;  // day of month without a leading zero
};

struct Month {
    std::array<Day, Cells> days;
    bool sixthRowNeeded = true;
    int stripTop = 0;  // 215 without the sixth row, 249 with it
    int height = 0;    // stripTop + 20
};

// The month of `shown`, with `selected` and `today` marked by year, month
// and day. Days of the neighbouring months are OtherMonth, whatever they are.
Month layMonth(const QDate& shown, const QDate& selected, const QDate& today);

// Top left corner of a cell in the window.
QPoint cellTopLeft(int index);

// A point relative to an area, its far edges included.
bool insideInclusive(int x, int y, int width, int height);

// The arrows' month step. From the 31st it lands on the last day of a
// shorter month, so the month reached is the one shown.
QDate stepMonth(const QDate& day, int months);

// One tick of the auto-close countdown: lowers it by one; answers true when
// the window should close (the new value is 1). -100 starts again at 0.
bool tick(qint64& timeToClose);
// The countdown values the pointer sets: over a control, and on leaving one.
constexpr qint64 PointerInside = 0;
constexpr qint64 PointerLeft = 4;

// Top left of a calendar opened at the pointer: 5 pixels up and left of it,
// pulled back so that its right and bottom edges stay on the screen.
QPoint placement(const QPoint& pointer, const QRect& screen, const QSize& size);

}  // namespace CalendarGrid
