#pragma once

#include <QPixmap>
#include <QString>

class QObject;
class QPainter;

// Drawing functions several windows share. Text sizes are pixels, as
// everywhere in the layout; positions are left edges and baselines. Each
// function puts back the painter's pen and brush; DrawAlignedTextWithinBounds
// leaves the font at its starting size in pixels.
namespace GraphicsExtras {

// The text with a one-pixel grey shadow below it, in white or in the
// painter's current colour.
void drawshadowedtext(QPainter& g, const QString& text, int x, int y, bool white);

// Lines split at carriage returns, each aligned ("left", "middle"/"center",
// "right", any case; anything else is left) within width from x, the first
// baseline at y. A line too wide shrinks a pixel at a time down to 4 pixels
// (shrinkToFit) or is cut short with "...". spare is not used.
void DrawAlignedTextWithinBounds(QPainter& g, const QString& text, int x, int y, int width, const QString& align,
                                 const QString& spare, bool shrinkToFit, int lineGap);

// A short text in a grey rounded outline 20 high whose right end is x and top
// is y. selected does not change the look.
void DrawCircleText(QPainter& g, const QString& text, int x, int y, bool selected);

// Text turned on its side about its start (x, y), the baseline's start.
// degrees count counter-clockwise as the reader sees them: 90 reads upward,
// 270 reads downward.
void DrawRotatedTextMBS(QPainter& g, double degrees, const QString& text, int x, int y);

// The backing scale of a window (a QWindow or a widget window), or of the
// main screen when none is given; 1.0 when there is no screen either.
double backingScale(QObject* window);

// An off-screen picture of width by height points at the backing scale of a
// window (the main window when none is given). Negative sizes become 1; depth
// is not used. Starts transparent.
QPixmap MakeNewPicture(QObject* w, int width, int height, int depth);

}  // namespace GraphicsExtras
