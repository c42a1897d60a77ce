/*
 * Checks how date text becomes a moment and how a moment becomes text. Reading goes through one of
 * two parsers, picked by the shared DATEFORMATUSED value: 2 is the program's own parser, 0 the
 * system's. The own parser takes its field order from the locale's short date at its first use and
 * keeps it in shared state, so tests that need another order must reset it first. Clock and locale
 * are pinned because a missing year, a two-digit year and "today" are all worked out from them.
 */
#include "format/DateHelper.h"
#include "format/ModDataDoers.h"

#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "support/Pins.h"
#include "FormatTestPrinters.h"

#include <gtest/gtest.h>

namespace {

// Midnight of the given day. The parsers return a day without a time, and QDateTime equality
// compares the time too, so expected values must be built at 00:00.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The own parser (mode 2) in 2026, under a locale whose short date shows the
// order the case needs.
class OwnParserTest : public ::testing::Test {
protected:
    // The mode and the learned order outlive a test, since both sit in shared state. The reset
    // comes before the test pins its locale, so the first parse learns from that locale and not
    // from an earlier test's.
    void SetUp() override {
        AppCore::instance().DATEFORMATUSED = 2;
        ModDataDoers::resetLearnedDateOrder();
    }
    // Puts mode 0 back, because the plain tests further down rely on the system parser without
    // setting a mode themselves.
    void TearDown() override {
        AppCore::instance().DATEFORMATUSED = 0;
        ModDataDoers::resetLearnedDateOrder();
    }
    // The year 2026 is what "3/4" is completed with.
    PinnedClock clock{2026, 6, 15, 9, 30};
};

TEST_F(OwnParserTest, MonthDayYearAcceptsAndRejects) {
    PinnedLocale locale("en_US");
    // A year of fewer than four digits counts from 2000: 26 gives 2026, 99 gives 2099 and 150
    // gives 2150. An empty year after a second separator counts as 0, so "12/31/" is in 2000,
    // while "3/4" without that separator takes the clock's year, 2026. A letter serves as
    // separator as well as a sign does, as "3x4x26" shows.
    const struct {
        const char* text;
        QDateTime expected;
    } accepted[] = {
        {"3/4/26", day(2026, 3, 4)},  {"3-4-26", day(2026, 3, 4)},   {"3.4.2026", day(2026, 3, 4)},
        {"03/04/2026", day(2026, 3, 4)}, {"3/4", day(2026, 3, 4)},   {"3/4/99", day(2099, 3, 4)},
        {"12/31/", day(2000, 12, 31)}, {"3x4x26", day(2026, 3, 4)}, {"3/4/150", day(2150, 3, 4)},
        {"2/29/2028", day(2028, 2, 29)},
    };
    for (const auto& c : accepted) {
        // The flag makes no difference in this mode: "3/4" is completed by the parser itself even
        // with false, where the system parser refuses it.
        for (bool insertYear : {false, true}) {
            QDateTime date;
            EXPECT_TRUE(ModDataDoers::parsedateb(QString::fromLatin1(c.text), date, insertYear)) << c.text;
            EXPECT_EQ(date, c.expected) << c.text;
        }
    }
    // Refused are days and months that don't exist (29 February 2027 is not in a leap year), two
    // different separators in one text, spaces around the numbers, a fourth field, digits without
    // a separator, empty text and a five-digit year.
    for (const char* text : {"2/30/2026", "13/1/2026", "0/5/2026", "3/4-2026", "3 / 4 / 2026", "1/2/3/4", "20260304",
                             "", "2/29/2027", "3/4/10000"}) {
        // A date that none of the texts names, so a write to the output before the refusal would
        // show.
        QDateTime date = day(2001, 1, 1);
        EXPECT_FALSE(ModDataDoers::parsedateb(QString::fromLatin1(text), date, false)) << text;
        EXPECT_EQ(date, day(2001, 1, 1)) << "a rejected text leaves the date alone: " << text;
    }
}

TEST_F(OwnParserTest, DayMonthYearAndYearMonthDayOrders) {
    {
        // The short date puts the day first, so "4.3.26" is 4 March and not 3 April.
        PinnedLocale locale("de_DE");  // 31.12.05
        QDateTime date;
        ASSERT_TRUE(ModDataDoers::parsedateb(QStringLiteral("4.3.26"), date, false));
        EXPECT_EQ(date, day(2026, 3, 4));
    }
    // Without this reset the day-first order learned above would still hold, and "2026-3-4" would
    // be read with 2026 as the day and refused.
    ModDataDoers::resetLearnedDateOrder();
    {
        PinnedLocale locale("sv_SE");  // 2005-12-31
        QDateTime date;
        ASSERT_TRUE(ModDataDoers::parsedateb(QStringLiteral("2026-3-4"), date, false));
        EXPECT_EQ(date, day(2026, 3, 4));
    }
}

TEST_F(OwnParserTest, OrderIsLearnedOnceAndAFailedLearningRejectsEverything) {
    {
        PinnedLocale locale("en_US");
        QDateTime date;
        // The first parse after the reset fixes the order as month, day, year.
        ASSERT_TRUE(ModDataDoers::validDate(QStringLiteral("3/4/26"), date));
    }
    {
        // The locale changes while the program runs: the order stays.
        PinnedLocale locale("de_DE");
        QDateTime date;
        // Learning anew from the German locale would make this 3 April 2026. The result of 4 March
        // shows that the order learned first is still in use.
        ASSERT_TRUE(ModDataDoers::validDate(QStringLiteral("3/4/26"), date));
        EXPECT_EQ(date, day(2026, 3, 4));
    }
    // Forces a new learning. Otherwise the month-first order would still be in force and both
    // texts below would be accepted.
    ModDataDoers::resetLearnedDateOrder();
    // The C locale's short date names the month ("31 Dec 2005"): no order.
    PinnedLocale locale(QLocale::c());
    QDateTime date;
    EXPECT_FALSE(ModDataDoers::validDate(QStringLiteral("3/4/26"), date));
    // Even a text that can be read in one way only, since 31 can't be a month, is refused when no
    // order could be learned. There is no fallback order.
    EXPECT_FALSE(ModDataDoers::validDate(QStringLiteral("12/31/2005"), date));
}

// Mode 0: the system parser reads what the program writes, and a two-digit
// year never becomes 19xx.
TEST(SystemDateParserTest, TwoDigitYearsStayInTheCurrentCenturyAndTextRoundTrips) {
    PinnedClock clock(2026, 6, 15);
    for (const char* name : {"en_US", "de_DE", "sv_SE", "en_GB"}) {
        PinnedLocale locale(name);
        // 1985 can come back as 1985 only if the written text carries the century, because a
        // two-digit year is read as 20xx.
        for (const QDate d : {QDate(2026, 3, 4), QDate(1985, 1, 5), QDate(2099, 12, 31), QDate(2010, 2, 1)}) {
            QDateTime back;
            // The time of 13:05 goes in and midnight must come out, since the date text holds no
            // time.
            const QString text = ModDataDoers::FRMDate(QDateTime(d, QTime(13, 5)));
            ASSERT_TRUE(ModDataDoers::parsedateb(text, back, false)) << name << " " << qPrintable(text);
            EXPECT_EQ(back, QDateTime(d, QTime(0, 0))) << name << " " << qPrintable(text);
        }
        // The probe answers with the number of the system parser's mode in each of the four
        // locales.
        EXPECT_EQ(DateHelper::probeDateFormatUsed(), 0) << name;
    }
    PinnedLocale us("en_US");
    QDateTime date;
    // Qt's default reading of a two-digit year would give 1925 here and 1999 for the next text.
    ASSERT_TRUE(ModDataDoers::parsedateb(QStringLiteral("1/5/25"), date, false));
    EXPECT_EQ(date, day(2025, 1, 5));
    ASSERT_TRUE(ModDataDoers::parsedateb(QStringLiteral("3/4/99"), date, false));
    EXPECT_EQ(date, day(2099, 3, 4));
    // Pinned while the American locale is still pinned. The newer pin is the one in effect, and
    // the two are released in reverse order.
    PinnedLocale de("de_DE");
    ASSERT_TRUE(ModDataDoers::parsedateb(QStringLiteral("04.03.26"), date, false));
    EXPECT_EQ(date, day(2026, 3, 4));
}

TEST(SystemDateParserTest, InsertYearRetriesWithTheCurrentYear) {
    PinnedClock clock(2026, 6, 15);
    PinnedLocale locale("en_US");
    QDateTime date;
    // The system parser wants a year. With the flag off the short text is refused; with it on, a
    // second attempt is made with the current year added to the text.
    EXPECT_FALSE(ModDataDoers::parsedateb(QStringLiteral("3/4"), date, false));
    ASSERT_TRUE(ModDataDoers::parsedateb(QStringLiteral("3/4"), date, true));
    EXPECT_EQ(date, day(2026, 3, 4));
    // The year is put at the end behind the separator found in the text. It isn't checked whether
    // the text already ends in one, so "4.3." gets a second dot, and a text without a separator
    // gets the bare digits.
    EXPECT_EQ(ModDataDoers::TryToInsertCurrentYear(QStringLiteral("3/4")), QStringLiteral("3/4/2026"));
    EXPECT_EQ(ModDataDoers::TryToInsertCurrentYear(QStringLiteral("3-4")), QStringLiteral("3-4-2026"));
    EXPECT_EQ(ModDataDoers::TryToInsertCurrentYear(QStringLiteral("4.3.")), QStringLiteral("4.3..2026"));
    EXPECT_EQ(ModDataDoers::TryToInsertCurrentYear(QStringLiteral("0304")), QStringLiteral("03042026"));
}

TEST(DateTextTest, StrippedDateTextAndComparisons) {
    // The time of 9:30 matters: falling back to "today" must yield midnight and not the present
    // moment.
    PinnedClock clock(2026, 6, 15, 9, 30);
    PinnedLocale locale("en_US");
    const QDateTime given(QDate(2026, 3, 5), QTime(8, 0));
    // A valid date wins over the text and loses its time of day.
    EXPECT_EQ(ModDataDoers::FRMstrippeddate(given, QString()), day(2026, 3, 5));
    EXPECT_EQ(given.time(), QTime(8, 0));
    // With a null date the text is parsed instead. If that fails or the text is empty, the result
    // is the current day, so the caller can't tell a fallback from a date that was really given.
    EXPECT_EQ(ModDataDoers::FRMstrippeddate(QDateTime(), QStringLiteral("3/4/2026")), day(2026, 3, 4));
    EXPECT_EQ(ModDataDoers::FRMstrippeddate(QDateTime(), QStringLiteral("no date")), day(2026, 6, 15));
    EXPECT_EQ(ModDataDoers::FRMstrippeddate(QDateTime(), QString()), day(2026, 6, 15));

    EXPECT_EQ(ModDataDoers::FRMDate(given), QStringLiteral("3/5/2026"));
    // A null moment is written as empty text. QString equality doesn't tell a null string from an
    // empty one, so these lines don't settle which of the two comes back.
    EXPECT_EQ(ModDataDoers::FRMDate(QDateTime()), QString());
    EXPECT_EQ(ModDataDoers::FRMDateTime(QDateTime()), QString());
    EXPECT_EQ(ModDataDoers::FRMDateTime(given), QStringLiteral("3/5/2026 at 8:00:00 AM"));

    const QDateTime later(QDate(2026, 3, 5), QTime(17, 0));
    // Asks whether the first argument is on or after the second, by calendar day alone: 8:00
    // counts as on or after 17:00 of the same day. A null on either side gives false.
    EXPECT_TRUE(ModDataDoers::DateIsOnOrAfter(given, later));
    EXPECT_TRUE(ModDataDoers::DateIsOnOrAfter(later, given));
    EXPECT_FALSE(ModDataDoers::DateIsOnOrAfter(day(2026, 3, 4), given));
    EXPECT_TRUE(ModDataDoers::DateIsOnOrAfter(day(2027, 1, 1), given));
    EXPECT_FALSE(ModDataDoers::DateIsOnOrAfter(QDateTime(), given));
    EXPECT_FALSE(ModDataDoers::DateIsOnOrAfter(given, QDateTime()));

    EXPECT_TRUE(ModDataDoers::IsSameDayAs(given, later));
    // Day and month agree but the year differs, so comparing the day of the year would not be
    // enough.
    EXPECT_FALSE(ModDataDoers::IsSameDayAs(given, day(2025, 3, 5)));
    EXPECT_FALSE(ModDataDoers::IsSameDayAs(given, QDateTime()));
    // The two arguments are not treated alike: a null second date gives false, a null first date
    // throws.
    EXPECT_THROW(ModDataDoers::IsSameDayAs(QDateTime(), given), NilObjectException);
}

TEST(DateHelperTest, CarryOverWeekdaysAndStoredText) {
    // Parts outside their range carry over instead of failing. Month 13 of 2025 is January 2026,
    // month 0 is the December before, and day 0 is the last day of the month before, which follows
    // leap years: 28 February in 2026, 29 in 2024.
    EXPECT_EQ(DateHelper::makeDate(2025, 13, 1), QDate(2026, 1, 1));
    EXPECT_EQ(DateHelper::makeDate(2026, 0, 15), QDate(2025, 12, 15));
    EXPECT_EQ(DateHelper::makeDate(2026, 3, 0), QDate(2026, 2, 28));
    EXPECT_EQ(DateHelper::makeDate(2024, 3, 0), QDate(2024, 2, 29));
    EXPECT_EQ(DateHelper::makeDate(2026, 1, 32), QDate(2026, 2, 1));
    // Month 0 is December 2025 and eleven months before that is January 2025. In the same way
    // month 25 lies 24 months after January 2026, in January 2028.
    EXPECT_EQ(DateHelper::makeDate(2026, -11, 1), QDate(2025, 1, 1));
    EXPECT_EQ(DateHelper::makeDate(2026, 25, 1), QDate(2028, 1, 1));
    // Two carries in a row: hour 24 moves to the next day, and 32 January moves on to 1 February.
    EXPECT_EQ(DateHelper::makeDateTime(2026, 1, 31, 24, 0, 0), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));

