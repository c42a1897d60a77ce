#pragma once

#include <QFont>
#include <QString>

// The layout's sizes are device-independent pixels, and so are its font
// sizes. Frames, column widths and text sizes were all measured on a screen
// where a point is a pixel; a font asked for in points is drawn at the
// screen's dots per inch instead (a third larger at 96 dpi) and outgrows the
// frame it was measured for. So every window, list and canvas takes its font
// from here, sized in pixels, and nothing on screen sets a point size. Printed
// pages keep their own point-based scale.
namespace LayoutFont {

// The size of ordinary control text, and of the application font.
inline constexpr int kControlPixels = 13;

// The family the program draws with: a sans-serif whose widths are close to
// those the layout was measured with when it is installed, else the platform's
// own sans-serif, so texts stay readable where the family is missing.
QString family();

// The layout font at a size in pixels.
QFont font(int pixels, bool bold = false);
QFont font(int pixels, QFont::Weight weight);

// base (its family, weight and style) at a size in pixels: for painters and
// controls that keep their bold or italic while changing size.
QFont resized(const QFont& base, int pixels);

// The size in pixels a font is drawn at: its pixel size, or what a point
// size comes to on the screen.
int pixelsOf(const QFont& font);

// Makes the layout font at the control size the application's font.
void installApplicationFont();

}  // namespace LayoutFont
