/*
 * Supplies the texts of the date-range rows and works out the dates a chosen row stands for.
 * rangeFor switches on the row index, counts calendar ranges from today's date and takes fiscal
 * and tax bounds from ModFiscalDates. The small helpers above it build the Range values with
 * writes set.
 */
#include "controls/DateRangePresets.h"

#include "base/Clock.h"
#include "data/ModFiscalDates.h"
#include "format/DateHelper.h"

namespace DateRangePresets {

// A text's position is its row index, so the order here must stay that of the Row enum.
QStringList rowTexts() {
    return {QStringLiteral("All Dates"),
            QStringLiteral("Custom"),
            QStringLiteral("Today"),
            QStringLiteral("This Week"),
            QStringLiteral("This Month"),
            QStringLiteral("This Fiscal Quarter"),
            QStringLiteral("This Calendar Year"),
            QStringLiteral("This Tax Year to Date"),
            QStringLiteral("This Tax Year"),
            QStringLiteral("This Fiscal Year to Date"),
            QStringLiteral("This Fiscal Year"),
            QStringLiteral("Yesterday"),
            QStringLiteral("Last Week"),
            QStringLiteral("Last Month"),
            QStringLiteral("Last Fiscal Quarter"),
            QStringLiteral("Last Calendar Year"),
            QStringLiteral("Last Tax Year"),
            QStringLiteral("Last Fiscal Year")};
}

// Relies on dayOfWeek giving 1 for Sunday: a Wednesday is 4, so the result lies 3 days back.
QDate sundayOnOrBefore(const QDate& day) { return day.addDays(1 - DateHelper::dayOfWeek(day)); }

namespace {

Range days(const QDate& from, const QDate& to) { return {true, from, to}; }
Range days(const QDateTime& from, const QDateTime& to) { return {true, from.date(), to.date()}; }

// The month holding `day`, moved by `months`; the last day is the day before
// the next month's first.
Range month(const QDate& day, int months) {
    // The month passed on can be 0 or 13, which makeDate has to carry into the neighbouring year:
    // January moved by -1 asks for month 0, the December before.
    const QDate first = DateHelper::makeDate(day.year(), day.month() + months, 1);
    return days(first, DateHelper::makeDate(first.year(), first.month() + 1, 0));
}

}  // namespace

Range rangeFor(int row) {
    using namespace ModFiscalDates;
    // Read once, so that both ends of a calendar range count from the same day even around
    // midnight.
    const QDate t = Clock::today();
    switch (row) {
    case AllDates:
        // writes is set although both dates are null: this row empties the fields, while Custom
        // leaves them alone.
        return {true, {}, {}};
    case Today:
        return days(t, t);
    case ThisWeek: {
        const QDate s = sundayOnOrBefore(t);
        return days(s, s.addDays(6));
    }
    case ThisMonth:
        return month(t, 0);
    case ThisFiscalQuarter:
        return days(ThisFiscalQuarterStart(), ThisFiscalQuarterStop());
    case ThisCalendarYear:
        return days(QDate(t.year(), 1, 1), QDate(t.year(), 12, 31));
    case ThisTaxYearToDate:
        return days(ThisTaxYearStart().date(), t);
    case ThisTaxYear:
        return days(ThisTaxYearStart(), ThisTaxYearStop());
    case ThisFiscalYearToDate:
        return days(ThisFiscalYearStart().date(), t);
    case ThisFiscalYear:
        return days(ThisFiscalYearStart(), ThisFiscalYearStop());
    case Yesterday:
        return days(t.addDays(-1), t.addDays(-1));
    case LastWeek: {
        // A week back and then to its Sunday: on Wednesday the 15th this goes to the 8th and then
        // the 5th, giving the 5th to the 11th.
        const QDate s = sundayOnOrBefore(t.addDays(-7));
        return days(s, s.addDays(6));
    }
    case LastMonth:
        return month(t, -1);
    case LastFiscalQuarter:
        return days(LastFiscalQuarterStart(), LastFiscalQuarterStop());
    case LastCalendarYear:
        return days(QDate(t.year() - 1, 1, 1), QDate(t.year() - 1, 12, 31));
    case LastTaxYear:
        return days(LastTaxYearStart(), LastTaxYearStop());
    case LastFiscalYear:
        return days(LastFiscalYearStart(), LastFiscalYearStop());
    default:  // Custom, or no row selected
        return {};
    }
}

}  // namespace DateRangePresets
