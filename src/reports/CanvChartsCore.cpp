/*
 * Draws an account's figures as a line chart and decides when they have to be loaded again.
 * loadchart records the choice and calls redraw, which clears the dates, passes the canvas's
 * fields to a ThrLoadChart and starts it; the result comes back through MyTimer. dodraw builds a
 * short-lived Drawing that paints the scale, the lines and the legend, and refills Zones with one
 * small square per point. Event_MouseMove reads those squares and asks for a repaint when the
 * pointer enters or leaves one, and that repaint shows the value box. OldestDate and NewestDate
 * act as the switch: until both are valid, a message is drawn instead of a chart.
 */
#include "reports/CanvChartsCore.h"

#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/LedgerDates.h"
#include "data/ModFiscalDates.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"
#include "format/VariantKinds.h"
#include "reports/ChartGraphics.h"
#include "reports/ThrLoadChart.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

void trace(const char* code) { OpenCompany::instance().addcurrentmethod(QString::fromLatin1(code)); }

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "int" of the drawing: truncation toward zero, kept within the range of an
// int so that an amount far off the scale still lands somewhere.
int truncated(double value) {
    // NaN passes through std::clamp unchanged, and converting it to int would be undefined, so it
    // is caught first.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 1.0e9;
    // For example 2.9 gives 2, -2.9 gives -2 and 1e12 gives 1000000000.
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// Brings number and text keys to one form, so 12 and "12" compare as equal. No key gives a null
// string, which sameKey tests for.
QString keyText(const QVariant& key) {
    if (key.isNull() || !key.isValid())
        return {};
    return VariantKinds::isWholeNumber(key) ? QString::number(key.toLongLong()) : key.toString();
}

const QColor kFixedColors[12] = {{234, 176, 0},   {0, 55, 234},    {72, 234, 0},    {234, 0, 0},
                                 {234, 0, 215},   {234, 231, 0},   {0, 234, 231},   {139, 40, 161},
                                 {255, 154, 154}, {153, 199, 247}, {0, 0, 0},       {150, 150, 150}};

const QColor kFrameGrey(100, 100, 100);
const QColor kTickGrey(78, 78, 78);

// A period of a grouping: a year (calendar or fiscal) and its month or
// quarter (0 for the year groupings).
struct Period {
    qint64 year = 0;
    int number = 0;
};

// Compares the year first, then the number: {2024, 1} is after {2023, 4}. In the year groupings
// both numbers are 0, so the year alone decides.
bool after(const Period& current, const Period& last) {
    return last.year < current.year || (last.year == current.year && last.number < current.number);
}

// One draw: the frame's geometry and state, and the helpers the branches share.
class Drawing {
public:
    Drawing(CanvChartsCore& canvas, ChartGraphics& g, int mouseX, int mouseY)
        : c(canvas), g(g), mx(mouseX), my(mouseY), W(g.Width()), H(g.Height()) {}

    void run();

private:
    void frame();
    void yearToYear();
    void continuous();
    void valueBox();

    // Maps minAmount to H - 50 and maxAmount to plotHeight above it. With H 390, plotHeight 300
    // and a scale of 0 to 100000, the value 25000 lands at 340 - 75 = 265. frame has to run first,
    // as it sets the bounds and plotHeight and makes sure the range is not zero.
    int valuePosition(double v) const {
        return truncated((H - 50) - ((v - minAmount) / (maxAmount - minAmount)) * plotHeight);
    }
    static qsizetype lookup(const QStringList& keys, const QString& key) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (sameText(keys[i], key))
                return i;
        return -1;
    }
    // The hit-region entry of a point, then its hit test.
    void hitRegion(int x, int y, const QString& key, const QList<double>& amounts, qsizetype found,
                   const QString& label) {
        // The square reaches 2 pixels each way, the same 5 by 5 pixels that marker paints. The key
        // goes last because it may hold commas itself; zoneAt relies on this order.
        c.Zones << QString::number(x - 2) + QLatin1Char(',') + QString::number(x + 2) + QLatin1Char(',') +
                       QString::number(y - 2) + QLatin1Char(',') + QString::number(y + 2) + QLatin1Char(',') + key;
        if (mx >= x - 2 && mx <= x + 2 && my >= y - 2 && my <= y + 2) {
            // A period without a figure shows 0, matching the zero at which its point is drawn.
            const QString amount = found >= 0 ? ModDataDoers::cstb(amounts.value(found), false) : QStringLiteral("0");
            valueText = Formatters::formatmoney(amount, false, false, QString());
            valueLabel = label;
            anchorX = x + 2;
            anchorY = y - 2;
            c.InZone = key;
        }
    }
    // Rows stack downwards at 20 pixels each, and W - 70 is the middle of the 60 pixel wide box.
    // The pen is left 2 wide and in the given colour, so callers that need another pen must set it
    // afterwards.
    void legendBox(int row, const QColor& color, const QString& name) {
        g.ForeColor = Qt::white;
        g.PenWidth = 2;
        g.PenHeight = 2;
        g.FillRoundRect(W - 100, 20 * row + 20, 60, 18, 5, 5);
        g.ForeColor = color;
        g.DrawRoundRect(W - 100, 20 * row + 20, 60, 18, 5, 5);
        const int w = truncated(g.StringWidth(name));
        g.DrawString(name, (W - 70) - w / 2.0, 20 * row + 34);
    }
    void marker(int x, int y) { g.FillRect(x - 2, y - 2, 5, 5); }
    void centred(const QString& text, int x, int baseline) {
        const int w = truncated(g.StringWidth(text));
        g.DrawString(text, x - w / 2.0, baseline);
    }
    // The period of a date in the quarter groupings.
    Period fiscalPeriod(const QDateTime& moment) const {
        // Only the year and month of the date matter here: the day is set to the first, so two
        // dates in one month fall in the same quarter.
        Period p;
        const QDate day(moment.date().year(), moment.date().month(), 1);
        ModFiscalDates::FiscalQuarterAndYear(day, fiscalStartMonth, p.year, p.number);
        return p;
    }

    CanvChartsCore& c;
    ChartGraphics& g;
    const int mx, my;
    const int W, H;
    double minAmount = 0, maxAmount = 0;
    int columnWidth = 0, gridStep = 0, plotHeight = 0;
    int fiscalStartMonth = 1;
    QString valueText, valueLabel;
    int anchorX = 0, anchorY = 0;
};

