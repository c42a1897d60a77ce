/*
 * Checks the text drawing helpers in two ways. For aligned text a recording paint device catches
 * each piece of text with its position and size, so that splitting, aligning, shrinking and
 * shortening can be compared as numbers. For shadowed and circled text the helpers paint into a
 * real image and single pixels are examined, which needs fonts without smoothing. Expected widths
 * are measured with the same font and device as the drawing, so they don't depend on the fonts
 * installed.
 */
#include "ControlsTestPrinters.h"
#include "controls/GraphicsExtras.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A paint device that records each text drawn: where, what and at what size.
struct DrawnText {
    QPointF at;
    QString text;
    // The font's pixel size at the moment of drawing, which shows how far a line was shrunk.
    int pixels;
};

// Claims all features, so QPainter hands its calls straight over rather than emulating some of
// them. Text ends up in drawTextItem; pixmaps and polygons are dropped.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<DrawnText> texts;
    // QPainter gives up if this returns false, and no text would then be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.append({p, item.text(), item.font().pixelSize()});
    }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine is const in QPaintDevice but has to return a pointer that can be
    // written through.
    mutable RecordingEngine engine;

protected:
    // Logical and physical resolution are both 96 and the pixel ratio is 1, so one font pixel is
    // one device pixel and measured widths match drawn ones.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 600;
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale to get a fractional ratio, so returning the
            // scale itself means a ratio of exactly 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// Sized in pixels, as shrinking is counted in pixels. Smoothing is off because blended edge pixels
// would not equal the exact colours that the image tests search for.
QFont sans(int pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

double widthAt(RecordingDevice& device, const QString& text, int pixels) {
    return QFontMetricsF(sans(pixels), &device).horizontalAdvance(text);
}

// Draws the text from x = 10 with its first baseline at y = 50 and returns what reached the
// device, one entry per drawn line. sizeAfter, if given, receives the painter's font size after
// the call, which shows whether the helper restored it.
QList<DrawnText> aligned(const QString& text, int width, const QString& align, bool shrink, int pixels = 12,
                         int lineGap = 0, int* sizeAfter = nullptr) {
    RecordingDevice device;
    QPainter g(&device);
    g.setFont(sans(pixels));
    GraphicsExtras::DrawAlignedTextWithinBounds(g, text, 10, 50, width, align, QString(), shrink, lineGap);
    // Has to be read before end(), after which the painter no longer holds this font.
    if (sizeAfter)
        *sizeAfter = g.font().pixelSize();
    g.end();
    return device.engine.texts;
}

TEST(GraphicsExtrasTest, AlignedTextSplitsAtCarriageReturnsOnly) {
    EXPECT_TRUE(aligned(QString(), 100, "left", false).isEmpty());
    int after = 0;
    aligned(QString(), 100, "left", false, 11, 0, &after);
    EXPECT_EQ(after, 11);  // an empty text leaves the size alone

    RecordingDevice probe;
    // The line step is the ascent cut to a whole number, so the second baseline lies at 50 +
    // ascent, and a line gap is added on top of that.
    const int ascent = int(std::trunc(QFontMetricsF(sans(12), &probe).ascent()));
    const auto lines = aligned("One\rTwo", 200, "left", false);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, "One");
    EXPECT_EQ(lines[0].at, QPointF(10, 50));
    EXPECT_EQ(lines[1].text, "Two");
    EXPECT_EQ(lines[1].at, QPointF(10, 50 + ascent));
    EXPECT_EQ(aligned("One\rTwo", 200, "left", false, 12, 5)[1].at.y(), 50 + ascent + 5);

    // A line feed does not split: both words arrive as one piece.
    const auto feed = aligned("One\nTwo", 200, "left", false);
    ASSERT_EQ(feed.size(), 1);
}

// The bounds run from 10 to 210. Centring takes the midpoint 110, subtracts half the text width
// and cuts the result: a width of 11 would give 110 - 5.5 = 104.5, so 104. A word that is not
// known, such as "justified", falls back to the left edge.
TEST(GraphicsExtrasTest, AlignmentWordsIgnoreCase) {
    RecordingDevice probe;
    const int w = int(std::trunc(widthAt(probe, "Hi", 12)));
    struct Case {
        const char* align;
        double left;
    } cases[] = {{"left", 10},           {"CENTER", std::trunc((10 + 210) / 2.0 - w / 2.0)},
                 {"middle", std::trunc((10 + 210) / 2.0 - w / 2.0)},
                 {"Right", 210.0 - w},   {"justified", 10}};
    for (const Case& c : cases) {
        const auto lines = aligned("Hi", 200, c.align, false);
        ASSERT_EQ(lines.size(), 1) << c.align;
        EXPECT_EQ(lines[0].at.x(), c.left) << c.align;
    }
}

