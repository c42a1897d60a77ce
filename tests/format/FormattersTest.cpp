/*
 * Pins the text that the money, rate, mask and month-name helpers write, the values the number
 * readers take from text, and where text is cut to fit a width. The parameterized cases run once
 * for each locale in the suite list, with expected text spelled the en_US way and translated by
 * local(); the other number cases pin a locale or pass one in. Writers and readers are also set
 * against each other, so a written amount has to come back as the same number. The trace trail and
 * the translated strings are shared by the whole process, so tests clear them around their own
 * checks.
 */
#include "format/Formatters.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include "app/AppCore.h"
#include "base/localizations.h"
#include "support/Pins.h"
#include "FormatTestPrinters.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The same cases under a "." locale and a "," locale: the expected text is
// written with "." and "," and translated into the locale's separators.
class MoneyTextTest : public ::testing::TestWithParam<const char*> {
protected:
    // The trail belongs to the AppCore singleton and outlives a test, so older entries must go
    // before a test looks at the last one.
    void SetUp() override { AppCore::instance().clearTraceTrail(); }
    // Built with the fixture, before SetUp, and destroyed with it, so the whole test body runs
    // under the parameter's locale.
    PinnedLocale locale{GetParam()};
    // "1,234.50" in the pinned locale's separators.
    static QString local(const char* text) {
        // Works character by character, so swapping "," and "." cannot undo itself: under de_DE
        // "1,234.50" becomes "1.234,50". Digits and the minus sign stay ASCII, so the expected
        // money text has ASCII digits even in locales with digits of their own.
        const QLocale l = UserLocale::get();
        QString out;
        for (const char c : QByteArray(text)) {
            if (c == ',')
                out += l.groupSeparator();
            else if (c == '.')
                out += l.decimalPoint();
            else
                out += QLatin1Char(c);
        }
        return out;
    }
};

// A zero whole part is not written, so 0.5 gives "$.50", and empty text counts as 0. The minus
// goes before the symbol, and an amount that rounds to zero loses it: -0.001 gives ".00". Just the
// first character of the symbol is used, so "US$" puts "U" in front. With keep set the text comes
// back untouched, without symbol, grouping or rounding.
TEST_P(MoneyTextTest, FormatmoneyTable) {
    const struct {
        const char* amount;
        bool keep;
        bool plus;
        const char* symbol;
        const char* expected;
    } cases[] = {
        {"1,234.5", false, false, "$", "$1,234.50"},   {"-1,234.5", false, false, "$", "-$1,234.50"},
        {"1234.5", false, true, "$", "+$1,234.50"},    {"-1234.5", false, true, "$", "-$1,234.50"},
        {"-1234.5", false, false, "", "-1,234.50"},    {"1234.5", false, false, "", "1,234.50"},
        {"0", false, false, "$", "$.00"},              {"", false, false, "$", "$.00"},
        {"0.5", false, false, "$", "$.50"},            {"1234.567", false, false, "$", "$1,234.57"},
        {"0.125", false, false, "", ".13"},           {"-0.125", false, false, "", "-.13"},
        {"-0.001", false, false, "", ".00"},          {"1234.5", false, false, "US$", "U1,234.50"},
        {"1234.5", false, false, "#", "#1,234.50"},    {"1234567890123.5", false, false, "", "1,234,567,890,123.50"},
        {"12.3456", true, false, "$", "12.3456"},
        // A third decimal rounds on the digits written, whatever double lies
        // nearest them.
        {"1.005", false, false, "", "1.01"},           {"-1.005", false, false, "", "-1.01"},
        {"2.675", false, false, "", "2.68"},           {"1000000.005", false, false, "", "1,000,000.01"},
        {"1.0049999", false, false, "", "1.00"},       {"9.995", false, false, "", "10.00"},
    };
    // The double nearest 1.005 lies slightly below it, so rounding that double to cents would give
    // 1.00. The table expects 1.01, which needs the typed digits themselves to be rounded.
    for (const auto& c : cases) {
        // Amount texts are typed in the user's locale too (kept as typed stays verbatim).
        const QString amount = c.keep ? QString::fromLatin1(c.amount) : local(c.amount);
        const QString expected = c.keep ? QString::fromLatin1(c.expected) : local(c.expected);
        EXPECT_EQ(Formatters::formatmoney(amount, c.keep, c.plus, QString::fromUtf8(c.symbol)), expected)
            << c.amount << " " << c.symbol;
    }
    // Looks at the newest entry alone, so no other call that leaves a trace may come between the
    // loop and this check.
    EXPECT_EQ(AppCore::instance().traceTrail().last(), QStringLiteral("0000778"));
}

