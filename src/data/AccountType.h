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

// Bank, cash, credit card, liability and equity accounts show an opening
// date and balance in their editor. The other types show neither, and what
// is stored in those fields (kept from another type, or written by an
// import or an earlier version) counts for nothing until the account is
// given such a type again: a figure never rests on a value the user cannot
// see. Rows count whatever their date, for every type.
constexpr bool showsOpeningFields(int stored) {
    return is(stored, AccountType::Bank) || is(stored, AccountType::Cash) || is(stored, AccountType::CreditCard) ||
           is(stored, AccountType::Liability) || is(stored, AccountType::Equity);
}

// The opening balance an account's figures start from: the stored one where
// its type shows it, none otherwise.
constexpr double countedOpeningBalance(int stored, double openingBalance) {
    return showsOpeningFields(stored) ? openingBalance : 0.0;
}

// Money owed to and by the company; in their registers money moves the other
// way round from a bank's.
constexpr bool isReceivableOrPayable(int stored) {
    return is(stored, AccountType::DorivoriReceivable) || is(stored, AccountType::DorivoriPayable);
}

// Credit card, liability and equity accounts: the balance is what the
// company owes, to a lender or to its owners, so what the account gives
// raises it and what it receives lowers it.
constexpr bool balanceIsOwed(int stored) {
    return is(stored, AccountType::CreditCard) || is(stored, AccountType::Liability) ||
           is(stored, AccountType::Equity);
}

// Income accounts give what the company earns, so their rows sum to a
// negative figure; the balance shows it with the sign turned, and figures
// that are already as shown (historical data, sub-account balances) are
// taken away before the turn. The high and low marks keep the summed sign.
constexpr bool balanceShownNegated(int stored) { return is(stored, AccountType::Income); }

// The account export lists what income, expense, liability and equity
// accounts receive as negative and what they give as positive.
constexpr bool exportCountsReceiptsNegative(int stored) {
    return isIncomeOrExpense(stored) || is(stored, AccountType::Liability) || is(stored, AccountType::Equity);
}

}  // namespace AccountTypes
