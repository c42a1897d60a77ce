/*
 * Turns a balance kind number into the pair of moments between which rows are summed, and supplies
 * the display names of the numbered kinds. PeriodFor starts from a period open on both sides, lets
 * one switch case fill it, and finally lets a valid as-of moment override whatever the case chose.
 * Calendar kinds are worked out from the `today` argument, fiscal quarters and years come from
 * ModFiscalDates, and "to date" kinds end at the clock's current moment.
 */
#include "data/BalanceKinds.h"

#include "base/Clock.h"
#include "data/AccountType.h"
#include "data/LedgerDates.h"
#include "format/DateHelper.h"
#include "data/ModFiscalDates.h"
#include "data/ModYearSplit.h"

namespace BalanceKinds {

// A name's position is its kind number, so the order must match the enum: index 4 is "Today".
// ExplicitRange (55) has no entry.
QStringList Names() {
    return {QStringLiteral("Balance"),
            QStringLiteral("Filtered Balance"),
            QStringLiteral("All Time High"),
            QStringLiteral("All Time Low"),
            QStringLiteral("Today"),
            QStringLiteral("This Week"),
            QStringLiteral("This Week to Date"),
            QStringLiteral("This Month"),
            QStringLiteral("This Month to Date"),
            QStringLiteral("This Fiscal Quarter"),
            QStringLiteral("This Fiscal Quarter to Date"),
            QStringLiteral("This Fiscal Year"),
            QStringLiteral("This Fiscal Year to Date"),
            QStringLiteral("This Calendar Year"),
            QStringLiteral("This Calendar Year to Date"),
            QStringLiteral("Yesterday"),
            QStringLiteral("Last Week"),
            QStringLiteral("Last Month"),
            QStringLiteral("Last Fiscal Quarter"),
            QStringLiteral("Last Fiscal Year"),
            QStringLiteral("Last Calendar Year")};
}

QDateTime ZeroMoment() { return QDateTime(QDate(1, 1, 1), QTime(0, 0, 0)); }

namespace {

using DateHelper::endOfDay;
using LedgerDates::startOfDay;

// Whole days: from the first day's start to the last day's end.
Period days(const QDate& first, const QDate& last) { return {startOfDay(first), endOfDay(last)}; }
// The end is read from the clock at the call, while the first day comes from the caller.
Period toNow(const QDate& first) { return {startOfDay(first), Clock::now()}; }

// Sunday of the week holding the day (weeks run Sunday to Saturday).
QDate sundayOf(const QDate& d) { return d.addDays(1 - DateHelper::dayOfWeek(d)); }

}  // namespace

Period PeriodFor(int kind, const QDateTime& asOf, const QDateTime& rangeStart, const QDateTime& rangeEnd,
                 const AccountFacts& account, qint64 fiscalYear, const QDate& today) {
    Period p;
    switch (kind) {
    case Balance:
    case AllTimeHigh:
    case AllTimeLow:
        // Income and expense accounts stay unbounded here even when a positive fiscal year is
        // given.
        if (AccountTypes::isIncomeOrExpense(account.type))
            break;
        if (fiscalYear > 0)
            ModYearSplit::GetFiscalYearDateRange(fiscalYear, p.start, p.end);
        break;
    case Today:
        p = days(today, today);
        break;
    case ThisWeek:
        // For a Wednesday dayOfWeek is 4, so sundayOf goes back 3 days, and 6 more days reach
        // Saturday.
        p = days(sundayOf(today), sundayOf(today).addDays(6));
        break;
    case ThisWeekToDate:
        p = toNow(sundayOf(today));
        break;
    case ThisMonth: {
        const QDate first = DateHelper::makeDate(today.year(), today.month(), 1);
        // The month's last day is the day before the next month's first, which copes with any
        // month length. In December this asks makeDate for month 13, so it depends on that rolling
        // into January.
        p = days(first, DateHelper::makeDate(first.year(), first.month() + 1, 1).addDays(-1));
        break;
    }
    case ThisMonthToDate:
        p = toNow(DateHelper::makeDate(today.year(), today.month(), 1));
        break;
    case ThisFiscalQuarter:
        // Only the dates are kept; days() then sets the times, so the last day counts to its end.
        p = days(ModFiscalDates::ThisFiscalQuarterStart().date(), ModFiscalDates::ThisFiscalQuarterStop().date());
        break;
    case ThisFiscalQuarterToDate:
        p = toNow(ModFiscalDates::ThisFiscalQuarterStart().date());
        break;
    case ThisFiscalYear:
        p = days(ModFiscalDates::ThisFiscalYearStart().date(), ModFiscalDates::ThisFiscalYearStop().date());
        break;
    case ThisFiscalYearToDate:
        p = toNow(ModFiscalDates::ThisFiscalYearStart().date());
        break;
    case ThisCalendarYear:
        p = days(DateHelper::makeDate(today.year(), 1, 1), DateHelper::makeDate(today.year() + 1, 1, 1).addDays(-1));
        break;
    case ThisCalendarYearToDate:
        p = toNow(DateHelper::makeDate(today.year(), 1, 1));
        break;
    case Yesterday:
        p = days(today.addDays(-1), today.addDays(-1));
        break;
    case LastWeek: {
        const QDate start = sundayOf(today).addDays(-7);
        p = days(start, start.addDays(6));
        break;
    }
    case LastMonth: {
        // In January 2024 this asks for month 0 and relies on makeDate giving 1 December 2023. The
        // next line must therefore take year and month from `first`, not from `today`.
        const QDate first = DateHelper::makeDate(today.year(), today.month() - 1, 1);
        p = days(first, DateHelper::makeDate(first.year(), first.month() + 1, 1).addDays(-1));
        break;
    }
    case LastFiscalQuarter:
        p = days(ModFiscalDates::LastFiscalQuarterStart().date(), ModFiscalDates::LastFiscalQuarterStop().date());
        break;
    case LastFiscalYear:
        p = days(ModFiscalDates::LastFiscalYearStart().date(), ModFiscalDates::LastFiscalYearStop().date());
        break;
    case LastCalendarYear:
        p = days(DateHelper::makeDate(today.year() - 1, 1, 1), DateHelper::makeDate(today.year(), 1, 1).addDays(-1));
        break;
    case ExplicitRange: {
        const QDateTime now = Clock::now();
        // A missing side falls back to the current day instead of staying open.
        p.start = startOfDay((rangeStart.isValid() ? rangeStart : now).date());
        p.end = endOfDay((rangeEnd.isValid() ? rangeEnd : now).date());
        break;
    }
    default:
        break;  // kind 1 and unknown kinds: no bounds
    }
    // Runs after the switch so that it overrides every kind, unbounded ones included. The end is
    // the exact moment given, not the end of its day.
    if (asOf.isValid()) {
        p.start = ZeroMoment();
        p.end = asOf;
    }
    return p;
}

}  // namespace BalanceKinds
