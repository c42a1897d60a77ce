#include "data/AccountInfo.h"
#include "data/CheckNumbers.h"

#include "LedgerFixture.h"

namespace {

class CheckNumbersTest : public LedgerFixture {
protected:
    int next(qint64 id) {
        AccountInfo a;
        a.AccountNumber = id;
        return a.GetNextCheckNumber();
    }
};

}  // namespace

TEST_F(CheckNumbersTest, NextNumberCountsOnlyPaymentsOut) {
    const qint64 bank = account(0), expense = account(4), income = account(3), other = account(0);
    commit();
    EXPECT_EQ(next(bank), -1);  // no checks yet: nothing offered, not 1

    row(bank, expense, 10, {}, 0, 100);
    row(bank, expense, 10, {}, 0, 101);
    row(bank, expense, 10, {}, 0, 250);
    row(income, bank, 500, {}, 0, 900);  // a deposit carrying a number
    row(bank, expense, 0, {}, 0, 300);   // zero amount out: not a check here
    row(other, expense, 10, {}, 0, 700);  // another account's check
    commit();
    EXPECT_EQ(next(bank), 251);

    row(expense, bank, -5, {}, 0, 260);  // money out, written from the To side
    commit();
    EXPECT_EQ(next(bank), 261);
    EXPECT_EQ(next(expense), -1);
    EXPECT_EQ(next(income), -1);
}

TEST_F(CheckNumbersTest, ConfirmAsksOnlyForAnotherPaymentOutOfTheSameAccount) {
    const qint64 bank = account(0), expense = account(4), other = account(0);
    const qint64 zero = row(bank, expense, 0, {}, 0, 300);
    const qint64 negative = row(expense, bank, -5, {}, 0, 400);
    row(other, expense, 10, {}, 0, 500);
    row(expense, bank, 20, {}, 0, 600);  // a deposit with that number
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