    // Sunday is 1 and Saturday 7. QDate's own method counts Monday as 1 and Sunday as 7, so the
    // two can't be exchanged.
    EXPECT_EQ(DateHelper::dayOfWeek(QDate(2026, 3, 1)), 1);  // a Sunday
    EXPECT_EQ(DateHelper::dayOfWeek(QDate(2026, 3, 7)), 7);  // a Saturday
    // The last whole second, the finest step the stored text can hold. A moment with milliseconds
    // after it would lie beyond this end.
    EXPECT_EQ(DateHelper::endOfDay(QDate(2026, 3, 7)), QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59)));

    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Fixed-width parts from year down to second make stored texts sort in order of time.
    EXPECT_EQ(DateHelper::toSqlText(moment), QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(DateHelper::fromSqlText(QStringLiteral("2026-03-04 05:06:07")), moment);
    // Text without a time is read as midnight of that day.
    EXPECT_EQ(DateHelper::fromSqlText(QStringLiteral("2026-03-04")), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_EQ(DateHelper::toSqlText(QDateTime()), QString());
}

// The stored form is read by hand; every text reads as the general parser
// reads it, and the parts agree with the moment.
TEST(DateHelperTest, StoredDatesReadAsTheParserReadsThem) {
    // The list mixes good texts with ones broken in a single place. A bad time doesn't spoil a
    // good date: "2026-03-04 25:00:00" reads as midnight of 4 March. A bad date such as 30
    // February makes the whole text invalid.
    const char* texts[] = {"2026-03-04 05:06:07", "2024-02-29 23:59:59", "2026-02-30 10:00:00", "2026-03-04 25:00:00",
                           "2026-13-01 00:00:00", "2026-03-04", "2026-03-04T05:06:07", "2026-3-04 05:06:07",
                           "0000-01-01 00:00:00", "abcd-ef-gh ij:kl:mn", "", "2026-03-04 05:06:07 "};
    for (const char* raw : texts) {
        const QString text = QString::fromLatin1(raw);
        // The reference reading has two steps: the full form first, then the first ten characters
        // as a date at midnight.
        QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!parsed.isValid())
            parsed = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        const QDateTime read = DateHelper::fromSqlText(text);
        EXPECT_EQ(read.isValid(), parsed.isValid()) << raw;
        // For an unreadable text only the invalidity has to agree, so the values are not compared.
        if (parsed.isValid()) {
            EXPECT_EQ(read, parsed) << raw;
        }
        QDate date;
        QTime time;
        // The returned bool stands for validity. Date and time are looked at only after true, so
        // callers can't count on them after false.
        EXPECT_EQ(DateHelper::sqlTextParts(text, date, time), parsed.isValid()) << raw;
        if (parsed.isValid()) {
            EXPECT_EQ(date, parsed.date()) << raw;
            EXPECT_EQ(time, parsed.time()) << raw;
        }
    }
}

}  // namespace
