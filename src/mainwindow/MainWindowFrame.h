#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class NativeStyling;
class QObject;

// The main window's remembered frame, its full-screen memory, the native
// styling it asks for and the arrangement of its controls. The window
// applies what these decide; the rules live here so they are checked
// without a window.
namespace MainWindowFrame {

// Content size of a new window, and the least it can be made.
inline constexpr QSize kDesignSize{854, 530};
inline constexpr QSize kMinimumSize{850, 400};
inline constexpr QSize kMaximumSize{32000, 32000};

// A number as stored frame texts hold it: the leading decimal number,
// truncated toward zero ("12.9" 12, "12abc" 12); anything else reads 0.
int readWhole(const QString& text);

// "l,t,w,h" as the frame to apply, before the screen check; a missing or
// non-numeric field reads 0. Empty text: nothing to apply.
std::optional<QRect> parseFrameText(const QString& text);
// Keeps the window reachable. A frame that overlaps some screen, even in
// part, stays as asked; one that lies off every screen (to either side,
// negative positions included) comes back onto the primary screen, the
// first of `screens` that has a size: on each axis where it misses the
// primary it moves to 200 from the primary's edge, on the other it keeps its
// place. A frame without a size counts by its top-left corner. With no
// screens known the frame stays.
inline constexpr int kPullBackOffset = 200;
QRect placeOnScreen(QRect frame, const QList<QRect>& screens);
// The frame as stored: four plain integers joined by commas.
QString frameText(const QRect& frame);

// Frame changes are remembered only once the open has finished, and never
// while the window is in full screen.
bool shouldSaveFrame(bool hasFinishedInitialOpen, bool fullScreen);

// Minor versions from 10 on are current style; the version picks only the
// native styling calls (MakeCocoaTransparent), not the arrangement.
inline constexpr int kCurrentStyleThreshold = 10;

// Whether the remembered full-screen state changes on this resize (and so
// the preferences are saved); updates `wasFullScreen`.
bool recordFullScreen(bool fullScreen, bool hasFinishedInitialOpen, bool& wasFullScreen);

// The arrangement of the controls. The current-style one lets the strip
// reach up under a transparent title area that an empty native toolbar
// holds open. Qt draws no content under the title area, so that toolbar
// would only be a bare band under the menu bar: whatever the system
// version, the window takes the old-style arrangement, with no native
// toolbar and the strip and panes right under the menu bar.
inline constexpr bool kStripUnderTitleArea = false;

// The old-style arrangement, applied once at open.
namespace OldStyle {
inline constexpr int kPanesTop = 40;        // ListDorivori, PagePanel1
inline constexpr int kStripRowTop = 10;     // POPYear, BTNNew, BTNOther, EDSearchField, the native field
inline constexpr int kButtonsTop = 15;      // BTNNew, BTNOther
inline constexpr int kStripHeight = 41;     // CanvToolbarBackground
}  // namespace OldStyle

// The native styling at open: the full-size content flag on every system;
// then, when the version is known, the backdrop and transparent title bar
// (current style) or a hidden native toolbar (old style).
void MakeCocoaTransparent(NativeStyling& styling, QObject* window, int width, int height);

}  // namespace MainWindowFrame
