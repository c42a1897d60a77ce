// The report's scroll rules: the position a bar's value stands for, and the
// wheel in whole notches.

#include "reports/ReportScroll.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportScroll, PositionCountsFromTheBarsMinimum) {
    EXPECT_EQ(ReportScrollRange::position(1, 1), 0);   // nothing to scroll
    EXPECT_EQ(ReportScrollRange::position(40, 38), 2);  // two steps of 10 px
}

TEST(ReportWheel, MovesByWholeNotches) {
    struct Case {
        int delta;
        int steps;
    };
    ReportWheel wheel;
    // One notch toward the user scrolls one step down; halves add up.
    const Case cases[] = {{-120, 1}, {120, -1}, {-360, 3}, {-60, 0}, {-60, 1}, {40, 0}, {40, 0}, {40, -1}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(wheel.steps(c.delta), c.steps) << c.delta;
}

}  // namespace
