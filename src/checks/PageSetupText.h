#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <optional>

// A check format's page setup as stored in its PageSetupString: our own
// versioned text of the page layout (paper, orientation, margins in points).
// The text comes from the company file, so reading it is defensive: text
// that is not ours (one written elsewhere) or that makes no sense gives
// nothing, and the caller falls back to the default page setup.
namespace PageSetupText {

QString write(const QPageLayout& layout);
std::optional<QPageLayout> read(const QString& text);

// The page setup a format has until the user sets one up: the locale's
// usual paper (Letter where inches are used, else A4), portrait, margins of
// a quarter inch.
QPageLayout defaultLayout();
// The stored page setup, or the default for an empty or unreadable text.
QPageLayout layoutFor(const QString& text);

// The page in points (orientation applied) and its margins. A right or
// bottom margin of 0 is taken as wide as the left or top one.
struct PagePoints {
    int width = 0;
    int height = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
PagePoints pagePoints(const QPageLayout& layout);
// Where a printer prints on the page: inside the margins the layout editor
// greys (the right and bottom ones as wide as the left and top ones), and
// inside the page's own right and bottom margins where those are wider.
QRectF printableArea(const PagePoints& page);

}  // namespace PageSetupText