void Drawing::run() {
    g.ForeColor = Qt::white;
    g.FillRect(0, 0, W, H);
    g.ForeColor = kFrameGrey;
    g.DrawLine(0, 0, W, 0);
    if (!c.OldestDate.isValid() || !c.NewestDate.isValid()) {
        g.ForeColor = Qt::black;
        g.Bold = true;
        // CouldNotBeRead is tested first because chartLoadFailed sets HasLoaded as well; the other
        // way round a failed load would read as an account without data.
        const QString message = localizations::getlocalstring(
            c.CouldNotBeRead ? QStringLiteral("The chart could not be read from the company file.")
            : c.HasLoaded    ? QStringLiteral("There is no data for this Account during the selected period.")
                             : QStringLiteral("Loading Chart Data..."));
        const int w = truncated(g.StringWidth(message));
        g.DrawString(message, W / 2.0 - w / 2.0, H / 2.0);
        return;
    }
    g.Bold = false;
    // The squares belong to one drawing at one size, so they are collected afresh, or old
    // positions would still answer to the mouse.
    c.Zones.clear();
    frame();
    switch (c.mycharttype) {
    case ChartFigures::MonthYearToYear:
    case ChartFigures::QuarterYearToYear:
        yearToYear();
        break;
    case ChartFigures::MonthContinuous:
    case ChartFigures::QuarterContinuous:
    case ChartFigures::FiscalYear:
    case ChartFigures::CalendarYear:
        continuous();
        break;
    default:
        break;
    }
    // A label is set only when the pointer lies on a point. The box is drawn last, so no line runs
    // over it.
    if (!valueLabel.isEmpty())
        valueBox();
}

