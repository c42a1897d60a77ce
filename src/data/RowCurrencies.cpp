#include "data/RowCurrencies.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "db/Database.h"
#include "format/ModCurrency.h"

#include <QSet>
#include <QVector>

#include <utility>

namespace RowCurrencies {

const QString kWrittenName = QStringLiteral("ROWCURRENCIESWRITTEN");

namespace {

const QString kWithout = QStringLiteral("(Currency IS NULL OR Currency = '')");

}  // namespace

bool WriteWhereMissing() {
    OpenCompany& company = OpenCompany::instance();
    if (!company.hasOpenCompany() || company.companyReadOnly() ||
        Globals::GetCompanySetting(kWrittenName, QStringLiteral("boolean"), -1).toBool())
        return true;
    const QString defaultCurrency = ModCurrency::defaultcurrency();
    // Without a currency table every row is the one currency there is.
    if (defaultCurrency.isEmpty())
        return true;
    // Only rows of an account kept in another currency can be anything but
    // the default currency's: each account's rows are read through its own
    // indexes, never the whole ledger.
    QVector<qint64> foreign;
    QSet<qint64> changed;   // accounts of rows that get a currency other than the default
    QSet<qint64> converted; // accounts that hold rows in a currency other than their own
    try {
        db::Database& db = company.db();
        QVector<std::pair<qint64, QString>> all;
        auto st = db.prepare(QStringLiteral("SELECT ID, Currency FROM Dorivori"));
        while (st.step()) {
            const QString own = st.textValue(1).isEmpty() ? defaultCurrency : st.textValue(1);
            all.append({st.intValue(0), own});
            if (!LedgerMoney::sameCurrency(own, defaultCurrency))
                foreign.append(st.intValue(0));
        }
        // A converted row now counts to the cent: the balance an account
        // stored of such rows may be a cent off what it sums now. Read
        // through each account's own indexes, which carry the currency.
        auto other = db.prepare(QStringLiteral(
            "SELECT 1 FROM Transactions WHERE AccountTo = ?1 AND Currency <> '' AND Currency <> ?2 COLLATE NOCASE "
            "UNION ALL SELECT 1 FROM Transactions WHERE AccountFrom = ?1 AND Currency <> '' AND "
            "Currency <> ?2 COLLATE NOCASE LIMIT 1"));
        for (const auto& [id, own] : all) {
            other.reset();
            other.bindInt(1, id).bindText(2, own);
            if (other.step())
                converted.insert(id);
        }
        // Both accounts of a row read in another currency from now on sum it
        // differently: each side's stored balance is recomputed.
        auto sides = db.prepare(
            QStringLiteral("SELECT AccountFrom, AccountTo FROM Transactions WHERE AccountTo = ?1 AND ") + kWithout +
            QStringLiteral(" UNION SELECT AccountFrom, AccountTo FROM Transactions WHERE AccountFrom = ?1 AND ") +
            kWithout);
        for (const qint64 id : foreign) {
            sides.reset();
            sides.bindInt(1, id);
            while (sides.step()) {
                changed.insert(sides.intValue(0));
                changed.insert(sides.intValue(1));
            }
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "RowCurrencies::WriteWhereMissing", e);
        return false;  // asked again at the next opening
    }
    const bool rowsToWrite = !changed.isEmpty();
    changed.unite(converted);
    changed.remove(0);
    const QVector<qint64> accounts(changed.begin(), changed.end());
    return LedgerAction::Run([&](db::Database& db) {
        if (rowsToWrite) {
            const QString currency =
                LedgerMoney::rowCurrencySql(QStringLiteral("AccountFrom"), QStringLiteral("AccountTo"));
            auto to = db.prepare(QStringLiteral("UPDATE Transactions SET Currency = ") + currency +
                                 QStringLiteral(" WHERE AccountTo = ?2 AND ") + kWithout);
            auto from = db.prepare(QStringLiteral("UPDATE Transactions SET Currency = ") + currency +
                                   QStringLiteral(" WHERE AccountFrom = ?2 AND ") + kWithout);
            for (const qint64 id : foreign) {
                for (db::Statement* update : {&to, &from}) {
                    update->reset();
                    update->bindText(1, defaultCurrency).bindInt(2, id);
                    update->run();
                }
            }
        }
        if (!accounts.isEmpty())
            BalancesPending::MarkAccounts(db, accounts);
        Globals::WriteCompanySetting(db, kWrittenName, true);
        return true;
    });
}

}  // namespace RowCurrencies
