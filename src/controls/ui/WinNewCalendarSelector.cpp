/*
 * Runs a small calendar window that shows one month, writes the chosen day into a text field and
 * closes. The header and the bottom strip are plain canvases whose events come back through
 * callbacks set in the constructor; the day cells get a pointer to the window instead. ShowMonth
 * fills the cells and sets the window's height from dateat, selecteddate and today, so those two
 * must be set before it is called, and changing the month runs it again. The pointer handlers and
 * a repeating timer share TimetoClose, which lets the window close by itself.
 */
#include "controls/ui/WinNewCalendarSelector.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "controls/LayoutFont.h"
#include "base/localizations.h"
#include "controls/CalendarGrid.h"
#include "controls/ui/CalendarSelectorDayCanvas.h"
#include "controls/ui/DateEntryPictures.h"
#include "controls/ui/SelectAllEditField.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// Drops the fraction, so 37.8 counts as 37; the centring sums below work from this whole-pixel
// width.
int truncWidth(const QPainter& g, const QString& text) {
    return static_cast<int>(std::trunc(QFontMetricsF(g.font(), g.device()).horizontalAdvance(text)));
}

}  // namespace

// ---- drawn area ---------------------------------------------------------------

CalendarCanvas::CalendarCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a button is held, and MouseMove would miss a
    // pointer that merely passes over.
    setMouseTracking(true);
}

void CalendarCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (Paint)
        Paint(g);
}

void CalendarCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (MouseDown)
        MouseDown(at.x(), at.y());
    event->accept();
}

void CalendarCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (MouseMove)
        MouseMove(at.x(), at.y());
}

void CalendarCanvas::enterEvent(QEnterEvent*) {
    if (MouseEnter)
        MouseEnter();
}

void CalendarCanvas::leaveEvent(QEvent*) {
    if (MouseExit)
        MouseExit();
}

// ---- window ---------------------------------------------------------------------

WinNewCalendarSelector::WinNewCalendarSelector(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window must be created with new, and a plain pointer to it must not be used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(CalendarGrid::WindowWidth, CalendarGrid::LaidOutHeight);

    for (int i = 0; i < CalendarGrid::Cells; ++i) {
        // Later siblings lie above earlier ones in Qt, so where they overlap the header covers
        // cells 0 to 13 and lies under the others.
        if (i == 14) {
            // The header comes between the first two rows and the rest, as laid out.
            header_ = new CalendarCanvas(this);
            header_->setGeometry(0, 0, CalendarGrid::HeaderWidth, CalendarGrid::HeaderHeight);
        }
        auto* cell = new CalendarSelectorDayCanvas(this);
        const QPoint at = CalendarGrid::cellTopLeft(i);
        cell->setGeometry(at.x(), at.y(), CalendarGrid::CellWidth, CalendarGrid::CellHeight);
        cells_[i] = cell;
    }
    header_->Paint = [this](QPainter& g) { Canvas1_Paint(g); };
    header_->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    header_->MouseEnter = [this] { pointerInside(); };
    header_->MouseMove = [this](int, int) { pointerInside(); };
    header_->MouseExit = [this] { pointerLeft(); };

    timer_ = new QTimer(this);
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Action(); });
    timer_->start();

    strip_ = new CalendarCanvas(this);
    // Starts just below the window's first fixed height and hidden; ShowMonth moves it into place
    // and shows it.
    strip_->setGeometry(0, CalendarGrid::LaidOutHeight, CalendarGrid::WindowWidth, CalendarGrid::StripHeight);
    strip_->setVisible(false);
    strip_->Paint = [this](QPainter& g) { CanvClearButton_Paint(g); };
    strip_->MouseDown = [this](int x, int y) { return CanvClearButton_MouseDown(x, y); };
    strip_->MouseEnter = [this] { pointerInside(); };
    strip_->MouseMove = [this](int, int) { pointerInside(); };
    strip_->MouseExit = [this] { pointerLeft(); };

    Event_Open();
}

void WinNewCalendarSelector::Event_Open() {
    for (CalendarSelectorDayCanvas* cell : cells_)
        cell->myContainingWindow = this;
}

// The constructor does not call this, so the cells hold no month until it has run once.
void WinNewCalendarSelector::ShowMonth() {
    const QDate today = Clock::now().date();
    const CalendarGrid::Month month = CalendarGrid::layMonth(dateat.date(), selecteddate.date(), today);
    for (int i = 0; i < CalendarGrid::Cells; ++i) {
        CalendarSelectorDayCanvas* cell = cells_[i];
        cell->state = month.days[i].state;
        cell->mydaynumber = month.days[i].number;
        cell->saveddate = ModDataDoers::FRMstrippeddate(QDateTime(month.days[i].date, QTime(0, 0)), QString());
    }
    strip_->setVisible(true);
    // Cells 0 to 34 are the five rows of seven that stay visible; those from 35 on show only when
    // the month reaches a sixth row.
    for (int i = 35; i < CalendarGrid::Cells; ++i)
        cells_[i]->setVisible(month.sixthRowNeeded);
    strip_->move(0, month.stripTop);
    // The size is fixed, so it has to be set anew for each month: the height depends on the rows
    // shown.
    setFixedSize(CalendarGrid::WindowWidth, month.height);
    update();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->update();
}

