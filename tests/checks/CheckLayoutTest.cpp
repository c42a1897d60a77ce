/*
 * Checks the text form of a check layout and the sums made from it. Layout text is split by parse
 * into entries, entryName and entryNumbers take an entry apart, and save writes the entries back
 * with new tags. Further tests cover hitting and moving fields, the room each field reserves, the
 * texts shown when printing or editing, and the scroll and wheel steps. Tests that format amounts
 * or dates pin the locale and clock first.
 */
#include "checks/CheckLayout.h"
#include "controls/LayoutFont.h"
#include "format/AmountsInWords.h"

#include "support/Pins.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

const QString kLayoutSeed = QStringLiteral(
    "<0>Amount Text-33,128,76.1543<0><1>Payee-52,99,32.90039<1><2>Date-454,58,26.78906<2>"
    "<3>Amount-472,100,46.23633<3><4>Memo-51,207,35.5957<4>");

struct Field {
    QString name;
    double x, y, width;
};

// Reads a layout the way its users do, through parse and then entry by entry, so a fault in
// splitting and a fault in reading numbers both show in the result.
QList<Field> fields(const QString& layout) {
    QList<Field> out;
    for (const QString& entry : CheckLayout::parse(layout)) {
        const CheckLayout::Numbers n = CheckLayout::entryNumbers(entry);
        out.append({CheckLayout::entryName(entry), n.x, n.y, n.width});
    }
    return out;
}

