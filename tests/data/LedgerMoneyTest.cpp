#include "data/LedgerMoney.h"

#include "support/Pins.h"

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
