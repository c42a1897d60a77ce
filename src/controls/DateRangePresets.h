#pragma once

#include <QDate>
#include <QStringList>

// The named date ranges of the date-range pop-up, by row index. Calendar
// ranges count from today (Clock); fiscal and tax ranges come from the
// company's period bounds (ModFiscalDates). Weeks run Sunday to Saturday
// whatever the locale.
namespace DateRangePresets {

enum Row {
    AllDates = 0,
    Custom = 1,
    Today = 2,
    ThisWeek = 3,
    ThisMonth = 4,
    ThisFiscalQuarter = 5,
    ThisCalendarYear = 6,
    ThisTaxYearToDate = 7,
    ThisTaxYear = 8,
    ThisFiscalYearToDate = 9,
    ThisFiscalYear = 10,
    Yesterday = 11,
    LastWeek = 12,
    LastMonth = 13,
    LastFiscalQuarter = 14,
    LastCalendarYear = 15,
    LastTaxYear = 16,
    LastFiscalYear = 17,
};

// The eighteen row texts, in row order, before the text lookup.
QStringList rowTexts();

// What a row does to the two date fields: nothing (Custom, or no row), or
// write from and to (null dates are written as empty texts: All Dates).
struct Range {
    bool writes = false;
    QDate from;
    QDate to;
};

Range rangeFor(int row);

// The Sunday on or before a day.
QDate sundayOnOrBefore(const QDate& day);

}  // namespace DateRangePresets