void expectFields(const QString& layout, const QList<Field>& expected) {
    const QList<Field> got = fields(layout);
    // Ends this helper when the counts differ, so the loop cannot run past the shorter list. It
    // does not end the calling test, which goes on with its next layout.
    ASSERT_EQ(got.size(), expected.size()) << layout.toStdString();
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << i;
        EXPECT_DOUBLE_EQ(got[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(got[i].width, expected[i].width) << i;
    }
}

// An entry is the text between two copies of its tag. Numbers are read as far as they make sense:
// 12abc gives 12 and 7-8 gives 7, while x gives 0.
TEST(CheckLayoutTest, ReadsEntriesUntilTheFirstMissingTag) {
    expectFields(kLayoutSeed, {{"Amount Text", 33, 128, 76.1543},
                         {"Payee", 52, 99, 32.90039},
                         {"Date", 454, 58, 26.78906},
                         {"Amount", 472, 100, 46.23633},
                         {"Memo", 51, 207, 35.5957}});
    // No entry 1: reading ends after entry 0.
    expectFields(QStringLiteral("<0>A-1,2,3<0><2>C-7,8,9<2>"), {{"A", 1, 2, 3}});
    // A fourth number is ignored; no hyphen is all name; bad or missing parts read 0.
    expectFields(QStringLiteral("<0>A-1,2,3,4<0><1>Loose<1><2>B-x,12abc<2><3>C-5,6,7-8<3>"),
                 {{"A", 1, 2, 3}, {"Loose", 0, 0, 0}, {"B", 0, 12, 0}, {"C", 5, 6, 7}});
    // Text outside the entries, and an unclosed last entry.
    expectFields(QStringLiteral("junk<0>A-1,2,3<0>junk<1>B-4,5,6"), {{"A", 1, 2, 3}, {"B", 4, 5, 6}});
    expectFields(QString(), {});
    // Reading starts at tag 0, so a layout whose first entry is numbered 1 has no entries at all.
    expectFields(QStringLiteral("<1>A-1,2,3<1>"), {});
}

TEST(CheckLayoutTest, TwelveEntriesAreNotConfusedWithTheirTensTags) {
    QStringList entries;
    // Twelve entries bring in the tags 10 and 11, which begin with the same digit as tag 1. A
    // search that left out the closing bracket would mix them up.
    for (int i = 0; i < 12; ++i)
        entries << QStringLiteral("F%1-%1,%1,1").arg(i);
    const QString text = CheckLayout::save(entries);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<0>F0-0,0,1<0><1>F1-1,1,1<1>")));
    EXPECT_EQ(CheckLayout::parse(text), entries);
}

TEST(CheckLayoutTest, SavingRenumbersWithoutGapsAndReadsBackTheSame) {
    QStringList entries{QStringLiteral("A-1,2,3"), QStringLiteral("B-4,5,6"), QStringLiteral("C-7,8,9")};
    // With B gone, C moves from tag 2 to tag 1. Were the gap left, reading would stop after entry
    // 0 and C would be lost.
    entries.removeAt(1);
    EXPECT_EQ(CheckLayout::save(entries), QStringLiteral("<0>A-1,2,3<0><1>C-7,8,9<1>"));

    // A locale with a decimal comma changes neither the writing nor the reading.
    PinnedLocale german("de_DE");
    // A comma as decimal sign would be taken for the separator between numbers, so 32.90039 must
    // keep its point whatever the default locale is.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(CheckLayout::widthText(32.90039), QStringLiteral("32.90039"));
    EXPECT_EQ(CheckLayout::widthText(76.154296875), QStringLiteral("76.1543"));
    const QStringList seed = CheckLayout::parse(kLayoutSeed);
    EXPECT_EQ(CheckLayout::save(seed), kLayoutSeed);
    EXPECT_EQ(CheckLayout::parse(CheckLayout::save(seed)), seed);
    EXPECT_DOUBLE_EQ(CheckLayout::entryNumbers(seed[1]).width, 32.90039);
    // The default locale holds for the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

TEST(CheckLayoutTest, HitBoxIsOpenOnEverySide) {
    const QString field = QStringLiteral("Payee-52,99,32.90039");
    struct Case {
        double px, py;
        bool hit;
    };
    // The box runs from 52 to 52 + 32.90039 = 84.90039, so 84 hits and 85 misses. Going up from
    // the baseline at 99, 88 still hits and 87 misses; going down, 102 hits and 103 misses.
    const Case cases[] = {{53, 99, true},  {60, 88, true},  {60, 102, true}, {84, 99, true},
                          {52, 99, false}, {85, 99, false}, {60, 87, false}, {60, 103, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckLayout::hits(field, c.px, c.py), c.hit) << c.px << "," << c.py;

    // With no width the left and right limits are the same, and since both are excluded no point
    // can be inside.
    EXPECT_FALSE(CheckLayout::hits(QStringLiteral("Flat-52,99,0"), 52.5, 99));
    EXPECT_FALSE(CheckLayout::hits(QStringLiteral("Loose"), 0, 0));
    const QStringList overlapping{QStringLiteral("Empty-0,0,0"), QStringLiteral("A-50,100,40"),
                                  QStringLiteral("B-55,100,40")};
    // The point 60,100 lies in both A (50 to 90) and B (55 to 95). The first match wins unless an
    // index is passed along; with 2 the answer is B, so a covered field can still be reached.
    EXPECT_EQ(CheckLayout::hitIndex(overlapping, 60, 100), 1);
    EXPECT_EQ(CheckLayout::hitIndex(overlapping, 60, 100, 2), 2);
    EXPECT_EQ(CheckLayout::hitIndex(overlapping, 200, 100), -1);
}

TEST(CheckLayoutTest, AMovedEntryKeepsItsWidthTextAndStaysOnThePage) {
    EXPECT_EQ(CheckLayout::movedEntry(QStringLiteral("Payee-52,99,32.90039,extra"), 70, 120),
              QStringLiteral("Payee-70,120,32.90039"));
    // Past the left or top edge the field stops at 0, so it reads back whole.
    const QString moved = CheckLayout::movedEntry(QStringLiteral("Payee-52,99,32.90039"), -5, -1);
    EXPECT_EQ(moved, QStringLiteral("Payee-0,0,32.90039"));
    EXPECT_DOUBLE_EQ(CheckLayout::entryNumbers(moved).width, 32.90039);
    EXPECT_EQ(CheckLayout::wholeUnits(33.9), 33);
    // 32767 is the largest place that can be stored, and a larger one is cut down to it and not
    // wrapped round.
    EXPECT_EQ(CheckLayout::wholeUnits(1e12), 32767);
    EXPECT_EQ(CheckLayout::wholeUnits(-4), 0);
}

TEST(CheckLayoutTest, EachFieldKeepsRoomForTheWidestValueOrTheSample) {
    PinnedLocale english("en_US");
    PinnedClock clock(2026, 3, 14);
    CheckLayout::CheckValues sample = CheckLayout::sampleValues();
    sample.AddressIn = QStringLiteral("1 Main St");
    const struct {
        const char* name;
        const char* reserved;
    } cases[] = {{"Amount", "999,999,999,999.99"},
                 {"Date", "12/28/2088"},
                 {"Payee", "John Doe"},
                 {"My Address", "1 Main St"},
                 {"Check Number", "-9223372036854775808"}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckLayout::reservedText(QString::fromLatin1(c.name), sample), QString::fromLatin1(c.reserved))
            << c.name;
    // The amount in words keeps room for the widest words of any amount, in
    // two lines.
    const QStringList words = CheckLayout::reservedText(QStringLiteral("Amount Text"), sample)->split(QLatin1Char('\n'));
    ASSERT_EQ(words.size(), 2);
    QFont font = LayoutFont::font(12);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    // The two reserved lines are joined into one, because the words of the amounts below are
    // measured as a single line.
    const double kept = metrics.horizontalAdvance(words.join(QLatin1Char(' ')));
    for (const double amount : {0.01, 1234.56, 999999999.99, 777777777777.77, 373373373373.73, 999999999999.99})
        EXPECT_GE(kept, metrics.horizontalAdvance(ModDataDoers::getwordsforNumber(amount))) << amount;
    EXPECT_FALSE(CheckLayout::reservedText(QStringLiteral("Signature"), sample).has_value());
    const QStringList entries{"Amount-1,2,3", "Amount-4,5,6", "Other-1,1,1"};
    // Two entries of the same name share one reserved text, and a name that is not a known field
    // gets none.
    EXPECT_EQ(CheckLayout::reservedTexts(entries, sample).keys(), QStringList{"Amount"});
}

TEST(CheckLayoutTest, NewFieldsStartAt50With7DigitWidths) {
    const QString entry = CheckLayout::newEntry(QStringLiteral("Memo"));
    ASSERT_TRUE(entry.startsWith(QStringLiteral("Memo-50,50,")));
    const QString width = CheckLayout::entryNumbers(entry).widthText;
    EXPECT_GT(width.toDouble(), 10);
    // Counts the digits without the decimal point. The removal works on a copy, as the width text
    // is needed unchanged in the next check.
    EXPECT_LE(QString(width).remove(QLatin1Char('.')).size(), 7);
    EXPECT_EQ(width, CheckLayout::widthText(CheckLayout::measureName(QStringLiteral("Memo"))));
}

TEST(CheckLayoutTest, PrintedTextsComeFromTheCheck) {
    PinnedLocale english("en_US");
    PinnedClock clock(2026, 3, 14);
    CheckLayout::CheckValues check = CheckLayout::sampleValues();
    check.AddressIn = QStringLiteral("1 Main St");
    struct Case {
        const char* name;
        const char* printed;  // nullptr: not a field the program knows
    };
    // Names are matched without regard to case, as my address shows, and Address gives the same
    // text as My Address. An unknown name yields no value, which differs from a known field with
    // an empty text.
    const Case cases[] = {
        {"Amount", "1,234.56"},
        {"Amount Text", "One Thousand Two Hundred Thirty Four and 56/100"},
        {"Check Number", "1000"},
        {"Address", "1 Main St"},
        {"my address", "1 Main St"},
        {"Payee", "John Doe"},
        {"Payee Address", "987 Sample Lane\nCity, ST 65432"},
        {"Memo", "sample memo"},
        {"Date", "3/14/2026"},
        {"Signature", nullptr},
    };
    for (const Case& c : cases) {
        const auto printed = CheckLayout::printedText(QString::fromLatin1(c.name), check);
        EXPECT_EQ(printed.has_value(), c.printed != nullptr) << c.name;
        if (printed && c.printed) {
            EXPECT_EQ(*printed, QString::fromLatin1(c.printed)) << c.name;
        }
    }

    // Zero and an empty memo are real values: they must come out as 0 and as nothing, not be
    // replaced by the field name. Only the unknown Signature falls back to its name when printing.
    check.CheckNumber = 0;
    check.Memo.clear();
    const QStringList entries{QStringLiteral("Check Number-1,1,1"), QStringLiteral("Memo-1,1,1"),
                              QStringLiteral("Signature-1,1,1")};
    const auto printing = CheckLayout::itemDatas(entries, true, check);
    EXPECT_EQ(CheckLayout::shownText(entries[0], printing), QStringLiteral("0"));
    EXPECT_EQ(CheckLayout::shownText(entries[1], printing), QString());
    EXPECT_EQ(CheckLayout::shownText(entries[2], printing), QStringLiteral("Signature"));
    // When editing, the check's values play no part and each field shows its own name.
    const auto editing = CheckLayout::itemDatas(entries, false, check);
    for (const QString& entry : entries)
        EXPECT_EQ(CheckLayout::shownText(entry, editing), CheckLayout::entryName(entry));
}

TEST(CheckLayoutTest, ScrollRangesAndWheelSteps) {
    struct Case {
        int canvas, page, remembered;
        CheckLayout::ScrollRange expected;
    };
    // The limits are tenths in whole steps: 583 gives 58 and 792 gives 79. The remembered value is
    // held between them, so 0 becomes 58 and 500 becomes 79. A canvas at least as large as the
    // page leaves nothing to scroll, and all three numbers are 1.
    const Case cases[] = {
        {583, 792, 0, {58, 79, 58}},   // first range: offset 0
        {583, 792, 61, {58, 79, 61}},  // a redraw keeps the offset
        {583, 792, 500, {58, 79, 79}},
        {785, 612, 0, {1, 1, 1}},  // canvas wider than the page
        {792, 792, 5, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const CheckLayout::ScrollRange r = CheckLayout::scrollRange(c.canvas, c.page, c.remembered);
        EXPECT_EQ(r.minimum, c.expected.minimum) << c.canvas << "/" << c.page;
        EXPECT_EQ(r.maximum, c.expected.maximum);
        EXPECT_EQ(r.value, c.expected.value);
    }

    // One object is used for all the calls because it carries what is left over from one to the
    // next, so their order matters. A notch is 120 in the first argument; in the second, 4 and
    // then 7 make 11, which is enough for one step of 10.
    CheckLayout::WheelSteps wheel;
    EXPECT_EQ(wheel.add(120, 0), 1);
    EXPECT_EQ(wheel.add(-240, 0), -2);
    EXPECT_EQ(wheel.add(60, 0), 0);
    EXPECT_EQ(wheel.add(60, 0), 1);  // two half notches make a step
    EXPECT_EQ(wheel.add(0, 4), 0);
    EXPECT_EQ(wheel.add(0, 7), 1);  // pixels add up to 10 units
    EXPECT_EQ(wheel.add(0, -1), 0);
}

}  // namespace
