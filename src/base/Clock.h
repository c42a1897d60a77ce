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

// A monotonic count of ticks, 60 a second, for double-click timing. Tests pin
// it and step it by hand.
qint64 ticks();
void pinTicks(qint64 value);  // tests only
void stepTicks(qint64 count);  // tests only: moves a pinned count on
// Tests only: every reading of the pinned count moves it on by `count`
// afterwards, as time passes during work that reads it as it goes; 0 stops.
void stepTicksOnEveryReading(qint64 count);
void unpinTicks();
}  // namespace Clock
