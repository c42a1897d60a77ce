/*
 * Reads and writes one account's row in the Dorivori table, with TotalsBarLayout turning the kinds
 * into the stored text and back. Loading logs a database failure or a missing company and goes on
 * with defaults, while saving runs inside a LedgerAction and reports its result to the caller.
 */
#include "register/TotalsBarStore.h"

#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/LedgerAction.h"
#include "db/Database.h"
#include "register/TotalsBarLayout.h"

namespace TotalsBarStore {

QVector<int> LoadFieldsFromAccount(qint64 accountID) {
    QVariant stored;
    try {
        db::Database& db = OpenCompany::instance().db();
        auto st = db.prepare(QStringLiteral("SELECT TotalsFields FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, accountID);
        if (st.step())
            stored = st.value(0);
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcMainWindow(), "TotalsBarStore::LoadFieldsFromAccount", e);
    } catch (const NilObjectException& e) {
        FailureLog::swallowed(lcMainWindow(), "TotalsBarStore::LoadFieldsFromAccount", e);
    }
    // After a failure or without a matching row, stored is still an invalid QVariant, which
    // decodes to all zeros.
    return TotalsBarLayout::decode(stored);
}

bool SaveFieldsToAccount(qint64 accountID, const QVector<int>& kinds) {
    const QString text = TotalsBarLayout::encode(kinds);
    return LedgerAction::Run([&](db::Database& db) {
        db.execute(QStringLiteral("UPDATE Dorivori SET TotalsFields = ? WHERE ID = ?"), {text, accountID});
        return true;
    });
}

}  // namespace TotalsBarStore
