/*
 * Stores a page layout as a few lines of text and reads it back, then derives the page measures
 * used for drawing. A header line comes first, followed by key=value lines with lengths in points.
 * The reader refuses the whole text if the header, size or margins do not hold up, and layoutFor
 * then falls back to the default layout. pagePoints reduces a layout to plain numbers, from which
 * printableArea makes the drawing rectangle.
 */
#include "checks/PageSetupText.h"

#include "base/UserLocale.h"

#include <QMarginsF>
#include <QPageSize>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace PageSetupText {

namespace {
const QString kHeader = QStringLiteral("TallymoorPageSetup 1");
constexpr double kLargestSide = 14400;  // 200 inches, far beyond any printer

// Infinities, NaN and negative values all fail here, so later arithmetic on sides and margins
// needs no such checks.
bool sensible(double value, double upTo) { return std::isfinite(value) && value >= 0 && value <= upTo; }

std::optional<QPageSize::PageSizeId> idForKey(const QString& key) {
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto sizeId = static_cast<QPageSize::PageSizeId>(id);
        // Custom is left out because it names no fixed dimensions; such a page has to be read from
        // its size line.
        if (sizeId != QPageSize::Custom && QPageSize::key(sizeId) == key)
            return sizeId;
    }
    return std::nullopt;
}

// "a,b" or "a,b,c,d" as numbers, each read with a point.
std::optional<QList<double>> numbers(const QString& text, int count) {
    const QStringList parts = text.split(QLatin1Char(','));
    // The count must match exactly, so a margins line with three numbers is refused rather than
    // filled up.
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.trimmed().toDouble(&ok);
        if (!ok || !sensible(value, kLargestSide))
            return std::nullopt;
        values << value;
    }
    return values;
}
}  // namespace

QString write(const QPageLayout& layout) {
    const QPageSize size = layout.pageSize();
    const QSizeF points = size.size(QPageSize::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    const auto n = [](double v) { return QString::number(v, 'g', 10); };
    QStringList lines{kHeader};
    if (size.id() != QPageSize::Custom)
        lines << QStringLiteral("paper=") + QPageSize::key(size.id());
    // The size is written even for a named paper, so a reader that does not know the key can still
    // rebuild the page.
    lines << QStringLiteral("size=") + n(points.width()) + QLatin1Char(',') + n(points.height());
    lines << QStringLiteral("orientation=") +
                 (layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                 : QStringLiteral("portrait"));
    lines << QStringLiteral("margins=") + n(m.left()) + QLatin1Char(',') + n(m.top()) + QLatin1Char(',') +
                 n(m.right()) + QLatin1Char(',') + n(m.bottom());
    return lines.join(QLatin1Char('\n'));
}

std::optional<QPageLayout> read(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != kHeader)
        return std::nullopt;
    QString paper, size, orientation, margins;
    // Lines may come in any order, unknown keys are skipped, and the last of a repeated key
    // counts. Trimming also removes a carriage return left at the end of a line.
    for (const QString& line : lines.mid(1)) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("paper"))
            paper = value;
        else if (key == QLatin1String("size"))
            size = value;
        else if (key == QLatin1String("orientation"))
            orientation = value;
        else if (key == QLatin1String("margins"))
            margins = value;
    }
    QPageSize pageSize;
    // A known paper key wins, and the size line is then not even looked at.
    if (const auto id = idForKey(paper)) {
        pageSize = QPageSize(*id);
    } else {
        const auto sides = numbers(size, 2);
        // A side shorter than one point is refused.
        if (!sides || sides->at(0) < 1 || sides->at(1) < 1)
            return std::nullopt;
        pageSize = QPageSize(QSizeF(sides->at(0), sides->at(1)), QPageSize::Point);
    }
    if (!pageSize.isValid())
        return std::nullopt;
    const auto m = numbers(margins, 4);
    if (!m)
        return std::nullopt;
    // Anything but "landscape", including a missing line, means portrait.
    const QPageLayout::Orientation turn =
        orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The layout starts with no margins so that the wanted ones can be tested against the full
    // page first. That page is already turned: A4 in landscape is 842 by 595 points, so left and
    // right are compared with 842.
    QPageLayout layout(pageSize, turn, QMarginsF(), QPageLayout::Point);
    // Margins that leave no paper to print on are not ours to keep.
    const QMarginsF wanted(m->at(0), m->at(1), m->at(2), m->at(3));
    const QRectF full = layout.fullRect(QPageLayout::Point);
    if (wanted.left() + wanted.right() >= full.width() || wanted.top() + wanted.bottom() >= full.height() ||
        !layout.setMargins(wanted))
        return std::nullopt;
    return layout;
}

QPageLayout defaultLayout() {
    const bool inches = UserLocale::get().measurementSystem() == QLocale::ImperialUSSystem;
    // The margins of 18 points are a quarter of an inch.
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(18, 18, 18, 18), QPageLayout::Point);
}

QPageLayout layoutFor(const QString& text) {
    if (text.trimmed().isEmpty())
        return defaultLayout();
    // Text that cannot be read gives the same layout as blank text, so callers always get a usable
    // page.
    return read(text).value_or(defaultLayout());
}

PagePoints pagePoints(const QPageLayout& layout) {
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    // Width and height lose their fractions, while the margins keep theirs.
    return {static_cast<int>(full.width()), static_cast<int>(full.height()), std::abs(m.left()), std::abs(m.top()),
            std::abs(m.right()), std::abs(m.bottom())};
}

QRectF printableArea(const PagePoints& page) {
    // The right edge stays clear of the larger side margin, whichever side it is on: a width of
    // 612 with 36 left and 18 right ends at 576. The bottom edge works the same way.
    const double right = page.width - std::max(page.left, page.right);
    const double bottom = page.height - std::max(page.top, page.bottom);
    // Margins that meet leave a line to print on rather than a box turned
    // inside out.
    return QRectF(QPointF(page.left, page.top),
                  QPointF(std::max(right, page.left), std::max(bottom, page.top)));
}

}  // namespace PageSetupText
