// Random input through every parser: no crash, no hang, and a result whose
// shape holds. The seed is fixed, so a failure repeats.

#include "fuzz/FuzzTargets.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Bytes built from the pieces a parser looks for, so that random input
// reaches its deeper states instead of stopping at the first character.
QByteArray randomInput(QRandomGenerator& random, const QList<QByteArray>& pieces) {
    QByteArray out;
    // bounded leaves out its upper end, so an input has 1 to 79 parts.
    const int parts = random.bounded(1, 80);
    for (int i = 0; i < parts; ++i) {
        // About one part in four is noise, 1 to 11 bytes of any value; the rest are whole pieces
        // picked with equal chance, so a piece listed twice comes up twice as often.
        if (random.bounded(4) == 0) {
            const int n = random.bounded(1, 12);
            for (int j = 0; j < n; ++j)
                out += char(random.bounded(256));
        } else {
            out += pieces[random.bounded(int(pieces.size()))];
        }
    }
    return out;
}

constexpr int kRounds = 3000;

// A generator made from the seed alone gives the same inputs in the same order, so the seed and
// the printed round lead back to a failure, and the hex shows the bytes themselves. The target
// returns whether the result kept its shape. ASSERT_TRUE leaves this function at the first bad
// round, which is why it must return void.
void run(quint32 seed, const QList<QByteArray>& pieces, bool (*target)(const uint8_t*, size_t)) {
    QRandomGenerator random(seed);
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray input = randomInput(random, pieces);
        ASSERT_TRUE(target(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())))
            << "round " << round << ": " << input.toHex().constData();
    }
}

}  // namespace

TEST(ParserFuzz, IIF) {
    PinnedLocale locale("en_US");
    run(20250101,
        {"!TRNS", "!SPL", "!ENDTRNS", "!ACCNT", "!VEND", "!CUST", "TRNS", "SPL", "ENDTRNS", "ACCNT", "VEND", "EMP",
         "OTHERNAME", "\t", "\n", "\r", "\r\n", "DATE", "ACCNT", "AMOUNT", "MEMO", "NAME", "OBAMOUNT", "BADDR2",
         "FIRSTNAME", "\"", "-", "1,234.56", "$", "1e308", "x", "\xC3\xA9", "\xFF"},
        ImportFuzz::iif);
}

TEST(ParserFuzz, QIF) {
    PinnedLocale locale("de_DE");
    // The bytes E2 82 AC form a whole euro sign in UTF-8, while A3 alone is no valid sequence, so
    // the input mixes text that decodes with text that does not.
    run(20250102,
        {"!Type:Bank", "!Type:Cat", "!Account", "!type:class", "D", "T", "t", "$", "S", "E", "L", "M", "P", "^", "\n",
         "\r", "\t", "1/2'24", "-$12.50", "\xE2\x82\xAC", "\xA3", "99999999999999", "x", "[a:b]"},
        ImportFuzz::qif);
}

TEST(ParserFuzz, DelimitedText) {
    run(20250103, {",", ";", "\t", " ", "\"", "'", "\n", "\r\n", "x", "X", "ab", "\x01", "\xFE"},
        ImportFuzz::delimited);
}

TEST(ParserFuzz, DelimitedImportReadingAndSplitting) {
    PinnedLocale locale("en_US");
    run(20250106,
        {",", ";", "\t", " ", "|", "\"", "'", "\n", "\r", "\r\n", "x", "X", ",,", "\"a,b\"", "\xEF\xBB\xBF",
         "\xFF", "\x00"},
        ImportFuzz::delimitedImport);
}

TEST(ParserFuzz, PayPalHistory) {
    PinnedLocale locale("en_US");
    // 1e308 lies just under the largest double, so two of them added overflow to infinity.
    run(20250104,
        {"\t", "\n", "\r", "\r\n", " ", "Sep 30, 2010", "Feb 31, 2011", "Jan", "0", "-", ",", "$", "\xE2\x82\xAC",
         "\xC2\xA5", "20.00 USD", "-$0.88", "1e308", "99999999999999", "x", "\xFF"},
        ImportFuzz::paypal);
}

TEST(ParserFuzz, BraintreeStatement) {
    PinnedLocale locale("de_DE");
    run(20250105,
        {"\n", "\r", "\r\n", "01/15", "$100.00", "(2.50)", "0,00", "1.234,5", " ", "-", "9", "1e308",
         "99999999999999", "x", "\x00", "\xFF"},
        ImportFuzz::braintree);
}
