/*
 * Checks which days each date preset yields when the current day is pinned. One table drives
 * rangeFor: for each case a temporary company file is set up, the fiscal and tax starts are stored
 * if the case has them, the clock is pinned, and the resulting range is compared with the expected
 * days. Two smaller tests cover the rows that give no dates and the order of the row texts, which
 * doubles as the numbering that rangeFor takes.
 */
#include "ControlsTestPrinters.h"
#include "controls/DateRangePresets.h"
#include "data/CompanySettings.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

using namespace DateRangePresets;

// One case of the table. Both ends belong to the range, so a single day such as Today has equal
// from and to.
struct Case {
    const char* what;
    QDate today;
    int fiscalStartMonth;  // 0: no stored start
    int taxStartMonth;     // 0: no stored start
    int row;
    QDate from, to;
};

// Stores the first of the month under the given setting, or nothing at all for 0, which keeps the
// unset case truly unset. The stored year 2019 lies before all the ranges expected below, so a
// case passes when the month of the stored date decides the range and its year does not.
void storeStart(const char* setting, int month) {
    if (month > 0)
        Globals::SaveCompanySetting(QString::fromLatin1(setting), QDateTime(QDate(2019, month, 1), QTime(0, 0)));
}

// Weeks run from Sunday to Saturday: 1 January 2025 is a Wednesday, so its week is 29 December to
// 4 January. Fiscal quarters count from the start month: with a July start, March is eight months
// in, 8 / 3 gives two whole quarters, and the third one runs from 1 January to 31 March. The 31st
// of a month is used for "last month" because the month before may be shorter.
TEST(DateRangePresetsTest, EveryPresetAgainstAPinnedToday) {
    const Case cases[] = {
        {"today", {2024, 2, 29}, 0, 0, Today, {2024, 2, 29}, {2024, 2, 29}},
        {"week across the year end", {2025, 1, 1}, 0, 0, ThisWeek, {2024, 12, 29}, {2025, 1, 4}},
        {"week on a Sunday", {2025, 1, 5}, 0, 0, ThisWeek, {2025, 1, 5}, {2025, 1, 11}},
        {"week on a Saturday", {2025, 1, 4}, 0, 0, ThisWeek, {2024, 12, 29}, {2025, 1, 4}},
        {"last week on a Sunday", {2025, 1, 5}, 0, 0, LastWeek, {2024, 12, 29}, {2025, 1, 4}},
        {"last week midweek", {2025, 1, 8}, 0, 0, LastWeek, {2024, 12, 29}, {2025, 1, 4}},
        {"leap February", {2024, 2, 10}, 0, 0, ThisMonth, {2024, 2, 1}, {2024, 2, 29}},
        {"December", {2024, 12, 31}, 0, 0, ThisMonth, {2024, 12, 1}, {2024, 12, 31}},
        {"last month from 31 March", {2023, 3, 31}, 0, 0, LastMonth, {2023, 2, 1}, {2023, 2, 28}},
        {"last month from 31 March, leap", {2024, 3, 31}, 0, 0, LastMonth, {2024, 2, 1}, {2024, 2, 29}},
        {"last month from 31 May", {2025, 5, 31}, 0, 0, LastMonth, {2025, 4, 1}, {2025, 4, 30}},
        {"last month from 31 December", {2024, 12, 31}, 0, 0, LastMonth, {2024, 11, 1}, {2024, 11, 30}},
        {"last month in January", {2025, 1, 15}, 0, 0, LastMonth, {2024, 12, 1}, {2024, 12, 31}},
        {"yesterday on 1 March, leap", {2024, 3, 1}, 0, 0, Yesterday, {2024, 2, 29}, {2024, 2, 29}},
        {"yesterday on 1 March", {2023, 3, 1}, 0, 0, Yesterday, {2023, 2, 28}, {2023, 2, 28}},
        {"yesterday on 1 January", {2025, 1, 1}, 0, 0, Yesterday, {2024, 12, 31}, {2024, 12, 31}},
        {"calendar year on 29 February", {2024, 2, 29}, 0, 0, ThisCalendarYear, {2024, 1, 1}, {2024, 12, 31}},
        {"last calendar year on 29 February", {2024, 2, 29}, 0, 0, LastCalendarYear, {2023, 1, 1}, {2023, 12, 31}},
        // Fiscal year from 1 July.
        {"fiscal year", {2025, 3, 15}, 7, 0, ThisFiscalYear, {2024, 7, 1}, {2025, 6, 30}},
        {"fiscal year to date", {2025, 3, 15}, 7, 0, ThisFiscalYearToDate, {2024, 7, 1}, {2025, 3, 15}},
        {"fiscal quarter", {2025, 3, 15}, 7, 0, ThisFiscalQuarter, {2025, 1, 1}, {2025, 3, 31}},
        {"last fiscal quarter", {2025, 3, 15}, 7, 0, LastFiscalQuarter, {2024, 10, 1}, {2024, 12, 31}},
        {"last fiscal year", {2025, 3, 15}, 7, 0, LastFiscalYear, {2023, 7, 1}, {2024, 6, 30}},
        {"fiscal year to date on its first day", {2024, 7, 1}, 7, 0, ThisFiscalYearToDate, {2024, 7, 1}, {2024, 7, 1}},
        {"quarter end day", {2024, 9, 30}, 7, 0, ThisFiscalQuarter, {2024, 7, 1}, {2024, 9, 30}},
        // Fiscal year from 1 March: its last quarter and year end on a leap day.
        {"March year on a leap day", {2024, 2, 29}, 3, 0, ThisFiscalYear, {2023, 3, 1}, {2024, 2, 29}},
        {"March quarter on a leap day", {2024, 2, 29}, 3, 0, ThisFiscalQuarter, {2023, 12, 1}, {2024, 2, 29}},
        {"March last quarter", {2024, 2, 29}, 3, 0, LastFiscalQuarter, {2023, 9, 1}, {2023, 11, 30}},
        // Tax year from 1 April, fiscal year unset.
        {"tax year", {2024, 2, 29}, 0, 4, ThisTaxYear, {2023, 4, 1}, {2024, 3, 31}},
        {"tax year to date", {2024, 2, 29}, 0, 4, ThisTaxYearToDate, {2023, 4, 1}, {2024, 2, 29}},
        {"last tax year", {2024, 2, 29}, 0, 4, LastTaxYear, {2022, 4, 1}, {2023, 3, 31}},
        {"fiscal unset beside a tax start", {2024, 2, 29}, 0, 4, ThisFiscalYear, {2024, 1, 1}, {2024, 12, 31}},
        // Nothing stored: the fiscal and tax presets are the calendar ones.
        {"unset fiscal year", {2024, 2, 29}, 0, 0, ThisFiscalYear, {2024, 1, 1}, {2024, 12, 31}},
        {"unset fiscal quarter", {2024, 2, 29}, 0, 0, ThisFiscalQuarter, {2024, 1, 1}, {2024, 3, 31}},
        {"unset last fiscal quarter", {2024, 2, 29}, 0, 0, LastFiscalQuarter, {2023, 10, 1}, {2023, 12, 31}},
        {"unset last fiscal year", {2024, 2, 29}, 0, 0, LastFiscalYear, {2023, 1, 1}, {2023, 12, 31}},
        {"unset tax year", {2024, 2, 29}, 0, 0, ThisTaxYear, {2024, 1, 1}, {2024, 12, 31}},
        {"unset tax year to date", {2024, 2, 29}, 0, 0, ThisTaxYearToDate, {2024, 1, 1}, {2024, 2, 29}},
        {"unset last tax year", {2024, 2, 29}, 0, 0, LastTaxYear, {2023, 1, 1}, {2023, 12, 31}},
    };
    for (const Case& c : cases) {
        // Made anew on each turn, since a July start left over from an earlier case would shift
        // the years of the cases that expect no stored start.
        TempCompanyFile file;
        storeStart("FiscalYearStartDate", c.fiscalStartMonth);
        storeStart("TaxYearStartDate", c.taxStartMonth);
        // Half a minute before midnight: the time of day must not push a range into the next day.
        PinnedClock clock(QDateTime(c.today, QTime(23, 59, 30)));
        const Range range = rangeFor(c.row);
        // The case's name goes into each message, because the line number is the same for the
        // whole table.
        EXPECT_TRUE(range.writes) << c.what;
        EXPECT_EQ(range.from, c.from) << c.what;
        EXPECT_EQ(range.to, c.to) << c.what;
    }
}

