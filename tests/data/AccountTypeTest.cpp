/*
 * Checks the account type codes against the type table loaded into the run state, and four
 * yes-or-no rules against the types they hold for. One case per type carries both the expected
 * name and the expected answers, so a new type needs a new case here.
 */
#include "data/AccountType.h"

#include "base/RunState.h"
#include "companyfile/CompanyDefaults.h"

#include <gtest/gtest.h>

namespace {

// Each type's code names the same row of the account-type table, and each
// rule holds for exactly the types it names.
TEST(AccountTypeTest, CodesMatchTheTypeTableAndEachRuleItsTypes) {
    // Fills the shared run state, so it has to run before the table is read.
    CompanyDefaults::LoadAccountTypes();
    const RunState& state = RunState::instance();
    const struct {
        AccountType type;
        const char* name;
        bool incomeOrExpense, receivableOrPayable, owed, exportReceiptsNegative;
    } cases[] = {
        {AccountType::Bank, "Bank", false, false, false, false},
        {AccountType::Cash, "Cash", false, false, false, false},
        {AccountType::CreditCard, "Credit Card", false, false, true, false},
        {AccountType::Income, "Income", true, false, false, true},
        {AccountType::Expense, "Expense", true, false, false, true},
        {AccountType::DorivoriReceivable, "Dorivori Receivable", false, true, false, false},
        {AccountType::DorivoriPayable, "Dorivori Payable", false, true, false, false},
        {AccountType::Asset, "Asset", false, false, false, false},
        {AccountType::Liability, "Liability", false, false, true, true},
        {AccountType::Equity, "Equity", false, false, true, true},
    };
    // Equal sizes make a type that was added to the table without a case fail here instead of
    // going unchecked.
    ASSERT_EQ(state.AccountTypeNames.size(), int(std::size(cases)));
    for (const auto& c : cases) {
        const int code = AccountTypes::code(c.type);
        SCOPED_TRACE(c.name);
        // IDs and names are parallel lists. The position is looked up by code, so the test does
        // not depend on the table's order.
        const int row = int(state.AccountTypeID.indexOf(code));
        ASSERT_GE(row, 0);
        EXPECT_EQ(state.AccountTypeNames[row], QLatin1String(c.name));
        EXPECT_EQ(AccountTypes::isIncomeOrExpense(code), c.incomeOrExpense);
        EXPECT_EQ(AccountTypes::isReceivableOrPayable(code), c.receivableOrPayable);
        EXPECT_EQ(AccountTypes::balanceIsOwed(code), c.owed);
        EXPECT_EQ(AccountTypes::exportCountsReceiptsNegative(code), c.exportReceiptsNegative);
    }
    // A stored number that is no type answers no to every rule.
    for (int code : {-1, 10, 12}) {
        EXPECT_FALSE(AccountTypes::isIncomeOrExpense(code) || AccountTypes::isReceivableOrPayable(code) ||
                     AccountTypes::balanceIsOwed(code) || AccountTypes::exportCountsReceiptsNegative(code))
            << code;
    }
}

}  // namespace
