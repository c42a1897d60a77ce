/*
 * Carries a report's drawing calls, given in whole points, to a picture, a paged device or a
 * borrowed painter, or records them for later. Each derived constructor hands an active painter to
 * attach before anything is drawn, because the drawing methods use painter_ unchecked. HeldPages
 * writes its calls to a temporary file, and release replays them in order through a PagedSurface.
 * Both take their size from geometryOf, so a layout made while holding fits the pages it is
 * replayed on.
 */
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

// Builds a new font and carries over only the bold state; anything else given through setFont is
// lost.
void ReportSurface::setTextSize(int size) {
    font_ = LayoutFont::font(size, font_.bold());
    applyFont();
}

void ReportSurface::setFont(const QFont& font) {
    font_ = font;
    applyFont();
}

void ReportSurface::applyFont() {
    // Without a painter the font is only remembered, and attach applies it later.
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
    // A QImage with a zero side is null and cannot be painted on, so each side is at least 1.
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// The painter stays active on the caller's image, which must outlive this surface.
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
    // At 144 dots per inch the scale is 2, so a width of 1191 dots becomes 595 points, the odd
    // half cut off.
    g.width = int(device.width() / g.scaleX);
    g.height = int(device.height() / g.scaleY);
    const QPageLayout layout = device.pageLayout();
    g.page = {.pageHeight = layout.fullRect(QPageLayout::Point).height(),
              .pageTop = -layout.margins(QPageLayout::Point).top()};
    return g;
}

}  // namespace

PagedSurface::PagedSurface(QPagedPaintDevice& device, PageCount counted)
    : device_(device), own_(&device), counted_(std::move(counted)) {
    const PageGeometry g = geometryOf(device);
    own_.scale(g.scaleX, g.scaleY);
    attach(&own_, g.width, g.height);
    setPageSetup(g.page);
    if (counted_)
        counted_(pages_);
}

void PagedSurface::NextPage() {
    device_.newPage();
    ++pages_;
    if (counted_)
        counted_(pages_);
}

HeldPages::HeldPages(QPagedPaintDevice& device, PageCount counted)
    : device_(device), scratch_(1, 1, QImage::Format_RGB32), own_(&scratch_), counted_(std::move(counted)) {
    const PageGeometry g = geometryOf(device);
    attach(&own_, g.width, g.height);
    setPageSetup(g.page);
    if (spool_.open())
        out_.setDevice(&spool_);
    if (counted_)
        counted_(pages_);
}

bool HeldPages::good() const { return out_.device() && out_.status() == QDataStream::Ok; }

namespace {
// The place of `value` in `known`, added when new.
template <typename T>
qsizetype placeOf(QList<T>& known, const T& value) {
    // Entries are only ever appended, so a place already written to the spool stays valid.
    qsizetype at = known.indexOf(value);
    if (at < 0) {
        known.append(value);
        at = known.size() - 1;
    }
    return at;
}
}  // namespace

void HeldPages::hold(Kind kind) {
    // A page break needs no pen or font. Other records are preceded by the font or colour only if
    // it differs from the last one written: two texts in the same bold black write each once.
    if (kind != Kind::Page) {
        const qsizetype fontAt = placeOf(fonts_, font());
        if (fontAt != heldFont_)
            out_ << quint8(Kind::Font) << qint32(heldFont_ = fontAt);
        const qsizetype colourAt = placeOf(colours_, foreColor());
        if (colourAt != heldColour_)
            out_ << quint8(Kind::Colour) << qint32(heldColour_ = colourAt);
    }
    out_ << quint8(kind);
}

void HeldPages::fillWhite() { hold(Kind::Fill); }

void HeldPages::DrawString(const QString& text, int x, int y) {
    hold(Kind::Text);
    // release must read these fields back in the same order and types.
    out_ << qint32(x) << qint32(y) << text;
}

void HeldPages::DrawLine(int x1, int y1, int x2, int y2) {
    hold(Kind::Line);
    out_ << qint32(x1) << qint32(y1) << qint32(x2) << qint32(y2);
}

void HeldPages::NextPage() {
    hold(Kind::Page);
    ++pages_;
    if (counted_)
        counted_(pages_);
}

bool HeldPages::release(const PageCount& sent) {
    // Buffered records are flushed before rewinding to the first one. A failure here returns
    // before any painter is opened on the device.
    if (!good() || !spool_.flush() || !spool_.seek(0))
        return false;
    QDataStream in(&spool_);
    // Constructing this begins the first page and reports 1 to sent.
    PagedSurface pages(device_, sent);
    quint8 kind = 0;
    qint32 a = 0, b = 0, c = 0, d = 0;
    QString text;
    while (!in.atEnd()) {
        in >> kind;
        switch (Kind(kind)) {
        case Kind::Font:
            in >> a;
            pages.setFont(fonts_.value(a));
            break;
        case Kind::Colour:
            in >> a;
            pages.setForeColor(colours_.value(a));
            break;
        case Kind::Fill: pages.fillWhite(); break;
        case Kind::Text:
            in >> a >> b >> text;
            pages.DrawString(text, a, b);
            break;
        case Kind::Line:
            in >> a >> b >> c >> d;
            pages.DrawLine(a, b, c, d);
            break;
        case Kind::Page: pages.NextPage(); break;
        }
        // Earlier records are already drawn on the device by now, so false here can follow pages
        // begun.
        if (in.status() != QDataStream::Ok)
            return false;
    }
    return true;
}

// The caller's painter gets this surface's font and text antialiasing, and neither is restored
// afterwards.
PainterSurface::PainterSurface(QPainter& painter, int width, int height) { attach(&painter, width, height); }
