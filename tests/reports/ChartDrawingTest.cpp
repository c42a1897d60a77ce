// The chart drawing on a recording context of 800 by 450: baseline 400,
// grid step 72, top gridline 40. The frame, the year-to-year and the
// continuous groupings, and the value box under the mouse.

#include "data/CompanySettings.h"
#include "reports/CanvChartsCore.h"

#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include "RecordingGraphics.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace {

// Day 15 at half past ten is the start of no period, so the drawing has to find the months,
// quarters and years itself from bounds that lie inside them.
QDateTime drawnAt(int y, int m, int d = 15) {
    return QDateTime(QDate(y, m, d), QTime(10, 30));
}

// No window and no worker take part: the tests fill the fields of the chart core, draw on a
// recorder and read back the drawing steps and the hit regions. The company file is there for the
// fiscal year start, which is a company setting.
class ChartDrawing : public ::testing::Test {
protected:
    ChartDrawing() : locale("en_US") {}

    // A chart as a hand-off would leave it in the canvas.
    void chart(int grouping, const QDateTime& oldest, const QDateTime& newest, double min, double max, int columns,
               int accountType = 4) {
        // The interval lists and InZone are not touched, so a test that charts twice has to
        // replace or clear them itself if the old ones would matter.
        c.mycharttype = grouping;
        c.OldestDate = oldest;
        c.NewestDate = newest;
        c.MinAmount = min;
        c.MaxAmount = max;
        c.ColumnsToDo = columns;
        c.AccountType = accountType;
        c.HasLoaded = true;
    }
    // The default position of -1, -1 lies on no point, so such a draw shows no value box. Besides
    // the recording it leaves new regions in the core, which zoneCentre reads.
    RecordingGraphics draw(int x = -1, int y = -1, int width = 800, int height = 450) {
        RecordingGraphics g(width, height);
        c.dodraw(g, x, y);
        return g;
    }
    // Only the month counts. The year 2020 lies after some of the charted years and before others,
    // and the quarters come out the same way for both.
    void fiscalStart(int month) {
        Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"), QDateTime(QDate(2020, month, 1), QTime()));
    }
    // The centre of the hit region at `index` of the last draw.
    QPoint zoneCentre(int index) const {
        // A region reads left, right, top, bottom, key. An index past the end gives the point 0,0
        // instead of a crash, so a missing region shows up as a failed comparison.
        const QStringList f = c.Zones.value(index).split(QLatin1Char(','));
        return {(f.value(0).toInt() + f.value(1).toInt()) / 2, (f.value(2).toInt() + f.value(3).toInt()) / 2};
    }
    static QStringList keysOf(const QStringList& zones) {
        QStringList keys;
        // The key is everything from the fifth field on.
        for (const QString& z : zones)
            keys << z.section(QLatin1Char(','), 4);
        return keys;
    }

    PinnedLocale locale;
    TempCompanyFile file;
    CanvChartsCore c;
};

TEST_F(ChartDrawing, WithoutPeriodBoundsOnlyTheMessageIsDrawnAndTheRegionsStay) {
    struct Case {
        bool loaded;
        QString message;
    };
    for (const Case& k : {Case{false, "Loading Chart Data..."},
                          Case{true, "There is no data for this Account during the selected period."}}) {
        c.HasLoaded = k.loaded;
        // OldestDate stays invalid, which shows that one missing bound is enough for the message.
        c.NewestDate = drawnAt(2010, 1);
        c.Zones = {QStringLiteral("1,5,1,5,2010-01")};
        c.InZone = QStringLiteral("2010-01");
        // The mouse is inside the region left from before, yet neither a box is drawn nor the
        // region list emptied.
        const RecordingGraphics g = draw(3, 3);
        ASSERT_EQ(g.ops.size(), 3) << k.message.toStdString();
        EXPECT_EQ(g.ops[0].kind, "fill");
        EXPECT_EQ(g.ops[0].color, QColor(Qt::white));
        EXPECT_TRUE(g.hasLine(0, 0, 800, 0));
        EXPECT_EQ(g.ops[1].color, QColor(100, 100, 100));
        const DrawOp message = g.ops[2];
        EXPECT_EQ(message.text, k.message);
        EXPECT_TRUE(message.bold);
        EXPECT_EQ(message.color, QColor(Qt::black));
        // The recorder counts 6 pixels for a character. The loading message has 21 of them, so it
        // is 126 wide and starts at 400 - 63 = 337.
        EXPECT_DOUBLE_EQ(message.x, 400 - (6 * k.message.size()) / 2.0);
        EXPECT_DOUBLE_EQ(message.y, 225);
        EXPECT_EQ(c.Zones, QStringList{"1,5,1,5,2010-01"});
        EXPECT_EQ(c.InZone, "2010-01");
    }
}

