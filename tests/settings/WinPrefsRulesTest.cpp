/*
 * Checks the rules behind a preferences window by calling them directly and comparing the answers
 * with tables of expected values. The tests cover section and colour lists, popup rows, the
 * reading of a backup limit, explanatory notes and the screen scaling factor. Translated strings
 * are shared state: a test that installs them clears them again, because other expectations here
 * compare against the English texts.
 */
#include "settings/WinPrefsRules.h"

#include "controls/AccountReportMenu.h"
#include "base/localizations.h"
#include "data/ModPrefs.h"
#include "support/Pins.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Runs parallel to kTypeIDs: the name at index i belongs to the id at index i, so a change to one
// list needs the same change in the other.
const QStringList kTypeNames{"Bank", "Cash", "Credit Card", "Income", "Expense", "Dorivori Receivable",
                             "Dorivori Payable", "Asset", "Liability", "Equity"};
const QVector<int> kTypeIDs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(WinPrefsRules, SectionsCarryTheirTagsPagesAndIcons) {
    struct Case {
        const char* text;
        const char* tag;
        int page;
        const char* icon;
        const char* icon2x;
    };
    const Case cases[] = {
        {"General", "general", 0, "ICNPrefs32", "ICNPrefs64"},
        {"Program Behavior", "progrbehavior", 1, "I8ProgramMemory", "I8ProgramMemory"},
        {"Display", "display", 2, "I8Display", "I8Display"},
        {"Brannoscope Sync", "brannoscope", 3, "Brannoscope32", "Brannoscope64"},
    };
    const auto sections = WinPrefsRules::Sections();
    // Stops the test on a wrong count, since the loop below indexes the list up to 3.
    ASSERT_EQ(sections.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(sections[i].text, QString(c.text));
        EXPECT_EQ(sections[i].tag, QString(c.tag));
        EXPECT_EQ(WinPrefsRules::PageForTag(c.tag), c.page);
        // Scale 1.0 must give the first icon name and 2.0 the second. Two sections use one name
        // for both, so only "general" and "brannoscope" show the scale making a difference.
        EXPECT_EQ(WinPrefsRules::IconForTag(c.tag, 1.0), QString(c.icon));
        EXPECT_EQ(WinPrefsRules::IconForTag(c.tag, 2.0), QString(c.icon2x));
    }
    // A tag without a section gives page -1 and an empty icon name, so callers must be ready for
    // both.
    EXPECT_EQ(WinPrefsRules::PageForTag("company"), -1);
    EXPECT_TRUE(WinPrefsRules::IconForTag("company", 1.0).isEmpty());
    EXPECT_EQ(WinPrefsRules::WindowTitle("Display"), QString("Preferences - Display"));
    // The texts pass through the lookup; the account types do not (below).
    localizations::setlocalstrings({{"Preferences", "Voorkeuren"}, {"Display", "Weergave"}});
    EXPECT_EQ(WinPrefsRules::Sections()[2].text, QString("Weergave"));
    // The section text arrives already translated; the title rule translates the "Preferences"
    // prefix itself.
    EXPECT_EQ(WinPrefsRules::WindowTitle("Weergave"), QString("Voorkeuren - Weergave"));
    localizations::clearlocalstrings();
}

TEST(WinPrefsRules, ColourRowsInOrderWithTheirTags) {
    localizations::setlocalstrings({{"Bank", "Banque"}, {"Deposit", "Dépôt"}});
    const auto rows = WinPrefsRules::ColorRows(kTypeNames, kTypeIDs);
    // Clearing here is early enough because the rows already hold their texts. It also has to come
    // before the ASSERT below, which leaves the test on failure and would skip a later clear.
    localizations::clearlocalstrings();
    const QVariantList tags{"accounttypes", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "split", "transactiontypes",
                            "deposit", "payment", "transfer", "misc", "currentdateline", "positivebalance",
                            "negativebalance"};
    // "Bank" stays as it is although a translation was installed for it, while "Deposit" becomes
    // "Dépôt". Header rows carry a single space as name; their wording comes from HeaderText.
    const QStringList names{" ", "Bank", "Cash", "Credit Card", "Income", "Expense", "Dorivori Receivable",
                            "Dorivori Payable", "Asset", "Liability", "Equity",
                            "Split Transaction (multiple accounts)", " ", "Dépôt", "Payment", "Transfer", " ",
                            "Current Date Line", "Positive Account Balances", "Negative Account Balances"};
    ASSERT_EQ(rows.size(), tags.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].tag, tags[i]);
        // QVariant can treat numbers of different types as equal, so the stored type is compared
        // separately.
        EXPECT_EQ(rows[i].tag.typeId(), tags[i].typeId());  // account types are numbers, the rest texts
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].header, WinPrefsRules::IsHeaderTag(tags[i]));
        EXPECT_EQ(rows[i].swatch, rows[i].header ? QString() : QString(" "));
    }
    EXPECT_EQ(WinPrefsRules::HeaderText("accounttypes"), QString("Account Types"));
    EXPECT_EQ(WinPrefsRules::HeaderText("transactiontypes"), QString("Transaction Types"));
    EXPECT_EQ(WinPrefsRules::HeaderText("misc"), QString("Miscellaneous"));
    EXPECT_TRUE(WinPrefsRules::HeaderText("payment").isEmpty());
    EXPECT_FALSE(WinPrefsRules::IsHeaderTag(3));
}

