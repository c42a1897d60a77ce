#pragma once

#include <QDate>
#include <QDateTime>

// Fiscal and tax periods from the company's "FiscalYearStartDate" and
// "TaxYearStartDate" settings and today (Clock). Each call reads the setting
// afresh. Every bound is a day at 00:00:00: a stop is its period's last day.
namespace ModFiscalDates {

QDateTime ThisFiscalQuarterStart();
QDateTime ThisFiscalQuarterStop();
QDateTime ThisFiscalYearStart();
QDateTime ThisFiscalYearStop();
QDateTime LastFiscalQuarterStart();
QDateTime LastFiscalQuarterStop();
QDateTime LastFiscalYearStart();
QDateTime LastFiscalYearStop();
QDateTime ThisTaxYearStart();
QDateTime ThisTaxYearStop();
QDateTime LastTaxYearStart();
QDateTime LastTaxYearStop();

// The fiscal quarter (1-4) of a date and the calendar year in which its fiscal
// year starts (which differs from ModYearSplit's fiscal-year number, the year
// in which it ends). Only the month of the fiscal-year start counts. A null
// date leaves both outputs unchanged.
void GetFiscalQuarterAndYear(qint64& year, int& quarter, const QDateTime& date);

// The same computations from explicit inputs.
QDate YearStartContaining(const QDate& today, int startMonth, int startDay);
void QuarterContaining(const QDate& today, int startMonth, int startDay, QDate& first, QDate& last);
void FiscalQuarterAndYear(const QDate& date, int startMonth, qint64& year, int& quarter);

}  // namespace ModFiscalDates
