/*
 * Checks the pure text side of the delimited import: splitting text into a table, the column
 * labels for each kind of import, and the words that stand for an account type or a taxable flag.
 * Each test walks a table of inputs and expected results, or compares direct calls, and opens no
 * window. Splitting results are flattened to one string a row so that a whole table compares at
 * once. The label test also reads the trace trail, which is shared by the whole process, so the
 * order of its calls matters.
 */
#include "import/DelimitedText.h"

#include "base/OpenCompany.h"

#include <gtest/gtest.h>

#include <QStringList>

using ModDataDoers::delimitedtoarray;
using ModDataDoers::TextTable;

namespace {

// Rows joined with "|" between cells.
QStringList rowsOf(const TextTable& table) {
    QStringList out;
    // Cells added to pad a short row show as trailing bars: "g||" is "g" and two empty cells.
    for (const auto& row : table)
        out << QStringList(row.begin(), row.end()).join(QLatin1Char('|'));
    return out;
}

// Index 2 is the comma. The first four flags cover tab, semicolon, comma and space, and the last
// turns on the caller's own delimiter.
constexpr std::array<bool, 5> kComma{false, false, true, false, false};

}  // namespace

TEST(DelimitedText, Splitting) {
    struct Case {
        const char* name;
        const char* text;
        std::array<bool, 5> flags;
        // Splits only when the fifth flag is set, in either letter case; two characters such as
        // "--" split nothing.
        const char* other;
        // A run counts as one delimiter even across a line break: after "a," the row ",,b" starts
        // at "b", but after "a" the row ",b" keeps its empty first cell.
        bool consecutive;
        // Stays in the cells it encloses. One left open yields no rows at all.
        const char* qualifier;
        // Counted from 1; zero, a negative number or one past the last line gives an empty table.
        qint64 firstRow;
        QStringList rows;
    } cases[] = {
        {"trailing comma", "a,b,", kComma, "", false, "", 1, {"a|b|"}},
        {"leading comma", ",a", kComma, "", false, "", 1, {"|a"}},
        {"two commas", "a,,b", kComma, "", false, "", 1, {"a||b"}},
        {"two commas as one", "a,,b", kComma, "", true, "", 1, {"a|b"}},
        {"qualified comma", "\"x,y\",z", kComma, "", false, "\"", 1, {"\"x,y\"|z"}},
        {"no flag", "a,b\t\"c\"", {}, "", false, "", 1, {"a,b\t\"c\""}},
        {"every fixed delimiter", "a\tb;c,d e", {true, true, true, true, false}, "", false, "", 1, {"a|b|c|d|e"}},
        {"a qualified field spans lines", "a,\"b\nc,d\ne\",f\ng", kComma, "", false, "\"", 1,
         {"a|\"b\nc,d\ne\"|f", "g||"}},
        {"a qualifier opened inside a field and left open", "a,b\"c\nd\"", kComma, "", false, "\"", 1, {}},
        {"doubled qualifiers stay in the split", "\"x\"\"y\",z", kComma, "", false, "\"", 1, {"\"x\"\"y\"|z"}},
        {"consecutive after a line's last delimiter", "a,\n,,b\nc", kComma, "", true, "", 1, {"a|", "b|", "c|"}},
        {"a leading delimiter without one at the end before", "a\n,b", kComma, "", true, "", 1, {"a|", "|b"}},
        {"ragged rows widen the table", "a,b\n1,2,3,4,5", kComma, "", false, "", 1, {"a|b|||", "1|2|3|4|5"}},
        {"first row 2", "skip\nkeep", kComma, "", false, "", 2, {"keep"}},
        {"first row past the last line", "a\nb", kComma, "", false, "", 3, {}},
        {"first row 0", "a\nb", kComma, "", false, "", 0, {}},
        {"first row below 0", "a\nb", kComma, "", false, "", -5, {}},
        {"a trailing line break", "a\n", kComma, "", false, "", 1, {"a", ""}},
        {"empty text", "", kComma, "", false, "", 1, {}},
        {"other letter in either case", "aXbxc", {false, false, false, false, true}, "x", false, "", 1, {"a|b|c"}},
        {"other of two characters", "a--b", {false, false, false, false, true}, "--", false, "", 1, {"a--b"}},
        {"other unset", "axb", {}, "x", false, "", 1, {"axb"}},
        {"qualifier that is a delimiter", "a,b,c", kComma, ",", false, ",", 1, {"a,b|c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(delimitedtoarray(QString::fromUtf8(c.text), c.flags, QString::fromUtf8(c.other),
                                          c.consecutive, QString::fromUtf8(c.qualifier), QStringLiteral("\n"),
                                          c.firstRow)),
                  c.rows)
            << c.name;
}

TEST(DelimitedText, LabelsAndTraceCodes) {
    OpenCompany::instance().clearTraceTrail();
    EXPECT_EQ(ModDataDoers::getimportlabels(QStringLiteral("Account")),
              QStringLiteral("Name,Account Number,Description,Notes,Type,Notes,Association,Opening Date,Opening "
                             "Balance,Taxable"));
    EXPECT_EQ(ModDataDoers::getimportlabels(QStringLiteral("TRANSACTION")).split(QLatin1Char(',')).size(), 9);
    EXPECT_EQ(ModDataDoers::getimportlabels(QStringLiteral("person")).split(QLatin1Char(',')).size(), 17);
    EXPECT_EQ(ModDataDoers::getimportlabels(QStringLiteral("people")), QString());
    delimitedtoarray(QString(), kComma, QString(), false, QString(), QStringLiteral("\n"), 1);
    const QStringList trail = OpenCompany::instance().traceTrail();
    // Four label calls, the unknown "people" included, then one split, oldest first.
    EXPECT_EQ(trail.mid(trail.size() - 5),
              (QStringList{"0000845", "0000845", "0000845", "0000845", "0000839"}));
}

TEST(DelimitedText, TypeAndTaxableWords) {
    // Unknown words and numbers out of range fall back to 0, the same code as "bank". Spaces are
    // not trimmed, so " cash" gives 0 rather than 1.
    const std::pair<const char*, int> types[] = {
        {"bank", 0}, {"cash", 1}, {"1", 1}, {" cash", 0}, {"Credit Card", 2}, {"card", 2}, {"Income", 3},
        {"exinc", 3}, {"4", 4}, {"Expense", 4}, {"ar", 5}, {"Account Receivable", 5}, {"dorivoripayable", 6},
        {"AP", 6}, {"Asset", 0}, {"7", 0}, {"", 0},
    };
    for (const auto& [text, code] : types)
        EXPECT_EQ(ModDataDoers::FigureAccountTypeFromString(QString::fromLatin1(text)), code) << text;
    // Text counts as taxable unless it is empty or exactly one of the refusing words, so "false",
    // "N" and "no " all give true.
    const std::pair<const char*, bool> taxable[] = {
        {"", false},   {"no", false},    {"No Tax", false}, {"not taxable", false}, {"0", false},
        {"yes", true}, {"false", true}, {"N", true},       {" no", true},          {"no ", true},
    };
    for (const auto& [text, value] : taxable)
        EXPECT_EQ(ModDataDoers::FigureTaxableFromString(QString::fromLatin1(text)), value) << text;
}
