#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small date pieces shared by the fiscal-year, period and balance code.
namespace LedgerDates {
// A date built with carry-over: month 13 is January of the next year, month
// -2 October of the year before, day 0 the last day of the month before.
QDate carry(int year, int month, int day);
// The first and the last moment of a day.
QDateTime startOfDay(const QDate& day);
QDateTime endOfDay(const QDate& day);
// The month and day of a date setting ("FiscalYearStartDate",
// "TaxYearStartDate"); 1 January when the setting holds no readable date.
void settingMonthDay(const QString& settingName, int& month, int& day);
// Stored date text ("YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"); null when the text
// is not a date.
QDateTime fromSqlText(const QString& text);
QString toSqlDate(const QDateTime& moment);      // YYYY-MM-DD
QString toSqlDateTime(const QDateTime& moment);  // YYYY-MM-DD HH:MM:SS
}  // namespace LedgerDates