void Drawing::frame() {
    minAmount = c.MinAmount;
    maxAmount = c.MaxAmount;
    // Bounds that leave no range (a failed load) draw as the empty scale.
    if (!(maxAmount > minAmount) || !std::isfinite(maxAmount) || !std::isfinite(minAmount)) {
        // A NaN bound also ends up here, since the test is written as a negated comparison.
        minAmount = 0;
        maxAmount = 100000;
    }
    // The fiscal year starts in January unless the setting says otherwise. Only the month is kept,
    // as fiscalPeriod works in whole months.
    int month = 1, day = 1;
    LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), month, day);
    fiscalStartMonth = month;

    // The extra 0.75 of a column leaves room at the right end. With W 695 and 12 columns, 600 /
    // 12.75 gives a width of 47.
    columnWidth = truncated((W - 95) / (c.ColumnsToDo + 0.75));
    gridStep = truncated((H - 90) / 5.0);
    const double amountStep = std::trunc((maxAmount - minAmount) / 5);
    // Taken from the rounded step and not from H - 90, so points and grid lines share one scale.
    // With H 393, 303 / 5 is cut to 60 and the plot is 300 high.
    plotHeight = gridStep * 5;

    const NumberMask labelMask(QStringLiteral("-###,###,###"));
    int y = H - 50;
    for (int i = 0; i <= 5; ++i) {
        const double value = minAmount + amountStep * i;
        QString label = labelMask.format(value);
        if (label.isEmpty())
            label = QStringLiteral("0");
        // Right-aligned by its own width, so that no digit falls off the left.
        const int w = truncated(g.StringWidth(label));
        // The text ends at x = 70, 5 pixels left of where the grid lines begin.
        g.DrawString(label, 80 - (w + 10), y + 4);
        g.DrawLine(75, y, W - 50, y);
        y -= gridStep;
    }
    // The loop has moved one step past the top line; this goes back to it, so the axis ends 6
    // pixels above the highest grid line.
    y += gridStep;
    g.DrawLine(80, y - 6, 80, H - 50);
    g.DrawLine(75, H - 50, W, H - 50);
    // The bottom of the scale is minAmount, which need not be zero, so this chart gets a separate
    // line at zero.
    if (c.AccountType == ChartFigures::ExpenseVsIncomeType) {
        g.ForeColor = QColor(2, 21, 137);
        g.PenHeight = 2;
        const int y0 = valuePosition(0);
        g.DrawLine(70, y0, W - 40, y0);
        g.PenHeight = 1;
    }
}

