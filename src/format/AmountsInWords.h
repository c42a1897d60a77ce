#pragma once

#include <QString>

class QPainter;

// The amount of a check written out in words, as on a paper check:
// "One Thousand Two Hundred Thirty Four and 56/100".
namespace ModDataDoers {
// The largest amount whose cents a double still carries exactly and whose
// words the group names can hold.
inline constexpr double kLargestAmountInWords = 999999999999.99;
// The words for the amount (its absolute value; up to 999,999,999,999.99,
// larger amounts give the empty text rather than misplaced words). With a
// painter, "*" are appended until the text is at least `width` wide in the
// painter's font.
QString getwordsforNumber(double amount, QPainter* g = nullptr, int width = 0);
// The words for a group of three digits such as "234"; may end in a blank.
QString getWordsFromThreeDigits(const QString& digits);
// "One" to "Nine"; the empty text for anything else.
QString GetWordFromSingleDigit(int digit);
}  // namespace ModDataDoers
