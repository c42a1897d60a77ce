#pragma once

// The ten account types as stored in Dorivori.Type; the numbers are part of
// the file format and never change.
enum class AccountType : int {
    Bank = 0,
    Cash = 1,
    CreditCard = 2,
    Income = 3,
    Expense = 4,
    DorivoriReceivable = 5,
    DorivoriPayable = 6,
    Asset = 7,
    Liability = 8,
    Equity = 9,
};

namespace AccountTypes {

constexpr int code(AccountType type) { return static_cast<int>(type); }
constexpr bool is(int stored, AccountType type) { return stored == code(type); }

// Income and expense accounts hold period totals rather than a running
// balance (no year-start balance, historical data, tax marks).
constexpr bool isIncomeOrExpense(int stored) {
    return is(stored, AccountType::Income) || is(stored, AccountType::Expense);
}

}  // namespace AccountTypes
