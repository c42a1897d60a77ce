#include "companyfile/CompanyDefaults.h"

#include "base/RunState.h"
#include "base/Clock.h"
#include "base/localizations.h"
#include "data/ModPrefs.h"

#include <QDateTime>

// The account-type table and the company-setting defaults: fixed tables built
// at start-up and only read afterwards. Both clear before they fill, so a
// second call leaves one copy, not two.

void CompanyDefaults::LoadAccountTypes() {
    RunState& state = RunState::instance();
    auto& AccountTypeNames = state.AccountTypeNames;
    auto& AccountTypeID = state.AccountTypeID;
    auto& AccountAcceptableTransactions = state.AccountAcceptableTransactions;
    struct Type {
        const char* name;
        const char* partners;  // the types a transaction may pair it with
    };
    // clang-format off
    static const Type types[] = {
        {"Bank",                ",0,1,2,3,4,7,8,9,"},
        {"Cash",                ",0,1,2,3,4,7,8,9,"},
        {"Credit Card",         ",0,1,2,3,4,7,8,9,"},
        {"Income",              ",0,1,2,5,6,7,8,"},
        {"Expense",             ",0,1,2,5,6,7,8,"},
        {"Dorivori Receivable", ",3,4,7,8,"},
        {"Dorivori Payable",    ",3,4,7,8,"},
        {"Asset",               ",0,1,2,3,4,5,6,9,"},
        {"Liability",           ",0,1,2,3,4,5,6,9,"},
        {"Equity",              ",0,1,2,7,8,"},
    };
    // clang-format on
    AccountTypeNames.clear();
    AccountTypeID.clear();
    AccountAcceptableTransactions.clear();
    int number = 0;
    for (const Type& type : types) {
        AccountTypeNames << localizations::getlocalstring(QString::fromLatin1(type.name));
        AccountTypeID << number++;
        AccountAcceptableTransactions << QString::fromLatin1(type.partners);
    }
    // One colour per type; the preferences file fills them next.
    ModPrefs::AccountColors.resize(10, QColor(0, 0, 0));
}

void CompanyDefaults::LoadCompanySettingDefaults() {
    RunState& state = RunState::instance();
    auto& CompanySettingDefaults = state.CompanySettingDefaults;
    auto& DefaultPaymentMethods = state.DefaultPaymentMethods;
    const QDateTime now = Clock::now();
    CompanySettingDefaults = {
        QDateTime(QDate(now.date().year(), 1, 1), QTime(0, 0, 0)),  // 0: start of this year
        QString(),                                                  // 1
        false,                                                      // 2
        1,                                                          // 3
        0,                                                          // 4
        2005,                                                       // 5
        1,                                                          // 6
        localizations::getlocalstring(QStringLiteral("DOLLARS")),   // 7
        QStringLiteral("$"),                                        // 8
        true,                                                       // 9
        0,                                                          // 10
        0,                                                          // 11
        QStringLiteral("NONE"),                                     // 12
        // 13: a currency table of one currency, CU-1111 in dollars at rate 1
        QStringLiteral("<CURRENCYINFO><INFOITEM0>CU-1111<INFOITEM0><INFOITEM1>$<INFOITEM1><INFOITEM2>USD<INFOITEM2>"
                       "<INFOITEM3>1<INFOITEM3><INFOITEM4><INFOITEM4><INFOITEM5><INFOITEM5><INFOITEM6><INFOITEM6>"
                       "<CURRENCYINFO>"),
        // 14: default currency, rate source none, per-transaction rates on,
        // currencies enabled
        QStringLiteral("CU-1111////2////true////true"),
    };
    DefaultPaymentMethods.clear();
    for (const char* method :
         {"Check", "Cash", "Money Order", "PayPal", "Wire Transfer", "Visa", "MasterCard", "Discover", "AMEX", "Other"})
        DefaultPaymentMethods << localizations::getlocalstring(QString::fromLatin1(method));
}
