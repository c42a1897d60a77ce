#include "data/AccountInfo.h"
#include "data/CheckNumbers.h"

#include "LedgerFixture.h"

namespace {

class CheckNumbersTest : public LedgerFixture {
protected:
    qint64 next(qint64 id) {
        AccountInfo a;
        a.AccountNumber = id;
        return a.GetNextCheckNumber();
    }
};

}  // namespace

TEST_F(CheckNumbersTest, NextNumberCountsOnlyPaymentsOut) {
    const qint64 bank = ledger.account(AccountType::Bank), expense = ledger.account(AccountType::Expense),
                 income = ledger.account(AccountType::Income), other = ledger.account(AccountType::Bank);
    commit();
    EXPECT_EQ(next(bank), -1);  // no checks yet: nothing offered, not 1

    ledger.transaction({.from = bank, .to = expense, .amount = 10, .check = 100});
    ledger.transaction({.from = bank, .to = expense, .amount = 10, .check = 101});
    ledger.transaction({.from = bank, .to = expense, .amount = 10, .check = 250});
    ledger.transaction({.from = income, .to = bank, .amount = 500, .check = 900});  // a deposit carrying a number
    ledger.transaction({.from = bank, .to = expense, .amount = 0, .check = 300});   // zero amount out: not a check here
    ledger.transaction({.from = other, .to = expense, .amount = 10, .check = 700});  // another account's check
    commit();
    EXPECT_EQ(next(bank), 251);

    // Money out, written from the To side.
    ledger.transaction({.from = expense, .to = bank, .amount = -5, .check = 260});
    commit();
    EXPECT_EQ(next(bank), 261);
    EXPECT_EQ(next(expense), -1);
    EXPECT_EQ(next(income), -1);
}

TEST_F(CheckNumbersTest, ConfirmAsksOnlyForAnotherPaymentOutOfTheSameAccount) {
    const qint64 bank = ledger.account(AccountType::Bank), expense = ledger.account(AccountType::Expense),
                 other = ledger.account(AccountType::Bank);
    const qint64 zero = ledger.transaction({.from = bank, .to = expense, .amount = 0, .check = 300});
    const qint64 negative = ledger.transaction({.from = expense, .to = bank, .amount = -5, .check = 400});
    ledger.transaction({.from = other, .to = expense, .amount = 10, .check = 500});
    ledger.transaction({.from = expense, .to = bank, .amount = 20, .check = 600});  // a deposit with that number
    commit();

    EXPECT_TRUE(Globals::ConfirmCheckNumber(300, bank, zero));     // its own row
    EXPECT_TRUE(Globals::ConfirmCheckNumber(400, bank, negative));
    EXPECT_TRUE(Globals::ConfirmCheckNumber(500, bank, -10));      // another account's
    EXPECT_TRUE(Globals::ConfirmCheckNumber(600, bank, -10));      // money in
    EXPECT_TRUE(Globals::ConfirmCheckNumber(300, expense, -10));   // Expense: never asks
    EXPECT_TRUE(ui.shown.isEmpty());

    ui.answers << 1 << 0;
    EXPECT_FALSE(Globals::ConfirmCheckNumber(300, bank, -10));  // Cancel
    EXPECT_TRUE(Globals::ConfirmCheckNumber(400, bank, -10));   // OK
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("The check number \"300\" has already been used for this Account."));
    EXPECT_EQ(ui.shown[0].explanation, QStringLiteral("Would you like to continue and use this check number?"));
    EXPECT_EQ(ui.shown[0].buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
}

// A typed or imported check number is a whole number the file holds
// exactly, or refused for a reason: never cut, never read as 0.
TEST(CheckNumberReading, WholeNumbersOrAReason) {
    const PinnedLocale locale{"en_US"};
    using P = LocaleNumber::Problem;
    const struct {
        QString text;
        P problem;
        qint64 value;
    } cases[] = {
        {"", P::None, 0},
        {"1,234", P::None, 1234},
        {" 1001 ", P::None, 1001},
        {"9007199254740991", P::None, 9007199254740991},
        // No check is numbered below 0 (none).
        {"-3", P::TooSmall, 0},
        {"-9007199254740991", P::TooSmall, 0},
        {"-123456789012345678901234567890", P::TooSmall, 0},
        {"12.7", P::NotWhole, 0},
        {"1001.7", P::NotWhole, 0},
        {"9007199254740992", P::TooLarge, 0},
        {"123456789012345678901234567890", P::TooLarge, 0},
        {QString(400, QLatin1Char('9')), P::TooLarge, 0},
        {QString(300000, QLatin1Char('9')), P::TooLarge, 0},
        {"1e30", P::Unreadable, 0},  // an exponent is no typed number
        {"1e5", P::Unreadable, 0},
        {"abc", P::Unreadable, 0},
        {"12abc", P::Unreadable, 0},
    };
    for (const auto& c : cases) {
        const LocaleNumber::WholeReading read = Globals::ReadCheckNumber(c.text);
        EXPECT_EQ(read.problem, c.problem) << c.text.left(40).toStdString();
        EXPECT_EQ(read.value, c.value) << c.text.left(40).toStdString();
    }
}
