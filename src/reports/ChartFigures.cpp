/*
 * Copies one set of chart figures over another and builds the text keys that name chart periods.
 * CanvChartsThreadTimer::Event_Action uses the copy to bring the loader's results to the canvas.
 * periodKey chooses the form of key by grouping and leaves the fiscal arithmetic to
 * ModFiscalDates.
 */
#include "reports/ChartFigures.h"

#include "data/ModFiscalDates.h"
#include "format/ModDataDoers.h"

namespace ChartFiguresCopy {

void copy(const ChartFigures& from, ChartFigures& to) {
    if (&from == &to)
        return;
    // The fields are copied one by one, so a field added to ChartFigures reaches the canvas only
    // once it is listed here too.
    ModDataDoers::CopyArray(from.mydataintervalamount, to.mydataintervalamount);
    ModDataDoers::CopyArray(from.mydataintervalamountb, to.mydataintervalamountb);
    ModDataDoers::CopyArray(from.mydataintervalamountc, to.mydataintervalamountc);
    ModDataDoers::CopyArray(from.mydataintervalinfo, to.mydataintervalinfo);
    ModDataDoers::CopyArray(from.mydataintervalinfob, to.mydataintervalinfob);
    ModDataDoers::CopyArray(from.mydataintervalinfoc, to.mydataintervalinfoc);
    to.MaxAmount = from.MaxAmount;
    to.MinAmount = from.MinAmount;
    to.myaccountvar = from.myaccountvar;
    to.AccountType = from.AccountType;
    to.OldestDate = from.OldestDate;
    to.NewestDate = from.NewestDate;
    to.CanvScale = from.CanvScale;
    to.ColumnsToDo = from.ColumnsToDo;
    to.mycharttype = from.mycharttype;
}

}  // namespace ChartFiguresCopy

namespace ChartPeriods {

QString monthKey(int year, int month) {
    // The padding makes text order match date order: 2024-09 sorts before 2024-10, which 2024-9
    // would not.
    return QString::number(year) + (month < 10 ? QStringLiteral("-0") : QStringLiteral("-")) + QString::number(month);
}

QString quarterKey(qint64 fiscalStartYear, int quarter) {
    // The quarter is not padded: quarter 2 gives 2024-2, distinct from February's 2024-02.
    return QString::number(fiscalStartYear) + QLatin1Char('-') + QString::number(quarter);
}

QString yearKey(qint64 year) { return QString::number(year); }

QString periodKey(int grouping, const QDate& date, int fiscalStartMonth) {
    if (!date.isValid())
        return {};
    qint64 year = 0;
    int quarter = 0;
    switch (grouping) {
    case ChartFigures::MonthYearToYear:
    case ChartFigures::MonthContinuous:
        return monthKey(date.year(), date.month());
    case ChartFigures::QuarterYearToYear:
    case ChartFigures::QuarterContinuous:
        ModFiscalDates::FiscalQuarterAndYear(date, fiscalStartMonth, year, quarter);
        return quarterKey(year, quarter);
    case ChartFigures::FiscalYear:
        ModFiscalDates::FiscalQuarterAndYear(date, fiscalStartMonth, year, quarter);
        // Has the same form as a calendar year's key, so only the grouping tells the two apart.
        return yearKey(year);
    case ChartFigures::CalendarYear:
        return yearKey(date.year());
    default:
        return {};
    }
}

}  // namespace ChartPeriods
