#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Balance kinds: the first argument of the balance computation. 0-20 are the
// totals bar's fields, 55 an explicit date range; every other number sums
// without bounds.
namespace BalanceKinds {

enum Kind {
    Balance = 0,
    FilteredBalance = 1,
    AllTimeHigh = 2,
    AllTimeLow = 3,
    Today = 4,
    ThisWeek = 5,
    ThisWeekToDate = 6,
    ThisMonth = 7,
    ThisMonthToDate = 8,
    ThisFiscalQuarter = 9,
    ThisFiscalQuarterToDate = 10,
    ThisFiscalYear = 11,
    ThisFiscalYearToDate = 12,
    ThisCalendarYear = 13,
    ThisCalendarYearToDate = 14,
    Yesterday = 15,
    LastWeek = 16,
    LastMonth = 17,
    LastFiscalQuarter = 18,
    LastFiscalYear = 19,
    LastCalendarYear = 20,
    ExplicitRange = 55,
};

// The names of kinds 0-20, in number order, as the totals bar lists them.
QStringList Names();

// A period's bounds; a null moment is an open side.
struct Period {
    QDateTime start;
    QDateTime end;
};

// The moment before every date a company file holds.
QDateTime ZeroMoment();

// What a balance computation needs to know of the account for Balance,
// AllTimeHigh and AllTimeLow.
struct AccountFacts {
    int type = 0;  // the stored AccountType code
};

// The period of a kind. fiscalYear is the computation's normalised year: a
// positive year (Balance with the latest fiscal year) bounds Balance,
// AllTimeHigh and AllTimeLow to that fiscal year; otherwise they have no
// bounds: an account's opening date leaves none of its rows out, so the
// stored balance, the balance at a date and the money moved in a period all
// count the same rows. An as-of moment replaces both bounds: the end becomes
// the as-of moment, the start the zero moment. A period that ends on a day
// includes the whole of that day.
// `today` is the day the computation started on; "now" is read from Clock.
Period PeriodFor(int kind, const QDateTime& asOf, const QDateTime& rangeStart, const QDateTime& rangeEnd,
                 const AccountFacts& account, qint64 fiscalYear, const QDate& today);

}  // namespace BalanceKinds
