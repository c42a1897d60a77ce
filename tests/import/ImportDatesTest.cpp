#include "import/ImportText.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

using ImportText::TwoDigitYears;

// Dates as other programs write them, read on 15 March 2025.
TEST(ImportDates, FormsRealFilesWrite) {
    PinnedClock clock(2025, 3, 15);
    PinnedLocale locale("en_US");
    struct Case {
        const char* text;
        TwoDigitYears years;
        QDate expected;  // invalid: no date
    } cases[] = {
        // QIF: the apostrophe marks 2000 and later, the slash the 1900s.
        {"12/03/95", TwoDigitYears::QifMarks, {1995, 12, 3}},
        {"1/15'04", TwoDigitYears::QifMarks, {2004, 1, 15}},
        {"8/31' 0", TwoDigitYears::QifMarks, {2000, 8, 31}},
        {"6/ 1' 0", TwoDigitYears::QifMarks, {2000, 6, 1}},
        {"8/ 1/97", TwoDigitYears::QifMarks, {1997, 8, 1}},
        {"1/15/2024", TwoDigitYears::QifMarks, {2024, 1, 15}},
        // Elsewhere the hundred years that end ten years from today.
        {"12/15/98", TwoDigitYears::Window, {1998, 12, 15}},
        {"1/2/24", TwoDigitYears::Window, {2024, 1, 2}},
        {"1/2/35", TwoDigitYears::Window, {2035, 1, 2}},
        {"1/2/36", TwoDigitYears::Window, {1936, 1, 2}},
        {"1/2/74", TwoDigitYears::Window, {1974, 1, 2}},
        {"1/2/76", TwoDigitYears::Window, {1976, 1, 2}},
        {"1/2/00", TwoDigitYears::Window, {2000, 1, 2}},
        {"1/2/5", TwoDigitYears::Window, {2005, 1, 2}},
        {" 8/ 1/97 ", TwoDigitYears::Window, {1997, 8, 1}},
        // Year first, whatever the locale's order.
        {"2019-11-02", TwoDigitYears::Window, {2019, 11, 2}},
        {"2012/3/22", TwoDigitYears::Window, {2012, 3, 22}},
        {"2019-11-02T10:00:00", TwoDigitYears::Window, {2019, 11, 2}},
        {"10/01/2019", TwoDigitYears::Window, {2019, 10, 1}},
        {"10/01/2019 14:22:05", TwoDigitYears::Window, {2019, 10, 1}},
        {"10.01.2019", TwoDigitYears::Window, {2019, 10, 1}},
        // Four digits as written from 1900 to 2099; no date outside them.
        {"12/31/9999", TwoDigitYears::Window, {}},
        {"12/31/1899", TwoDigitYears::Window, {}},
        {"1/1/1900", TwoDigitYears::Window, {1900, 1, 1}},
        {"1/1/2036", TwoDigitYears::Window, {2036, 1, 1}},
        {"6/30/2040", TwoDigitYears::Window, {2040, 6, 30}},
        {"12/31/2099", TwoDigitYears::QifMarks, {2099, 12, 31}},
        {"1/1/2100", TwoDigitYears::Window, {}},
        {"2100-01-01", TwoDigitYears::Window, {}},
        {"0019-11-02", TwoDigitYears::Window, {}},
        {"1/2/195", TwoDigitYears::Window, {}},
        {"7/ 4'98", TwoDigitYears::QifMarks, {2098, 7, 4}},
        // No date.
        {"13/45/2020", TwoDigitYears::Window, {}},
        {"2/30/2020", TwoDigitYears::Window, {}},
        {"1/2", TwoDigitYears::Window, {}},
        {"1/2/3/4", TwoDigitYears::Window, {}},
        {"1/2-2020", TwoDigitYears::Window, {}},
        {"1'2/2020", TwoDigitYears::QifMarks, {}},
        {"2019'11'02", TwoDigitYears::QifMarks, {}},
        {"Sep 30, 2010", TwoDigitYears::Window, {}},
        {"", TwoDigitYears::Window, {}},
        {"1/2/123456", TwoDigitYears::Window, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportText::readDate(QString::fromLatin1(c.text), false, c.years), c.expected) << c.text;
    EXPECT_EQ(ImportText::readDate(u"06/12/2021", true, TwoDigitYears::Window), QDate(2021, 12, 6));
    EXPECT_EQ(ImportText::readDate(u"2021-06-12", true, TwoDigitYears::Window), QDate(2021, 6, 12));
}

// The window of two-digit years moves with today: in 2026 it runs from 1937
// to 2036, on the last day of 2099 from 2010 to 2109, cut at 2099.
TEST(ImportDates, TwoDigitYearsFollowToday) {
    struct Case {
        int today;
        int written;
        int year;  // 0: no year
    } cases[] = {
        {2026, 37, 1937}, {2026, 36, 2036}, {2026, 0, 2000}, {2026, 99, 1999},
        {2099, 9, 0},     {2099, 10, 2010}, {2099, 99, 2099},
    };
    for (const Case& c : cases) {
        PinnedClock clock(c.today, 12, 31);
        EXPECT_EQ(ImportText::fullYear(c.written, 2), c.year) << c.today << " " << c.written;
    }
    PinnedClock clock(2026, 6, 1);
    EXPECT_EQ(ImportText::fullYear(2040, 4), 2040);
    EXPECT_EQ(ImportText::fullYear(1899, 4), 0);
    EXPECT_EQ(ImportText::fullYear(-5, 2), 0);
}

// A first (or second) number above 12 can only be a day: the whole file is
// read that way, whatever the locale. Without such a sign, or with signs both
// ways, the user's order holds.
TEST(ImportDates, AFileShowsItsDayMonthOrder) {
    struct Case {
        const char* locale;
        QStringList texts;
        bool dayFirst;
    } cases[] = {
        {"en_US", {"06/12/2021", "25/12/2021"}, true},
        {"en_US", {"06/12/2021", "07/12/2021"}, false},
        {"en_GB", {"12/25/2021", "06/12/2021"}, false},
        {"en_GB", {"06/12/2021"}, true},
        {"en_US", {"25/12/2021", "12/25/2021"}, false},
        {"en_US", {"2021-12-25", "x"}, false},
    };
    for (const Case& c : cases) {
        PinnedLocale locale(c.locale);
        ImportText::DayOrder order;
        for (const QString& text : c.texts)
            order.see(text);
        EXPECT_EQ(order.dayFirst(), c.dayFirst) << c.locale << " " << c.texts.join(',').toStdString();
    }
}
