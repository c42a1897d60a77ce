/*
 * Paints one day of the calendar and passes mouse activity on to the window in myContainingWindow.
 * The state selects both the background and the way the number is drawn. A release inside hands
 * saveddate to DidSelectDate, while moving, entering and leaving only update TimetoClose. With no
 * window set, the mouse has no effect.
 */
#include "controls/ui/CalendarSelectorDayCanvas.h"

#include "controls/CalendarGrid.h"
#include "controls/LayoutFont.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/DateEntryPictures.h"
#include "controls/ui/WinNewCalendarSelector.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CalendarSelectorDayCanvas::CalendarSelectorDayCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events would come only while a button is held, and plain hovering
    // would not reach mouseMoveEvent.
    setMouseTracking(true);
    resize(CalendarGrid::CellWidth, CalendarGrid::CellHeight);
}

QString CalendarSelectorDayCanvas::pictureFor(qint64 state) {
    switch (state) {
    case CalendarGrid::Plain:
    case CalendarGrid::OtherMonth:
        return QStringLiteral("datecell.png");
    case CalendarGrid::Selected:
        return QStringLiteral("datecellselected.png");
    case CalendarGrid::Today:
        return QStringLiteral("today.png");
    case CalendarGrid::TodaySelected:
        return QStringLiteral("todayselected.png");
    default:
        return {};
    }
}

void CalendarSelectorDayCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    const QString name = pictureFor(state);
    if (!name.isEmpty()) {
        const QPixmap& background = DateEntryPictures::picture(name);
        g.drawPixmap(rect(), background, background.rect());
    }
    g.setFont(LayoutFont::font(14, true));
    // The text width is cut to whole pixels before centring. In a cell 40 wide, a text of 17.6
    // counts as 17, so x is 20 - 8.5 = 11.5; the shadowed text is then drawn at 11, the plain text
    // at 11.5. The 23 is the baseline, not the top of the text.
    const int w = static_cast<int>(std::trunc(QFontMetricsF(g.font(), g.device()).horizontalAdvance(mydaynumber)));
    const double x = width() / 2.0 - w / 2.0;
    // A test on numeric order: a state added to CalendarGrid between these two values would be
    // drawn shadowed as well.
    if (state >= CalendarGrid::Selected && state <= CalendarGrid::TodaySelected) {
        GraphicsExtras::drawshadowedtext(g, mydaynumber, static_cast<int>(std::trunc(x)), 23, true);
        return;
    }
    // A state outside the known ones keeps the painter's default pen and, from pictureFor(), gets
    // no background.
    if (state == CalendarGrid::Plain)
        g.setPen(QColor(50, 50, 50));
    else if (state == CalendarGrid::OtherMonth)
        g.setPen(QColor(150, 150, 150));
    g.drawText(QPointF(x, 23), mydaynumber);
}

void CalendarSelectorDayCanvas::mousePressEvent(QMouseEvent* event) {
    // Claimed whatever the place, so the release comes back to this cell.
    event->accept();
}

void CalendarSelectorDayCanvas::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    if (CalendarGrid::insideInclusive(at.x(), at.y(), width(), height()) && myContainingWindow)
        myContainingWindow->DidSelectDate(saveddate);
}

void CalendarSelectorDayCanvas::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (myContainingWindow)
        myContainingWindow->TimetoClose = CalendarGrid::PointerInside;
}

void CalendarSelectorDayCanvas::enterEvent(QEnterEvent* event) {
    event->accept();
    if (myContainingWindow)
        myContainingWindow->TimetoClose = CalendarGrid::PointerInside;
}

void CalendarSelectorDayCanvas::leaveEvent(QEvent* event) {
    event->accept();
    // When the pointer crosses to a neighbouring cell, this leave comes before the neighbour's
    // enter, which sets PointerInside again if both cells share the window.
    if (myContainingWindow)
        myContainingWindow->TimetoClose = CalendarGrid::PointerLeft;
}
