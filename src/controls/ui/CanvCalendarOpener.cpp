/*
 * Draws the little calendar button and builds the calendar window it leads to. A press only calls
 * MouseDown; opening is left to opencalendar(), which creates a new window on each successful
 * call, gives it its dates, places it, attaches the field and then shows it.
 */
#include "controls/ui/CanvCalendarOpener.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "controls/CalendarGrid.h"
#include "controls/ui/DateEntryPictures.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/WinNewCalendarSelector.h"
#include "format/ModDataDoers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

CanvCalendarOpener::CanvCalendarOpener(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(13, 13);
}

void CanvCalendarOpener::openEvent() { backdrop_ = DateEntryPictures::picture(QStringLiteral("minical1")); }

void CanvCalendarOpener::showEvent(QShowEvent* event) {
    // The picture is fetched by openEvent(); until that has run, backdrop_ is a null pixmap and
    // painting draws nothing.
    ensureOpened();
    QWidget::showEvent(event);
}

void CanvCalendarOpener::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.drawPixmap(0, 0, backdrop_);
}

void CanvCalendarOpener::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The handler's answer is not used: the press is accepted either way and does not travel on to
    // the parent.
    if (MouseDown)
        MouseDown(at.x(), at.y());
    event->accept();
}

WinNewCalendarSelector* CanvCalendarOpener::opencalendar(SelectAllEditField* field, const QString& text, bool flag) {
    Q_UNUSED(flag);
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001080"));
    // Tested before the window is created, so a disabled opener leaves nothing behind.
    if (!isEnabled())
        return nullptr;

    // A tool window over this opener's window, so it stays in front of it.
    auto* calendar = new WinNewCalendarSelector(window());

    QDateTime parsed;
    // Text that does not parse as a date falls back to the current time. The dates must be set
    // before the placement below, which measures the month of dateat.
    if (ModDataDoers::parsedateb(text, parsed, false)) {
        calendar->dateat = ModDataDoers::FRMstrippeddate(parsed, QString());
        calendar->selecteddate = ModDataDoers::FRMstrippeddate(parsed, QString());
    } else {
        calendar->dateat = Clock::now();
        calendar->selecteddate = Clock::now();
    }

    // Kept on the screen under the pointer, at the height the month will
    // show, so that neither a second screen nor a sixth week row pushes the
    // calendar off.
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen to ask, a square of 1048576 pixels stands in, so the area hardly limits the
    // placement.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    const int height = CalendarGrid::layMonth(calendar->dateat.date(), {}, {}).height;
    const QPoint topLeft = CalendarGrid::placement(pointer, area, QSize(CalendarGrid::WindowWidth, height));
    // Only the position changes here; the measured month height serves the placement, and the
    // window keeps its present size.
    calendar->setGeometry(topLeft.x(), topLeft.y(), calendar->width(), calendar->height());

    calendar->fieldtogoto = field;
    calendar->ShowMonth();
    calendar->setVisible(true);
    calendar->raise();
    calendar->activateWindow();
    return calendar;
}
