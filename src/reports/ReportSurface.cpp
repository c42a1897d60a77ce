#include "reports/ReportSurface.h"

#include "controls/LayoutFont.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>

#include <cmath>

void ReportSurface::attach(QPainter* painter, int width, int height) {
    painter_ = painter;
    width_ = width;
    height_ = height;
    painter_->setRenderHint(QPainter::TextAntialiasing);
    applyFont();
}

void ReportSurface::fillWhite() { painter_->fillRect(QRect(0, 0, width_, height_), Qt::white); }

void ReportSurface::setForeColor(const QColor& color) { painter_->setPen(color); }

void ReportSurface::setBold(bool bold) {
    font_.setBold(bold);
    applyFont();
}

void ReportSurface::setTextSize(int size) {
    font_ = LayoutFont::font(size, font_.bold());
    applyFont();
}

void ReportSurface::applyFont() {
    if (painter_)
        painter_->setFont(font_);
}

void ReportSurface::DrawString(const QString& text, int x, int y) { painter_->drawText(QPointF(x, y), text); }

void ReportSurface::DrawLine(int x1, int y1, int x2, int y2) { painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

double ReportSurface::exactWidth(const QString& text) const {
    // Measured in the surface's own units, whatever the device's resolution.
    return QFontMetricsF(font_).horizontalAdvance(text);
}

int ReportSurface::StringWidth(const QString& text) const { return int(std::trunc(exactWidth(text))); }

QImage PictureSurface::makePicture(int width, int height) {
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

PictureSurface::PictureSurface(QImage& picture) : own_(&picture) { attach(&own_, picture.width(), picture.height()); }

namespace {
constexpr double kPointsPerInch = 72.0;
}

PagedSurface::PagedSurface(QPagedPaintDevice& device) : device_(device), own_(&device) {
    const double sx = device.logicalDpiX() / kPointsPerInch;
    const double sy = device.logicalDpiY() / kPointsPerInch;
    own_.scale(sx, sy);
    attach(&own_, int(device.width() / sx), int(device.height() / sy));
    const QPageLayout layout = device.pageLayout();
    setPageSetup({.pageHeight = layout.fullRect(QPageLayout::Point).height(),
                  .pageTop = -layout.margins(QPageLayout::Point).top()});
}

void PagedSurface::NextPage() {
    device_.newPage();
    ++pages_;
}
