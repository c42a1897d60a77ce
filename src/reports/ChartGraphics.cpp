/*
 * Draws a chart's shapes and texts through a QPainter, on screen or on a page. Each operation
 * reads the colour, pen size, boldness and text size fields anew, so a caller sets them first and
 * then draws. Outlines share one pen setup, and texts and their measuring share one font. A page
 * context scales the painter first, so the same drawing code works in points.
 */
#include "reports/ChartGraphics.h"

#include "controls/LayoutFont.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

PainterChartGraphics::PainterChartGraphics(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

QFont PainterChartGraphics::currentFont() const {
    const double size = TextSize > 0 ? TextSize : DefaultTextSize;
    return LayoutFont::font(int(size), Bold);
}

void PainterChartGraphics::usePen() {
    // One Qt pen stands for the pen's width and height: the wider of the two.
    QPen pen(ForeColor);
    // At least 1, because Qt draws a pen of width 0 one device pixel wide whatever the scale.
    pen.setWidth(std::max({1, PenWidth, PenHeight}));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

void PainterChartGraphics::FillRect(int x, int y, int width, int height) {
    painter_.fillRect(QRect(x, y, width, height), ForeColor);
}

void PainterChartGraphics::DrawLine(int x1, int y1, int x2, int y2) {
    usePen();
    painter_.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void PainterChartGraphics::FillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) {
    // The hint is put back afterwards, so plain lines and rectangles keep the painter's own
    // setting.
    const bool antialiased = painter_.testRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ForeColor);
    // Qt takes radii, so a corner width of 10 becomes 5.0.
    painter_.drawRoundedRect(QRectF(x, y, width, height), cornerWidth / 2.0, cornerHeight / 2.0);
    painter_.setBrush(Qt::NoBrush);
    painter_.setRenderHint(QPainter::Antialiasing, antialiased);
}

void PainterChartGraphics::DrawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) {
    usePen();
    const bool antialiased = painter_.testRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::Antialiasing);
    // The frame lies inside the rectangle, as the pen draws it.
    const double inset = painter_.pen().widthF() / 2.0;
    // A pen of width 2 insets by 1: a frame 100 wide is stroked along a path 98 wide.
    painter_.drawRoundedRect(QRectF(x + inset, y + inset, width - 2 * inset, height - 2 * inset), cornerWidth / 2.0,
                             cornerHeight / 2.0);
    painter_.setRenderHint(QPainter::Antialiasing, antialiased);
}

void PainterChartGraphics::DrawString(const QString& text, double x, double y) {
    painter_.setPen(ForeColor);
    painter_.setFont(currentFont());
    painter_.drawText(QPointF(x, y), text);
}

double PainterChartGraphics::StringWidth(const QString& text) {
    return QFontMetricsF(currentFont()).horizontalAdvance(text);
}

namespace {
constexpr double kPointsPerInch = 72.0;
double scaleX(const QPagedPaintDevice& device) { return device.logicalDpiX() / kPointsPerInch; }
double scaleY(const QPagedPaintDevice& device) { return device.logicalDpiY() / kPointsPerInch; }
}  // namespace

// Runs while the base class is being initialised. It multiplies the painter's present scale, so a
// second page context on the same painter would scale twice. At 144 dpi the factor is 2, and 1224
// device units give a width of 612.
QPainter& PageChartGraphics::scaled(QPainter& painter, QPagedPaintDevice& device) {
    painter.scale(scaleX(device), scaleY(device));
    return painter;
}

PageChartGraphics::PageChartGraphics(QPainter& painter, QPagedPaintDevice& device)
    : PainterChartGraphics(scaled(painter, device), int(device.width() / scaleX(device)),
                           int(device.height() / scaleY(device))) {}
