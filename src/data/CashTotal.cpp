/*
 * Adds up the balances of the Bank and Cash accounts at one moment. The overload without a
 * connection supplies the open company's database and the current thread's cache sink, then hands
 * over to the other; it logs exceptions and returns 0, where the other lets them through.
 */
#include "data/CashTotal.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "data/BalanceCache.h"
#include "data/LedgerMoney.h"

#include <utility>
#include <vector>

namespace Globals {

double GetCashTotalAtDate(db::Database& db, BalanceCache::Sink& sink, const QDateTime& date) {
    if (!date.isValid())
        return 0.0;
    // The list is read in full and the statement released at the end of the block, before
    // GetMyBalance works on the same connection.
    std::vector<std::pair<qint64, QString>> accounts;
    {
        auto st = db.prepare(QStringLiteral(
            "SELECT ID, Type, Currency FROM Dorivori WHERE Type = ? OR Type = ? ORDER BY Name COLLATE NOCASE"));
        st.bindInt(1, AccountTypes::code(AccountType::Bank));
        st.bindInt(2, AccountTypes::code(AccountType::Cash));
        while (st.step())
            accounts.emplace_back(st.intValue(0), st.textValue(2));
    }
    double sum = 0.0;
    for (const auto& [id, currency] : accounts) {
        // Each balance arrives in the account's own currency.
        const double own =
            LedgerMoney::readMoneyText(AccountBalances::GetMyBalance(db, sink, id, date, QString()));
        sum += LedgerMoney::convert(currency, QString(), own, 0.0);
    }
    return sum;
}

double GetCashTotalAtDate(const QDateTime& date) {
    if (!date.isValid())
        return 0.0;
    try {
        return GetCashTotalAtDate(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), date);
    } catch (const std::exception& e) {
        // A caller cannot tell this 0 from a true zero total; only the log can.
        FailureLog::swallowed(lcData(), "Globals::GetCashTotalAtDate", e);
        return 0.0;
    }
}

}  // namespace Globals