TEST_F(ChartDrawing, TheScaleHasSixLabelsAndGridlinesAndOnlyTheThreeSeriesChartAZeroLine) {
    for (const int type : {4, -2}) {
        // The range of 200 is split into five steps of 40, one for each 72 pixels of height.
        chart(5, drawnAt(2010, 1), drawnAt(2010, 6), -50, 150, 1, type);
        const RecordingGraphics g = draw();
        const QList<DrawOp> texts = g.of("text");
        // Bottom to top, each label ending 10 before the axis.
        const struct {
            const char* label;
            int y;
        } scale[] = {{"-50", 400}, {"-10", 328}, {"30", 256}, {"70", 184}, {"110", 112}, {"150", 40}};
        for (int i = 0; i < 6; ++i) {
            ASSERT_GT(texts.size(), i);
            EXPECT_EQ(texts[i].text, scale[i].label);
            // The label -50 is 18 wide and ends 10 before the axis at 80, so it starts at 52.
            EXPECT_DOUBLE_EQ(texts[i].x, 80 - (6 * int(strlen(scale[i].label)) + 10));
            EXPECT_DOUBLE_EQ(texts[i].y, scale[i].y + 4);
            EXPECT_TRUE(g.hasLine(75, scale[i].y, 750, scale[i].y)) << scale[i].y;
        }
        EXPECT_TRUE(g.hasLine(80, 34, 80, 400));
        EXPECT_TRUE(g.hasLine(75, 400, 800, 400));
        const QList<DrawOp> zero = g.linesIn(QColor(2, 21, 137));
        // The same amounts are charted both times, so the zero line depends on the account type
        // and not on there being negative values.
        if (type == -2) {
            ASSERT_EQ(zero.size(), 1);
            // The value position of 0: int(400 - 50 / 200 * 360).
            EXPECT_TRUE(zero[0].a == 70 && zero[0].b == 310 && zero[0].c == 760 && zero[0].d == 310);
            EXPECT_EQ(zero[0].penHeight, 2);
        } else {
            EXPECT_TRUE(zero.isEmpty());
        }
    }
}

TEST_F(ChartDrawing, EqualOrMissingBoundsDrawTheEmptyScaleAndAZeroLabelReadsZero) {
    // Equal bounds leave no range to divide by, whether they are 0 or 250. The scale then runs
    // from 0 to 100,000 in steps of 20,000.
    for (const double bound : {0.0, 250.0}) {
        chart(1, drawnAt(2010, 1), drawnAt(2010, 3), bound, bound, 3);
        c.mydataintervalinfo = {QStringLiteral("2010-02")};
        c.mydataintervalamount = {30};
        const RecordingGraphics g = draw();
        const QStringList texts = g.texts();
        // The scale is written before any other text, so its labels are the first six.
        ASSERT_GE(texts.size(), 6);
        EXPECT_EQ(texts.mid(0, 6), (QStringList{"0", "20,000", "40,000", "60,000", "80,000", "100,000"}));
        // Three months give three regions, although just one of them has an amount.
        EXPECT_EQ(c.Zones.size(), 3);
    }
}