TEST_P(MoneyTextTest, PlainAmountRateAndTrimmedTexts) {
    // Without the second argument cstb writes exactly two decimals. With it, two is the minimum
    // and fourteen the maximum: in 0.123456789012345678 the fifteenth decimal is 5, which lifts
    // the fourteenth from 4 to 5.
    EXPECT_EQ(ModDataDoers::cstb(1234.5), local("1,234.50"));
    EXPECT_EQ(ModDataDoers::cstb(-1234.5), local("-1,234.50"));
    EXPECT_EQ(ModDataDoers::cstb(0), local(".00"));
    EXPECT_EQ(ModDataDoers::cstb(1234.5, true), local("1,234.50"));
    EXPECT_EQ(ModDataDoers::cstb(0.123456789012345678, true), local(".12345678901235"));

    // The two flags pick the decimals. With just the last one set, up to two are written and none
    // are forced, so 12 stays "12". With just the middle one set, there are two to eight, so 1.1
    // gives "1.10" and 1234.123456789 ends in "12345679". With neither there are exactly two.
    EXPECT_EQ(ModDataDoers::FRMmoney(12, false, true), local("12"));
    EXPECT_EQ(ModDataDoers::FRMmoney(-3.5, false, true), local("-3.5"));
    EXPECT_EQ(ModDataDoers::FRMmoney(1234.567, false, true), local("1,234.57"));
    EXPECT_EQ(ModDataDoers::FRMmoney(1.1, true, false), local("1.10"));
    EXPECT_EQ(ModDataDoers::FRMmoney(1234.123456789, true, false), local("1,234.12345679"));
    EXPECT_EQ(ModDataDoers::FRMmoney(-1234.5, false, false), local("-1,234.50"));
    EXPECT_EQ(ModDataDoers::FRMmoney(0.5, false, false), local(".50"));

    // Time values get four decimals and no grouping, and like money they drop a zero before the
    // decimal point.
    EXPECT_EQ(Formatters::formattimevalue(local("1234.5")), local("1234.5000"));
    EXPECT_EQ(Formatters::formattimevalue(local("-0.25")), local("-.2500"));
    EXPECT_EQ(AppCore::instance().traceTrail().last(), QStringLiteral("0000779"));
    EXPECT_EQ(NumberMask::localDecimalSeparator(), UserLocale::get().decimalPoint());
}

// In the stored form the whole part and the fraction stand after markers of their own, so no
// locale separator is needed and a file reads the same everywhere. The fraction has two to eight
// digits and a zero whole part is left out: 0.25 has nothing between the markers, and -0.5 has
// just its sign there.
TEST_P(MoneyTextTest, LocaleFreeNumberTextIsTheSameEverywhere) {
    const struct {
        double number;
        const char* text;
    } cases[] = {
        {1234.5, "stdbl/\\1234/\\50"},    {2, "stdbl/\\2/\\00"},
        {0.25, "stdbl/\\/\\25"},          {-0.5, "stdbl/\\-/\\50"},
        {-1234.5, "stdbl/\\-1234/\\50"},  {1.123456789, "stdbl/\\1/\\12345679"},
        {1234567.1, "stdbl/\\1234567/\\10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModDataDoers::FRMtostdblfromdouble(c.number), QString::fromLatin1(c.text)) << c.number;
        // Eight decimals are stored, so 1.123456789 comes back as 1.12345679. The other numbers in
        // the table fit and come back as they were.
        EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(QString::fromLatin1(c.text)),
                         c.number == 1.123456789 ? 1.12345679 : c.number);
    }
    // The prefix is recognised in capitals too.
    EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(QStringLiteral("STDBL/\\3/\\25")), 3.25);
    // Plain rates as the settings window and older files write them.
    EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(QStringLiteral("1.00")), 1);
    // A rate without the prefix may use the locale's decimal point as well as ".". Under de_DE
    // both "1.00" and "1,10" have to read as rates, so a "." may not simply be dropped as a group
    // separator, which would turn "1.00" into 100.
    EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(local("1.10")), 1.1);
    EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(QStringLiteral("1")), 1);
    // Empty and unreadable text both give 0 here, with nothing to tell them apart from a stored
    // zero. The LocaleNumber readers report that difference.
    EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(QString()), 0);
    EXPECT_DOUBLE_EQ(ModDataDoers::FRMtodoublefromstdbl(QStringLiteral("abc")), 0);
}

