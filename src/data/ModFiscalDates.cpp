/*
 * Works out the first and last days of the current and previous fiscal year, tax year and fiscal
 * quarter. The functions without arguments read a start month and day through LedgerDates, take
 * today from Clock and pass both to YearStartContaining or QuarterContaining, which depend on
 * their arguments alone. Ends and previous periods are then derived from a start by date
 * arithmetic.
 */
#include "data/ModFiscalDates.h"

#include "base/Clock.h"
#include "data/LedgerDates.h"
#include "format/DateHelper.h"

namespace ModFiscalDates {

namespace {

const QString kFiscal = QStringLiteral("FiscalYearStartDate");
const QString kTax = QStringLiteral("TaxYearStartDate");

QDateTime day(const QDate& d) { return LedgerDates::startOfDay(d); }

QDate yearStart(const QString& setting) {
    int m, d;
    LedgerDates::settingMonthDay(setting, m, d);
    return YearStartContaining(Clock::today(), m, d);
}

// The day before the next year's start, so leap years need no case: 1 March 2023 gives 29 February
// 2024.
QDate yearStop(const QDate& start) { return DateHelper::makeDate(start.year() + 1, start.month(), start.day()).addDays(-1); }

void thisQuarter(QDate& first, QDate& last) {
    int m, d;
    LedgerDates::settingMonthDay(kFiscal, m, d);
    QuarterContaining(Clock::today(), m, d, first, last);
}

// Relies on makeDate carrying months past 12: 1 November 2024 asks for month 14, 1 February 2025,
// and ends on 31 January.
QDate quarterEnd(const QDate& first) {
    return DateHelper::makeDate(first.year(), first.month() + 3, first.day()).addDays(-1);
}

// The month can fall below 1: from 1 January it is -2, carried back to October of the previous
// year.
QDate lastQuarterStart() {
    QDate first, last;
    thisQuarter(first, last);
    return DateHelper::makeDate(first.year(), first.month() - 3, first.day());
}

}  // namespace

QDate YearStartContaining(const QDate& today, int startMonth, int startDay) {
    // The day is applied before the month, each with carry-over.
    QDate start = DateHelper::makeDate(today.year(), today.month(), startDay);
    start = DateHelper::makeDate(start.year(), startMonth, start.day());
    // With a 1 April start and today 10 February 2024, 1 April 2024 is still ahead, so the year
    // began on 1 April 2023. A start equal to today stays.
    if (start > today)
        start = DateHelper::makeDate(start.year() - 1, start.month(), start.day());
    return start;
}

void QuarterContaining(const QDate& today, int startMonth, int startDay, QDate& first, QDate& last) {
    QDate q = YearStartContaining(today, startMonth, startDay);
    // Walks forward a quarter at a time from the year's start; in that example the fourth pass
    // matches, January to March 2024.
    for (int pass = 0; pass < 5; ++pass) {
        const QDate end = quarterEnd(q);
        if (q <= today && today <= end) {
            first = q;
            last = end;
            return;
        }
        q = DateHelper::makeDate(q.year(), q.month() + 3, q.day());
    }
    // Without a match both outputs are still set, to the quarter after the last one tried.
    first = q;
    last = quarterEnd(q);
}

void FiscalQuarterAndYear(const QDate& date, int startMonth, qint64& year, int& quarter) {
    const int m = date.month();
    year = m >= startMonth ? date.year() : date.year() - 1;
    // Months since the fiscal year began: February with an April start gives 10, quarter 4 of the
    // year before.
    const int k = m >= startMonth ? m - startMonth : m - startMonth + 12;
    quarter = k < 3 ? 1 : k < 6 ? 2 : k < 9 ? 3 : 4;
}

QDateTime ThisFiscalYearStart() { return day(yearStart(kFiscal)); }
QDateTime ThisFiscalYearStop() { return day(yearStop(yearStart(kFiscal))); }
QDateTime LastFiscalYearStart() {
    const QDate s = yearStart(kFiscal);
    return day(DateHelper::makeDate(s.year() - 1, s.month(), s.day()));
}
QDateTime LastFiscalYearStop() { return day(yearStart(kFiscal).addDays(-1)); }

QDateTime ThisTaxYearStart() { return day(yearStart(kTax)); }
QDateTime ThisTaxYearStop() { return day(yearStop(yearStart(kTax))); }
QDateTime LastTaxYearStart() {
    const QDate s = yearStart(kTax);
    return day(DateHelper::makeDate(s.year() - 1, s.month(), s.day()));
}
QDateTime LastTaxYearStop() { return day(yearStart(kTax).addDays(-1)); }

QDateTime ThisFiscalQuarterStart() {
    QDate first, last;
    thisQuarter(first, last);
    return day(first);
}
QDateTime ThisFiscalQuarterStop() {
    QDate first, last;
    thisQuarter(first, last);
    return day(last);
}
QDateTime LastFiscalQuarterStart() { return day(lastQuarterStart()); }
QDateTime LastFiscalQuarterStop() { return day(quarterEnd(lastQuarterStart())); }

void GetFiscalQuarterAndYear(qint64& year, int& quarter, const QDateTime& date) {
    // An invalid date has month 0 and would otherwise yield a meaningless year.
    if (!date.isValid())
        return;
    int m, d;
    LedgerDates::settingMonthDay(kFiscal, m, d);
    FiscalQuarterAndYear(date.date(), m, year, quarter);
}

}  // namespace ModFiscalDates
