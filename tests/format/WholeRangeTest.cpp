/*
 * Reads typed whole numbers against a smallest and a largest value and checks the outcome in three
 * parts: the kind of problem, the value and the message shown to the user. The message is built
 * from the problem, the typed text and the range, so it must be given the same range the reading
 * used.
 */
#include "format/WholeRange.h"
#include "base/localizations.h"
#include "support/Pins.h"
#include <gtest/gtest.h>

namespace {

// A whole number with a smallest value as well as a largest: the value, or
// the bound it passed named in the refusal, whichever way it is typed.
TEST(WholeRangeTest, ANumberOutsideTheRangeIsRefusedNamingTheBoundItPassed) {
    PinnedLocale english("en_US");
    localizations::clearlocalstrings();
    using P = LocaleNumber::Problem;
    // Both ends belong to the range. The second range begins at 0, which changes what an empty
    // field means, and ends at 2^53 - 1, up to which a double holds each whole number exactly.
    const LocaleNumber::WholeRange counts{1, 999};
    const LocaleNumber::WholeRange checks{0, LocaleNumber::kLargestWhole};
    // Empty text is 0 where the range begins at 0, but is refused where it begins at 1. Thirty
    // nines don't fit into 64 bits, yet they are reported as too large, or too small with a minus,
    // and not as unreadable. The message quotes the text as typed, so "1,000" keeps its comma.
    const struct {
        QString text;
        LocaleNumber::WholeRange range;
        P problem;
        qint64 value;
        QString message;
    } cases[] = {
        {"1", counts, P::None, 1, ""},
        {"999", counts, P::None, 999, ""},
        {"0", counts, P::TooSmall, 0, "The number 0 is too small. A number here must be at least 1."},
        {"-3", counts, P::TooSmall, 0, "The number -3 is too small. A number here must be at least 1."},
        {"1,000", counts, P::TooLarge, 0, "The number 1,000 is too large. A number here can be at most 999."},
        {"", counts, P::Unreadable, 0, "A number is needed here."},
        {"1.5", counts, P::NotWhole, 0, "The number 1.5 is not a whole number."},
        {"", checks, P::None, 0, ""},
        {"-5", checks, P::TooSmall, 0, "The number -5 is too small. A number here must be at least 0."},
        {"-" + QString(30, QLatin1Char('9')), checks, P::TooSmall, 0,
         "The number -" + QString(30, QLatin1Char('9')) + " is too small. A number here must be at least 0."},
        {QString(30, QLatin1Char('9')), checks, P::TooLarge, 0,
         "The number " + QString(30, QLatin1Char('9')) +
             " is too large. A number here can be at most 9,007,199,254,740,991."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const LocaleNumber::WholeReading read = LocaleNumber::readWholeIn(c.text, c.range);
        EXPECT_EQ(read.problem, c.problem);
        // A refused text yields 0, which can also be a good value, so callers must look at the
        // problem first.
        EXPECT_EQ(read.value, c.value);
        // The same through a reader made once for a whole file.
        EXPECT_EQ(LocaleNumber::readWholeIn(c.text, LocaleNumber::Reader(QLocale("en_US")), c.range).problem,
                  c.problem);
        // Accepted texts have no message to compare; their entry in the table is left empty.
        if (!read.ok()) {
            EXPECT_EQ(LocaleNumber::refusalMessage(read.problem, c.text, c.range), c.message);
        }
    }
    // The hint for a field is built from the same range, so it names the bounds the reading
    // applies.
    EXPECT_EQ(LocaleNumber::wholeFieldTakes(QStringLiteral("The count"), counts),
              QStringLiteral("The count takes a whole number from 1 to 999."));
}

}  // namespace