// Lays the years over one another: each year is a line of its own in its own colour, and a month
// or quarter has the same x in each of them. Months follow the calendar year, quarters the fiscal
// year.
void Drawing::yearToYear() {
    const bool months = c.mycharttype == ChartFigures::MonthYearToYear;
    Period current, last;
    if (months) {
        current = {c.OldestDate.date().year(), c.OldestDate.date().month()};
        last = {c.NewestDate.date().year(), c.NewestDate.date().month()};
    } else {
        current = fiscalPeriod(c.OldestDate);
        last = fiscalPeriod(c.NewestDate);
    }
    const QString quarter = localizations::getlocalstring(QStringLiteral("Quarter"));
    // At least 1, so the remainder taken in the colour lookup has no zero divisor when colorloop
    // is empty.
    const int colors = int(std::max<qsizetype>(1, c.colorloop.size()));
    const auto color = [&](int k) { return c.colorloop.isEmpty() ? QColor(Qt::black) : c.colorloop[k % colors]; };

    int k = -1;
    // Differs from the year of a real period, so the first pass starts a line, takes colour 0 and
    // draws the first legend box.
    qint64 lastYear = -2;
    bool firstPoint = false;
    int x = 90, previousX = 0, previousY = 0;
    // Indexed directly by month 1 to 12 or quarter 1 to 4, so entry 0 stays unused.
    bool seen[13] = {};
    while (!after(current, last)) {
        const QString key = months ? ChartPeriods::monthKey(int(current.year), current.number)
                                   : ChartPeriods::quarterKey(current.year, current.number);
        const qsizetype found = lookup(c.mydataintervalinfo, key);
        if (current.year != lastYear) {
            // A year that starts late begins in its proper column: with a width of 47, March is at
            // 90 + 2 * 47 = 184.
            x = 90 + (current.number - 1) * columnWidth;
            firstPoint = true;
            ++k;
            legendBox(k + 1, color(k), QString::number(current.year));
        }
        lastYear = current.year;
        g.ForeColor = color(k);
        // A period without a figure is drawn at zero, so the line has no gaps.
        const int y = valuePosition(found >= 0 ? c.mydataintervalamount.value(found) : 0);
        g.PenWidth = 2;
        g.PenHeight = 2;
        const QString label = months ? Formatters::getmonthtext(current.number, false) + QLatin1Char(' ') +
                                           QString::number(current.year)
                                     : quarter + QLatin1Char(' ') + QString::number(current.number) +
                                           QStringLiteral(", ") + QString::number(current.year);
        hitRegion(x, y, key, c.mydataintervalamount, found, label);
        // The first point of a year is not joined to the previous point, which would draw a line
        // from December back to January.
        if (firstPoint)
            firstPoint = false;
        else
            g.DrawLine(previousX, previousY, x, y);
        marker(x, y);
        // Ticks and names are drawn once per column, by the first year that reaches it. From
        // October 2022 on, 2022 labels October to December and 2023 labels the months before them.
        if (!seen[current.number]) {
            g.PenWidth = 1;
            g.PenHeight = 1;
            g.ForeColor = kTickGrey;
            seen[current.number] = true;
            g.DrawLine(x, (H - 50) - 2, x, (H - 50) + 2);
            centred(months ? Formatters::getmonthtext(current.number, true)
                           : quarter + QLatin1Char(' ') + QString::number(current.number),
                    x, (H - 50) + 15);
        }
        previousX = x;
        previousY = y;
        x += columnWidth;
        const int periods = months ? 12 : 4;
        if (++current.number > periods) {
            current.number = 1;
            ++current.year;
        }
    }
}

