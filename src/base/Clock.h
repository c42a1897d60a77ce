#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now". Tests pin it; everything that defaults a date or
// needs the current year asks here.
namespace Clock {
QDateTime now();
QDate today();
void pin(const QDateTime& moment);  // tests only
void unpin();
}  // namespace Clock