TEST(GraphicsExtrasTest, TooWideLinesShrinkAPixelAtATimeThenTheNextLineStartsOver) {
    RecordingDevice probe;
    const QString line = QStringLiteral("Scheduled Recurring Items");
    // Twenty pixels less than the line needs at size 12, so at least one shrinking step is
    // certain.
    const int width = int(widthAt(probe, line, 12)) - 20;  // fits somewhere below 12 pixels
    int expected = 12;
    // Works out the expected size independently: one pixel less per step until the line fits,
    // where an exactly equal width counts as fitting, and no lower than 4.
    while (expected > 4 && width < widthAt(probe, line, expected))
        expected -= 1;
    int after = 0;
    const auto lines = aligned(line + "\rNext", width, "left", true, 12, 0, &after);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].pixels, expected);
    // Guards the test itself: without any shrinking, the checks around it would prove little.
    EXPECT_LT(expected, 12);
    EXPECT_GT(widthAt(probe, line, expected + 1), width);  // the first size that fits
    // The short second line is back at 12, so the shrunken size of one line does not carry over to
    // the next.
    EXPECT_EQ(lines[1].pixels, 12);
    EXPECT_EQ(after, 12);  // the starting size comes back

    // Never fits: drawn at 4 pixels and runs past the edge, not shortened.
    const auto tiny = aligned("A very long line that never fits", 5, "left", true);
    ASSERT_EQ(tiny.size(), 1);
    EXPECT_EQ(tiny[0].pixels, 4);
    EXPECT_EQ(tiny[0].text, "A very long line that never fits");
}

// With shrinking off, a line that is too wide loses characters and gains "..." instead. Negative
// and tiny widths are included because a shortening loop that waits for the text to fit would not
// end there.
TEST(GraphicsExtrasTest, ShortenedLinesFitForEveryWidthAndAlwaysEnd) {
    RecordingDevice probe;
    const QString line = QStringLiteral("A rather long account name");
    // Rounded up, so that the widths one below, at and one above it straddle the point where the
    // dots alone begin to fit.
    const int dots = int(std::ceil(widthAt(probe, "...", 12)));
    for (int width : {-20, -1, 0, 1, dots - 1, dots, dots + 1, 40, 120, 1000}) {
        const auto lines = aligned(line, width, "left", false);
        const QString drawn = lines.isEmpty() ? QString() : lines[0].text;
        // A line that fits, even exactly, must come through whole and without dots.
        if (widthAt(probe, line, 12) <= width) {
            EXPECT_EQ(drawn, line) << width;
            continue;
        }
        if (!drawn.isEmpty()) {
            EXPECT_TRUE(drawn.endsWith("...")) << width;
            // A shortened line has to be strictly narrower than the width, unlike a whole line,
            // which may equal it.
            EXPECT_LT(widthAt(probe, drawn, 12), width) << width;
            EXPECT_EQ(lines[0].pixels, 12) << width;
        } else {
            // Drawing nothing is accepted up to the width of the dots; from dots + 1 on, something
            // must appear.
            EXPECT_LE(width, dots) << width;  // nothing fits, not even "..."
        }
    }
}

