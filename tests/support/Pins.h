#pragma once

#include "base/Clock.h"
#include "base/UserLocale.h"

// Pins "now" for the life of a test.
class PinnedClock {
public:
    explicit PinnedClock(const QDateTime& moment) { Clock::pin(moment); }
    PinnedClock(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0)
        : PinnedClock(QDateTime(QDate(y, m, d), QTime(hh, mm, ss))) {}
    ~PinnedClock() { Clock::unpin(); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;
};

// Pins the user's locale for the life of a test.
class PinnedLocale {
public:
    explicit PinnedLocale(const QLocale& locale) { UserLocale::pin(locale); }
    explicit PinnedLocale(const char* name) : PinnedLocale(QLocale(QString::fromLatin1(name))) {}
    ~PinnedLocale() { UserLocale::unpin(); }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;
};