TEST_F(ChartDrawing, HitRegionsAreExactAndTheBorderIsAHit) {
    chart(1, drawnAt(2010, 1), drawnAt(2010, 3), 0, 100, 3);
    c.mydataintervalinfo = {"2010-01", "2010-02", "2010-03"};
    c.mydataintervalamount = {50, 25, 100};
    // A draw with valid bounds starts the region list anew, so this entry must be gone afterwards.
    c.Zones = {QStringLiteral("old")};
    draw();
    // Column width int(705 / 3.75) = 188.
    EXPECT_EQ(c.Zones, (QStringList{"88,92,218,222,2010-01", "276,280,308,312,2010-02", "464,468,38,42,2010-03"}));
    EXPECT_TRUE(c.InZone.isEmpty());

    // This is the lower right corner of the first region, 2 pixels from its point both ways.
    const RecordingGraphics g = draw(92, 222);
    EXPECT_EQ(c.InZone, "2010-01");
    // The box above and right of the point: anchor (92, 218).
    ASSERT_EQ(g.of("fillround").size(), 1);
    const DrawOp box = g.of("fillround")[0];
    // The box stands on the anchor: its top is 218 - 35 = 183. The two texts start 4 in from its
    // left side, at 15 and 29 below its top.
    EXPECT_TRUE(box.a == 92 && box.b == 183 && box.c == 140 && box.d == 35);
    EXPECT_EQ(box.color, QColor(180, 180, 180));
    const DrawOp label = g.text("January 2010");
    EXPECT_TRUE(label.bold);
    EXPECT_DOUBLE_EQ(label.size, 11);
    EXPECT_DOUBLE_EQ(label.x, 96);
    EXPECT_DOUBLE_EQ(label.y, 198);
    const DrawOp value = g.text("50.00");
    EXPECT_FALSE(value.bold);
    EXPECT_DOUBLE_EQ(value.size, 10);
    EXPECT_DOUBLE_EQ(value.y, 212);

    draw(93, 222);  // one pixel past the border
    EXPECT_EQ(c.InZone, "2010-01") << "only a mouse move empties it";
}

TEST_F(ChartDrawing, TheValueBoxTurnsLeftWhenItWouldReachTheRightEdge) {
    // One calendar year: a single point at x = 90, anchor x 92.
    for (const auto& [width, boxX] : {std::pair{232, -48}, std::pair{233, 92}}) {
        // The box is 140 wide. At a width of 232 it would end at 92 + 140 = 232, right on the
        // edge, so it turns and starts at 92 - 140 = -48. One more pixel of width is enough to
        // keep it on the right.
        chart(5, drawnAt(2016, 2), drawnAt(2016, 9), 0, 100, 1);
        c.mydataintervalinfo = {"2016"};
        c.mydataintervalamount = {0};
        const RecordingGraphics g = draw(90, 400, width);
        ASSERT_EQ(g.of("fillround").size(), 1) << width;
        EXPECT_EQ(g.of("fillround")[0].a, boxX) << width;
    }
}

TEST_F(ChartDrawing, MonthsYearToYearDrawOneLinePerYearWithEachMonthLabelledOnce) {
    // March 2022 to February 2024 is 24 months in three calendar years: 10, 12 and 2 of them. The
    // checks on lines and regions below follow from these numbers.
    chart(0, drawnAt(2022, 3), drawnAt(2024, 2), 0, 1000, 12);
    for (int m = 3; m <= 12; ++m) {
        c.mydataintervalinfo << QStringLiteral("2022-%1").arg(m, 2, 10, QLatin1Char('0'));
        c.mydataintervalamount << 100.0 * m;
    }
    // The one amount of 2023 is set apart from the run of 2022, so its neighbours are months
    // without data.
    c.mydataintervalinfo << "2023-04";
    c.mydataintervalamount << 500;
    const RecordingGraphics g = draw();

    // Legend rows 1 to 3 in the first three colours, named by the year.
    const QList<DrawOp> legends = g.of("fillround");
    ASSERT_EQ(legends.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(legends[k].a == 700 && legends[k].b == 40 + 20 * k && legends[k].c == 60 && legends[k].d == 18);
        const DrawOp name = g.text(QString::number(2022 + k));
        EXPECT_EQ(name.color, c.colorloop[k]);
        EXPECT_DOUBLE_EQ(name.y, 54 + 20 * k);
    }
    // Nine, eleven and one joining lines, 2 pixels wide; none from December
    // 2022 (x 695) back to January 2023 (x 90).
    const int joins[3] = {9, 11, 1};
    for (int k = 0; k < 3; ++k) {
        int count = 0;
        // Strokes with the same x at both ends are not joins and are left out. A join must run to
        // the right, so one leading back from December to January would fail.
        for (const DrawOp& line : g.linesIn(c.colorloop[k]))
            if (line.a != line.c) {
                ++count;
                EXPECT_EQ(line.penWidth, 2);
                EXPECT_LT(line.a, line.c);
            }
        EXPECT_EQ(count, joins[k]) << k;
    }
    // Each month label once, March to December from 2022 at its column.
    QStringList labels;
    for (const DrawOp& t : g.of("text"))
        if (t.y == 415)
            labels << t.text;
    // The labels come in the order in which the months are first met. January and February follow
    // December because 2023 is the first year to have them.
    EXPECT_EQ(labels, (QStringList{"Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb"}));
    // Twelve columns are int(705 / 12.75) = 55 wide. March is the third, at 90 + 110 = 200, and
    // half of its 18 pixel label is 9.
    EXPECT_DOUBLE_EQ(g.text("Mar").x, 200 - 9);
    EXPECT_EQ(g.text("Mar").color, QColor(78, 78, 78));
    // 24 regions in time order; January at 90 and December at 695.
    ASSERT_EQ(c.Zones.size(), 24);
    EXPECT_EQ(keysOf(c.Zones).first(), "2022-03");
    EXPECT_EQ(keysOf(c.Zones).last(), "2024-02");
    // Regions count from March 2022 at index 0, so index 9 is December, 13 is April 2023 and 14 is
    // May.
    EXPECT_EQ(zoneCentre(9).x(), 695);   // December 2022
    EXPECT_EQ(zoneCentre(10).x(), 90);   // January 2023

    // April 2023 under the mouse; a month without data reads .00 at zero.
    const RecordingGraphics april = draw(zoneCentre(13).x(), zoneCentre(13).y());
    EXPECT_EQ(c.InZone, "2023-04");
    EXPECT_TRUE(april.texts().contains("April 2023"));
    EXPECT_TRUE(april.texts().contains("500.00"));
    const QPoint may = zoneCentre(14);
    // The scale starts at 0 here, so a month without an amount lies on the baseline.
    EXPECT_EQ(may.y(), 400);
    EXPECT_TRUE(draw(may.x(), may.y()).texts().contains(".00"));
}

