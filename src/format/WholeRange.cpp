/*
 * Reads typed whole numbers against a range whose two ends may differ in size. The underlying
 * readers bound by magnitude only, so readWholeIn() passes them the range's wider end, and
 * bounded() then checks the value against both ends and settles empty text. The message functions
 * write the limits in the user's locale.
 */
#include "format/WholeRange.h"

#include "base/UserLocale.h"
#include "base/localizations.h"

#include <algorithm>

namespace LocaleNumber {

namespace {

bool startsWithMinus(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QChar(0x2212)) ||
           trimmed.startsWith(locale.negativeSign());
}

WholeReading bounded(const QString& text, const QLocale& locale, WholeRange range, WholeReading reading) {
    // Empty text stands for 0, so it passes only where the range holds 0.
    if (text.trimmed().isEmpty())
        return range.smallest <= 0 && range.largest >= 0 ? WholeReading{} : WholeReading{Problem::Unreadable, 0};
    // The reader reports TooLarge either way: for 1 to 100, -500 exceeds the magnitude 100 and
    // turns into TooSmall here, while -50 reads and is caught below.
    if (reading.problem == Problem::TooLarge && startsWithMinus(text, locale))
        return {Problem::TooSmall, 0};
    if (!reading.ok())
        return reading;
    if (reading.value < range.smallest)
        return {Problem::TooSmall, 0};
    if (reading.value > range.largest)
        return {Problem::TooLarge, 0};
    return reading;
}

// The widest bound either way, for the reader that bounds by magnitude.
qint64 magnitude(WholeRange range) {
    // Clamped before negating, as the lowest qint64 has no positive counterpart; -5 to 3 gives 5.
    const qint64 below = range.smallest < -kLargestWhole ? kLargestWhole : -range.smallest;
    return std::min(kLargestWhole, std::max(range.largest, below));
}

QString number(qint64 value) { return UserLocale::get().toString(value); }

}  // namespace

WholeReading readWholeIn(const QString& text, WholeRange range) {
    return bounded(text, UserLocale::get(), range, readWhole(text, magnitude(range)));
}

WholeReading readWholeIn(const QString& text, const Reader& reader, WholeRange range) {
    return bounded(text, reader.locale(), range, readWhole(text, reader, magnitude(range)));
}

QString refusalMessage(Problem problem, const QString& typed, WholeRange range) {
    // Checked before the problem, as there is no typed number to name.
    if (typed.trimmed().isEmpty())
        return localizations::getlocalstring(QStringLiteral("A number is needed here."));
    if (problem == Problem::TooSmall)
        return tooSmallMessage(typed, number(range.smallest));
    return refusalMessage(problem, typed, range.largest);
}

QString wholeFieldTakes(const QString& field, WholeRange range) {
    return localizations::getlocalstring(QStringLiteral("%1 takes a whole number from %2 to %3."))
        .arg(field, number(range.smallest), number(range.largest));
}

}  // namespace LocaleNumber
