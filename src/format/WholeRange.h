#pragma once

#include "format/NumberMask.h"

#include <QString>
#include <QtGlobal>

// Whole-number fields whose numbers have a smallest value as well as a
// largest one: a count that steps a schedule, a limit, a check number.
namespace LocaleNumber {

// The numbers a field takes, both ends included.
struct WholeRange {
    qint64 smallest = 0;
    qint64 largest = kLargestWhole;
};

// A typed whole number within `range`, in the user's locale (or the
// reader's): its value, or why there is none. Below the range, or written
// with a minus sign and too long to read, is TooSmall; above it TooLarge.
// Empty text reads as 0 when the range holds 0, and is Unreadable otherwise.
WholeReading readWholeIn(const QString& text, WholeRange range);
WholeReading readWholeIn(const QString& text, const Reader& reader, WholeRange range);

// The message refusing `typed` for `problem`, naming the bound it passed.
QString refusalMessage(Problem problem, const QString& typed, WholeRange range);
// "<field> takes a whole number from <smallest> to <largest>."
QString wholeFieldTakes(const QString& field, WholeRange range);

}  // namespace LocaleNumber