TEST_F(ChartDrawing, QuartersYearToYearFollowTheFiscalYear) {
    struct Case {
        int fiscalMonth;
        QDateTime oldest, newest;
        QStringList keys;
        QStringList legends;
    };
    // A fiscal year has the number of the calendar year it starts in. With a start in July,
    // January 2010 is in the third quarter of 2009, and July 2010 opens 2010-1. In the second case
    // the whole span is one fiscal year and so has one legend.
    const Case cases[] = {
        {1,
         drawnAt(2009, 5),
         drawnAt(2011, 2),
         {"2009-2", "2009-3", "2009-4", "2010-1", "2010-2", "2010-3", "2010-4", "2011-1"},
         {"2009", "2010", "2011"}},
        {7, drawnAt(2009, 7), drawnAt(2010, 6), {"2009-1", "2009-2", "2009-3", "2009-4"}, {"2009"}},
        // A single month widened to the calendar year, fiscal year from July.
        {7, drawnAt(2010, 1, 1), drawnAt(2010, 12, 1), {"2009-3", "2009-4", "2010-1", "2010-2"}, {"2009", "2010"}},
    };
    for (const Case& k : cases) {
        // Saved before the draw, which takes the quarters from this setting.
        fiscalStart(k.fiscalMonth);
        chart(2, k.oldest, k.newest, 0, 100, 4);
        c.mydataintervalinfo = {"2009-03", "2009-3"};  // the month form never matches
        c.mydataintervalamount = {70, 40};
        const RecordingGraphics g = draw();
        EXPECT_EQ(keysOf(c.Zones), k.keys);
        QStringList legends;
        // Legend names are written at y 54, 74 and 94, so the limits of 0 and 100 keep out text
        // from elsewhere in the chart.
        for (const QString year : {"2009", "2010", "2011"})
            if (g.text(year).y > 0 && g.text(year).y < 100)
                legends << year;
        EXPECT_EQ(legends, k.legends);
    }
    // Grouping 2 at W = 800: column width 148, quarter 4 at x = 534; the
    // single point of 2011 has no line.
    fiscalStart(1);
    chart(2, drawnAt(2009, 5), drawnAt(2011, 2), 0, 100, 4);
    c.mydataintervalinfo = {"2009-3"};
    c.mydataintervalamount = {40};
    RecordingGraphics g = draw();
    // The chart begins in quarter 2 of 2009, so index 2 is quarter 4, three columns from the
    // first: 90 + 3 * 148 = 534.
    EXPECT_EQ(zoneCentre(2).x(), 534);
    int lines2011 = 0;
    for (const DrawOp& line : g.linesIn(c.colorloop[2]))
        lines2011 += line.a != line.c ? 1 : 0;
    EXPECT_EQ(lines2011, 0);
    QStringList labels;
    for (const DrawOp& t : g.of("text"))
        if (t.y == 415)
            labels << t.text;
    // Quarter 1 comes last, because it is first met in 2010.
    EXPECT_EQ(labels, (QStringList{"Quarter 2", "Quarter 3", "Quarter 4", "Quarter 1"}));
    g = draw(zoneCentre(1).x(), zoneCentre(1).y());
    EXPECT_TRUE(g.texts().contains("Quarter 3, 2009"));
    EXPECT_TRUE(g.texts().contains("40.00"));
}