// readWritten is the lenient reader: it returns the number the text starts with, and the flag says
// whether the whole text was that number. "12.5abc" gives 12.5 with false, "$12" starts with no
// number and gives 0 with false, and empty text is a valid 0.
TEST_P(MoneyTextTest, LocaleNumberReading) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(local("1,234.5"), &ok), 1234.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(local("-.5"), &ok), -0.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(QString(), &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(local("12.5abc"), &ok), 12.5);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(QStringLiteral("$12"), &ok), 0);
    EXPECT_FALSE(ok);
    // Common number parsers accept "inf" as infinity. Here it has to count as text, so that no
    // infinite amount gets into a sum.
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(QStringLiteral("inf"), &ok), 0);
    EXPECT_FALSE(ok);
}

// A typed whole number or amount is its value or the reason it has none:
// never cut, never 0 in place of what does not read.
TEST(LocaleNumberTest, AWholeNumberOrAnAmountReadsOrSaysWhyNot) {
    PinnedLocale german("de_DE");
    using P = LocaleNumber::Problem;
    // Under de_DE "." groups and "," starts the decimals. "12,0" is whole because its fraction is
    // zero, while "12,7" is refused and not cut to 12. The limit applies to the size without the
    // sign, so -100 fails against 99. 9.007.199.254.740.992 is one above the default limit, and
    // 400 nines, more than a double can hold, must still be too large and not unreadable.
    const struct {
        QString text;
        qint64 largest;
        P problem;
        qint64 value;
    } wholes[] = {
        {"1.234", LocaleNumber::kLargestWhole, P::None, 1234},
        {"-3", LocaleNumber::kLargestWhole, P::None, -3},
        {"12,7", LocaleNumber::kLargestWhole, P::NotWhole, 0},
        {"12,0", LocaleNumber::kLargestWhole, P::None, 12},
        {"100", 99, P::TooLarge, 0},
        {"-100", 99, P::TooLarge, 0},
        {"9.007.199.254.740.992", LocaleNumber::kLargestWhole, P::TooLarge, 0},
        {QString(400, QLatin1Char('9')), LocaleNumber::kLargestWhole, P::TooLarge, 0},
        {"12 Stück", LocaleNumber::kLargestWhole, P::Unreadable, 0},
        {"", LocaleNumber::kLargestWhole, P::None, 0},
    };
    for (const auto& c : wholes) {
        // A refused text has the value 0, so callers must look at the problem before they use the
        // value. Empty text is a 0 without a problem.
        const LocaleNumber::WholeReading read = LocaleNumber::readWhole(c.text, c.largest);
        EXPECT_EQ(read.problem, c.problem) << c.text.left(30).toStdString();
        EXPECT_EQ(read.value, c.value) << c.text.left(30).toStdString();
        // The same through a reader made once for a whole file.
        EXPECT_EQ(LocaleNumber::readWhole(c.text, LocaleNumber::Reader(QLocale("de_DE")), c.largest).problem,
                  c.problem)
            << c.text.left(30).toStdString();
    }
    const struct {
        QString text;
        P problem;
        double value;
    } amounts[] = {
        {"1.234,56", P::None, 1234.56},
        {"-999.999.999.999,99", P::None, -999999999999.99},
        {"1.000.000.000.000", P::TooLarge, 0},
        {QString(30, QLatin1Char('9')), P::TooLarge, 0},
        {"viel", P::Unreadable, 0},
        // Kept to the cent by the digits typed, the bound held by what is kept.
        {"1,005", P::None, 1.01},
        {"-2,675", P::None, -2.68},
        {"1.000.000,005", P::None, 1000000.01},
        {"0,0049", P::None, 0},
        {"999.999.999.999,994", P::None, 999999999999.99},
        {"999.999.999.999,995", P::TooLarge, 0},
    };
    for (const auto& c : amounts) {
        const LocaleNumber::AmountReading read = LocaleNumber::readBounded(c.text, LocaleNumber::kLargestAmount);
        EXPECT_EQ(read.problem, c.problem) << c.text.toStdString();
        // Compared exactly, not within a tolerance, so the rounded amount must be the very double
        // that its two-decimal text stands for.
        EXPECT_EQ(read.value, c.value) << c.text.toStdString();
    }
}

