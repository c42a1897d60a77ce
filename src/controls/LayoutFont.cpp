#include "controls/LayoutFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// Metric-compatible with the sans-serif the layout was measured with; the
// sweep over every window picked it over the platform default, whose wider
// letters cut a fifth of the texts.
const QString kPreferredFamily = QStringLiteral("Liberation Sans");

QString chooseFamily() {
    if (QFontDatabase::families().contains(kPreferredFamily))
        return kPreferredFamily;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace

namespace LayoutFont {

QString family() {
    // Fonts are installed with the system; asking once per run is enough.
    static const QString chosen = chooseFamily();
    return chosen;
}

QFont font(int pixels, bool bold) { return font(pixels, bold ? QFont::Bold : QFont::Normal); }

QFont font(int pixels, QFont::Weight weight) {
    QFont f(family());
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, pixels));
    f.setWeight(weight);
    return f;
}

QFont resized(const QFont& base, int pixels) {
    QFont f = base;
    f.setPixelSize(std::max(1, pixels));
    return f;
}

int pixelsOf(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1, QFontInfo(font).pixelSize());
}

void installApplicationFont() { QGuiApplication::setFont(font(kControlPixels)); }

}  // namespace LayoutFont
