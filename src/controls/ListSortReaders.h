#pragma once

#include <QDateTime>
#include <QString>

// How the striped list reads the texts of its date and number columns: the
// program's typed-date reader (no current-year insertion) and the
// locale-aware number reader.
namespace ListSortReaders {
bool readDate(const QString& text, QDateTime& date);
double readNumber(const QString& text);
}  // namespace ListSortReaders
