#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a chart shows, as the chart canvas and its loader both hold it: three
// series of period keys with their totals, the value scale, the period
// bounds, the column count and the chart choice that produced them. The
// loader computes one; the hand-off copies it into the canvas.
struct ChartFigures {
    // The groupings of mycharttype.
    enum Grouping {
        MonthYearToYear = 0,
        MonthContinuous = 1,
        QuarterYearToYear = 2,
        QuarterContinuous = 3,
        FiscalYear = 4,
        CalendarYear = 5,
    };
    // The chart account type of "expensevsincome".
    static constexpr int ExpenseVsIncomeType = -2;

    QList<double> mydataintervalamount;
    QList<double> mydataintervalamountb;
    QList<double> mydataintervalamountc;
    QStringList mydataintervalinfo;
    QStringList mydataintervalinfob;
    QStringList mydataintervalinfoc;
    double MaxAmount = 0;
    double MinAmount = 0;
    QVariant myaccountvar;    // the chart key: one of the seven key texts, or an account ID
    int AccountType = 0;      // 4, 3, -2, or the charted account's type
    QDateTime OldestDate;     // null: none
    QDateTime NewestDate;     // null: none
    int CanvScale = 0;        // the rounding unit of the scale bounds
    int ColumnsToDo = 0;
    int mycharttype = 0;      // the grouping
};

namespace ChartFiguresCopy {
// Copies every field in the order the canvas and the loader exchange them:
// the six series (the amounts, then the keys), then the scale, the choice,
// the bounds, the column count and the grouping.
void copy(const ChartFigures& from, ChartFigures& to);
}  // namespace ChartFiguresCopy

// Period keys, formed the same way by the loader that files totals under them
// and by the drawing that looks them up. Written with plain digits, never
// through the locale.
namespace ChartPeriods {
// "2009-03": the year and the two-digit month.
QString monthKey(int year, int month);
// "2009-3": the fiscal year's start year and the fiscal quarter 1 to 4.
QString quarterKey(qint64 fiscalStartYear, int quarter);
// "2009": a fiscal year by the year it starts in, or a calendar year.
QString yearKey(qint64 year);
// The key of a day in a grouping (0 to 5), the fiscal year starting in
// fiscalStartMonth; a null text for any other grouping or a null date.
QString periodKey(int grouping, const QDate& date, int fiscalStartMonth);
}  // namespace ChartPeriods