TEST_F(ChartDrawing, MoreYearsThanColoursStartTheColoursAgain) {
    // 1980 to 2021 is 42 years against 41 colours. The last year has index 41, which takes the
    // colour at index 0 again instead of reading past the end.
    chart(0, drawnAt(1980, 1), drawnAt(2021, 12), 0, 100, 12);
    const RecordingGraphics g = draw();
    EXPECT_EQ(g.of("fillround").size(), 42);
    EXPECT_EQ(c.Zones.size(), 42 * 12);
    EXPECT_EQ(g.text("2021").color, c.colorloop[0]);
}

// The periods labelled under the bottom axis, as column indexes.
QList<int> labelledColumns(const RecordingGraphics& g, int columnWidth) {
    // A labelled period has a short stroke across the axis at 400, from 396 to 404. Collecting
    // these strokes gives the labelled columns without reading the texts, and dividing the
    // distance from x 90 by the column width gives the index.
    QList<int> out;
    for (const DrawOp& line : g.of("line"))
        if (line.b == 450 - 54 && line.d == 450 - 46)
            out << (line.a - 90) / columnWidth;
    return out;
}

TEST_F(ChartDrawing, TheLabelStepFollowsTheColumnWidth) {
    struct Case {
        int grouping;
        int columnWidth;
        QList<int> labelled;
    };
    // The closer the columns, the more labels are skipped. Neighbouring widths fix where the step
    // changes: quarters go from every second label at 26 to every label at 27, and years from
    // every fifth at 12 to every third at 13.
    const Case cases[] = {
        {1, 20, {0, 3, 6, 9}},      {1, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {1, 4, {0, 11}},
        {1, 27, {0, 2, 4, 6, 8, 10}}, {3, 26, {0, 2, 4, 6, 8, 10}}, {3, 27, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {4, 12, {0, 5, 10}},        {5, 12, {0, 5, 10}},          {4, 13, {0, 3, 6, 9}},
        {5, 19, {0, 2, 4, 6, 8, 10}}, {5, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& k : cases) {
        // Twelve periods of each grouping.
        const QDateTime oldest = k.grouping == 1   ? drawnAt(2010, 1)
                                 : k.grouping == 3 ? drawnAt(2010, 1)
                                                   : drawnAt(2000, 6);
        // Twelve periods are 12 months, three years of quarters, or the 12 years from 2000 to
        // 2011. With the same count throughout, the results differ by grouping and width alone.
        const QDateTime newest = k.grouping == 1   ? drawnAt(2010, 12)
                                 : k.grouping == 3 ? drawnAt(2012, 12)
                                                   : drawnAt(2011, 6);
        chart(k.grouping, oldest, newest, 0, 100, 12);
        // This turns the column width formula round. For a width of 20 it gives 95 + 255 = 350,
        // and (350 - 95) / 12.75 is 20 again. Rounding up keeps the division from falling to the
        // next lower width.
        const int width = 95 + int(std::ceil(k.columnWidth * 12.75));
        const RecordingGraphics g = draw(-1, -1, width);
        // A period whose label is skipped still has its hit region.
        EXPECT_EQ(c.Zones.size(), 12);
        EXPECT_EQ(labelledColumns(g, k.columnWidth), k.labelled) << k.grouping << " at " << k.columnWidth;
    }
}

TEST_F(ChartDrawing, TheThreeSeriesChartHasItsColoursLegendsAndNamedValues) {
    chart(1, drawnAt(2010, 2), drawnAt(2010, 4), -200, 200, 3, -2);
    // The plain lists hold the expenses, those ending in b the income and those ending in c the
    // net amount. Income is given for March alone, so February and April are drawn at 0.
    c.mydataintervalinfo = {"2010-02", "2010-03", "2010-04"};
    c.mydataintervalamount = {-100, -50, -20};
    c.mydataintervalinfob = {"2010-03"};
    c.mydataintervalamountb = {150};
    c.mydataintervalinfoc = {"2010-02", "2010-03", "2010-04"};
    // March nets 150 - 50 = 100. The other two months have no income, so their net equals the
    // expenses.
    c.mydataintervalamountc = {-100, 100, -20};
    RecordingGraphics g = draw();
    const QColor colors[3] = {QColor(255, 0, 0), QColor(0, 210, 0), QColor(108, 2, 227)};
    const QString names[3] = {"Expenses", "Income", "Net"};
    for (int s = 0; s < 3; ++s) {
        const DrawOp legend = g.text(names[s]);
        EXPECT_EQ(legend.color, colors[s]);
        EXPECT_DOUBLE_EQ(legend.y, 20 * (s + 1) + 34);
        for (const DrawOp& line : g.linesIn(colors[s])) {
            // Level and upright strokes are left out, so the width is checked on the slanting
            // joins.
            if (line.a != line.c && line.b != line.d) {
                EXPECT_EQ(line.penWidth, 2) << s;
            }
        }
    }
    for (const QString& name : names)
        EXPECT_EQ(g.lastText(name).size, 10) << "redrawn at the second period";
    // All of series 1, then series 2, then series 3, in period order.
    EXPECT_EQ(keysOf(c.Zones), (QStringList{"2010-02", "2010-03", "2010-04", "2010-02", "2010-03", "2010-04",
                                            "2010-02", "2010-03", "2010-04"}));

    // Under the mouse: the named value label.
    g = draw(zoneCentre(4).x(), zoneCentre(4).y());
    EXPECT_TRUE(g.texts().contains("March 2010 Income"));
    EXPECT_TRUE(g.texts().contains("150.00"));

    // Where points overlap, the last one drawn sets the box.
    c.mydataintervalamountc = {-100, -50, -20};
    draw();
    const QPoint shared = zoneCentre(1);
    EXPECT_EQ(zoneCentre(7), shared);
    // The box follows the drawing order, while zoneAt takes the first region that holds the point.
    // The two do not clash, since both regions carry the key 2010-03.
    g = draw(shared.x(), shared.y());
    EXPECT_TRUE(g.texts().contains("March 2010 Net"));
}

TEST_F(ChartDrawing, ValueLabelsOfEachContinuousGrouping) {
    struct Case {
        int grouping;
        QDateTime oldest, newest;
        QString key;
        int series;  // 0 to 2
        QString label;
    };
    // With a single period in each chart, the region index is the series index. The key shows the
    // grouping's form: month, quarter, or the bare year for both kinds of year.
    const Case cases[] = {
        {1, drawnAt(2010, 3), drawnAt(2010, 3), "2010-03", 1, "March 2010 Income"},
        {3, drawnAt(2023, 10), drawnAt(2023, 12), "2023-4", 1, "Quarter 4, 2023 Income"},
        {4, drawnAt(2016, 3), drawnAt(2016, 5), "2016", 0, "FY 2016 Expenses"},
        {5, drawnAt(2016, 3), drawnAt(2016, 5), "2016", 2, "2016 Net"},
    };
    for (const Case& k : cases) {
        chart(k.grouping, k.oldest, k.newest, -100, 100, 1, -2);
        c.mydataintervalinfo = c.mydataintervalinfob = c.mydataintervalinfoc = {k.key};
        // The three amounts differ so that the points lie at separate heights and the mouse meets
        // just one of them.
        c.mydataintervalamount = {-40};
        c.mydataintervalamountb = {60};
        c.mydataintervalamountc = {20};
        draw();
        ASSERT_EQ(c.Zones.size(), 3) << k.label.toStdString();
        const QPoint p = zoneCentre(k.series);
        const RecordingGraphics g = draw(p.x(), p.y());
        EXPECT_TRUE(g.texts().contains(k.label)) << k.label.toStdString();
    }
}

TEST_F(ChartDrawing, FiscalQuartersAndYearsRunAcrossTheFiscalYear) {
    fiscalStart(7);
    chart(3, drawnAt(2023, 2), drawnAt(2023, 8), 0, 100, 3);
    RecordingGraphics g = draw();
    // With a fiscal year from July, February 2023 is in quarter 3 of 2022 and August 2023 in
    // quarter 1 of 2023.
    EXPECT_EQ(keysOf(c.Zones), (QStringList{"2022-3", "2022-4", "2023-1"}));
    QStringList labels;
    // The label has two rows, the quarter at 415 and its year at 427.
    for (const DrawOp& t : g.of("text"))
        if (t.y == 415 || t.y == 427)
            labels << t.text;
    EXPECT_EQ(labels, (QStringList{"Q3", "2022", "Q4", "2022", "Q1", "2023"}));

    // Fiscal years 2014 to 2016 over two calendar-year columns.
    chart(4, drawnAt(2015, 3), drawnAt(2016, 9), 0, 100, 2);
    g = draw();
    // March 2015 still belongs to the fiscal year that began in July 2014, so there is one more
    // point than the two columns counted by calendar year.
    EXPECT_EQ(keysOf(c.Zones), (QStringList{"2014", "2015", "2016"}));
    // The extra point must not run off the right side of the chart.
    EXPECT_LT(zoneCentre(2).x(), 800 - 5);
    EXPECT_TRUE(g.texts().contains("FY"));
}

TEST_F(ChartDrawing, MissingPeriodsSitAtZeroAndASinglePeriodIsOneLabelledPoint) {
    chart(1, drawnAt(2010, 1), drawnAt(2010, 4), -100, 100, 4);
    // February and March are left out. They must lie at the height of 0, which is in the middle of
    // this scale and not on the baseline.
    c.mydataintervalinfo = {"2010-01", "2010-04"};
    c.mydataintervalamount = {50, 50};
    RecordingGraphics g = draw();
    // Value position of 0: int(400 - 0.5 * 360) = 220.
    EXPECT_EQ(zoneCentre(1).y(), 220);
    EXPECT_EQ(zoneCentre(2).y(), 220);
    for (const DrawOp& line : g.linesIn(QColor(255, 0, 0)))
        EXPECT_EQ(line.penWidth, 1) << "single-series lines are 1 pixel wide";
    // Four points, three joins: the missing months are joined like the others and do not break the
    // line.
    EXPECT_EQ(g.linesIn(QColor(255, 0, 0)).size(), 3);

    chart(5, drawnAt(2012, 1), drawnAt(2012, 12), 0, 100, 1);
    // Cleared because the month amounts from above would otherwise stay in the lists.
    c.mydataintervalinfo.clear();
    c.mydataintervalamount.clear();
    g = draw();
    // The lone point is at 90, 400, the first column on the baseline, with the usual 2 pixels to
    // each side.
    EXPECT_EQ(c.Zones, QStringList{"88,92,398,402,2012"});
    EXPECT_TRUE(g.linesIn(QColor(255, 0, 0)).isEmpty());
    EXPECT_TRUE(g.hasLine(90, 396, 90, 404));
    EXPECT_DOUBLE_EQ(g.text("2012").y, 415);
}

TEST_F(ChartDrawing, APrintedChartHasNoValueBox) {
    chart(1, drawnAt(2010, 1), drawnAt(2010, 3), 0, 100, 3);
    c.mydataintervalinfo = {"2010-01"};
    c.mydataintervalamount = {0};
    // The position -2, -2 stands for a print. The first point lies at 90, 400, so there is
    // something to hit, but no region reaches out to this position.
    const RecordingGraphics g = draw(-2, -2);
    EXPECT_TRUE(g.of("fillround").isEmpty());
    EXPECT_TRUE(c.InZone.isEmpty());
}

TEST(ChartColours, FortyOneColoursTwelveOfThemFixed) {
    // A fixed seed makes the random colours the same on each run of the test.
    QRandomGenerator random(7);
    const QList<QColor> colors = CanvChartsCore::makeColorLoop(random);
    ASSERT_EQ(colors.size(), 41);
    EXPECT_EQ(colors[0], QColor(234, 176, 0));
    EXPECT_EQ(colors[1], QColor(0, 55, 234));
    EXPECT_EQ(colors[7], QColor(139, 40, 161));
    EXPECT_EQ(colors[10], QColor(0, 0, 0));
    EXPECT_EQ(colors[11], QColor(150, 150, 150));
    // The remaining 29 colours are random, so the test asks no more than that they are valid and
    // fully opaque.
    for (int i = 12; i < 41; ++i)
        EXPECT_TRUE(colors[i].isValid() && colors[i].alpha() == 255) << i;
}

}  // namespace
