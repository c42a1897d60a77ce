#include "data/BalanceKinds.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

namespace {
QDateTime t(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}
QDateTime endOf(int y, int m, int d) { return t(y, m, d, 23, 59, 59); }
}  // namespace

// No company is open: the fiscal kinds count from 1 January.
TEST(BalanceKindsTest, EveryKindsBoundsOnAPinnedDay) {
    const QDateTime now = t(2024, 2, 29, 10, 30);  // a Thursday in a leap February
    PinnedClock clock(now);
    const QDate today = now.date();
    struct Case {
        int kind;
        QDateTime start, end;
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {2, {}, {}},
        {3, {}, {}},
        {4, t(2024, 2, 29), endOf(2024, 2, 29)},
        {5, t(2024, 2, 25), endOf(2024, 3, 2)},
        {6, t(2024, 2, 25), now},
        {7, t(2024, 2, 1), endOf(2024, 2, 29)},
        {8, t(2024, 2, 1), now},
        {9, t(2024, 1, 1), endOf(2024, 3, 31)},
        {10, t(2024, 1, 1), now},
        {11, t(2024, 1, 1), endOf(2024, 12, 31)},
        {12, t(2024, 1, 1), now},
        {13, t(2024, 1, 1), endOf(2024, 12, 31)},
        {14, t(2024, 1, 1), now},
        {15, t(2024, 2, 28), endOf(2024, 2, 28)},
        {16, t(2024, 2, 18), endOf(2024, 2, 24)},
        {17, t(2024, 1, 1), endOf(2024, 1, 31)},
        {18, t(2023, 10, 1), endOf(2023, 12, 31)},
        {19, t(2023, 1, 1), endOf(2023, 12, 31)},
        {20, t(2023, 1, 1), endOf(2023, 12, 31)},
        {21, {}, {}},
        {54, {}, {}},
        {55, t(2024, 2, 29), endOf(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        const auto p = BalanceKinds::PeriodFor(c.kind, {}, {}, {}, {0, {}}, -1, today);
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
    const Case cases[] = {
        {{2024, 3, 3}, 5, t(2024, 3, 3), endOf(2024, 3, 9)},    // a Sunday
        {{2024, 3, 3}, 16, t(2024, 2, 25), endOf(2024, 3, 2)},  // ends yesterday
        {{2024, 1, 31}, 7, t(2024, 1, 1), endOf(2024, 1, 31)},
        {{2024, 1, 15}, 17, t(2023, 12, 1), endOf(2023, 12, 31)},
        {{2024, 1, 1}, 15, t(2023, 12, 31), endOf(2023, 12, 31)},
        {{2024, 12, 31}, 13, t(2024, 1, 1), endOf(2024, 12, 31)},
        {{2025, 1, 1}, 20, t(2024, 1, 1), endOf(2024, 12, 31)},
    };
    for (const Case& c : cases) {
        PinnedClock clock(QDateTime(c.today, QTime(8, 0)));
        const auto p = BalanceKinds::PeriodFor(c.kind, {}, {}, {}, {0, {}}, -1, c.today);
        EXPECT_EQ(p.start, c.start) << c.today.toString(Qt::ISODate).toStdString() << " kind " << c.kind;
        EXPECT_EQ(p.end, c.end) << c.today.toString(Qt::ISODate).toStdString() << " kind " << c.kind;
    }
}

TEST(BalanceKindsTest, ExplicitRangeStartDateAndAsOf) {
    PinnedClock clock(2024, 5, 10, 14);
    const QDate today(2024, 5, 10);
    auto p = BalanceKinds::PeriodFor(55, {}, t(2024, 3, 15, 10, 30), t(2024, 3, 31, 8), {0, {}}, -1, today);
    EXPECT_EQ(p.start, t(2024, 3, 15));
    EXPECT_EQ(p.end, endOf(2024, 3, 31));

    // Kind 0 of a Bank account starts on its start date; Income has no bounds.
    p = BalanceKinds::PeriodFor(0, {}, {}, {}, {0, t(2024, 5, 1)}, -1, today);
    EXPECT_EQ(p.start, t(2024, 5, 1));
    EXPECT_FALSE(p.end.isValid());
    p = BalanceKinds::PeriodFor(0, {}, {}, {}, {3, t(2024, 5, 1)}, -1, today);
    EXPECT_FALSE(p.start.isValid());

    // An as-of moment replaces every kind's bounds.
    for (int kind : {0, 4, 13, 55}) {
        p = BalanceKinds::PeriodFor(kind, t(2024, 4, 2, 9), {}, {}, {0, t(2024, 5, 1)}, -1, today);
        EXPECT_EQ(p.start, BalanceKinds::ZeroMoment());
        EXPECT_EQ(p.end, t(2024, 4, 2, 9));
    }
    EXPECT_EQ(BalanceKinds::Names().size(), 21);
}
