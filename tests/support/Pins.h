#pragma once

#include "base/Clock.h"
#include "base/UiService.h"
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

// Pins whether the moment before a waiting window shows has passed
// (Ui::WaitingAfterAMoment), for the life of a test: a test that holds work
// in flight with a gate needs no pin; one that tells that quick work shows
// no window, or no step in a window up already, pins the moment as never
// passing, so a slow machine does not show one. ByTheClock takes a pin
// away for a test that holds its work under a fixture that pins.
class PinnedMoment {
public:
    enum Passed { Never, Always, ByTheClock };
    explicit PinnedMoment(Passed passed)
        : before_(Ui::WaitingAfterAMoment::pinMomentPassed(passed == ByTheClock ? std::nullopt
                                                                                : std::optional<bool>(passed == Always))) {}
    ~PinnedMoment() { Ui::WaitingAfterAMoment::pinMomentPassed(before_); }
    PinnedMoment(const PinnedMoment&) = delete;
    PinnedMoment& operator=(const PinnedMoment&) = delete;

private:
    std::optional<bool> before_;
};
