#pragma once

#include <QSize>

class QWidget;

// A document window as the program lays it out: its menu bar (while the
// application runs) over a content widget that holds the controls at their
// design places.
namespace DocumentWindowLayout {
// Lays `window` out so and answers the content, sized `designSize`;
// `menuHeight` gets the menu bar's height (0 without one), which the
// window's sizes add to its design sizes.
QWidget* contentUnderMenuBar(QWidget* window, QSize designSize, int& menuHeight);
}  // namespace DocumentWindowLayout
