// The report window's choice rules: font sizes and what a report type does
// to the other controls.

#include "reports/ReportChoice.h"

#include "support/Pins.h"

#include <gtest/gtest.h>

using namespace ReportChoice;

namespace {

// Rows 0 to 6 follow adjust = 3 - row, with the named default row filling the place of 3: row 1
// gives 3 - 1 = 2 and row 5 gives 3 - 5 = -2. The rows just outside the list, -1 and 7, must give
// 0, so a selection that names no row leaves the font size alone instead of carrying the formula
// on to 4 or -4.
TEST(ReportFontRows, MapFromPlusThreeToMinusThree) {
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {2, 1}, {FontRowDefault, 0},
                                         {4, -1}, {5, -2}, {6, -3}, {-1, 0}, {7, 0}};
    for (auto [row, adjust] : cases)
        EXPECT_EQ(fontAdjustForRow(row), adjust) << "row " << row;
}

// One row of the table: the report type's row and the state it must leave in the other controls.
// An empty preset means the type change leaves the chosen period alone, which differs from setting
// a particular one.
struct TypeCase {
    int row;
    bool stopVisible, stopEnabled, presetEnabled, itemsEnabled, itemsUnchecked;
    std::optional<int> preset;
    bool accountsEnabled, redrawNow;
};

class ReportTypeChange : public ::testing::TestWithParam<TypeCase> {};

// Each field is compared on its own with EXPECT, so a wrong row reports all its mismatches in one
// run.
TEST_P(ReportTypeChange, SetsTheOtherControls) {
    const TypeCase e = GetParam();
    const TypeChange c = typeChangeFor(e.row);
    EXPECT_EQ(c.stopVisible, e.stopVisible);
    EXPECT_EQ(c.stopEnabled, e.stopEnabled);
    EXPECT_EQ(c.presetEnabled, e.presetEnabled);
    EXPECT_EQ(c.itemsEnabled, e.itemsEnabled);
    EXPECT_EQ(c.itemsUnchecked, e.itemsUnchecked);
    EXPECT_EQ(c.preset, e.preset);
    EXPECT_EQ(c.accountsEnabled, e.accountsEnabled);
    EXPECT_EQ(c.redrawNow, e.redrawNow);
}

// In these rows itemsUnchecked is the opposite of itemsEnabled, and redrawNow the opposite of
// accountsEnabled. A new type that breaks either pairing needs its own row here.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportTypeChange,
    ::testing::Values(
        // balance sheet: one day, today, no items, preset locked
        TypeCase{14, false, false, false, false, true, PresetToday, false, true},
        // cash flows: no items, the period untouched
        TypeCase{16, true, true, true, false, true, std::nullopt, false, true},
        // specific account: the account change draws
        TypeCase{12, true, true, true, true, false, std::nullopt, true, false},
        // the others: everything enabled, accounts cleared, drawn at once
        TypeCase{0, true, true, true, true, false, std::nullopt, false, true},
        TypeCase{15, true, true, true, true, false, std::nullopt, false, true},
        TypeCase{18, true, true, true, true, false, std::nullopt, false, true}));

// Loading and choosing by hand are separate rules: typeChangeFor(16) gives no preset, while
// presetOnLoad(16) gives this month. Types 0 and 18 are the accepted edges, and -1 and 19 the
// first rejected values on either side.
TEST(ReportTypeLoad, CashFlowsStartsOnThisMonthAndOutOfRangeLoadsNothing) {
    EXPECT_EQ(presetOnLoad(16), PresetThisMonth);
    EXPECT_EQ(presetOnLoad(14), std::nullopt);  // choosing by hand sets Today; loading adds nothing
    EXPECT_EQ(presetOnLoad(0), std::nullopt);
    const std::pair<int, bool> loads[] = {{0, true}, {18, true}, {19, false}, {25, false}, {-1, false}};
    for (auto [type, ok] : loads)
        EXPECT_EQ(loadsType(type), ok) << "type " << type;
}

}  // namespace