// What a user types is wholly a number or none: never its leading number,
// never an exponent, never a grouping the locale does not write.
TEST(LocaleNumberTest, TypedTextIsWhollyANumberOrRefused) {
    using P = LocaleNumber::Problem;
    // The value column holds the typed number, and a reading that is refused is expected to give 0
    // instead. "1,5" is refused under en_US because a group needs three digits, yet under de_DE it
    // is 1.5. The rate range includes its lower end, so 0.000001 passes while 0 and -3 are too
    // small.
    const struct {
        const char* locale;
        QString text;
        P amount;  // as readBounded answers
        P rate;    // as readInRange from 0.000001 to 1,000,000,000 answers
        double value;
    } cases[] = {
        {"en_US", "1,5", P::Unreadable, P::Unreadable, 0},
        {"en_US", "12abc", P::Unreadable, P::Unreadable, 0},
        {"en_US", "abc", P::Unreadable, P::Unreadable, 0},
        {"en_US", "1e5", P::Unreadable, P::Unreadable, 0},
        {"en_US", "1E30", P::Unreadable, P::Unreadable, 0},
        {"en_US", QString(30, QLatin1Char('9')), P::TooLarge, P::TooLarge, 0},
        {"en_US", QString(400, QLatin1Char('7')), P::TooLarge, P::TooLarge, 0},
        {"en_US", "-3", P::None, P::TooSmall, -3},
        {"en_US", "0", P::None, P::TooSmall, 0},
        {"en_US", "1,234.5", P::None, P::None, 1234.5},
        {"en_US", "0.000001", P::None, P::None, 0.000001},
        {"en_US", "1000000001", P::None, P::TooLarge, 1000000001},
        {"de_DE", "1.5", P::Unreadable, P::Unreadable, 0},
        {"de_DE", "1,5", P::None, P::None, 1.5},
    };
    for (const auto& c : cases) {
        // Pinned anew for each case, because the readers below are given no locale and use the
        // user's.
        PinnedLocale pinned(c.locale);
        const LocaleNumber::AmountReading amount = LocaleNumber::readBounded(c.text, LocaleNumber::kLargestAmount);
        EXPECT_EQ(amount.problem, c.amount) << c.locale << " " << c.text.left(30).toStdString();
        // An amount is kept to the cent (no case here ends in a half), a rate as typed.
        EXPECT_DOUBLE_EQ(amount.value, c.amount == P::None ? std::round(c.value * 100) / 100 : 0)
            << c.text.left(30).toStdString();
        // The same text can pass as an amount and fail as a rate: 1000000001 is a fine amount but
        // lies above 1e9. 0.000001 passes both, though the amount keeps 0 of it after rounding to
        // the cent.
        const LocaleNumber::AmountReading rate = LocaleNumber::readInRange(c.text, 0.000001, 1e9);
        EXPECT_EQ(rate.problem, c.rate) << c.locale << " " << c.text.left(30).toStdString();
        EXPECT_DOUBLE_EQ(rate.value, c.rate == P::None ? c.value : 0) << c.text.left(30).toStdString();
        // A text reads as a whole number exactly where it reads as an amount and its value has no
        // fraction: "1,234.5" is an amount but not whole. The cast needs each value in the table
        // to fit an int, as 1000000001 still does.
        EXPECT_EQ(LocaleNumber::readWhole(c.text).problem == P::None, c.amount == P::None && c.value == int(c.value))
            << c.locale << " " << c.text.left(30).toStdString();
    }
    PinnedLocale english("en_US");
    // The typed text is quoted as it stands, while the limits are written out for the user.
    // 0.000001 has to appear in plain decimals, not as 1e-06.
    EXPECT_EQ(LocaleNumber::refusalMessage(P::TooSmall, "0", 0.000001, 1e9),
              "The number 0 is too small. A number here must be at least 0.000001.");
    EXPECT_EQ(LocaleNumber::rangeFieldTakes("The exchange rate", 0.000001, 1e9),
              "The exchange rate takes a number from 0.000001 to 1,000,000,000.");
}

TEST(LocaleNumberTest, TheTooLargeMessageNamesTheNumberAndTheLargest) {
    PinnedLocale english("en_US");
    // The message function does not judge the number: 123 is far below the limit and is still
    // reported. It does trim the blanks around the typed text.
    EXPECT_EQ(LocaleNumber::tooLargeMessage(QStringLiteral(" 123 ")),
              QStringLiteral("The number 123 is too large. A number here can be at most 9,007,199,254,740,991."));
    // A pasted text of 500 digits has to be shortened inside the message, but the limit at its end
    // must survive, since that is what the user needs.
    const QString shown = LocaleNumber::tooLargeMessage(QString(500, QLatin1Char('9')), 99);
    EXPECT_LT(shown.size(), 150);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("at most 99.")));
}

