#pragma once

#include <QPixmap>
#include <QString>

class QAction;

namespace Globals {
// One menu item made at run time, not yet in any menu; the caller owns it.
// The text passes through the lookup unless keepText, and shows any "&"
// as itself. A plain item keeps an icon up to 20 pixels tall and squeezes a
// taller one into 20 x 20; the other kind shows icon2x on a high-density
// display when there is one, else icon. The tag is the action's data.
QAction* QuickMakeMenuItem(const QString& text, const QPixmap& icon, const QPixmap& icon2x, qint64 tag, bool enabled,
                           bool keepText, bool plain);
}  // namespace Globals