// Draws the periods one after another from left to right, as one line, or as three for expenses
// against income. Each series walks the same periods from OldestDate to NewestDate, so their
// points share the same x.
void Drawing::continuous() {
    const int grouping = c.mycharttype;
    // The label step from the column width: every k-th period is labelled.
    struct Steps {
        int five, three, two, one;  // the smallest widths of steps 5, 3, 2 and 1
    };
    const Steps steps = grouping == ChartFigures::MonthContinuous     ? Steps{5, 16, 22, 28}
                        : grouping == ChartFigures::QuarterContinuous ? Steps{5, 16, 22, 27}
                                                                      : Steps{5, 13, 18, 20};
    // Narrow columns get fewer labels so that the texts do not run into each other. Months 20
    // pixels wide are below 22 but not below 16, so every third one is labelled.
    const int k = columnWidth < steps.five    ? 11
                  : columnWidth < steps.three ? 5
                  : columnWidth < steps.two   ? 3
                  : columnWidth < steps.one   ? 2
                                              : 1;
    // Starting at k gives the first period a label. With k = 3 the counter then runs 1, 2, 3, so
    // periods 1, 4 and 7 are labelled.
    int counter = k;

    struct Series {
        const QStringList* keys;
        const QList<double>* amounts;
        QColor color;
        const char* name;
    };
    const Series series[3] = {{&c.mydataintervalinfo, &c.mydataintervalamount, QColor(255, 0, 0), "Expenses"},
                              {&c.mydataintervalinfob, &c.mydataintervalamountb, QColor(0, 210, 0), "Income"},
                              {&c.mydataintervalinfoc, &c.mydataintervalamountc, QColor(108, 2, 227), "Net"}};
    const bool threeSeries = c.AccountType == ChartFigures::ExpenseVsIncomeType;
    // For a single account only the first entry is used; its name "Expenses" is then not shown, as
    // both the legend and the suffix depend on threeSeries.
    const int seriesCount = threeSeries ? 3 : 1;
    const QString quarter = localizations::getlocalstring(QStringLiteral("Quarter"));
    const QString fiscalYear = localizations::getlocalstring(QStringLiteral("FY"));

    const auto periodOf = [&](const QDateTime& moment) {
        switch (grouping) {
        case ChartFigures::MonthContinuous:
            return Period{moment.date().year(), moment.date().month()};
        case ChartFigures::QuarterContinuous:
            return fiscalPeriod(moment);
        case ChartFigures::FiscalYear:
            // The quarter is dropped, so after compares years alone and the loop steps a whole
            // year at a time.
            return Period{fiscalPeriod(moment).year, 0};
        default:
            return Period{moment.date().year(), 0};
        }
    };

    for (int s = 0; s < seriesCount; ++s) {
        const Series& line = series[s];
        const QString name = localizations::getlocalstring(QString::fromLatin1(line.name));
        const QString suffix = threeSeries ? QLatin1Char(' ') + name : QString();
        Period current = periodOf(c.OldestDate);
        const Period last = periodOf(c.NewestDate);
        int x = 90, previousX = 0, previousY = 0;
        bool firstPoint = true;
        while (!after(current, last)) {
            const QString year = QString::number(current.year);
            QString key, label, upper, lower;
            switch (grouping) {
            case ChartFigures::MonthContinuous:
                key = ChartPeriods::monthKey(int(current.year), current.number);
                label = Formatters::getmonthtext(current.number, false) + QLatin1Char(' ') + year;
                upper = Formatters::getmonthtext(current.number, true);
                lower = year;
                break;
            case ChartFigures::QuarterContinuous:
                key = ChartPeriods::quarterKey(current.year, current.number);
                label = quarter + QLatin1Char(' ') + QString::number(current.number) + QStringLiteral(", ") + year;
                upper = QLatin1Char('Q') + QString::number(current.number);
                lower = year;
                break;
            case ChartFigures::FiscalYear:
                key = ChartPeriods::yearKey(current.year);
                label = fiscalYear + QLatin1Char(' ') + year;
                upper = QStringLiteral("FY");
                lower = year;
                break;
            default:
                key = ChartPeriods::yearKey(current.year);
                label = year;
                upper = year;
                break;
            }
            // Each series has its own key list, so a period may have a figure in one and none in
            // another; the missing one is drawn at zero.
            const qsizetype found = lookup(*line.keys, key);
            const int y = valuePosition(found >= 0 ? line.amounts->value(found) : 0);
            // Set again at each point, because the ticks of the first series leave the pen grey.
            g.ForeColor = line.color;
            if (threeSeries)
                legendBox(s + 1, line.color, name);
            if (firstPoint)
                firstPoint = false;
            else
                g.DrawLine(previousX, previousY, x, y);
            marker(x, y);
            hitRegion(x, y, key, *line.amounts, found, label + suffix);
            // The series share one axis, so the ticks and labels are drawn with the first only.
            if (s == 0) {
                g.PenWidth = 1;
                g.PenHeight = 1;
                g.ForeColor = kTickGrey;
                g.DrawLine(x, H - 53, x, H - 47);
                if (counter == k) {
                    counter = 1;
                    g.TextSize = 10;
                    g.PenWidth = 2;
                    g.PenHeight = 2;
                    g.DrawLine(x, H - 54, x, H - 46);
                    g.PenWidth = 1;
                    g.PenHeight = 1;
                    centred(upper, x, H - 35);
                    // Calendar years carry a single line of text; the other groupings put the year
                    // below.
                    if (!lower.isEmpty())
                        centred(lower, x, H - 23);
                } else {
                    ++counter;
                }
            }
            previousX = x;
            previousY = y;
            x += columnWidth;
            // Month 12 or quarter 4 rolls over to number 1 of the next year. The year groupings
            // keep number 0 and only raise the year.
            if (grouping == ChartFigures::MonthContinuous || grouping == ChartFigures::QuarterContinuous) {
                const int periods = grouping == ChartFigures::MonthContinuous ? 12 : 4;
                if (++current.number > periods) {
                    current.number = 1;
                    ++current.year;
                }
            } else {
                ++current.year;
            }
        }
    }
}