// Days count from 1 for Sunday to 7 for Saturday; any other number gives an empty text.
QString WinNewCalendarSelector::getdayshort(int day) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001144"));
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (day < 1 || day > 7)
        return {};
    return localizations::getlocalstring(QString::fromLatin1(names[day - 1]));
}

void WinNewCalendarSelector::DidSelectDate(const QDateTime& date) {
    const QDateTime day = ModDataDoers::FRMstrippeddate(date, QString());
    // With no target field the choice is dropped and the window still closes. Setting the text
    // causes no focus loss, so the date hook is called here directly, whatever isdatefield says.
    if (fieldtogoto) {
        fieldtogoto->setText(ModDataDoers::FRMDate(day));
        fieldtogoto->figuremydate();
    }
    // Deletion on close is deferred to the event loop, so the canvas whose press led here can
    // still finish its handler.
    close();
}

void WinNewCalendarSelector::Canvas1_Paint(QPainter& g) {
    const int w = header_->width();
    g.drawPixmap(0, 0, DateEntryPictures::picture(QStringLiteral("topbar.png")));

    g.setFont(LayoutFont::font(14, true));
    g.setPen(QColor(50, 50, 50));
    const QString title =
        Formatters::getmonthtext(dateat.date().month(), false) + QStringLiteral(" ") + QString::number(dateat.date().year());
    // The y value is the text's baseline, not its top. In a header 200 wide, a title 90 wide
    // starts at 100 - 45 = 55.
    g.drawText(QPointF(w / 2.0 - truncWidth(g, title) / 2.0, 22), title);

    const QPixmap& left = DateEntryPictures::picture(QStringLiteral("leftarrow.png"));
    const QPixmap& right = DateEntryPictures::picture(QStringLiteral("rightarrow.png"));
    g.drawPixmap(15, 8, left);
    g.drawPixmap(w - right.width() - 15, 8, right);

    g.setFont(LayoutFont::font(11, false));
    g.setPen(QColor(150, 150, 150));
    for (int n = 1; n <= 7; ++n) {
        const QString name = getdayshort(n);
        const CalendarSelectorDayCanvas* cell = cells_[n - 1];
        // Each name is centred over the first-row cell of its column, so the names follow the
        // cells if the grid moves.
        g.drawText(QPointF(cell->x() + cell->width() / 2.0 - truncWidth(g, name) / 2.0, header_->height() - 3), name);
    }
}

bool WinNewCalendarSelector::Canvas1_MouseDown(int x, int y) {
    const QPixmap& left = DateEntryPictures::picture(QStringLiteral("leftarrow.png"));
    const QPixmap& right = DateEntryPictures::picture(QStringLiteral("rightarrow.png"));
    const int w = header_->width();
    // These bounds repeat the positions Canvas1_Paint draws the arrows at and must change with
    // them. Both edges count: an arrow 20 wide answers from x 15 to 35.
    if (x >= 15 && x <= 15 + left.width() && y >= 8 && y <= 8 + left.height())
        stepMonth(-1);
    else if (x >= w - right.width() - 15 && x <= w - 15 && y >= 8 && y <= 8 + right.height())
        stepMonth(1);
    return false;
}

void WinNewCalendarSelector::stepMonth(int months) {
    // Only the shown month moves; the time of day and selecteddate stay as they were.
    dateat = QDateTime(CalendarGrid::stepMonth(dateat.date(), months), dateat.time());
    ShowMonth();
}

void WinNewCalendarSelector::CanvClearButton_Paint(QPainter& g) {
    g.fillRect(0, 0, 400, 400, QColor(70, 70, 70));
    g.setFont(LayoutFont::font(11, true));
    const QString today = localizations::getlocalstring(QStringLiteral("Today"));
    const int w = truncWidth(g, today);
    const double stripWidth = strip_->width();
    // The button is 5 pixels wider than its text on either side: a text 30 wide in a strip 200
    // wide gives a button from 80 to 120 with the text at 85.
    const QRectF button(stripWidth / 2.0 - (w + 10) / 2.0, 3, w + 10, 16);
    g.fillRect(button, QColor(200, 200, 200));
    g.setPen(QColor(100, 100, 100));
    g.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel past the rectangle's right and bottom, so the
    // rectangle is made smaller to keep it on the fill.
    g.drawRect(button.adjusted(0, 0, -1, -1));
    g.setPen(QColor(50, 50, 50));
    g.drawText(QPointF(stripWidth / 2.0 - w / 2.0, 15), today);
}

// The position is ignored: a press anywhere on the strip picks today, not only one on the drawn
// button.
bool WinNewCalendarSelector::CanvClearButton_MouseDown(int, int) {
    DidSelectDate(Clock::now());
    return false;
}

// Runs on moves as well as on entry, so passing from one canvas to the other replaces the value
// pointerLeft has just set.
void WinNewCalendarSelector::pointerInside() { TimetoClose = CalendarGrid::PointerInside; }
void WinNewCalendarSelector::pointerLeft() { TimetoClose = CalendarGrid::PointerLeft; }

void WinNewCalendarSelector::Timer1_Action() {
    // Asked every 300 milliseconds from construction on, whether or not the pointer has ever been
    // inside.
    if (CalendarGrid::tick(TimetoClose))
        close();
}