// The double nearest 100.1 is about 100.0999999999999943, which at fourteen decimals would show as
// 100.09999999999999. The expected "100.10" requires that such tails are rounded away before the
// decimals are counted. The sum 0.1 + 0.2 likewise has to show as ".30".
TEST_P(MoneyTextTest, MoreDecimalsRoundAtTheLastPlace) {
    const struct {
        double number;
        const char* expected;
    } cases[] = {
        {40, "40.00"},
        {100.1, "100.10"},
        {1234.56, "1,234.56"},
        {-100.1, "-100.10"},
        {0.1 + 0.2, ".30"},
        {100.1 + 0.2, "100.30"},
        {999999.995, "999,999.995"},
        {1234567.123456789, "1,234,567.123456789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModDataDoers::cstb(c.number, true), local(c.expected)) << c.number;
    // The rate form rounds at its own last place in the same way.
    EXPECT_EQ(ModDataDoers::FRMmoney(100000000.1, true, false), local("100,000,000.10"));
}

// Every money text the program writes reads back as its amount, and a money
// text rewritten is unchanged; so is the locale's own way of writing it
// (its grouping, its digits).
TEST_P(MoneyTextTest, MoneyTextKeepsItsValue) {
    // The sizes are picked where groupings differ: 1000 and 1234.5 for locales that leave four
    // digits ungrouped, 150000 and 1234567.89 for those that write lakhs. The last one lies above
    // kLargestAmount and is there for the readers without a limit.
    const double amounts[] = {1234.5,  -1234.5,   150000,       1234567.89, -98765432.1,
                              0.5,     999.99,    1000,         12345,      1234567890123.5};
    const QLocale l = UserLocale::get();
    for (const double amount : amounts) {
        const QString text = ModDataDoers::cstb(amount);
        bool ok = false;
        EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(text, &ok), amount) << text.toStdString();
        EXPECT_TRUE(ok) << text.toStdString();
        EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(ModDataDoers::cstb(amount, true)), amount);
        // Reformatting finished money text must change nothing, so an amount can pass through
        // formatmoney again and again without drifting.
        EXPECT_EQ(Formatters::formatmoney(text, false, false, QString()), text);
        EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(ModDataDoers::FRMmoney(amount, false, false)), amount);
        EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(ModDataDoers::FRMmoney(amount, false, true)), amount);

        // The locale's own text can differ from the masks' text in grouping and digits, as
        // "1,50,000.00" and "150,000.00" do under en_IN. Both must read as the same amount, and
        // formatmoney turns the first into the second.
        const QString own = l.toString(amount, 'f', 2);
        EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(own, &ok), amount) << own.toStdString();
        EXPECT_TRUE(ok) << own.toStdString();
        EXPECT_EQ(Formatters::formatmoney(own, false, false, QString()), text) << own.toStdString();
        // Typed as the locale or the masks write it, an amount the program
        // takes reads as itself.
        for (const QString& typed : {own, text}) {
            // Both texts spell the same amount, so once it is over the limit there is nothing left
            // to try and the inner loop ends.
            if (std::fabs(amount) > LocaleNumber::kLargestAmount)
                break;
            const LocaleNumber::AmountReading read = LocaleNumber::readBounded(typed, LocaleNumber::kLargestAmount);
            EXPECT_TRUE(read.ok()) << typed.toStdString();
            EXPECT_DOUBLE_EQ(read.value, amount) << typed.toStdString();
        }
    }
}

// The reader made once for a file reads every text as the full reading does,
// the plain texts it takes a short way included.
TEST_P(MoneyTextTest, ReaderReadsAsReadDoes) {
    const QLocale l = UserLocale::get();
    const LocaleNumber::Reader reader(l);
    // Mixes plain numbers with signs, blanks and separators in odd places. The two long numbers
    // have more digits than a double keeps, which is where adding up digit by digit could end on a
    // neighbouring value.
    QStringList texts = {"0",   "-0",    "12",     "-12",      "1234.56", "1234,56", "1.234", "1,234",
                         "0012.50", "-.5", "12.", ".",      "-",        "--5",     "1e5",     " 12 ",
                         "12.5abc", "$12", "1.2.3", "99999999999999999999", "123456789.123456789",
                         "-5.", "5-",  ""};
    texts << local("1234.5") << local("-1,234.5") << l.toString(-98765.4321, 'f', 4) << l.toString(1234567.0, 'f', 2);
    for (const QString& text : std::as_const(texts)) {
        bool fullOk = false, readerOk = false;
        const double full = LocaleNumber::readWritten(text, l, &fullOk);
        const double quick = reader.read(text, &readerOk);
        // Exact equality on purpose: the quick way may not differ from the full one even in the
        // last bit.
        EXPECT_EQ(quick, full) << text.toStdString();
        // -0.0 equals 0.0 in a comparison, so the sign needs a check of its own for texts such as
        // "-0".
        EXPECT_EQ(std::signbit(quick), std::signbit(full)) << text.toStdString();
        EXPECT_EQ(readerOk, fullOk) << text.toStdString();
    }
}

