/*
 * Checks the built-in tables that AppCore loads: account types, which types may pair in a
 * transaction, and the default company settings. AppCore is one shared instance, so state from
 * earlier tests is still there, and each test calls the loader it needs before reading. The table
 * and settings tests call their loader twice, so a loader that appended without clearing would
 * show up as doubled lists.
 */
#include "app/AppCore.h"
#include "data/AccountType.h"
#include "data/ModPrefs.h"
#include "support/Pins.h"

#include <gtest/gtest.h>

namespace {

// The pairing rule every reader applies: b pairs with a when ",b," is in a's list.
bool pairs(int a, int b) {
    // The row is found through the ID list, and the same position is then used in the list of
    // accepted types, so both lists must stay in step. An unknown a gives -1 and the answer false
    // before anything is indexed. The commas around b stop a code from matching part of a longer
    // one, such as 1 inside 10.
    const AppCore& app = AppCore::instance();
    const int at = app.AccountTypeID.indexOf(a);
    return at >= 0 && app.AccountAcceptableTransactions[at].contains(QStringLiteral(",%1,").arg(b));
}

TEST(AccountTypes, TableIsExactAndLoadingAgainKeepsOneCopy) {
    AppCore& app = AppCore::instance();
    // The colours are static and outlive a test, so they are emptied first; the size checked below
    // then comes from these two loads alone.
    ModPrefs::AccountColors.clear();
    app.LoadAccountTypes();
    app.LoadAccountTypes();
    EXPECT_EQ(app.AccountTypeNames,
              (QStringList{"Bank", "Cash", "Credit Card", "Income", "Expense", "Dorivori Receivable",
                           "Dorivori Payable", "Asset", "Liability", "Equity"}));
    EXPECT_EQ(app.AccountTypeID, (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(app.AccountAcceptableTransactions,
              (QStringList{",0,1,2,3,4,7,8,9,", ",0,1,2,3,4,7,8,9,", ",0,1,2,3,4,7,8,9,", ",0,1,2,5,6,7,8,",
                           ",0,1,2,5,6,7,8,", ",3,4,7,8,", ",3,4,7,8,", ",0,1,2,3,4,5,6,9,", ",0,1,2,3,4,5,6,9,",
                           ",0,1,2,7,8,"}));
    EXPECT_EQ(ModPrefs::AccountColors.size(), 10);  // upper bound 9
}

TEST(AccountTypes, PairingIsSymmetricAndFollowsTheTable) {
    AppCore::instance().LoadAccountTypes();
    // An entry added to one type's list needs its mirror in the other's, or this loop fails: 3
    // lists 7, so 7 must list 3.
    for (int a = 0; a <= 9; ++a)
        for (int b = 0; b <= 9; ++b) EXPECT_EQ(pairs(a, b), pairs(b, a)) << a << "-" << b;
    using enum AccountType;
    // A value past the last type, 9. The last two cases reach false by different ways: Bank is
    // found but its list lacks ",10,", while 10 as the first type has no row at all.
    const AccountType noType = AccountType(10);
    const struct {
        AccountType a, b;
        bool allowed;
    } cases[] = {
        {Liability, DorivoriReceivable, true},
        {Liability, DorivoriPayable, true},
        {DorivoriReceivable, Liability, true},
        {DorivoriPayable, Liability, true},
        {Bank, Bank, true},
        {CreditCard, Cash, true},
        {Asset, Asset, false},
        {Asset, Liability, false},
        {Equity, Income, false},
        {Equity, Expense, false},
        {DorivoriReceivable, DorivoriPayable, false},
        {Income, Income, false},
        {Bank, noType, false},
        {noType, Bank, false},
    };
    for (const auto& c : cases) {
        const int a = AccountTypes::code(c.a), b = AccountTypes::code(c.b);
        EXPECT_EQ(pairs(a, b), c.allowed) << a << "-" << b;
    }
}

TEST(CompanySettingDefaults, ValuesByIndexAndPaymentMethods) {
    // The clock must be pinned before loading, because the first default is worked out from the
    // current date: 4 March 2026 at 15:45:12 gives 1 January 2026 at midnight.
    PinnedClock clock(2026, 3, 4, 15, 45, 12);
    AppCore& app = AppCore::instance();
    app.LoadCompanySettingDefaults();
    app.LoadCompanySettingDefaults();
    const QVariantList& d = app.CompanySettingDefaults;
    // Fifteen entries after two loads means the second load replaced the first. The assertion also
    // stops the test before the indexes up to 14 are used on a shorter list.
    ASSERT_EQ(d.size(), 15);
    EXPECT_EQ(d[0].toDateTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)));
    // The type is checked on its own because an invalid QVariant also turns into an empty string,
    // so the next line could not tell the two apart.
    EXPECT_EQ(d[1].typeId(), QMetaType::QString);
    EXPECT_EQ(d[1].toString(), QString());
    EXPECT_EQ(d[2], QVariant(false));
    EXPECT_EQ(d[3].toInt(), 1);
    EXPECT_EQ(d[4].toInt(), 0);
    EXPECT_EQ(d[5].toInt(), 2005);
    EXPECT_EQ(d[6].toInt(), 1);
    EXPECT_EQ(d[7].toString(), QStringLiteral("DOLLARS"));
    EXPECT_EQ(d[8].toString(), QStringLiteral("$"));
    EXPECT_EQ(d[9], QVariant(true));
    EXPECT_EQ(d[10].toInt(), 0);
    EXPECT_EQ(d[11].toInt(), 0);
    EXPECT_EQ(d[12].toString(), QStringLiteral("NONE"));
    // The same tag opens and closes an item, with no slash, and items 4 to 6 are written even
    // though they are empty.
    EXPECT_EQ(d[13].toString(),
              QStringLiteral("<CURRENCYINFO><INFOITEM0>CU-1111<INFOITEM0><INFOITEM1>$<INFOITEM1><INFOITEM2>USD"
                             "<INFOITEM2><INFOITEM3>1<INFOITEM3><INFOITEM4><INFOITEM4><INFOITEM5><INFOITEM5>"
                             "<INFOITEM6><INFOITEM6><CURRENCYINFO>"));
    EXPECT_EQ(d[14].toString(), QStringLiteral("CU-1111////2////true////true"));
    EXPECT_EQ(app.DefaultPaymentMethods, (QStringList{"Check", "Cash", "Money Order", "PayPal", "Wire Transfer", "Visa",
                                                      "MasterCard", "Discover", "AMEX", "Other"}));
}

}  // namespace
