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
        // Elsewhere the century nearest to today.
        {"12/15/98", TwoDigitYears::Nearest, {1998, 12, 15}},
        {"1/2/24", TwoDigitYears::Nearest, {2024, 1, 2}},
        {"1/2/35", TwoDigitYears::Nearest, {2035, 1, 2}},
        {"1/2/74", TwoDigitYears::Nearest, {}},  // 2074: too far ahead to be meant
        {"1/2/76", TwoDigitYears::Nearest, {1976, 1, 2}},
        {" 8/ 1/97 ", TwoDigitYears::Nearest, {1997, 8, 1}},
        // Year first, whatever the locale's order.
        {"2019-11-02", TwoDigitYears::Nearest, {2019, 11, 2}},
        {"2012/3/22", TwoDigitYears::Nearest, {2012, 3, 22}},
        {"2019-11-02T10:00:00", TwoDigitYears::Nearest, {2019, 11, 2}},
        {"10/01/2019", TwoDigitYears::Nearest, {2019, 10, 1}},
        {"10/01/2019 14:22:05", TwoDigitYears::Nearest, {2019, 10, 1}},
        {"10.01.2019", TwoDigitYears::Nearest, {2019, 10, 1}},
        // No date: no day an entry can be meant for.
        {"12/31/9999", TwoDigitYears::Nearest, {}},
        {"12/31/1899", TwoDigitYears::Nearest, {}},
        {"1/1/1900", TwoDigitYears::Nearest, {1900, 1, 1}},
        {"12/31/2035", TwoDigitYears::Nearest, {2035, 12, 31}},
        {"1/1/2036", TwoDigitYears::Nearest, {}},
        {"7/ 4'98", TwoDigitYears::QifMarks, {}},
        // No date.
        {"13/45/2020", TwoDigitYears::Nearest, {}},
        {"2/30/2020", TwoDigitYears::Nearest, {}},
        {"1/2", TwoDigitYears::Nearest, {}},
        {"1/2/3/4", TwoDigitYears::Nearest, {}},
        {"1/2-2020", TwoDigitYears::Nearest, {}},
        {"1'2/2020", TwoDigitYears::QifMarks, {}},
        {"2019'11'02", TwoDigitYears::QifMarks, {}},
        {"Sep 30, 2010", TwoDigitYears::Nearest, {}},
        {"", TwoDigitYears::Nearest, {}},
        {"1/2/123456", TwoDigitYears::Nearest, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportText::readDate(QString::fromLatin1(c.text), false, c.years), c.expected) << c.text;
    EXPECT_EQ(ImportText::readDate(u"06/12/2021", true, TwoDigitYears::Nearest), QDate(2021, 12, 6));
    EXPECT_EQ(ImportText::readDate(u"2021-06-12", true, TwoDigitYears::Nearest), QDate(2021, 6, 12));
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
