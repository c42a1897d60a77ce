#include "data/LedgerMoney.h"

#include "format/ModCurrency.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

// The cash total adds up balances read back from their money text, so the
// text must keep its value whatever the locale groups and marks.
TEST(LedgerMoneyTest, BalanceTextReadsBackInEveryLocale) {
    const char* locales[] = {"en_US", "de_DE", "es_ES", "pl_PL", "pt_PT", "en_IN", "hi_IN",
                             "fr_FR", "de_CH", "sv_SE", "ar_EG", "bn_IN", "sq_AL", "be_BY"};
    const double amounts[] = {0, 1234.5, -1234.5, 150000, 9876543.21, -0.07};
    for (const char* name : locales) {
        PinnedLocale pinned(name);
        for (double amount : amounts)
            EXPECT_DOUBLE_EQ(LedgerMoney::readMoneyText(LedgerMoney::moneyText(amount)), amount)
                << name << " " << LedgerMoney::moneyText(amount).toStdString();
    }
    PinnedLocale pinned("en_US");
    EXPECT_EQ(LedgerMoney::readMoneyText(QString()), 0.0);
    EXPECT_EQ(LedgerMoney::readMoneyText(QStringLiteral("abc")), 0.0);
}

// A stored row's currency after an edit of its accounts, whichever window
// made it: an account changed for another of the same currency says nothing
// of the row's; moved away from every account kept in its currency, it takes
// the currency a new row between its accounts gets, the chosen one's first.
TEST(LedgerMoneyTest, AnEditedRowKeepsItsCurrencyUnlessMovedAwayFromIt) {
    TempCompanyFile file;
    ModCurrency::setcurrencies({{"CU-1111", "$", "USD", "1", {}, {}, {}},
                                {"CU-2222", "E", "EUR", "1.25", {}, {}, {}},
                                {"CU-3333", "L", "GBP", "1.5", {}, {}, {}}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    LedgerBuilder ledger;
    const qint64 payable = ledger.account({.type = AccountType::DorivoriPayable, .currency = "none"});
    const qint64 rent = ledger.account({.type = AccountType::Expense});
    const qint64 supplies = ledger.account({.type = AccountType::Expense, .currency = "none"});
    const qint64 euros = ledger.account({.type = AccountType::Bank, .currency = "CU-2222"});
    const qint64 pounds = ledger.account({.type = AccountType::Bank, .currency = "CU-3333"});
    struct Case {
        const char* name;
        QVector<qint64> before, after;
        const char* currency;
    };
    const Case cases[] = {
        {"between the same accounts", {payable, rent}, {rent, payable}, "CU-2222"},
        {"an expense changed for another in dollars", {payable, rent}, {supplies, payable}, "CU-2222"},
        {"moved onto an account kept in its currency", {pounds, rent}, {euros, rent}, "CU-2222"},
        {"moved away from the account kept in it", {euros, rent}, {pounds, rent}, "CU-3333"},
        {"moved onto accounts of the default", {euros, rent}, {supplies, rent}, "CU-1111"},
        {"a row not stored yet", {}, {rent, payable}, "CU-1111"},
        // A split's accounts are its lines': a line added or removed in a
        // currency it has already moves nothing.
        {"a line added to a split", {payable, rent, supplies}, {payable, rent, supplies, rent}, "CU-2222"},
        {"a line removed from a split", {payable, rent, supplies}, {payable, rent}, "CU-2222"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedgerMoney::editedRowCurrency(file.db(), QStringLiteral("CU-2222"), c.before, c.after).toString(),
                  QString::fromLatin1(c.currency))
            << c.name;
    ModCurrency::reset();
}
