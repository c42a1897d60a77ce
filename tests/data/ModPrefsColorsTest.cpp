/*
 * Checks how the colours in the preferences file are read, looked up, changed and chosen for
 * register rows. The loading tests build the file's text from tagged lines, pass it through the
 * fixture's load and read the results in the shared lists AccountColors and OtherColors, which the
 * fixture resets between tests. GetColor and SaveColor reach those lists by name or by account
 * type code. RowColor works on a ColorSet taken by CurrentColors instead, so mode and colours must
 * be set before the set is taken.
 */
#include "data/ModPrefs.h"

#include "data/AccountType.h"

#include "ModPrefsFixture.h"

namespace {

using PrefsColors = ModPrefsFixture;
using namespace ModPrefs;

// Put in front of most loaded texts: without this mark a load replaces the stored PositiveBalance
// colour with grey.
const QByteArray kColorsUpdated = "<ModPrefs.UpdatedColorsForVersion4>true<ModPrefs.UpdatedColorsForVersion4>\n";

// The same tag opens and closes a value, so index 1 with "4,5,6" gives
// <OtherColors-1>4,5,6<OtherColors-1> and a line end.
QByteArray colorLine(const char* array, int index, const char* value) {
    const QByteArray tag = QByteArray("<") + array + "-" + QByteArray::number(index) + ">";
    return tag + value + tag + "\n";
}

TEST_F(PrefsColors, AccountColoursStopAtTheFirstMissingLine) {
    // A colour that is neither black nor in the file tells an entry left alone from one that was
    // read or cleared.
    AccountColors.fill(QColor(7, 7, 7));
    QByteArray file = kColorsUpdated;
    for (int i = 0; i < 10; ++i)
        if (i != 5) file += colorLine("AccountColors", i, "10,20,30");
    load(file);
    // Index 5 has no line, so reading ends there: entries 6 to 9 keep 7,7,7 although their lines
    // are in the file.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rgbText(AccountColors[i]), i < 5 ? "10,20,30" : "7,7,7") << i;
}

TEST_F(PrefsColors, SomeNamedColourLinesMeanNoDefaults) {
    load(kColorsUpdated + colorLine("OtherColors", 0, "1,2,3") + colorLine("OtherColors", 1, "4,5,6"));
    EXPECT_EQ(rgbText(OtherColors[Split]), "1,2,3");
    EXPECT_EQ(rgbText(OtherColors[Payment]), "4,5,6");
    // Two stored lines are enough to keep the defaults out, so the entries without a line stay
    // black.
    for (int i = Deposit; i < OtherColorCount; ++i) EXPECT_EQ(rgbText(OtherColors[i]), "0,0,0") << i;
}

TEST_F(PrefsColors, FilesBeforeTheVersion4ColoursGetTheBalanceGrey) {
    // Index 5 is PositiveBalance; its 1,2,3 differs from the other lines so that a replaced value
    // can be told from a kept one.
    const QByteArray stored = colorLine("OtherColors", 0, "1,1,1") + colorLine("OtherColors", 1, "1,1,1") +
                              colorLine("OtherColors", 2, "1,1,1") + colorLine("OtherColors", 3, "1,1,1") +
                              colorLine("OtherColors", 4, "1,1,1") + colorLine("OtherColors", 5, "1,2,3");
    // The mark counts when its value is "true" in any letter case and its tag is closed. A missing
    // mark, another word or an unclosed tag gives the grey.
    const struct {
        QByteArray mark;
        const char* positive;
    } cases[] = {
        {"", "85,85,85"},
        {"<ModPrefs.UpdatedColorsForVersion4>false<ModPrefs.UpdatedColorsForVersion4>", "85,85,85"},
        {"<ModPrefs.UpdatedColorsForVersion4>yes<ModPrefs.UpdatedColorsForVersion4>", "85,85,85"},
        {"<ModPrefs.UpdatedColorsForVersion4>true", "85,85,85"},
        {"<ModPrefs.UpdatedColorsForVersion4>true<ModPrefs.UpdatedColorsForVersion4>", "1,2,3"},
        {"<ModPrefs.UpdatedColorsForVersion4>TRUE<ModPrefs.UpdatedColorsForVersion4>", "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark.toStdString());
        // Run by hand so that each row starts from the state before loading; otherwise the colours
        // of the row before would still be there.
        TearDown();
        SetUp();
        load(stored + c.mark);
        EXPECT_EQ(rgbText(OtherColors[PositiveBalance]), c.positive);
        // The replacement touches the balance colour and leaves the stored Transfer colour as it
        // was.
        EXPECT_EQ(rgbText(OtherColors[Transfer]), "1,1,1");
    }
}

TEST_F(PrefsColors, ColourValuesAreHeldInRange) {
    // Each part is cut to a whole number from 0 to 255, and a part that is missing or no number is
    // 0: "300,-5,abc" gives 255,0,0 and "12.9" gives 12,0,0. A fourth part is ignored. The
    // unclosed tag of entry 3 gives black but, unlike a missing line, does not stop entry 4 from
    // being read.
    load(kColorsUpdated + colorLine("AccountColors", 0, "300,-5,abc") + colorLine("AccountColors", 1, "12.9") +
         colorLine("AccountColors", 2, "") + "<AccountColors-3>9,9,9\n" + colorLine("AccountColors", 4, "1,2,3,4"));
    EXPECT_EQ(rgbText(AccountColors[0]), "255,0,0");
    EXPECT_EQ(rgbText(AccountColors[1]), "12,0,0");
    EXPECT_EQ(rgbText(AccountColors[2]), "0,0,0");
    EXPECT_EQ(rgbText(AccountColors[3]), "0,0,0");  // one tag only: no value
    EXPECT_EQ(rgbText(AccountColors[4]), "1,2,3");
}

TEST_F(PrefsColors, LinesPastTheArrayArePassedOver) {
    AccountColors.clear();  // the account-type table not built yet
    // A line whose index has no entry must not make a list grow.
    load(kColorsUpdated + colorLine("AccountColors", 0, "1,2,3") + colorLine("OtherColors", 11, "1,2,3"));
    EXPECT_TRUE(AccountColors.isEmpty());
    EXPECT_EQ(OtherColors.size(), OtherColorCount);
}

TEST_F(PrefsColors, GetColorAnswersEveryKindOfKey) {
    LoadDefaultOtherColors();
    // Entry 9 gets a colour of its own, so that black for 9.0 below shows the key was refused and
    // not that the entry happened to be black.
    AccountColors[9] = QColor(9, 90, 190);
    const std::string split = "42,42,42";
    const std::string black = "0,0,0";
    const std::string equity = "9,90,190";
    EXPECT_EQ(rgbText(GetColor("split")), split);
    EXPECT_EQ(rgbText(GetColor("SPLIT")), split);
    EXPECT_EQ(rgbText(GetColor(QStringLiteral("Split"))), split);
    EXPECT_EQ(rgbText(GetColor(QVariant(QStringLiteral("NegativeBalance")))), "178,0,25");
    // Names match whole, in any letter case; a longer word or an empty one is no key.
    EXPECT_EQ(rgbText(GetColor("splits")), black);
    EXPECT_EQ(rgbText(GetColor("")), black);
    // Floating-point and boolean keys are no index, even where the value is a whole number, and a
    // QVariant holding one is treated the same way.
    EXPECT_EQ(rgbText(GetColor(9.0)), black);
    EXPECT_EQ(rgbText(GetColor(2.0f)), black);
    EXPECT_EQ(rgbText(GetColor(QVariant(9.0))), black);
    EXPECT_EQ(rgbText(GetColor(true)), black);
    EXPECT_EQ(rgbText(GetColor(QVariant())), black);
    EXPECT_EQ(rgbText(GetColor(10)), black);
    EXPECT_EQ(rgbText(GetColor(-1)), black);
    // The largest unsigned 64-bit value, which would become -1 if squeezed into a signed integer;
    // it must not reach an entry by either reading.
    EXPECT_EQ(rgbText(GetColor(QVariant(qulonglong(-1)))), black);
    EXPECT_EQ(rgbText(GetColor(9)), equity);
    EXPECT_EQ(rgbText(GetColor(qsizetype(9))), equity);
    EXPECT_EQ(rgbText(GetColor(QVariant(9))), equity);
    EXPECT_TRUE(GetColor(0).isValid());  // a plain black, even for an entry never set
}

TEST_F(PrefsColors, SaveColorChangesOnlyWhatGetColorAnswers) {
    LoadDefaultOtherColors();
    // Copies taken before the refused saves, so that a write to a wrong entry in either list shows
    // up.
    const auto accounts = AccountColors;
    const auto others = OtherColors;
    const QColor pink(255, 0, 255);
    SaveColor("background", pink);
    // The ten account colours have indexes 0 to 9, so 10 is the first one outside.
    SaveColor(10, pink);
    SaveColor(-1, pink);
    SaveColor(3.0, pink);
    SaveColor(QVariant(3.5), pink);
    EXPECT_EQ(AccountColors, accounts);
    EXPECT_EQ(OtherColors, others);

    SaveColor("DEPOSIT", pink);
    SaveColor(4, pink);
    SaveColor(QVariant(QStringLiteral("transfer")), pink);
    EXPECT_EQ(rgbText(OtherColors[Deposit]), "255,0,255");
    EXPECT_EQ(rgbText(OtherColors[Transfer]), "255,0,255");
    EXPECT_EQ(rgbText(AccountColors[4]), "255,0,255");
    EXPECT_FALSE(QFile::exists(prefsPath()));  // the caller saves
}

TEST_F(PrefsColors, DefaultsResetOnlyTheNamedColours) {
    // Neither fill colour is a default, so the checks below can tell which entries were written.
    AccountColors.fill(QColor(5, 5, 5));
    OtherColors.fill(QColor(6, 6, 6));
    LoadDefaultOtherColors();
    const char* expected[] = {"42,42,42", "195,0,0", "12,147,20", "0,1,205", "0,6,126", "85,85,85", "178,0,25"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rgbText(OtherColors[i]), expected[i]) << i;
    // The defaults cover the first seven named colours; later entries keep what they held.
    for (int i = 7; i < OtherColorCount; ++i) EXPECT_EQ(rgbText(OtherColors[i]), "6,6,6") << i;
    for (const QColor& c : AccountColors) EXPECT_EQ(rgbText(c), "5,5,5");
}

TEST_F(PrefsColors, BalancesAndTheCurrentDateLine) {
    LoadDefaultOtherColors();
    // Zero takes the positive colour; the negative one begins just below it.
    EXPECT_EQ(rgbText(BalanceColor(0.0)), "85,85,85");
    EXPECT_EQ(rgbText(BalanceColor(12.5)), "85,85,85");
    EXPECT_EQ(rgbText(BalanceColor(-0.01)), "178,0,25");
    EXPECT_TRUE(DrawsCurrentDateLine(GetColor("currentdateline")));
    // Pure white means that no line is drawn, and one step away from it in a single channel is
    // enough to draw one.
    EXPECT_FALSE(DrawsCurrentDateLine(QColor(255, 255, 255)));
    EXPECT_TRUE(DrawsCurrentDateLine(QColor(255, 255, 254)));
}

TEST_F(PrefsColors, RowColourFollowsTheColourMode) {
    using AccountTypes::code;
    constexpr int Bank = code(AccountType::Bank), Cash = code(AccountType::Cash),
                  CreditCard = code(AccountType::CreditCard), Income = code(AccountType::Income),
                  Expense = code(AccountType::Expense), Receivable = code(AccountType::DorivoriReceivable),
                  Payable = code(AccountType::DorivoriPayable), Equity = code(AccountType::Equity);
    LoadDefaultOtherColors();
    // These two types get different colours so that mode 2 shows whose colour it takes: with an
    // Expense register and a CreditCard on the other side the answer is 1,1,1, the other side's.
    AccountColors[CreditCard] = QColor(1, 1, 1);
    AccountColors[Expense] = QColor(4, 4, 4);
    const std::string black = "0,0,0", split = "42,42,42", payment = "195,0,0", deposit = "12,147,20",
                      transfer = "0,1,205";
    // Modes 0, 1 and 7 give black. Mode 2 gives the split colour or the other account type's,
    // black for a code past the list such as 12. Mode 3 gives the transfer colour for a row
    // between two such accounts as Bank and CreditCard, and otherwise payment for the outflow
    // column and deposit for the other. Receivable and Payable registers turn these two round:
    // Receivable with outflow is a deposit.
    const struct {
        qint64 mode;
        RowFacts row;
        std::string expected;
    } cases[] = {
        {0, {false, Bank, Expense, true}, black},
        {1, {false, Bank, Expense, true}, black},
        {7, {false, Bank, Expense, true}, black},
        {2, {true, Bank, Bank, true}, split},  // all parts to one type: still split
        {2, {false, Bank, Expense, true}, "4,4,4"},
        {2, {false, Expense, CreditCard, false}, "1,1,1"},
        {2, {false, Bank, 12, false}, black},
        {3, {false, Bank, CreditCard, true}, transfer},
        {3, {false, Cash, Equity, false}, transfer},
        {3, {true, Bank, CreditCard, true}, payment},  // a split is never a transfer
        {3, {true, Bank, CreditCard, false}, deposit},
        {3, {false, Bank, Expense, true}, payment},
        {3, {false, Bank, Income, false}, deposit},
        {3, {false, Income, Bank, true}, payment},
        {3, {false, Receivable, Income, true}, deposit},
        {3, {false, Receivable, Income, false}, payment},
        {3, {false, Payable, Expense, true}, deposit},
        {3, {true, Payable, Bank, false}, payment},
    };
    for (const auto& c : cases) {
        // Must come before CurrentColors, which takes the mode along with the colours.
        ColorMode = c.mode;
        const ColorSet colors = CurrentColors();
        EXPECT_EQ(rgbText(RowColor(colors, c.row)), c.expected)
            << "mode " << c.mode << " split " << c.row.isSplit << " register " << c.row.registerAccountType << " other "
            << c.row.otherAccountType << " outflow " << c.row.inOutflowColumn;
    }
}

TEST_F(PrefsColors, AJobsColourSetIsACopy) {
    LoadDefaultOtherColors();
    ColorMode = 3;
    const ColorSet colors = CurrentColors();
    // If the set still looked at the shared values, the answer below would be black from mode 0 or
    // 9,9,9 from the changed entry.
    ColorMode = 0;
    OtherColors[Transfer] = QColor(9, 9, 9);
    EXPECT_EQ(rgbText(RowColor(colors, {false, AccountTypes::code(AccountType::Bank),
                                        AccountTypes::code(AccountType::CreditCard), true})),
              "0,1,205");
}

}  // namespace

TEST_F(PrefsColors, ColourTagsMatchOnlyTheirOwnNumber) {
    AccountColors.fill(QColor(7, 7, 7));
    // Out of order, a tag with a leading zero that stands for no entry, a
    // longer number that starts like a shorter one, a tag seen only once, a
    // value holding another entry's tag, and entries past the array's end.
    load(kColorsUpdated + colorLine("AccountColors", 2, "3,3,3") + "<AccountColors-01>9,9,9<AccountColors-01>\n" +
         colorLine("AccountColors", 10, "10,10,10") + colorLine("AccountColors", 0, "1,1,1") +
         "<AccountColors-1>2,2,2<AccountColors-4>5<AccountColors-4><AccountColors-1>\n" + "<AccountColors-3>4,4,4\n" +
         colorLine("AccountColors", 5, "6,6,6") + colorLine("AccountColors", 6, "7,6,6") +
         colorLine("AccountColors", 7, "8,6,6") + colorLine("AccountColors", 8, "9,6,6") +
         colorLine("AccountColors", 9, "10,6,6") + colorLine("AccountColors", 11, "11,11,11"));
    // Entry 1 reads 2,2,2 and takes nothing from the tag with the leading zero. The pair inside
    // its value still serves entry 4, whose lone 5 gives 5,0,0. Entry 3 has a tag but no closing
    // one, hence black and not the 7,7,7 of the fill.
    const char* expected[] = {"1,1,1", "2,2,2", "3,3,3", "0,0,0", "5,0,0",
                              "6,6,6", "7,6,6", "8,6,6", "9,6,6", "10,6,6"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rgbText(AccountColors[i]), expected[i]) << i;
}
