/*
 * Checks the fiscal and tax periods worked out from a stored start date and today's date. The
 * period tests pin the clock, save a start month through the company settings of a temporary
 * company file, and then ask ModFiscalDates, which gets neither as an argument, so both must be in
 * place before the call. The quarter test passes its dates in and needs just the setting. Starts
 * and stops are compared as midnight date-times, a stop being the last day itself.
 */
#include "data/CompanySettings.h"
#include "data/ModFiscalDates.h"

#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

void setStart(const char* setting, int month) {
    // Just the month varies here: a start stored as 1 July 2019 still gives a year from 1 July
    // 2024 when today is 15 February 2025.
    Globals::SaveCompanySetting(QString::fromLatin1(setting), day(2019, month, 1));
}

struct Periods {
    QDateTime thisFY[2], lastFY[2], thisFQ[2], lastFQ[2];
};

Periods read() {
    using namespace ModFiscalDates;
    return {{ThisFiscalYearStart(), ThisFiscalYearStop()},
            {LastFiscalYearStart(), LastFiscalYearStop()},
            {ThisFiscalQuarterStart(), ThisFiscalQuarterStop()},
            {LastFiscalQuarterStart(), LastFiscalQuarterStop()}};
}

}  // namespace

TEST(ModFiscalDatesTest, PeriodsForAStartMonthAndToday) {
    struct Case {
        int startMonth;
        QDate today;
        QDate thisFY[2], lastFY[2], thisFQ[2], lastFQ[2];
    };
    const Case cases[] = {
        // The worked example: fiscal year from 1 July, mid-February.
        {7, {2025, 2, 15}, {{2024, 7, 1}, {2025, 6, 30}}, {{2023, 7, 1}, {2024, 6, 30}},
         {{2025, 1, 1}, {2025, 3, 31}}, {{2024, 10, 1}, {2024, 12, 31}}},
        // Today is the start day: the year starts today, last year ended yesterday.
        {7, {2024, 7, 1}, {{2024, 7, 1}, {2025, 6, 30}}, {{2023, 7, 1}, {2024, 6, 30}},
         {{2024, 7, 1}, {2024, 9, 30}}, {{2024, 4, 1}, {2024, 6, 30}}},
        // The last day of a quarter still belongs to it.
        {4, {2025, 3, 31}, {{2024, 4, 1}, {2025, 3, 31}}, {{2023, 4, 1}, {2024, 3, 31}},
         {{2025, 1, 1}, {2025, 3, 31}}, {{2024, 10, 1}, {2024, 12, 31}}},
        // Calendar year: last quarter carries back into the previous year.
        {1, {2024, 2, 29}, {{2024, 1, 1}, {2024, 12, 31}}, {{2023, 1, 1}, {2023, 12, 31}},
         {{2024, 1, 1}, {2024, 3, 31}}, {{2023, 10, 1}, {2023, 12, 31}}},
    };
    TempCompanyFile file;
    for (const Case& c : cases) {
        // Today is pinned at 15:30 while the expected values are at midnight, so a time of day
        // leaking into a period would fail.
        PinnedClock clock(QDateTime(c.today, QTime(15, 30)));
        setStart("FiscalYearStartDate", c.startMonth);
        const Periods p = read();
        const std::string at = c.today.toString(Qt::ISODate).toStdString();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(p.thisFY[i], QDateTime(c.thisFY[i], QTime(0, 0))) << at;
            EXPECT_EQ(p.lastFY[i], QDateTime(c.lastFY[i], QTime(0, 0))) << at;
            EXPECT_EQ(p.thisFQ[i], QDateTime(c.thisFQ[i], QTime(0, 0))) << at;
            EXPECT_EQ(p.lastFQ[i], QDateTime(c.lastFQ[i], QTime(0, 0))) << at;
        }
    }
}

TEST(ModFiscalDatesTest, TaxYearIsIndependentAndDefaultsToTheCalendar) {
    TempCompanyFile file;
    PinnedClock clock(2025, 2, 15);
    // With no start saved, both years run from 1 January.
    EXPECT_EQ(ModFiscalDates::ThisFiscalYearStart(), day(2025, 1, 1));
    EXPECT_EQ(ModFiscalDates::ThisTaxYearStop(), day(2025, 12, 31));
    EXPECT_EQ(ModFiscalDates::ThisFiscalQuarterStop(), day(2025, 3, 31));
    setStart("FiscalYearStartDate", 7);
    setStart("TaxYearStartDate", 4);
    EXPECT_EQ(ModFiscalDates::ThisFiscalYearStart(), day(2024, 7, 1));
    // 15 February 2025 comes before both 1 July and 1 April, so both years began in 2024, each on
    // its own setting.
    EXPECT_EQ(ModFiscalDates::ThisTaxYearStart(), day(2024, 4, 1));
    EXPECT_EQ(ModFiscalDates::ThisTaxYearStop(), day(2025, 3, 31));
    EXPECT_EQ(ModFiscalDates::LastTaxYearStart(), day(2023, 4, 1));
    EXPECT_EQ(ModFiscalDates::LastTaxYearStop(), day(2024, 3, 31));
}

TEST(ModFiscalDatesTest, QuarterAndStartYearOfADate) {
    TempCompanyFile file;
    setStart("FiscalYearStartDate", 7);
    struct Case {
        QDate date;
        qint64 year;
        int quarter;
    };
    // The year reported is the one the fiscal year starts in: 10 March 2025 under a July start is
    // in the third quarter of 2024.
    for (const Case& c : {Case{{2024, 8, 10}, 2024, 1}, Case{{2025, 3, 10}, 2024, 3}, Case{{2025, 6, 30}, 2024, 4},
                          Case{{2024, 7, 1}, 2024, 1}, Case{{2024, 12, 31}, 2024, 2}}) {
        // No row expects -5, so an output left unwritten shows.
        qint64 year = -5;
        int quarter = -5;
        ModFiscalDates::GetFiscalQuarterAndYear(year, quarter, QDateTime(c.date, QTime(9, 0)));
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(quarter, c.quarter);
    }
    qint64 year = 7;
    int quarter = 8;
    // A null date leaves both outputs as the caller set them.
    ModFiscalDates::GetFiscalQuarterAndYear(year, quarter, QDateTime());
    EXPECT_EQ(year, 7);
    EXPECT_EQ(quarter, 8);
}
