/*
 * Puts the chart on screen and on paper through the one inherited dodraw, which gets a graphics
 * adapter and a mouse position. Mouse events store the position first and then pass it on, so a
 * later paint works with the same point. The wheel and refresh overrides are the hooks through
 * which the core reaches the widget and its host window.
 */
#include "reports/ui/CanvCharts.h"

#include "base/OpenCompany.h"
#include "controls/ui/PrintDialogs.h"
#include "reports/ChartGraphics.h"
#include "reports/ui/WinCharts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>

#include <memory>

CanvCharts::CanvCharts(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Canvas1"));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background before a paint, so dodraw has to cover the whole canvas
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The core part goes before the widget part: a running load is cancelled and
// waited for while the widget still exists.
CanvCharts::~CanvCharts() = default;

// The host pointer is null before the window links itself and after it is destroyed; the call then
// does nothing.
void CanvCharts::setWheelVisible(bool visible) {
    if (mychartswindow && mychartswindow->ProgressWheel1)
        mychartswindow->ProgressWheel1->setVisible(visible);
}

void CanvCharts::showProgressWheel() { setWheelVisible(true); }

void CanvCharts::hideProgressWheel() { setWheelVisible(false); }

// repaint() paints before it returns, whereas update() would wait for the event loop.
void CanvCharts::refreshNow() { repaint(); }

void CanvCharts::paintEvent(QPaintEvent*) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00531-0001"));
    ++paints_;
    QPainter painter(this);
    PainterChartGraphics g(painter, width(), height());
    dodraw(g, mouse_.x(), mouse_.y());
}

void CanvCharts::mouseMoveEvent(QMouseEvent* event) {
    mouse_ = event->position().toPoint();
    Event_MouseMove(mouse_.x(), mouse_.y());
}

void CanvCharts::leaveEvent(QEvent* event) {
    // Off the canvas no point is under the mouse; the value box goes with it.
    mouse_ = QPoint(-1, -1);
    Event_MouseMove(mouse_.x(), mouse_.y());
    QWidget::leaveEvent(event);
}

// Without a shared page setup a default printer is made, owned by this call and gone when it
// returns.
void CanvCharts::doprint() {
    QPrinter* printer = PrintDialogs::sharedPageSetup();
    std::unique_ptr<QPrinter> ownPrinter;
    if (!printer) {
        ownPrinter = std::make_unique<QPrinter>();
        printer = ownPrinter.get();
    }
    if (!PrintDialogs::service().print(*printer, nullptr))
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    PageChartGraphics page(painter, *printer);
    dodraw(page, -2, -2);
    painter.end();
}
