/*
 * Checks the start and end moments that PeriodFor works out for a balance kind. Two tests walk
 * tables of kinds and expected bounds, one on a single pinned day and one on days at the edge of a
 * week, month or year. The third passes what the tables leave empty: an explicit start and end,
 * and an as-of moment. Each test keeps its PinnedClock on the same day as the today argument, so
 * the two sources of the date agree. A null QDateTime stands for no bound.
 */
#include "data/BalanceKinds.h"

#include "data/AccountType.h"
#include "data/ModYearSplit.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

namespace {
// With the time left out this is midnight, the first moment of a day, which is how the expected
// starts are written.
QDateTime stamp(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}
// A whole-day period ends at 23:59:59 of its last day, with no milliseconds; an end at the next
// midnight would not compare equal.
QDateTime endOf(int y, int m, int d) {
    return stamp(y, m, d, 23, 59, 59);
}
constexpr int bank = AccountTypes::code(AccountType::Bank);
}  // namespace

// No company is open: the fiscal kinds count from 1 January.
TEST(BalanceKindsTest, EveryKindsBoundsOnAPinnedDay) {
    // The hour matters: the to-date kinds must end at 10:30, and the today argument carries no
    // time, so that part has to come from the clock.
    const QDateTime now = stamp(2024, 2, 29, 10, 30);  // a Thursday in a leap February
    PinnedClock clock(now);
    const QDate today = now.date();
    struct Case {
        int kind;
        QDateTime start, end;
    };
    // Weeks run from Sunday to Saturday: Thursday 29 February falls in 25 February to 2 March, and
    // last week is 18 to 24 February. The bare numbers 21 and 54 get no bounds, while
    // ExplicitRange with no dates given falls back to the whole of today.
    const Case cases[] = {
        {BalanceKinds::Balance, {}, {}},
        {BalanceKinds::FilteredBalance, {}, {}},
        {BalanceKinds::AllTimeHigh, {}, {}},
        {BalanceKinds::AllTimeLow, {}, {}},
        {BalanceKinds::Today, stamp(2024, 2, 29), endOf(2024, 2, 29)},
        {BalanceKinds::ThisWeek, stamp(2024, 2, 25), endOf(2024, 3, 2)},
        {BalanceKinds::ThisWeekToDate, stamp(2024, 2, 25), now},
        {BalanceKinds::ThisMonth, stamp(2024, 2, 1), endOf(2024, 2, 29)},
        {BalanceKinds::ThisMonthToDate, stamp(2024, 2, 1), now},
        {BalanceKinds::ThisFiscalQuarter, stamp(2024, 1, 1), endOf(2024, 3, 31)},
        {BalanceKinds::ThisFiscalQuarterToDate, stamp(2024, 1, 1), now},
        {BalanceKinds::ThisFiscalYear, stamp(2024, 1, 1), endOf(2024, 12, 31)},
        {BalanceKinds::ThisFiscalYearToDate, stamp(2024, 1, 1), now},
        {BalanceKinds::ThisCalendarYear, stamp(2024, 1, 1), endOf(2024, 12, 31)},
        {BalanceKinds::ThisCalendarYearToDate, stamp(2024, 1, 1), now},
        {BalanceKinds::Yesterday, stamp(2024, 2, 28), endOf(2024, 2, 28)},
        {BalanceKinds::LastWeek, stamp(2024, 2, 18), endOf(2024, 2, 24)},
        {BalanceKinds::LastMonth, stamp(2024, 1, 1), endOf(2024, 1, 31)},
        {BalanceKinds::LastFiscalQuarter, stamp(2023, 10, 1), endOf(2023, 12, 31)},
        {BalanceKinds::LastFiscalYear, stamp(2023, 1, 1), endOf(2023, 12, 31)},
        {BalanceKinds::LastCalendarYear, stamp(2023, 1, 1), endOf(2023, 12, 31)},
        {21, {}, {}},
        {54, {}, {}},
        {BalanceKinds::ExplicitRange, stamp(2024, 2, 29), endOf(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        // The three empty arguments are the as-of moment, the explicit start and the explicit end.
        // Two null QDateTimes compare equal, so kinds without bounds need no check of their own.
        const auto p = BalanceKinds::PeriodFor(c.kind, {}, {}, {}, {bank}, ModYearSplit::AllTime, today);
        EXPECT_EQ(p.start, c.start) << "kind " << c.kind;
        EXPECT_EQ(p.end, c.end) << "kind " << c.kind;
    }
}

TEST(BalanceKindsTest, WeeksMonthsAndYearEnds) {
    struct Case {
        QDate today;
        int kind;
        QDateTime start, end;
    };
    // Each row sits where a step back or forward could go wrong: on a Sunday the week starts that
    // same day, and last month seen from January is December of the year before.
    const Case cases[] = {
        {{2024, 3, 3}, BalanceKinds::ThisWeek, stamp(2024, 3, 3), endOf(2024, 3, 9)},   // a Sunday
        {{2024, 3, 3}, BalanceKinds::LastWeek, stamp(2024, 2, 25), endOf(2024, 3, 2)},  // ends yesterday
        {{2024, 1, 31}, BalanceKinds::ThisMonth, stamp(2024, 1, 1), endOf(2024, 1, 31)},
        {{2024, 1, 15}, BalanceKinds::LastMonth, stamp(2023, 12, 1), endOf(2023, 12, 31)},
        {{2024, 1, 1}, BalanceKinds::Yesterday, stamp(2023, 12, 31), endOf(2023, 12, 31)},
        {{2024, 12, 31}, BalanceKinds::ThisCalendarYear, stamp(2024, 1, 1), endOf(2024, 12, 31)},
        {{2025, 1, 1}, BalanceKinds::LastCalendarYear, stamp(2024, 1, 1), endOf(2024, 12, 31)},
    };
    for (const Case& c : cases) {
        // Pinned again for each row, so the clock moves with the row's day.
        PinnedClock clock(QDateTime(c.today, QTime(8, 0)));
        const auto p = BalanceKinds::PeriodFor(c.kind, {}, {}, {}, {bank}, ModYearSplit::AllTime, c.today);
        EXPECT_EQ(p.start, c.start) << c.today.toString(Qt::ISODate).toStdString() << " kind " << c.kind;
        EXPECT_EQ(p.end, c.end) << c.today.toString(Qt::ISODate).toStdString() << " kind " << c.kind;
    }
}

TEST(BalanceKindsTest, ExplicitRangeStartDateAndAsOf) {
    PinnedClock clock(2024, 5, 10, 14);
    const QDate today(2024, 5, 10);
    // The hours of an explicit range are dropped: 10:30 on the 15th becomes midnight and 08:00 on
    // the 31st becomes 23:59:59, so both days count whole.
    auto p = BalanceKinds::PeriodFor(BalanceKinds::ExplicitRange, {}, stamp(2024, 3, 15, 10, 30), stamp(2024, 3, 31, 8),
                                     {bank}, ModYearSplit::AllTime, today);
    EXPECT_EQ(p.start, stamp(2024, 3, 15));
    EXPECT_EQ(p.end, endOf(2024, 3, 31));

    // The balance of a Bank account, as of an Income one, has no bounds.
    for (const int type : {bank, AccountTypes::code(AccountType::Income)}) {
        p = BalanceKinds::PeriodFor(BalanceKinds::Balance, {}, {}, {}, {type}, ModYearSplit::AllTime, today);
        EXPECT_FALSE(p.start.isValid()) << type;
        EXPECT_FALSE(p.end.isValid()) << type;
    }

    // An as-of moment replaces every kind's bounds.
    const int income = AccountTypes::code(AccountType::Income);
    const struct {
        int kind;
        int type;
    } asOf[] = {
        {BalanceKinds::Balance, bank},        {BalanceKinds::AllTimeHigh, bank},
        {BalanceKinds::AllTimeLow, bank},     {BalanceKinds::Balance, income},
        {BalanceKinds::Today, bank},          {BalanceKinds::ThisCalendarYear, bank},
        {BalanceKinds::ExplicitRange, bank},
    };
    for (const auto& c : asOf) {
        // The as-of moment lies after today and is kept to the second, not stretched to the end of
        // its day. The start is ZeroMoment, a real value, not the null of an unbounded kind.
        p = BalanceKinds::PeriodFor(c.kind, stamp(2024, 6, 2, 9), {}, {}, {c.type}, ModYearSplit::AllTime, today);
        EXPECT_EQ(p.start, BalanceKinds::ZeroMoment()) << "kind " << c.kind << " type " << c.type;
        EXPECT_EQ(p.end, stamp(2024, 6, 2, 9)) << "kind " << c.kind << " type " << c.type;
    }
    // Adding or removing a name changes this count.
    EXPECT_EQ(BalanceKinds::Names().size(), 21);
}
