// Random input through every parser: no crash, no hang, and a result whose
// shape holds. The seed is fixed, so a failure repeats.

#include "import/DelimitedText.h"
#include "import/IIFImport.h"
#include "import/QIFImport.h"
#include "import/ImportText.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Text built from the pieces the parsers look for, so that random input
// reaches their deeper states instead of stopping at the first character.
QByteArray randomInput(QRandomGenerator& random, const QList<QByteArray>& pieces) {
    QByteArray out;
    const int parts = random.bounded(1, 80);
    for (int i = 0; i < parts; ++i) {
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

constexpr int kRounds = 1500;

}  // namespace

TEST(ParserFuzz, IIF) {
    PinnedLocale locale("en_US");
    QRandomGenerator random(20250101);
    const QList<QByteArray> pieces = {"!TRNS", "!SPL", "!ENDTRNS", "!ACCNT", "!VEND", "!CUST", "TRNS", "SPL",
                                      "ENDTRNS", "ACCNT", "VEND", "EMP", "OTHERNAME", "\t", "\n", "\r", "\r\n",
                                      "DATE", "ACCNT", "AMOUNT", "MEMO", "NAME", "OBAMOUNT", "BADDR2", "FIRSTNAME",
                                      "\"", "-", "1,234.56", "$", "1e308", "x", "", "\xC3\xA9", "\xFF"};
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray bytes = randomInput(random, pieces);
        QStringList lines;
        ImportText::Problem problem;
        if (!ImportText::splitLines(ImportText::decode(bytes), lines, problem))
            continue;
        for (IIF::Mode mode : {IIF::Mode::Transactions, IIF::Mode::Accounts, IIF::Mode::People}) {
            IIF::Parsed parsed;
            ImportText::Problem p;
            if (!IIF::parse(lines, mode, parsed, p)) {
                EXPECT_GE(p.line, 1);
                EXPECT_LE(p.line, lines.size());
                continue;
            }
            for (const IIF::Group& g : parsed.groups)
                for (const IIF::Split& s : g.splits)
                    EXPECT_LE(std::fabs(s.amount), ImportText::kMaxAmount);
        }
    }
}

TEST(ParserFuzz, QIF) {
    PinnedLocale locale("de_DE");
    QRandomGenerator random(20250102);
    const QList<QByteArray> pieces = {"!Type:Bank", "!Type:Cat", "!Account", "!type:class", "D", "T", "t", "$",
                                      "S", "E", "L", "M", "P", "^", "\n", "\r", "\t", "1/2'24", "-$12.50",
                                      "\xE2\x82\xAC", "\xA3", "99999999999999", "x", "[a:b]"};
    for (int round = 0; round < kRounds; ++round) {
        QStringList lines;
        ImportText::Problem problem;
        if (!ImportText::splitLines(ImportText::decode(randomInput(random, pieces)), lines, problem))
            continue;
        QVector<QIF::Record> records;
        if (!QIF::parse(lines, records, problem)) {
            EXPECT_GE(problem.line, 1);
            continue;
        }
        for (const QIF::Record& r : records) {
            EXPECT_LE(std::fabs(r.amount), ImportText::kMaxAmount);
            if (!r.splitStarted)
                continue;
            EXPECT_FALSE(r.splitCategories.isEmpty());
        }
    }
}

TEST(ParserFuzz, DelimitedText) {
    QRandomGenerator random(20250103);
    const QList<QByteArray> pieces = {",", ";", "\t", " ", "\"", "'", "\n", "\r\n", "x", "X", "ab", ""};
    for (int round = 0; round < kRounds; ++round) {
        const QString text = QString::fromUtf8(randomInput(random, pieces));
        std::array<bool, 5> flags{};
        for (bool& f : flags)
            f = random.bounded(2) == 1;
        const QString qualifier = random.bounded(3) == 0 ? QString() : QStringLiteral("\"");
        const QString lineBreak = random.bounded(2) ? QStringLiteral("\n") : QStringLiteral("\r\n");
        const qint64 firstRow = random.bounded(-2, 6);
        const auto table = ModDataDoers::delimitedtoarray(text, flags, QStringLiteral("x"), random.bounded(2) == 1,
                                                          qualifier, lineBreak, firstRow);
        if (table.isEmpty())
            continue;
        for (const auto& row : table)
            EXPECT_EQ(row.size(), table.first().size());
        EXPECT_EQ(table.size(), text.split(lineBreak).size() - (firstRow - 1));
    }
}
