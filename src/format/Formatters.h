#pragma once

#include <QString>

#include <functional>

class QPainter;

// Money, time-amount and month texts as every window shows them.
namespace Formatters {

// The money display text: sign (or "+" with plus), the symbol's first
// character, then the amount grouped with two decimals (".50" for 0.5).
// With keepAsTyped the amount text comes back unchanged.
QString formatmoney(const QString& amount, bool keepAsTyped, bool plus, const QString& symbol);
// A time amount with four decimals and no grouping.
QString formattimevalue(const QString& number);
// Removes every "$", "£" and "€".
void RemoveCurrencyInfo(QString& text);
// "January" ... "December", or "Jan" ... "Dec"; empty outside 1 to 12.
QString getmonthtext(int month, bool shortName);
// The text shortened with "..." (at the end, or with keepEnd at the front)
// until it is narrower than width in the painter's font; unchanged without a
// painter. Gives the empty text when not even "..." fits. A text is taken to
// grow wider with every character, as in a font: the cut is searched for,
// so a long text costs a few measurements of about the width's length.
QString getstringthatfits(QPainter* g, int width, const QString& text, bool keepEnd);
// The same with any way of measuring a text's width.
QString getstringthatfits(const std::function<double(const QString&)>& measure, int width, const QString& text,
                          bool keepEnd);

}  // namespace Formatters
