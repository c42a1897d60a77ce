/*
 * Draws shadowed, aligned, outlined and rotated text on a caller's painter, and makes off-screen
 * pictures that match a window's scale. The text functions measure with the painter's current font
 * and device, change its state while drawing and then put it back. MakeNewPicture asks
 * backingScale how many device pixels a point takes.
 */
#include "controls/GraphicsExtras.h"

#include "base/WindowService.h"
#include "controls/LayoutFont.h"
#include "format/Formatters.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

const QColor kShadow(87, 100, 102);
const QColor kBadgeGrey(161, 161, 161);

// Cuts the fraction off toward zero instead of rounding: 12.9 gives 12.
int wholePoints(double value) { return static_cast<int>(std::trunc(value)); }

// Widths measured on the painter's own device, so that what is measured is
// what gets drawn.
double widthOf(const QPainter& g, const QString& text) {
    return QFontMetricsF(g.font(), g.device()).horizontalAdvance(text);
}

void setPixels(QPainter& g, int pixels) { g.setFont(LayoutFont::resized(g.font(), pixels)); }

}  // namespace

namespace GraphicsExtras {

double backingScale(QObject* window) {
    if (auto* native = qobject_cast<QWindow*>(window))
        return native->devicePixelRatio();
    // A widget window is a paint device; the core asks it without knowing widgets.
    if (auto* device = dynamic_cast<QPaintDevice*>(window))
        return device->devicePixelRatioF();
    // Reached for a null window too, since both casts above give null for it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

void drawshadowedtext(QPainter& g, const QString& text, int x, int y, bool white) {
    const QPen saved = g.pen();
    g.setPen(kShadow);
    // The shadow goes first, so that the text drawn after it lies on top.
    g.drawText(QPointF(x, y + 1), text);
    QPen front = saved;
    if (white)
        front.setColor(Qt::white);
    g.setPen(front);
    g.drawText(QPointF(x, y), text);
    g.setPen(saved);
}

void DrawAlignedTextWithinBounds(QPainter& g, const QString& text, int x, int y, int width, const QString& align,
                                 const QString& spare, bool shrinkToFit, int lineGap) {
    Q_UNUSED(spare);
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QChar('\r'));
    const int startSize = LayoutFont::pixelsOf(g.font());
    const QString how = align.toLower();
    int baseline = y;
    for (QString line : lines) {
        int size = startSize;
        // The line before may have shrunk the font, so each line starts again from the starting
        // size.
        setPixels(g, size);
        if (widthOf(g, line) > width) {
            if (shrinkToFit) {
                // Stops at 4 pixels even if the line is still too wide; it is then drawn past the
                // width, uncut.
                while (size > 4 && width < widthOf(g, line)) {
                    --size;
                    setPixels(g, size);
                }
            } else {
                const auto measure = [&g](const QString& s) { return widthOf(g, s); };
                line = Formatters::getstringthatfits(measure, width, line, false);
            }
        }
        const int lineWidth = wholePoints(widthOf(g, line));
        int left = x;
        if (how == QLatin1String("middle") || how == QLatin1String("center"))
            left = wholePoints((x + (x + width)) / 2.0 - lineWidth / 2.0);
        else if (how == QLatin1String("right"))
            left = x + width - lineWidth;
        g.drawText(QPointF(left, baseline), line);
        // The step to the next baseline is the ascent of the font this line was drawn in plus
        // lineGap, so a shrunken line takes up less height.
        baseline = wholePoints(QFontMetricsF(g.font(), g.device()).ascent() + baseline + lineGap);
    }
    setPixels(g, startSize);
}

void DrawCircleText(QPainter& g, const QString& text, int x, int y, bool selected) {
    Q_UNUSED(selected);
    const QPen savedPen = g.pen();
    const QBrush savedBrush = g.brush();
    const int textWidth = wholePoints(widthOf(g, text));
    // The 20 extra pixels leave 10 on either side: a text 30 wide with x 100 gives a box from 50
    // to 100 and text from 60.
    const int left = x - textWidth - 20;
    g.setPen(kBadgeGrey);
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(left, y, textWidth + 20, 20), 10, 10);
    g.drawText(QPointF((left + x) / 2.0 - textWidth / 2.0, y + 15), text);
    g.setPen(savedPen);
    g.setBrush(savedBrush);
}

QPixmap MakeNewPicture(QObject* w, int width, int height, int depth) {
    Q_UNUSED(depth);
    if (width < 0)
        width = 1;
    if (height < 0)
        height = 1;
    if (!w)
        w = Windows::service().mainWindow();
    const double scale = backingScale(w);
    // Sizes are in points, the pixmap's in device pixels, rounded up so that no edge is lost: 101
    // points at scale 1.5 take 152 pixels.
    QPixmap picture(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)));
    picture.setDevicePixelRatio(scale);
    // A width or height of 0 is not raised to 1 and gives a null pixmap, which has nothing to
    // fill.
    if (!picture.isNull())
        picture.fill(Qt::transparent);
    return picture;
}

}  // namespace GraphicsExtras

namespace GraphicsExtras {

void DrawRotatedTextMBS(QPainter& g, double degrees, const QString& text, int x, int y) {
    // Moving the origin to (x, y) before rotating makes the text turn about its own start; restore
    // undoes both.
    g.save();
    g.translate(x, y);
    // Qt turns clockwise on the screen, since y grows downward.
    g.rotate(-degrees);
    g.drawText(0, 0, text);
    g.restore();
}

}  // namespace GraphicsExtras
