// Scale bounds, column counts and period keys of the chart loader: pure
// computations on the loader's fields.

#include "reports/ChartFigures.h"
#include "reports/ThrLoadChart.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QDateTime scaleAt(int y, int m, int d, int hh = 0, int mm = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

TEST(ChartScale, BoundsAreRoundedOutwardToWholeUnitsOfTheScale) {
    struct Case {
        double min, max;
        double wantMin, wantMax;
        int wantScale;
    };
    const Case cases[] = {
        {0, 0, 0, 100000, 5},  // an empty chart
        {0, 0.4, 0, 100000, 5},
        {0, 4.5, 0, 5, 5},
        {0, 95, 0, 150, 50},  // 104.5 rounds to 105, which picks 50
        {-37, 120, -50, 150, 50},
        {0, 1234.56, 0, 1500, 500},
        {-2500, 0, -2750, 0, 5},  // only the top picks the unit
        {-10, 0, -15, 0, 5},
        {200, 1000, 0, 1500, 500},                 // 180 drops to 0: the range is over half the top
        {0, 90909.09, 0, 100000, 100000},          // 1.1 x max is exactly 100000: kept
        {0, 90910, 0, 200000, 100000},             // 100001 moves up a whole unit
        {5, 5, 5, 10, 5},                          // 4.5 rounds away from zero to 5, not to 4
        {0, 1.0e12, 0, 1.1e12, 100000},            // no int overflow, no unit-by-unit walk
        {-1.0e15, 0, -1.1e15, 0, 5},
        {500, 10, 450, 455, 5},                    // bounds the wrong way round still leave a range
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 100000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.min << ", " << c.max << ")");
        ThrLoadChart loader;
        double min = c.min, max = c.max;
        loader.fixmaxmins(min, max);
        EXPECT_DOUBLE_EQ(min, c.wantMin);
        EXPECT_DOUBLE_EQ(max, c.wantMax);
        EXPECT_EQ(loader.CanvScale, c.wantScale);
        EXPECT_GT(max, min);
    }
}

TEST(ChartScale, ColumnsFollowTheGroupingAndOneMonthWidensToTheYear) {
    struct Case {
        int grouping;
        int fiscalStartMonth;
        QDateTime oldest, newest;
        int wantColumns;
        QDateTime wantOldest, wantNewest;  // null: unchanged
    };
    const QDateTime none;
    const Case cases[] = {
        // One month of data: 1 January and 1 December of its year, times kept.
        {1, 1, scaleAt(2010, 3, 5, 10, 0), scaleAt(2010, 3, 20, 15, 30), 12, scaleAt(2010, 1, 1, 10, 0),
         scaleAt(2010, 12, 1, 15, 30)},
        {4, 1, scaleAt(2010, 3, 5), scaleAt(2010, 3, 20), 1, scaleAt(2010, 1, 1), scaleAt(2010, 12, 1)},
        {5, 1, scaleAt(2010, 3, 5), scaleAt(2010, 3, 20), 1, scaleAt(2010, 1, 1), scaleAt(2010, 12, 1)},
        {1, 1, scaleAt(2010, 1, 31), scaleAt(2010, 3, 15), 3, none, none},
        {1, 1, scaleAt(2009, 11, 30), scaleAt(2010, 2, 1), 4, none, none},
        {4, 1, scaleAt(2008, 12, 31), scaleAt(2010, 1, 1), 3, none, none},
        {5, 1, scaleAt(2008, 1, 1), scaleAt(2010, 12, 31), 3, none, none},
        {0, 1, scaleAt(2008, 1, 1), scaleAt(2010, 12, 31), 12, none, none},
        {2, 1, scaleAt(2008, 1, 1), scaleAt(2010, 12, 31), 4, none, none},
        // Fiscal year from July: August 2009 is 2009-1, February 2010 2009-3.
        {3, 7, scaleAt(2009, 8, 10), scaleAt(2010, 2, 10), 3, none, none},
        {3, 1, scaleAt(2009, 12, 10), scaleAt(2010, 2, 10), 2, none, none},
        // Grouping 4 counts calendar years, though the data touch three
        // fiscal years from July.
        {4, 7, scaleAt(2010, 3, 1), scaleAt(2011, 8, 1), 2, none, none},
        {9, 1, scaleAt(2008, 1, 1), scaleAt(2010, 1, 1), 7, none, none},  // no such grouping: kept
        // A missing bound keeps the canvas's count, even where it is fixed.
        {0, 1, none, scaleAt(2010, 1, 1), 7, none, none},
        {2, 1, scaleAt(2010, 1, 1), none, 7, none, none},
        {1, 1, none, none, 7, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grouping " << c.grouping << " from "
                                        << c.oldest.toString(Qt::ISODate).toStdString() << " to "
                                        << c.newest.toString(Qt::ISODate).toStdString());
        ThrLoadChart loader;
        loader.settings.fiscalStartMonth = c.fiscalStartMonth;
        loader.mycharttype = c.grouping;
        loader.OldestDate = c.oldest;
        loader.NewestDate = c.newest;
        loader.ColumnsToDo = 7;
        loader.fixcolumnstodo();
        EXPECT_EQ(loader.ColumnsToDo, c.wantColumns);
        EXPECT_EQ(loader.OldestDate, c.wantOldest.isNull() ? c.oldest : c.wantOldest);
        EXPECT_EQ(loader.NewestDate, c.wantNewest.isNull() ? c.newest : c.wantNewest);
    }
}

TEST(ChartPeriodKeys, MonthsArePaddedQuartersAndYearsCountFromTheFiscalStart) {
    struct Case {
        int grouping;
        QDate day;
        int fiscalStartMonth;
        QString want;
    };
    const Case cases[] = {
        {0, QDate(2009, 3, 3), 1, QStringLiteral("2009-03")},
        {1, QDate(2009, 12, 31), 7, QStringLiteral("2009-12")},
        {1, QDate(2010, 1, 15), 7, QStringLiteral("2010-01")},
        {2, QDate(2009, 3, 31), 1, QStringLiteral("2009-1")},
        {3, QDate(2009, 10, 1), 1, QStringLiteral("2009-4")},
        {4, QDate(2009, 10, 1), 1, QStringLiteral("2009")},
        {2, QDate(2009, 7, 1), 7, QStringLiteral("2009-1")},
        {3, QDate(2009, 9, 30), 7, QStringLiteral("2009-1")},
        {3, QDate(2010, 1, 15), 7, QStringLiteral("2009-3")},
        {4, QDate(2010, 1, 15), 7, QStringLiteral("2009")},  // the year the fiscal year starts in
        {4, QDate(2010, 7, 1), 7, QStringLiteral("2010")},
        {5, QDate(2010, 1, 15), 7, QStringLiteral("2010")},
        {6, QDate(2010, 1, 15), 1, QString()},
        {-1, QDate(2010, 1, 15), 1, QString()},
        {1, QDate(), 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grouping " << c.grouping << " on "
                                        << c.day.toString(Qt::ISODate).toStdString());
        const QString key = ChartPeriods::periodKey(c.grouping, c.day, c.fiscalStartMonth);
        EXPECT_EQ(key, c.want);
        EXPECT_EQ(key.isNull(), c.want.isNull());
    }
}

}  // namespace
