/*
 * Works out the strip's shades and the pop-up button's rectangle by plain arithmetic, without
 * drawing.
 */
#include "mainwindow/ToolbarStrip.h"

namespace ToolbarStrip {

int activeRowGrey(int row, int height) {
    // Avoids dividing by a height of zero.
    if (height <= 0)
        return 224;
    return static_cast<int>(224.0 - 27.0 * row / height);
}

int popupTop(bool isOnYosemiteOrNewer) { return isOnYosemiteOrNewer ? 34 : 10; }

PopupBounds popupBounds(bool isOnYosemiteOrNewer, const QSize& picturePixels) {
    PopupBounds b;
    b.left = kPopupLeft;
    b.top = popupTop(isOnYosemiteOrNewer);
    b.right = b.left + picturePixels.width() / 2;
    b.bottom = b.top + picturePixels.height() / 2;
    return b;
}

// A picture 100 pixels wide spans x 291 to 341, both edges included.
bool hits(const PopupBounds& b, int x, int y) { return b.left <= x && x <= b.right && b.top <= y && y <= b.bottom; }

}  // namespace ToolbarStrip
