/*
 * Maps a bar width to its visible field count and separator positions, maps an x coordinate to a
 * field index, and converts field kinds to and from comma-separated text. The geometry functions
 * share one field width, and decoding falls back to kind 0 entry by entry.
 */
#include "TotalsBarLayout.h"

#include <QLocale>

#include <cmath>

namespace TotalsBarLayout {

const QStringList& kindNames() {
    static const QStringList names = {
        "Balance",          "Filtered Balance",
        "All Time High",    "All Time Low",
        "Today",            "This Week",
        "This Week to Date", "This Month",
        "This Month to Date", "This Fiscal Quarter",
        "This Fiscal Quarter to Date", "This Fiscal Year",
        "This Fiscal Year to Date", "This Calendar Year",
        "This Calendar Year to Date", "Yesterday",
        "Last Week",        "Last Month",
        "Last Fiscal Quarter", "Last Fiscal Year",
        "Last Calendar Year"};
    return names;
}

int fieldsVisible(int width) {
    if (width < kMinShownWidth)
        return 0;
    // Exactly kMinShownWidth gives one field; each further full kFieldWidth adds another.
    return std::min((width - kMinShownWidth) / kFieldWidth + 1, kMaxFields);
}

QVector<int> separators(int width) {
    QVector<int> out;
    const int shown = fieldsVisible(width);
    for (int i = 0; i < shown; ++i) {
        const int x = kFieldWidth * i;
        // A separator needs kMinShownWidth of room to its right, so the last visible field gets
        // none.
        if (width >= x + kFieldWidth + kMinShownWidth)
            out << x + kFieldWidth - 1;
    }
    return out;
}

int fieldAt(int x) {
    if (x < 0)
        return 0;
    return std::min(x / kFieldWidth, kMaxFields);
}

QString encode(const QVector<int>& kinds) {
    QString out;
    for (int i = 0; i < kKindCount; ++i) {
        const int kind = i < kinds.size() ? kinds.at(i) : 0;
        // The C locale keeps the decimal point from clashing with the comma delimiter: kind 3
        // becomes "3.00,".
        out += QLocale::c().toString(double(kind), 'f', 2) + QLatin1Char(',');
    }
    return out;
}

QVector<int> decode(const QVariant& stored) {
    QVector<int> kinds(kPositions, 0);
    if (stored.isNull())
        return kinds;
    const QStringList entries = stored.toString().split(QLatin1Char(','));
    for (int i = 0; i < entries.size() && i < kPositions; ++i) {
        bool ok = false;
        const double value = QLocale::c().toDouble(entries.at(i).trimmed(), &ok);
        // The trailing comma yields an empty last entry, which fails to parse and is skipped here.
        if (!ok || !std::isfinite(value))
            continue;
        const double kind = std::trunc(value);
        // Checked while still a double, because converting an out-of-range value to int is
        // undefined.
        if (kind >= 0 && kind < kKindCount)
            kinds[i] = int(kind);
    }
    return kinds;
}

}  // namespace TotalsBarLayout
