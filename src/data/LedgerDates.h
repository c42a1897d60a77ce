#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small date pieces shared by the fiscal-year, period and balance code; the
// dates themselves are built by DateHelper, with carry-over.
namespace LedgerDates {
// The first moment of a day.
QDateTime startOfDay(const QDate& day);
// The month and day of a date setting ("FiscalYearStartDate",
// "TaxYearStartDate"); 1 January when the setting holds no readable date.
void settingMonthDay(const QString& settingName, int& month, int& day);
QString toSqlDate(const QDateTime& moment);      // YYYY-MM-DD
QString toSqlDateTime(const QDateTime& moment);  // YYYY-MM-DD HH:MM:SS
}  // namespace LedgerDates