void Drawing::valueBox() {
    // A box that would reach the right edge is moved left by its own width: with W 600 and an
    // anchor at 500 it starts at 360.
    if (W <= anchorX + 140)
        anchorX -= 140;
    g.ForeColor = QColor(180, 180, 180);
    g.FillRoundRect(anchorX, anchorY - 35, 140, 35, 5, 5);
    g.ForeColor = kFrameGrey;
    g.DrawRoundRect(anchorX, anchorY - 35, 140, 35, 5, 5);
    g.ForeColor = Qt::black;
    g.Bold = true;
    g.TextSize = 11;
    g.DrawString(valueLabel, anchorX + 4, anchorY - 20);
    g.Bold = false;
    g.TextSize = 10;
    g.DrawString(valueText, anchorX + 4, anchorY - 6);
}

}  // namespace

// ---- the canvas ------------------------------------------------------------------

CanvChartsCore::CanvChartsCore() : myprocthread(std::make_unique<ThrLoadChart>()) {
    // Each canvas has its own generator, so the colours after the fixed ones can differ from one
    // canvas to the next, while the fixed ones come first in the same order.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    colorloop = makeColorLoop(random);
}

CanvChartsCore::~CanvChartsCore() {
    // No result of a load may land in a canvas that is going.
    MyTimer.reset();
    myprocthread.reset();
}

QList<QColor> CanvChartsCore::makeColorLoop(QRandomGenerator& random) {
    QList<QColor> colors;
    colors.reserve(ColorCount);
    for (const QColor& color : kFixedColors)
        colors << color;
    while (colors.size() < ColorCount) {
        const int red = int(random.bounded(256));
        const int green = int(random.bounded(256));
        const int blue = int(random.bounded(256));
        colors << QColor(red, green, blue);
    }
    return colors;
}

// The named groups stand for several accounts and have their type set here, whatever the case of
// the letters. Other keys are read as an account number; text that is no number asks for account
// 0.
int CanvChartsCore::accountTypeFor(const QVariant& key) {
    const QString text = keyText(key);
    for (const char* expense : {"allexpense", "taxexpense", "nontaxexpense"})
        if (sameText(text, QLatin1String(expense)))
            return 4;
    for (const char* income : {"allincome", "taxincome", "nontaxincome"})
        if (sameText(text, QLatin1String(income)))
            return 3;
    if (sameText(text, QLatin1String("expensevsincome")))
        return ExpenseVsIncomeType;
    AccountInfo account;
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    account.AccountNumber = ok ? id : 0;
    return account.GetMyType();
}

// Two missing keys do not count as the same, so loadchart does not take an unset key for a chart
// already loaded.
bool CanvChartsCore::sameKey(const QVariant& a, const QVariant& b) {
    const QString first = keyText(a);
    const QString second = keyText(b);
    return !first.isNull() && !second.isNull() && sameText(first, second);
}