TEST(WinPrefsRules, PopupRowsFallBackToRowZero) {
    struct Case {
        qint64 value;
        int rows;
        int row;
    };
    // Valid rows run from 0 to rows - 1: with 4 rows, 3 stays 3 but 4 falls back to 0.
    const Case cases[] = {{0, 4, 0}, {3, 4, 3}, {4, 4, 0}, {-1, 4, 0}, {1, 2, 1}, {2, 2, 0},
                          {std::numeric_limits<qint64>::max(), 3, 0}, {std::numeric_limits<qint64>::min(), 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WinPrefsRules::PopupRow(c.value, c.rows), c.row) << c.value << " of " << c.rows;

    // The colour mode's separator row shows as "None", as do values off the list.
    const std::pair<qint64, int> modes[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 0}, {7, 0}, {-2, 0}};
    for (const auto& [value, row] : modes)
        EXPECT_EQ(WinPrefsRules::ColorModeRow(value), row) << value;
}

// A limit is read whole in the user's locale, from 1 up; anything else is
// refused, never cut or read as 0.
TEST(WinPrefsRules, BackupLimitTextIsReadInTheUsersLocaleFromOne) {
    using P = LocaleNumber::Problem;
    struct Case {
        const char* locale;
        const char* text;
        P problem;
        qint64 amount;
    };
    // The same mark changes meaning with the locale: the comma groups digits in "1,250" for en_US
    // but starts a fraction in "12,9" for de_DE. Numbers too long for 64 bits are sorted by sign
    // into TooLarge or TooSmall.
    const Case cases[] = {
        {"en_US", "1", P::None, 1},          {"en_US", "1,250", P::None, 1250},  {"de_DE", "1.250", P::None, 1250},
        {"en_US", "12.9", P::NotWhole, 0},   {"de_DE", "12,9", P::NotWhole, 0},  {"en_US", "", P::Unreadable, 0},
        {"en_US", "abc", P::Unreadable, 0},  {"en_US", "7 files", P::Unreadable, 0},
        {"en_US", "0", P::TooSmall, 0},      {"en_US", "-5", P::TooSmall, 0},
        {"en_US", "99999999999999999999999", P::TooLarge, 0},
        {"en_US", "-99999999999999999999999", P::TooSmall, 0},
    };
    for (const Case& c : cases) {
        // The locale must be pinned before the call, as the rule receives just the text and no
        // locale.
        PinnedLocale locale(c.locale);
        const LocaleNumber::WholeReading read = WinPrefsRules::BackupLimitFromText(c.text);
        EXPECT_EQ(read.problem, c.problem) << c.locale << " \"" << c.text << "\"";
        // Refused texts also report the value 0, so the problem has to be looked at to tell why
        // there is no amount.
        EXPECT_EQ(read.value, c.amount) << c.locale << " \"" << c.text << "\"";
    }
}

TEST(WinPrefsRules, ALimitBelowOneTrimsNothing) {
    // The threshold agrees with the text reading above, which refuses "0" and "-5" as TooSmall.
    for (const auto& [amount, trims] : {std::pair<qint64, bool>{-5, false}, {0, false}, {1, true}, {100, true}})
        EXPECT_EQ(ModPrefs::BackupLimitTrims(amount), trims) << amount;
}

TEST(WinPrefsRules, NotesFollowTheirControls) {
    // Just the start or end of each note is compared, so the rest of the wording may change
    // without touching this test.
    EXPECT_TRUE(WinPrefsRules::ConfirmSavingNote(true).startsWith("A save dialog will appear"));
    EXPECT_TRUE(WinPrefsRules::ConfirmSavingNote(false).startsWith("Changes will automatically be saved"));
    EXPECT_TRUE(WinPrefsRules::DisplayOrderNote(0).startsWith("Older items will be shown at the top"));
    EXPECT_TRUE(WinPrefsRules::DisplayOrderNote(1).startsWith("Newer items are shown at the top"));
    EXPECT_TRUE(WinPrefsRules::SplitTabNote(0).endsWith("the next line will be selected."));
    EXPECT_TRUE(WinPrefsRules::SplitTabNote(1).endsWith("the first field of the same row will be selected."));
}

// The expected 1.0 depends on the platform the tests run under; the comparison itself tolerates
// float rounding.
TEST(WinPrefsRules, ScalingFactorOfAStandardScreenIsOne) {
    // The offscreen platform has no high-density screen, main window or not.
    EXPECT_FLOAT_EQ(Globals::ScalingFactor(), 1.0f);
}

}  // namespace