// Two kinds of "no dates" are kept apart here. All Dates reports writes as true with invalid
// dates, which tells the caller to empty its fields, while writes as false tells it to leave them
// alone.
TEST(DateRangePresetsTest, AllDatesEmptiesAndCustomLeavesTheFields) {
    PinnedClock clock(2025, 3, 15);
    const Range all = rangeFor(AllDates);
    EXPECT_TRUE(all.writes);
    EXPECT_FALSE(all.from.isValid());
    EXPECT_FALSE(all.to.isValid());
    // -1 is what a combo box reports for no selection, and 18 is one past the last row, as the
    // eighteen rows run from 0 to 17.
    for (int row : {int(Custom), -1, 18})
        EXPECT_FALSE(rangeFor(row).writes) << row;
}

// The presets are used as indexes into the texts, so a text added or moved without its preset
// would make a row give the range of its neighbour.
TEST(DateRangePresetsTest, EighteenRowsInOrder) {
    const QStringList rows = rowTexts();
    // Stops the test here on a wrong count, as reading past the end of the list below would be
    // invalid.
    ASSERT_EQ(rows.size(), 18);
    EXPECT_EQ(rows.first(), "All Dates");
    EXPECT_EQ(rows.at(ThisTaxYearToDate), "This Tax Year to Date");
    EXPECT_EQ(rows.at(LastCalendarYear), "Last Calendar Year");
    EXPECT_EQ(rows.last(), "Last Fiscal Year");
}

}  // namespace