// Both edges belong to the square. A point at 100, 50 is stored as 98,102,48,52 and its key, so x
// 102 hits and 103 does not. The first match in drawing order wins, and entries with fewer than
// five fields are passed over.
std::optional<QString> CanvChartsCore::zoneAt(const QStringList& zones, int x, int y) {
    for (const QString& zone : zones) {
        const QStringList fields = zone.split(QLatin1Char(','));
        if (fields.size() < 5)
            continue;
        if (x >= fields[0].toInt() && x <= fields[1].toInt() && y >= fields[2].toInt() && y <= fields[3].toInt())
            return fields.mid(4).join(QLatin1Char(','));
    }
    return std::nullopt;
}

void CanvChartsCore::loadchart(int charttype, const QVariant& accountvar, bool force) {
    if (charttype == mycharttype && sameKey(accountvar, myaccountvar) && !force) {
        redraw(false, -1, -1);
        return;
    }
    // The type and the choice are stored before redraw, since redraw passes the canvas's fields on
    // to the loader.
    AccountType = accountTypeFor(accountvar);
    myaccountvar = accountvar;
    mycharttype = charttype;
    redraw(true, -1, -1);
}

void CanvChartsCore::redraw(bool reload, int x, int y) {
    trace("00531-0002");
    if (myprocthread->runningnow) {
        // A plain repaint is dropped while a load is running. A reload stops that load and calls
        // redraw again; StopLoading has cleared runningnow by then, so the second call goes past
        // this branch.
        if (!reload)
            return;
        StopLoading();
        redraw(true, x, y);
        return;
    }
    if (!reload) {
        refreshNow();
        return;
    }
    showProgressWheel();
    HasLoaded = false;
    CouldNotBeRead = false;
    // An invalid date makes the next drawing show a message, and with both flags false that
    // message is the loading one. The refresh must come after these three are reset.
    OldestDate = QDateTime();
    refreshNow();
    // The loader gets its fields before Start, so it has the new choice from the beginning of its
    // run.
    ChartFiguresCopy::copy(*this, *myprocthread);
    myprocthread->HasFinishedLoading = false;
    MyTimer = std::make_unique<CanvChartsThreadTimer>(this, myprocthread.get());
    ++loadsStarted;
    // The loader marks itself running here, on the main thread, before its
    // run begins; its result comes back through the hand-off.
    const bool started = myprocthread->Start([this] {
        // The timer may be gone when the result arrives, as in the destructor; the result is then
        // dropped.
        if (MyTimer)
            MyTimer->Event_Action();
    });
    if (!started) {
        hideProgressWheel();
        chartLoadFailed();
    }
}

void CanvChartsCore::StopLoading() {
    myprocthread->StopLoading();
    // Cleared here as well, so that redraw can start the next load at once.
    myprocthread->runningnow = false;
}

void CanvChartsCore::chartLoadFailed() {
    // Nothing came back: the chart stops reading as loading, and does not
    // claim that there is no data either.
    HasLoaded = true;
    CouldNotBeRead = true;
    refreshNow();
}

void CanvChartsCore::choicesCouldNotBeRead() {
    // A chart drawn before is no longer one of the choices offered.
    StopLoading();
    hideProgressWheel();
    // Without this the dates of the earlier chart would stay valid and chartLoadFailed would draw
    // that chart again instead of the message.
    OldestDate = QDateTime();
    chartLoadFailed();
}

void CanvChartsCore::Event_MouseMove(int x, int y) {
    if (const std::optional<QString> key = zoneAt(Zones, x, y)) {
        // InZone holds the key of the point whose value is shown, so moving about within one
        // square causes no repaint.
        if (*key != InZone)
            redraw(false, x, y);
        return;
    }
    if (!InZone.isEmpty()) {
        // Cleared before the redraw, so further moves over empty ground do not ask for another
        // one.
        InZone.clear();
        redraw(false, x, y);
    }
}

void CanvChartsCore::dodraw(ChartGraphics& g, int x, int y) {
    // A new Drawing for each paint means that no geometry and no value box carries over; what
    // lasts between paints, such as Zones and InZone, is kept in the canvas.
    Drawing(*this, g, x, y).run();
}
