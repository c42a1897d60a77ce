/*
 * Spells a check amount by rounding it to whole cents, cutting the integer part into four groups
 * of three digits and spelling each group with its scale word, with the cents added as a fraction
 * of 100. Single words go through the localization lookup, while their order is fixed here. Given
 * a painter, the text is then padded with asterisks to the requested width.
 */
#include "format/AmountsInWords.h"

#include "base/localizations.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

QString word(const char* text) {
    return localizations::getlocalstring(QString::fromLatin1(text));
}

}  // namespace

namespace ModDataDoers {

QString GetWordFromSingleDigit(int digit) {
    static const char* const words[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    // Zero gives no word, so "20" becomes "Twenty" plus a blank that getwordsforNumber collapses
    // later.
    if (digit < 1 || digit > 9) return {};
    return word(words[digit - 1]);
}

QString getWordsFromThreeDigits(const QString& digits) {
    static const char* const teens[] = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                        "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static const char* const tens[] = {"Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    QString out;
    if (digits.toInt() > 99)
        out += GetWordFromSingleDigit(digits.left(1).toInt()) + QLatin1Char(' ') + word("Hundred") + QLatin1Char(' ');
    const QString lastTwo = digits.right(2);
    const int tensDigit = lastTwo.left(1).toInt();
    const int unitDigit = lastTwo.right(1).toInt();
    // Values below ten must be handled first: "05" has tens digit 0, which would index before the
    // start of tens.
    if (lastTwo.toInt() < 10)
        out += GetWordFromSingleDigit(unitDigit);
    else if (tensDigit == 1)
        out += word(teens[unitDigit]);
    else
        out += word(tens[tensDigit - 2]) + QLatin1Char(' ') + GetWordFromSingleDigit(unitDigit);
    return out;
}

QString getwordsforNumber(double amount, QPainter* g, int width) {
    amount = std::fabs(amount);
    // Checked before rounding, so the cents fit a long long and the integer part never exceeds
    // twelve digits.
    if (!std::isfinite(amount) || amount > kLargestAmountInWords) return {};
    // Whole cents, rounded half away from zero, then the digit groups of a
    // zero-filled twelve-digit integer part: read from digit positions only,
    // so the user's decimal separator plays no part.
    const long long cents = std::llround(amount * 100.0);
    // 1234.56 becomes 123456 cents, giving "000000001234" here and "56" below.
    const QString digits = QStringLiteral("%1").arg(cents / 100, 12, 10, QLatin1Char('0'));
    const QString centText = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));

    static const char* const scales[] = {"Billion", "Million", "Thousand", nullptr};
    QString text;
    for (int group = 0; group < 4; ++group) {
        const QString three = digits.mid(group * 3, 3);
        // An all-zero group also drops its scale word; 0.50 therefore yields just "and 50/100".
        if (three.toInt() <= 0) continue;
        text += getWordsFromThreeDigits(three) + QLatin1Char(' ');
        if (scales[group]) text += word(scales[group]) + QLatin1Char(' ');
    }
    text += word("and") + QLatin1Char(' ') + centText + QStringLiteral("/100");
    while (text.contains(QLatin1String("  "))) text.replace(QLatin1String("  "), QLatin1String(" "));

    if (!g) return text;
    // Measured against the painter's device, so the width is in that device's units.
    const QFontMetricsF metrics(g->font(), g->device());
    qreal measured = metrics.horizontalAdvance(text);
    while (measured < width) {
        text += QLatin1Char('*');
        const qreal next = metrics.horizontalAdvance(text);
        if (next <= measured)  // a font without a visible "*" would never get there
            break;
        measured = next;
    }
    return text;
}

}  // namespace ModDataDoers
