// What both payment imports share: the remembered choices, the account
// check, the sums they show and the limits of a paste.

#include "PaymentFixture.h"

#include "companion/CompanionRecords.h"
#include "format/NumberMask.h"
#include "import/ImportText.h"
#include "support/ThirdDecimals.h"

namespace {

// The value is up to three account IDs split by "/", then "---", then the roles as one string.
// Nothing in it is an error: an ID that is missing, not a number or too large for 64 bits becomes
// 0, and the others keep their slots. "99999999999999999999/1" therefore gives 0, 1, 0.
TEST(PaymentSettings, ReadsAccountsAndRolesWithoutComplaint) {
    struct Case {
        const char* value;
        std::array<qint64, 3> accounts;
        const char* roles;
    };
    const Case cases[] = {
        {"-1/-1/-1---", {-1, -1, -1}, ""},
        {"12/31/7/---Date/Payee/None/Gross/Fee/", {12, 31, 7}, "Date/Payee/None/Gross/Fee/"},
        {"12/31/7/---", {12, 31, 7}, ""},
        {"12/31/7/", {12, 31, 7}, ""},             // no "---": accounts only
        {"abc/def/ghi---x/y", {0, 0, 0}, "x/y"},  // letters select nothing
        {"", {0, 0, 0}, ""},
        {"5.9/-2.7/x---a---b", {5, -2, 0}, "a"},  // cut toward zero; text up to the second "---"
        {"99999999999999999999/1", {0, 1, 0}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaymentImport::savedAccounts(QString::fromUtf8(c.value)), c.accounts) << c.value;
        EXPECT_EQ(PaymentImport::savedRoles(QString::fromUtf8(c.value)), QString::fromUtf8(c.roles)) << c.value;
    }
}

TEST(PaymentSettings, WritesAccountsThenRoles) {
    EXPECT_EQ(PaymentImport::encodeSettings({12, 31, 7}, {"Date", "Payee", "None", "Gross", "Fee"}),
              "12/31/7/---Date/Payee/None/Gross/Fee/");
    // Each name is followed by its own "/", so with no roles the text ends at "---", a form the
    // reader above takes as accounts alone.
    EXPECT_EQ(PaymentImport::encodeSettings({12, 31, 7}, {}), "12/31/7/---");
}

class PaymentAccountCheck : public PaymentFixture {};

TEST_F(PaymentAccountCheck, EachSlotNeedsItsOwnType) {
    const qint64 cash = ledger.account({.type = AccountType::Cash, .name = QStringLiteral("Till")});
    const qint64 card = ledger.account({.type = AccountType::CreditCard, .name = QStringLiteral("Card")});
    const qint64 sub = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Sub"), .parent = checking});
    const qint64 idle = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Idle"), .inactive = true});
    struct Case {
        int slot;
        qint64 account;
        bool passes;
    };
    // The type is what counts: a subaccount and an inactive account pass for slot 0, while a cash
    // or credit card account does not.
    const Case cases[] = {
        {0, checking, true}, {0, cash, false},    {0, card, false},   {0, sub, true},     {0, idle, true},
        {1, income, true},   {1, office, false},  {2, office, true},  {2, income, false}, {1, checking, false},
    };
    for (const Case& c : cases) {
        // The two other slots hold fitting accounts, so a failure and its message can come from
        // the slot under test alone.
        PaymentImport::Choice choice{checking, income, office};
        choice[c.slot] = c.account;
        std::array<bool, 3> status{};
        ui.shown.clear();
        EXPECT_EQ(PaymentImport::checkAccounts(choice, status, true), c.passes) << c.slot << " " << c.account;
        EXPECT_EQ(status[c.slot], c.passes);
        EXPECT_EQ(ui.messages(), c.passes ? QStringList() : QStringList{PaymentImport::slotMessage(c.slot)});
    }
}

TEST_F(PaymentAccountCheck, ThreeFailingBoxesGiveThreeMessagesInOrderOrNoneWhenSilent) {
    PaymentImport::Choice nothing;
    // Starting from true shows that the check does write a failure into each slot, rather than
    // leaving it as it was.
    std::array<bool, 3> status{true, true, true};
    EXPECT_FALSE(PaymentImport::checkAccounts(nothing, status, false));
    EXPECT_TRUE(ui.messages().isEmpty());
    // The third argument turns the messages on. The check goes on past the first failure, so the
    // user learns of all three boxes at once.
    EXPECT_FALSE(PaymentImport::checkAccounts(nothing, status, true));
    EXPECT_EQ(ui.messages(), (QStringList{"Your selected PayPal account must be a Bank Account.",
                                          "Your selected Income Account must be an Income Account.",
                                          "Your selected PayPal Fees Account must be an Expense Account."}));
    EXPECT_EQ(status, (std::array<bool, 3>{false, false, false}));
}

TEST(PaymentSums, ShowCentsWithoutTrailingZerosAndReadBack) {
    struct Case {
        const char* locale;
        double value;
        const char* text;
    };
    // Each value is rounded to cents first: -0.004 becomes "0" with no minus sign left, and 2.5 +
    // 0.3 + 0.1 shows as 2.9 whatever the sum's last binary digits are.
    const Case cases[] = {
        {"en_US", 100.0 + 5.0, "105"},
        {"en_US", 2.5 + 0.3 + 0.0 + 0.1 + 0.0 + 0.0, "2.9"},
        {"en_US", 102.10, "102.1"},
        {"en_US", -0.004, "0"},
        {"en_US", 1234.5, "1,234.5"},
        {"de_DE", 2.9, "2,9"},
        {"de_DE", 1234.56, "1.234,56"},
    };
    for (const Case& c : cases) {
        PinnedLocale locale(c.locale);
        const QString text = PaymentImport::centsText(c.value);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.locale << " " << c.value;
        // The text is read under the locale that wrote it. For -0.004 the right side is -0.0,
        // which compares equal to the 0 read back.
        EXPECT_DOUBLE_EQ(PaymentImport::readAmountOrZero(text), std::round(c.value * 100) / 100) << c.text;
    }
}

// An amount read outside a file's one notation (the statement's own sums,
// the companion's replies) is kept as the cents it will show, by the rule
// typed amounts follow (half away from zero on the digits written, in the
// user's locale), never the double under 1.005. A file's amount past the
// cent is refused instead (FileNotationTest).
TEST(ImportedAmounts, AreKeptAsTheCentsOfTheirDigits) {
    for (const ThirdDecimal& d : kThirdDecimals) {
        for (const auto& [localeName, text] : {std::pair{"en_US", d.english}, std::pair{"de_DE", d.german}}) {
            SCOPED_TRACE(std::string(localeName) + " " + text);
            PinnedLocale locale(localeName);
            const QString typed = QString::fromUtf8(text);
            for (const QString& written : {typed, QStringLiteral("-") + typed, QStringLiteral("$") + typed}) {
                // Half away from zero mirrors around zero, so 1.005 kept as 1.01 means -1.005 is
                // kept as -1.01.
                const double kept = written.startsWith(QLatin1Char('-')) ? -d.kept : d.kept;
                double amount = 0;
                EXPECT_TRUE(ImportText::readAmount(written, amount));
                // Compared exactly, not within a few units as EXPECT_DOUBLE_EQ would, since the
                // amount has to be the very double of its cents.
                EXPECT_EQ(amount, kept) << written.toStdString();
                EXPECT_EQ(PaymentImport::readAmountOrZero(written), kept) << written.toStdString();
            }
            EXPECT_EQ(CompanionRecords::amount(typed), d.kept);
        }
    }
}

TEST(PastedText, EndsLinesAtEveryKindOfLineEndAndRefusesALongLine) {
    QStringList lines;
    ImportText::Problem problem;
    ASSERT_TRUE(PaymentImport::splitPasted(QStringLiteral("a\r\nb\rc\nd\n"), false, lines, problem));
    EXPECT_EQ(lines, (QStringList{"a", "b", "c", "d"}));
    // The flag keeps the empty line after a last line end: with it two ended lines give three
    // entries, while without it the final end adds none.
    ASSERT_TRUE(PaymentImport::splitPasted(QStringLiteral("a\r\nb\n"), true, lines, problem));
    EXPECT_EQ(lines, (QStringList{"a", "b", ""}));

    // One character past the limit, on the second line, so the number in the message is seen to
    // count from 1.
    const QString text = QStringLiteral("ok\n") + QString(ImportText::kMaxLineLength + 1, QLatin1Char('x'));
    EXPECT_FALSE(PaymentImport::splitPasted(text, false, lines, problem));
    EXPECT_EQ(problem.line, 2);
    ScriptedUi ui;
    PaymentImport::showPasteProblem(problem);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].explanation, "Line 2: The line is longer than 65,536 characters.");
}

}  // namespace
