#include "reports/ReportSurface.h"

#include "controls/LayoutFont.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>

#include <cmath>
#include <utility>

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

void ReportSurface::setFont(const QFont& font) {
    font_ = font;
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

// A device's printable area in points, and the page it lies on.
struct PageGeometry {
    double scaleX = 1;
    double scaleY = 1;
    int width = 0;
    int height = 0;
    ReportSurface::PageSetup page;
};

PageGeometry geometryOf(const QPagedPaintDevice& device) {
    PageGeometry g;
    g.scaleX = device.logicalDpiX() / kPointsPerInch;
    g.scaleY = device.logicalDpiY() / kPointsPerInch;
    g.width = int(device.width() / g.scaleX);
    g.height = int(device.height() / g.scaleY);
    const QPageLayout layout = device.pageLayout();
    g.page = {.pageHeight = layout.fullRect(QPageLayout::Point).height(),
              .pageTop = -layout.margins(QPageLayout::Point).top()};
    return g;
}

}  // namespace

PagedSurface::PagedSurface(QPagedPaintDevice& device) : device_(device), own_(&device) {
    const PageGeometry g = geometryOf(device);
    own_.scale(g.scaleX, g.scaleY);
    attach(&own_, g.width, g.height);
    setPageSetup(g.page);
}

void PagedSurface::NextPage() {
    device_.newPage();
    ++pages_;
}

HeldPages::HeldPages(QPagedPaintDevice& device)
    : device_(device), scratch_(1, 1, QImage::Format_RGB32), own_(&scratch_) {
    const PageGeometry g = geometryOf(device);
    attach(&own_, g.width, g.height);
    setPageSetup(g.page);
}

void HeldPages::hold(Step::Kind kind, const QString& text, const QLine& line) {
    steps_.push_back({kind, text, line, font(), foreColor()});
}

void HeldPages::fillWhite() { hold(Step::Kind::Fill); }

void HeldPages::DrawString(const QString& text, int x, int y) { hold(Step::Kind::Text, text, QLine(x, y, x, y)); }

void HeldPages::DrawLine(int x1, int y1, int x2, int y2) { hold(Step::Kind::Line, {}, QLine(x1, y1, x2, y2)); }

void HeldPages::NextPage() { hold(Step::Kind::Page); }

void HeldPages::release() {
    PagedSurface pages(device_);
    for (const Step& step : std::exchange(steps_, {})) {
        pages.setFont(step.font);
        pages.setForeColor(step.colour);
        switch (step.kind) {
        case Step::Kind::Fill: pages.fillWhite(); break;
        case Step::Kind::Text: pages.DrawString(step.text, step.line.x1(), step.line.y1()); break;
        case Step::Kind::Line: pages.DrawLine(step.line.x1(), step.line.y1(), step.line.x2(), step.line.y2()); break;
        case Step::Kind::Page: pages.NextPage(); break;
        }
    }
}

PainterSurface::PainterSurface(QPainter& painter, int width, int height) { attach(&painter, width, height); }
