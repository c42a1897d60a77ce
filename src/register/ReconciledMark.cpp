/*
 * Sets or clears one row's Reconciled flag inside LedgerAction::Run, looking for the row first
 * because an UPDATE that matches no row is no error in SQL.
 */
#include "register/ReconciledMark.h"

#include "data/LedgerAction.h"
#include "db/Database.h"

namespace ReconciledMark {

bool Write(qint64 transactionID, bool reconciled) {
    return LedgerAction::Run([&](db::Database& db) {
        // A row deleted meanwhile leaves nothing to commit.
        if (db.query(QStringLiteral("SELECT ID FROM Transactions WHERE ID = ?"), {transactionID}).empty())
            return false;
        db.execute(QStringLiteral("UPDATE Transactions SET Reconciled = ? WHERE ID = ?"),
                   {reconciled ? 1 : 0, transactionID});
        return true;
    });
}

}  // namespace ReconciledMark