// Groupings other than by threes, separators other than "," and ".",
// digits other than ASCII, and separators as people type them.
INSTANTIATE_TEST_SUITE_P(Locales, MoneyTextTest,
                         ::testing::Values("en_US", "de_DE", "es_ES", "pl_PL", "pt_PT", "sq_AL", "be_BY", "en_IN",
                                           "hi_IN", "bn_IN", "fr_FR", "de_CH", "sv_SE", "ar_EG"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// In rows marked false the value is the longest start that is a number: "1,2345.5" gives 1234
// because the group is complete before the 5, "1,23" gives 1 because its group is too short, and
// "1,50,000,0" gives 150000. Text is accepted both in the masks' groups of three and in the
// locale's own grouping, whichever of the two wrote it.
TEST(LocaleNumberTest, ReadsTheMasksGroupingAndTheLocalesOwn) {
    const struct {
        const char* locale;
        const char* text;  // UTF-8
        double value;
        bool whole;
    } cases[] = {
        // Four-digit numbers the locale leaves ungrouped.
        {"es_ES", "1.234,50", 1234.5, true},
        {"es_ES", "1234,50", 1234.5, true},
        {"es_ES", "-1.234.567,5", -1234567.5, true},
        {"es_ES", "1.234,5 \u20AC", 1234.5, false},
        {"pl_PL", "1\u00A0234,50", 1234.5, true},
        {"pl_PL", "1 234,50", 1234.5, true},
        {"pt_PT", "-1\u00A0234", -1234, true},
        // Lakhs and crores.
        {"en_IN", "150,000.00", 150000, true},
        {"en_IN", "1,50,000.00", 150000, true},
        {"en_IN", "1,234,567.5", 1234567.5, true},
        {"en_IN", "12,34,567.5", 1234567.5, true},
        {"en_IN", "1,50,000.00 due", 150000, false},
        {"en_IN", "1,50,000,0", 150000, false},
        {"bn_IN", "\u09E7,\u09EB\u09E6,\u09E6\u09E6\u09E6.\u09E6\u09E6", 150000, true},
        {"bn_IN", "150,000.00", 150000, true},
        // Separators people type for the ones written.
        {"fr_FR", "1\u202F234,50", 1234.5, true},
        {"fr_FR", "1 234 567,5", 1234567.5, true},
        {"de_CH", "1\u2019234.50", 1234.5, true},
        {"de_CH", "1'234.50", 1234.5, true},
        {"sv_SE", "\u22121\u00A0234,50", -1234.5, true},
        {"sv_SE", "-1 234,50", -1234.5, true},
        {"ar_EG", "1\u066C234\u066B50", 1234.5, true},
        {"ar_EG", "-1\u066C234\u066B50", -1234.5, true},
        {"ar_EG", "\u0661\u066C\u0662\u0663\u0664\u066B\u0665", 1234.5, true},
        // A grouping neither writes is not one number.
        {"en_US", "1,23", 1, false},
        {"en_US", "1,2345.5", 1234, false},
        {"de_DE", "1.5", 1, false},
        {"en_US", "1,234.", 1234, true},
        {"en_US", "+1,234", 1234, true},
        {"en_US", "-", 0, false},
        {"en_US", ",5", 0, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Starts as the opposite of what is expected, so a reader that never sets the flag fails
        // the row.
        bool ok = !c.whole;
        EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(text, QLocale(QString::fromLatin1(c.locale)), &ok), c.value)
            << c.locale << " " << c.text;
        EXPECT_EQ(ok, c.whole) << c.locale << " " << c.text;
    }
}

// Money text in every locale Qt knows, written by the masks and the locale
// alike, reads back as its amount.
TEST(LocaleNumberTest, MoneyTextReadsBackInEveryLocale) {
    const double amounts[] = {1234.5, -1234.5, 150000, 12345678.91, 0.5, 1000};
    QStringList failures;
    for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        // cstb, formatmoney and the reader take the user's locale while toString uses l, so both
        // have to be the same locale for the comparison to mean anything.
        PinnedLocale pinned(l);
        for (const double amount : amounts) {
            const QString written[] = {ModDataDoers::cstb(amount), ModDataDoers::cstb(amount, true),
                                       Formatters::formatmoney(ModDataDoers::cstb(amount), false, false, QString()),
                                       l.toString(amount, 'f', 2)};
            for (const QString& text : written) {
                bool ok = false;
                // Failures are collected and reported once at the end. An expectation for each
                // text could bury the cause under thousands of lines, as one slip may hit many
                // locales.
                if (LocaleNumber::readWritten(text, &ok) != amount || !ok)
                    failures << l.name() + QStringLiteral(": ") + text;
            }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts, such as "
                                    << failures.mid(0, 10).join(QStringLiteral(" | ")).toStdString();
}

// "#" shows a digit where there is one and "0" pads, while the decimal point is written even with
// nothing after it: 12 in "#.##" gives "12.". A "+" in the mask shows either sign, and a negative
// number gets its minus without being asked. A backslash makes the next character literal. The
// mask is given a double, not typed digits, so 1.005 gives 1.00 here where formatmoney gives 1.01.
// Halves round away from zero.
TEST(NumberMaskTest, MaskCharacters) {
    const QLocale us(QStringLiteral("en_US"));
    const struct {
        double number;
        const char* mask;
        const char* expected;
    } cases[] = {
        {12, "#.##", "12."},         {0, "000000000.00", "000000000.00"}, {1234.567, "000000000.00", "000001234.57"},
        {5, "+#", "+5"},             {-5, "+#", "-5"},                    {-5, "#", "-5"},
        {5, "\\#0", "#5"},           {1000, "#,###.00", "1,000.00"},      {123456789, "#", "123456789"},
        {1.005, "#.00", "1.00"},     {2.5, "#", "3"},                     {-2.5, "-#", "-3"},
        {7, "-# units", "7 units"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberMask(QString::fromLatin1(c.mask)).format(c.number, us), QString::fromLatin1(c.expected))
            << c.mask << " " << c.number;
}

TEST(FormattersTest, RemoveCurrencyInfoAndMonthNames) {
    // The text is changed in place. Dollar, pound and euro signs go wherever they stand, even
    // between digits, while commas, blanks and the yen sign stay.
    QString text = QStringLiteral("$1,2$3 \u00A34 \u20AC5 \u00A5");
    Formatters::RemoveCurrencyInfo(text);
    EXPECT_EQ(text, QStringLiteral("1,23 4 5 \u00A5"));

    // This test has no fixture to clear the trail for it.
    AppCore::instance().clearTraceTrail();
    EXPECT_EQ(Formatters::getmonthtext(1, false), QStringLiteral("January"));
    EXPECT_EQ(Formatters::getmonthtext(9, true), QStringLiteral("Sep"));
    EXPECT_EQ(Formatters::getmonthtext(5, true), QStringLiteral("May"));
    EXPECT_EQ(Formatters::getmonthtext(5, false), QStringLiteral("May"));
    EXPECT_EQ(Formatters::getmonthtext(12, false), QStringLiteral("December"));
    // A month outside 1 to 12 gives empty text and is not wrapped round or moved to the nearest
    // month.
    EXPECT_EQ(Formatters::getmonthtext(0, false), QString());
    EXPECT_EQ(Formatters::getmonthtext(13, true), QString());
    EXPECT_EQ(AppCore::instance().traceTrail().last(), QStringLiteral("0000781"));

    // Month names are looked up by their English text, so a translation for "March" changes what
    // month 3 returns.
    localizations::setlocalstrings({{QStringLiteral("March"), QStringLiteral("M\u00E4rz")}});
    EXPECT_EQ(Formatters::getmonthtext(3, false), QStringLiteral("M\u00E4rz"));
    // The translations are shared by the process. Left in place they would change the month names
    // for tests that run later.
    localizations::clearlocalstrings();
}

TEST(FormattersTest, StringThatFitsShortensAndAlwaysEnds) {
    // Letters are 10 wide, dots 1: "ABCDEFGHIJ" is 100, "ABCDEFG..." 73.
    const auto measure = [](const QString& s) {
        double w = 0;
        for (QChar c : s)
            w += c == QLatin1Char('.') ? 1 : 10;
        return w;
    };
    const QString text = QStringLiteral("ABCDEFGHIJ");
    // One letter more, "ABCDEFGH...", would be 83 wide and no longer fit into 80.
    EXPECT_EQ(Formatters::getstringthatfits(measure, 80, text, false), QStringLiteral("ABCDEFG..."));
    EXPECT_EQ(Formatters::getstringthatfits(measure, 80, text, true), QStringLiteral("...DEFGHIJ"));
    // The text must be narrower than the room, not equal to it. At 101 the 100 wide text stays
    // whole, at 100 it is cut to 93.
    EXPECT_EQ(Formatters::getstringthatfits(measure, 101, text, false), text);
    EXPECT_EQ(Formatters::getstringthatfits(measure, 100, text, false), QStringLiteral("ABCDEFGHI..."));
    // The three dots alone are 3 wide, so they are the last resort at 4. At 3 and below not even
    // they fit and the result is empty.
    EXPECT_EQ(Formatters::getstringthatfits(measure, 4, text, false), QStringLiteral("..."));
    for (int width : {3, 0, -5})
        EXPECT_EQ(Formatters::getstringthatfits(measure, width, text, true), QString()) << width;
    EXPECT_EQ(Formatters::getstringthatfits(measure, 0, QString(), false), QString());

    // Without a painter there is nothing to measure with, so the text comes back uncut even for a
    // width of 0.
    EXPECT_EQ(Formatters::getstringthatfits(static_cast<QPainter*>(nullptr), 0, text, false), text);
    // A painter needs a device to draw on, and the image's pixels are never looked at. It is
    // declared first so that it outlives the painter.
    QImage image(200, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("Sans"), 12));
    // Letter widths depend on the installed font, so the exact cut cannot be named here, just that
    // the result ends in dots and is narrower than the room.
    const QString fitted = Formatters::getstringthatfits(&painter, 60, QStringLiteral("A rather long account name"), false);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LT(QFontMetricsF(painter.font()).horizontalAdvance(fitted), 60);
    EXPECT_EQ(Formatters::getstringthatfits(&painter, 0, QStringLiteral("x"), false), QString());
}

TEST(FormattersTest, StringThatFitsMeasuresALongTextAFewTimesForTheSameCut) {
    // Letters are 10 wide, dots 1. The cut is the one found by dropping one
    // character at a time, at every width and from either end, while a text
    // of thousands of characters is never measured whole: only shortenings
    // about as wide as the room.
    qsizetype calls = 0;
    qsizetype measured = 0;
    const auto measure = [&](const QString& s) {
        ++calls;
        measured += s.size();
        double w = 0;
        for (QChar c : s)
            w += c == QLatin1Char('.') ? 1 : 10;
        return w;
    };
    // The plain reference: drops one character at a time and returns the first candidate narrower
    // than the room. Its last try is the dots alone, and after that the answer is empty.
    const auto oneByOne = [&measure](int width, const QString& text, bool keepEnd) {
        for (qsizetype removed = 0; removed <= text.size(); ++removed) {
            const qsizetype kept = text.size() - removed;
            const QString candidate = removed == 0 ? text
                                      : keepEnd    ? QStringLiteral("...") + text.right(kept)
                                                   : text.left(kept) + QStringLiteral("...");
            if (width > measure(candidate))
                return candidate;
        }
        return QString();
    };
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
    // The 21 letters are 210 wide, so widths from -1 to 230 cover no room, dots alone, a cut at
    // each letter and the whole text.
    for (const bool keepEnd : {false, true})
        for (int width = -1; width <= 230; ++width)
            EXPECT_EQ(Formatters::getstringthatfits(measure, width, text, keepEnd), oneByOne(width, text, keepEnd))
                << width << " " << keepEnd;

    QString pasted;
    for (int i = 0; i < 3000; ++i)
        pasted += QChar(u'a' + i % 26);
    for (const bool keepEnd : {false, true}) {
        // The comparison above ran through the same lambda and raised both counters, so they start
        // again for each direction.
        calls = 0;
        measured = 0;
        const QString fitted = Formatters::getstringthatfits(measure, 300, pasted, keepEnd);
        // 29 letters and the dots are 293 wide and fit into 300, while 30 letters would make 303.
        EXPECT_EQ(fitted, keepEnd ? QStringLiteral("...") + pasted.right(29) : pasted.left(29) + QStringLiteral("..."));
        // Halving 3000 possible cuts takes about twelve steps, so 15 calls leave a little slack,
        // whereas dropping one character at a time would take thousands.
        EXPECT_LE(calls, 15);
        // The call count alone would still allow measuring texts of 1500 characters. A total of
        // 960 characters forces the search to start near the cut.
        EXPECT_LE(measured, 15 * 64);
    }
}

}  // namespace