QImage canvas(const QColor& fill) {
    QImage image(240, 60, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// The lowest row holding a pixel of the colour, or -1.
int lowestRowOf(const QImage& image, const QColor& colour) {
    // Searches upwards from the bottom row, so the first match is already the lowest one.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour)
                return y;
    return -1;
}

TEST(GraphicsExtrasTest, ShadowedTextSitsOnAGreyCopyOnePixelLower) {
    const QColor shadow(87, 100, 102);
    QImage image = canvas(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter g(&image);
        g.setFont(sans(14));
        g.setPen(QColor(200, 0, 0));
        GraphicsExtras::drawshadowedtext(g, "Ledger", 10, 30, false);
        // The helper changes the pen for the shadow and has to put the caller's colour back.
        EXPECT_EQ(g.pen().color(), QColor(200, 0, 0));
    }
    const int front = lowestRowOf(image, QColor(200, 0, 0));
    ASSERT_GT(front, 0);
    // Both copies have the same shape, so their lowest pixels differ by exactly the shadow's
    // offset of one row.
    EXPECT_EQ(lowestRowOf(image, shadow), front + 1);

    QImage light = canvas(Qt::black);
    {
        QPainter g(&light);
        g.setFont(sans(14));
        g.setPen(QColor(0, 0, 200));
        // With true the front copy is white and the pen's colour must not show up anywhere, hence
        // the -1 below.
        GraphicsExtras::drawshadowedtext(g, "Ledger", 10, 30, true);
        EXPECT_EQ(g.pen().color(), QColor(0, 0, 200));
    }
    EXPECT_GT(lowestRowOf(light, Qt::white), 0);
    EXPECT_EQ(lowestRowOf(light, QColor(0, 0, 200)), -1);
    EXPECT_EQ(lowestRowOf(light, shadow), lowestRowOf(light, Qt::white) + 1);
}

TEST(GraphicsExtrasTest, CircleTextOutlineEndsAtXWithTheTextTenPointsIn) {
    const QColor grey(161, 161, 161);
    QImage image = canvas(Qt::white);
    int tw = 0;
    {
        QPainter g(&image);
        g.setFont(sans(11));
        g.setPen(Qt::red);
        // Measured and cut to a whole number just as for the outline, since all the positions
        // below are derived from it.
        tw = int(std::trunc(QFontMetricsF(g.font(), g.device()).horizontalAdvance("7")));
        GraphicsExtras::DrawCircleText(g, "7", 200, 10, true);
        EXPECT_EQ(g.pen().color(), QColor(Qt::red));
    }
    // The outline ends at x = 200 and is ten points wider than the text on both sides: a text
    // width of 7 would give 200 - 7 - 20 = 173. It is 20 high, from y = 10 to 30, so its outermost
    // points lie at y = 20.
    const int left = 200 - tw - 20;
    EXPECT_EQ(QColor(image.pixel(left, 20)), grey);  // the half circles' outer points
    EXPECT_EQ(QColor(image.pixel(200, 20)), grey);
    EXPECT_EQ(QColor(image.pixel(left - 1, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(201, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(190, 10)), grey);  // top and bottom edges
    EXPECT_EQ(QColor(image.pixel(190, 30)), grey);
    EXPECT_EQ(QColor(image.pixel(190, 31)), QColor(Qt::white));
    // The text's ink (what the outline alone does not paint) lies between
    // x - tw - 10 and x - 10.
    QImage outline = canvas(Qt::white);
    {
        // Paints the same outline without text, so that any pixel differing between the two images
        // belongs to the text.
        QPainter g(&outline);
        g.setPen(grey);
        g.drawRoundedRect(QRectF(left, 10, tw + 20, 20), 10, 10);
    }
    // Starts with the ends swapped, so the first differing pixel sets both. If none differs,
    // inkRight stays -1 and the ASSERT below stops the test.
    int inkLeft = 240, inkRight = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != outline.pixel(x, y)) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkRight, 0);
    EXPECT_GE(inkLeft, 200 - tw - 10);
    EXPECT_LE(inkRight, 200 - 10);
}

TEST(GraphicsExtrasTest, NewPicturesHaveAtLeastOnePointAndTheWindowsScale) {
    // Negative sizes are raised to 1 and a missing window is accepted, so the caller still gets a
    // picture it can paint on.
    const QPixmap fallback = GraphicsExtras::MakeNewPicture(nullptr, -5, -1, 32);
    EXPECT_EQ(fallback.deviceIndependentSize(), QSizeF(1, 1));
    EXPECT_FALSE(fallback.isNull());

    QWidget window;
    window.resize(100, 100);
    // The size is given in window points; on a screen with ratio 2 the picture would hold 80 by 44
    // pixels but still report 40 by 22.
    const QPixmap sized = GraphicsExtras::MakeNewPicture(&window, 40, 22, 0);
    EXPECT_EQ(sized.devicePixelRatio(), window.devicePixelRatioF());
    EXPECT_EQ(sized.deviceIndependentSize(), QSizeF(40, 22));
    // A new picture starts fully transparent, so nothing but what is painted later will show.
    EXPECT_EQ(QColor::fromRgba(sized.toImage().pixel(0, 0)).alpha(), 0);
    EXPECT_TRUE(GraphicsExtras::MakeNewPicture(&window, 0, 5, 0).isNull());  // zero is kept
}

}  // namespace
