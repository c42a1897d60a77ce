#include "data/LedgerAction.h"

#include "base/OpenCompany.h"
#include "data/AfterChange.h"
#include "db/Database.h"

namespace LedgerAction {

void Fail() {
    OpenCompany& app = OpenCompany::instance();
    if (!app.hasOpenCompany())
        return;
    // A successful rollback leaves the connection's last error in place, so
    // the message still names what stopped the action.
    app.OrdersDB->rollback();
    app.DisplayDatabaseError(false);
}

bool Run(const std::function<bool(db::Database&)>& statements) {
    db::Database& db = OpenCompany::instance().db();
    try {
        if (!statements(db))
            return false;
        if (db.commit())
            return true;
    } catch (const db::DatabaseError&) {
    }
    Fail();
    return false;
}

void AddOnce(QVector<qint64>& accounts, qint64 account) {
    if (!accounts.contains(account))
        accounts.append(account);
}

void Recalculate(const QVector<qint64>& accounts, qint64 fiscalYear) {
    for (int i = 0; i < accounts.size(); ++i)
        Globals::UpdateAccountBalances(accounts[i], fiscalYear, i + 1 < accounts.size());
}

}  // namespace LedgerAction
