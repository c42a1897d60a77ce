/*
 * These tests pin down the wording of an amount as written on a paper check, from the full
 * sentence down to the helpers for three digits and for one. Whole units become words and the
 * cents become a fraction of 100, after rounding. Amounts too large for the words give empty text.
 * Given a painter and a width, the text is also padded with asterisks, measured in that painter's
 * font.
 */
#include "format/AmountsInWords.h"

#include "support/Pins.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The words are plain Latin-1 text and are converted when compared.
struct WordsCase {
    double amount;
    const char* words;
};

TEST(AmountsInWordsTest, WritesTheAmountAsOnAPaperCheck) {
    // Below one unit there are no words, so the text begins with "and". Empty groups vanish too:
    // 1010000 splits into 1, 010 and 000, giving "One Million Ten Thousand". Rounding comes before
    // the split, so 119.999 becomes 120.00 and not 119 with 100 cents.
    const WordsCase cases[] = {
        {0, "and 00/100"},
        {0.07, "and 07/100"},
        {15.5, "Fifteen and 50/100"},
        {20, "Twenty and 00/100"},
        {90, "Ninety and 00/100"},
        {100, "One Hundred and 00/100"},
        {101, "One Hundred One and 00/100"},
        {110, "One Hundred Ten and 00/100"},
        {119.999, "One Hundred Twenty and 00/100"},  // cents round up into the units
        {1234.56, "One Thousand Two Hundred Thirty Four and 56/100"},
        {1000000, "One Million and 00/100"},
        {1000001, "One Million One and 00/100"},
        {1010000, "One Million Ten Thousand and 00/100"},
        {20000120, "Twenty Million One Hundred Twenty and 00/100"},
        {999999999.99,
         "Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine and 99/100"},
        // Beyond the nine-digit groups: a billion group rather than misplaced words.
        {1000000000, "One Billion and 00/100"},
        {12003000004.5, "Twelve Billion Three Million Four and 50/100"},
        // No caller passes a negative amount; its words are those of the absolute value.
        {-42.1, "Forty Two and 10/100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModDataDoers::getwordsforNumber(c.amount), QString::fromLatin1(c.words)) << c.amount;
}

TEST(AmountsInWordsTest, AmountsBeyondTheWordsGiveNoText) {
    // The billion group holds three digits, up to 999, so 1e12 is the first whole amount that no
    // longer fits. Infinity and NaN have no digits to split and end the same way.
    EXPECT_EQ(ModDataDoers::getwordsforNumber(1e12), QString());
    EXPECT_EQ(ModDataDoers::getwordsforNumber(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(ModDataDoers::getwordsforNumber(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(AmountsInWordsTest, DecimalCommaLocaleGivesTheSameWords) {
    // With a decimal comma in force, finding the cents by looking for a point in locale-formatted
    // text would fail; the same words must come out.
    PinnedLocale german("de_DE");
    EXPECT_EQ(ModDataDoers::getwordsforNumber(1234.56),
              QStringLiteral("One Thousand Two Hundred Thirty Four and 56/100"));
}

TEST(AmountsInWordsTest, GroupsAndDigits) {
    EXPECT_EQ(ModDataDoers::getWordsFromThreeDigits(QStringLiteral("000")), QString());
    // A round ten keeps its trailing space, ready for a following digit, whereas "Seventeen" has
    // none.
    EXPECT_EQ(ModDataDoers::getWordsFromThreeDigits(QStringLiteral("040")), QStringLiteral("Forty "));
    EXPECT_EQ(ModDataDoers::getWordsFromThreeDigits(QStringLiteral("317")), QStringLiteral("Three Hundred Seventeen"));
    EXPECT_EQ(ModDataDoers::GetWordFromSingleDigit(0), QString());
    EXPECT_EQ(ModDataDoers::GetWordFromSingleDigit(9), QStringLiteral("Nine"));
    // Ten isn't a single digit; like 0 it gives empty text.
    EXPECT_EQ(ModDataDoers::GetWordFromSingleDigit(10), QString());
}

TEST(AmountsInWordsTest, AsterisksFillUpToTheWidth) {
    QImage image(800, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("Sans"), 12));
    // Measured against the painter's device, so the widths match the resolution at which the text
    // is drawn.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QString plain = ModDataDoers::getwordsforNumber(15.5);
    const qreal plainWidth = metrics.horizontalAdvance(plain);

    // Already wider than asked: nothing added.
    EXPECT_EQ(ModDataDoers::getwordsforNumber(15.5, &painter, int(plainWidth) - 1), plain);
    // No painter: width is ignored.
    EXPECT_EQ(ModDataDoers::getwordsforNumber(15.5, nullptr, 500), plain);

    // Leaves 60 pixels to fill, enough room for at least one asterisk.
    const int width = int(plainWidth) + 60;
    const QString padded = ModDataDoers::getwordsforNumber(15.5, &painter, width);
    ASSERT_TRUE(padded.startsWith(plain + QLatin1Char('*')));
    EXPECT_EQ(padded.mid(plain.size()), QString(padded.size() - plain.size(), QLatin1Char('*')));
    // The last "*" is the first to reach the width.
    EXPECT_GE(metrics.horizontalAdvance(padded), width);
    // Removing one asterisk must fall short of the width, which proves that padding stops at the
    // earliest possible point.
    EXPECT_LT(metrics.horizontalAdvance(padded.chopped(1)), width);
}

}  // namespace