namespace {

// selected counts in the full list, with the two fixed rows included, so the first currency of the
// table is 2 and the second is 3.
struct CurrencyCase {
    const char* name;
    QList<QStringList> table;
    QString defaultId, selectId;
    QStringList labels;  // after the first two rows
    int selected;
};

TEST(ReportCurrencyRows, LabelsAndSelectionOrder) {
    // The two IDs differ in letter case, so the cases can look up each of them in the other case.
    const QList<QStringList> two = {{"CU-1111", "$", "USD"}, {"cu-2222", "€", "EUR"}};
    const CurrencyCase cases[] = {
        {"empty table", {}, "CU-1111", "", {}, 0},
        {"default matched ignoring case", two, "cu-1111", "", {"$ (USD) DEFAULT", "€ (EUR)"}, 2},
        {"chosen id wins over default", two, "CU-1111", "cu-2222", {"$ (USD) DEFAULT", "€ (EUR)"}, 3},
        {"chosen id matched ignoring case", two, "CU-1111", "CU-2222", {"$ (USD) DEFAULT", "€ (EUR)"}, 3},
        {"unknown id falls back to default", two, "cu-2222", "gone", {"$ (USD)", "€ (EUR) DEFAULT"}, 3},
        {"no default: first row", two, "none", "", {"$ (USD)", "€ (EUR)"}, 0},
        {"transaction currency chosen", two, "CU-1111", "trans", {"$ (USD) DEFAULT", "€ (EUR)"}, 0},
        // A tag "None" names no currency; two that would read alike say
        // their IDs, as the register's Cur column does.
        {"no tags, signs alike",
         {{"CU-1111", "$", "USD"}, {"226816", "$", "None"}, {"555555", "$", "none"}, {"482913", "EUR", "None"}},
         "CU-1111",
         "",
         {"$ (USD) DEFAULT", "$ (226816)", "$ (555555)", "EUR"},
         2},
    };
    // The chosen ID is tried first, then the default, then row 0. With "gone" chosen and cu-2222
    // as default, the match is table index 1, so selected is 1 + 2 = 3. The DEFAULT mark follows
    // the default ID and not the selection.
    for (const CurrencyCase& c : cases) {
        const CurrencyRows r = currencyRows(c.table, c.defaultId, c.selectId);
        // This has to stop the test on a mismatch, because the loop below indexes rows by the
        // number of expected labels.
        ASSERT_EQ(r.rows.size(), c.labels.size() + 2) << c.name;
        EXPECT_EQ(r.rows[0].label, "Transaction Currency") << c.name;
        EXPECT_EQ(r.rows[0].tag, "trans") << c.name;
        EXPECT_TRUE(r.rows[1].label.isEmpty()) << c.name;
        for (int i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(r.rows[i + 2].label, c.labels[i]) << c.name;
            // The tag keeps the ID exactly as the table spells it, even where the match ignored
            // case.
            EXPECT_EQ(r.rows[i + 2].tag, c.table[i][0]) << c.name;
        }
        EXPECT_EQ(r.selected, c.selected) << c.name;
    }
}

}  // namespace

namespace {

TEST(ReportPeriodBound, AnUnreadableOrEmptyFieldGivesNoBound) {
    // The locale decides the reading order: under en_US, 3/4/2025 is March 4 and not April 3.
    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 6, 15};
    const std::pair<const char*, QDate> cases[] = {
        {"3/4/2025", QDate(2025, 3, 4)}, {"", QDate()}, {"not a date", QDate()}, {"13/45/2025", QDate()}};
    for (auto [text, day] : cases) {
        const QDateTime bound = periodBound(QString::fromUtf8(text));
        // An invalid QDate in the table stands for "no bound", so validity is compared first and
        // the day only where one is expected.
        EXPECT_EQ(bound.isValid(), day.isValid()) << text;
        if (day.isValid()) {
            EXPECT_EQ(bound.date(), day) << text;
        }
    }
}

}  // namespace
