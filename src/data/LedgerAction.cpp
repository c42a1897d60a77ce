#include "data/LedgerAction.h"

#include "base/OpenCompany.h"
#include "data/AfterChange.h"
#include "data/BalancesPending.h"
#include "db/Database.h"

namespace LedgerAction {

void Owed::add(qint64 account, qint64 fiscalYear) {
    if (account <= 0)
        return;  // no account on that side
    const auto found = index_.constFind(account);
    if (found != index_.constEnd()) {
        qint64& year = entries_[*found].second;
        if (year != fiscalYear)
            year = -2;  // every year
        return;
    }
    index_.insert(account, entries_.size());
    entries_.append({account, fiscalYear});
}

void Owed::add(const QVector<qint64>& accounts, qint64 fiscalYear) {
    for (const qint64 id : accounts)
        add(id, fiscalYear);
}

void Owed::addEveryAccount(qint64 fiscalYear) {
    every_ = true;
    everyYear_ = fiscalYear;
}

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
    return Run([&statements](db::Database& db, Owed&) { return statements(db); });
}

bool Run(const std::function<bool(db::Database&, Owed&)>& statements) {
    db::Database& db = OpenCompany::instance().db();
    Owed owed;
    try {
        if (!statements(db, owed))
            return false;
        if (owed.every_) {
            auto st = db.prepare(QStringLiteral("SELECT ID FROM Dorivori ORDER BY ID"));
            while (st.step())
                owed.add(st.intValue(0), owed.everyYear_);
            owed.every_ = false;
        }
        if (!owed.entries_.isEmpty()) {
            QVector<qint64> accounts;
            accounts.reserve(owed.entries_.size());
            for (const auto& entry : owed.entries_)
                accounts.append(entry.first);
            BalancesPending::MarkAccounts(db, accounts);
        }
        if (!db.commit()) {
            Fail();
            return false;
        }
    } catch (const db::DatabaseError&) {
        Fail();
        return false;
    }
    if (owed.askWorkers_) {
        const auto& entries = owed.entries_;
        for (int i = 0; i < entries.size(); ++i)
            Globals::UpdateAccountBalances(entries[i].first, entries[i].second, i + 1 < entries.size());
    }
    return true;
}

void AddOnce(QVector<qint64>& accounts, qint64 account) {
    if (!accounts.contains(account))
        accounts.append(account);
}

}  // namespace LedgerAction
