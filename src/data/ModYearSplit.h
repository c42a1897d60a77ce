#pragma once

#include <QDateTime>

// Fiscal years of the open company file: which fiscal year each transaction
// belongs to, and the list of years in use.
namespace ModYearSplit {

// The fiscal year the windows show; set by ProcessAndSplitYears(true).
extern qint64 CurrentSelectedFiscalYear;

// The calendar year in which the fiscal year holding `date` ends, fiscal
// years starting on the day and month of the FiscalYearStartDate setting;
// 0 for a missing date.
int GetFiscalYearForDate(const QDateTime& date);

// Writes the fiscal year of every transaction's date into its FiscalYear
// column and commits once. Statement failures are not reported.
void PutYearsIntoTransactions();

// Rebuilds FiscalYears from the years the transactions use plus the year of
// today, and commits; with selectCurrentYear the year of today becomes the
// selected one.
void ProcessAndSplitYears(bool selectCurrentYear);

}  // namespace ModYearSplit
