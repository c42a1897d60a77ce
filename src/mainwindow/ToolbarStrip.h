#pragma once

#include <QRect>
#include <QSize>

// The drawn parts of the toolbar strip: its background shades and the place
// of its pop-up button.
namespace ToolbarStrip {

inline constexpr int kPopupLeft = 291;  // where the hidden year pop-up stands
inline constexpr int kInactiveGrey = 244;
inline constexpr int kLabelGrey = 100;
inline constexpr int kLabelDx = 9;
inline constexpr int kLabelBaselineDy = 16;

// The grey of row i (1..height) of an active strip: 224 - 27*i/height,
// truncated toward zero (223 just under the top, 197 at the bottom).
int activeRowGrey(int row, int height);
// 34 under the current style, 10 under the old one.
int popupTop(bool isOnYosemiteOrNewer);
// The button's rectangle as the strip stores it: left and top, right and
// bottom at half the double-resolution picture's pixel size (truncated).
struct PopupBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PopupBounds popupBounds(bool isOnYosemiteOrNewer, const QSize& picturePixels);
// Every bound inclusive.
bool hits(const PopupBounds& bounds, int x, int y);

}  // namespace ToolbarStrip
