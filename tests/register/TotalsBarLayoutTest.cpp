/*
 * Checks the layout rules of the totals bar: how many fields a width shows, where the separators
 * stand, which field a press hits, and how stored kinds are read and written. The expected numbers
 * describe fields 150 pixels wide, each counted once 80 of its pixels fit. No widget or company
 * file takes part.
 */
#include "register/TotalsBarLayout.h"
#include "support/Pins.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using namespace TotalsBarLayout;

TEST(TotalsBarLayoutTest, FieldsAndSeparatorsByWidth) {
    struct Case {
        int width;
        int fields;
        QVector<int> separators;
    };
    // At width 230 the second field, which starts at 150, has its 80 pixels and counts; at 229 it
    // lacks one. Its separator stands one pixel before its start, at 149.
    const Case cases[] = {
        {79, 0, {}},
        {80, 1, {}},
        {229, 1, {}},
        {230, 2, {149}},
        {567, 4, {149, 299, 449}},
        {1000, 7, {149, 299, 449, 599, 749, 899}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(fieldsVisible(c.width), c.fields);
        EXPECT_EQ(separators(c.width), c.separators);
    }
    // A very wide bar stops at the last position that holds a kind.
    EXPECT_EQ(fieldsVisible(15100), kMaxFields);
    EXPECT_EQ(separators(15100).size(), kMaxFields);
}

TEST(TotalsBarLayoutTest, PressOpensTheFieldUnderIt) {
    EXPECT_EQ(fieldAt(149), 0);
    EXPECT_EQ(fieldAt(150), 1);
    EXPECT_EQ(fieldAt(460), 3);  // hidden in a 520-wide bar, still opened
    EXPECT_EQ(fieldsVisible(520), 3);
    EXPECT_EQ(fieldAt(15150), kMaxFields);
    EXPECT_EQ(fieldAt(1000000), kMaxFields);
}

TEST(TotalsBarLayoutTest, StoredKindsRead) {
    auto filled = [](QVector<int> head) {
        head.resize(kPositions, 0);
        return head;
    };
    struct Case {
        const char* name;
        QVariant stored;
        QVector<int> kinds;
    };
    // A fraction is cut, not rounded, so 5.9 reads as 5. Entries that are no kind, such as 21 or
    // abc, read as 0 but keep their place, so the 3 stays fourth.
    const Case cases[] = {
        {"list", QString("0,2,3,5,7,4,"), filled({0, 2, 3, 5, 7, 4})},
        {"fraction", QString("5.9"), filled({5})},
        {"written", QString("19.00,20.00,1.00,"), filled({19, 20, 1})},
        {"empty", QString(""), filled({})},
        {"null", QVariant(), filled({})},
        {"out of range", QString("-1,25,21,3,abc,1e300,"), filled({0, 0, 0, 3, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.stored), c.kinds);
    }
    // The text holds six kinds; the seventh position reads as 0 and so shows Balance again.
    const QVector<int> names = decode(QString("0,2,3,5,7,4,"));
    QStringList shown;
    for (int i = 0; i < 7; ++i)
        shown << kindNames().at(names.at(i));
    EXPECT_EQ(shown, (QStringList{"Balance", "All Time High", "All Time Low", "This Week", "This Month", "Today",
                                  "Balance"}));
    EXPECT_EQ(kindNames().size(), kKindCount);
}

TEST(TotalsBarLayoutTest, WrittenWithAPointInEveryLocale) {
    const QLocale before;
    // German writes a decimal comma, which would clash with the comma between the entries.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const PinnedLocale pinned("de_DE");
    QVector<int> kinds(kPositions, 0);
    kinds[1] = 2;
    kinds[20] = 20;
    kinds[21] = 7;  // never stored
    const QString text = encode(kinds);
    QLocale::setDefault(before);
    EXPECT_EQ(text, "0.00,2.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
                    "0.00,0.00,20.00,");
    EXPECT_EQ(decode(text).mid(0, kKindCount), kinds.mid(0, kKindCount));
}

}  // namespace
