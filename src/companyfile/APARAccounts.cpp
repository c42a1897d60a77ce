#include "companyfile/APARAccounts.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/RecordIds.h"

namespace {

// The lowest ID among the accounts of the type; 0 when there is none or the
// query is refused (either way the account is then made).
qint64 lowestOfType(db::Database& db, int type) {
    try {
        return db.scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ? ORDER BY ID"), {type}).toLongLong();
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcCompanyFile(), "APARAccounts::CheckForAndCreateAPAR", e);
        return 0;
    }
}

qint64 insertAccount(db::Database& db, int type, const QString& name) {
    db.execute(QStringLiteral("INSERT INTO Dorivori (Type, AccountAttachedTo, Association, Name, Inactive, Taxable, "
                              "ID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {type, -1, QStringLiteral("None"), name, 0, 0, RecordIds::Next(db, RecordIds::Table::Accounts)});
    return db.lastInsertRowId();
}

}  // namespace

qint64 APARAccounts::CheckForAndCreateAPAR(int accountType) {
    db::Database& orders = OpenCompany::instance().db();
    const int receivableCode = AccountTypes::code(AccountType::DorivoriReceivable);
    const int payableCode = AccountTypes::code(AccountType::DorivoriPayable);
    qint64 receivable = lowestOfType(orders, receivableCode);
    qint64 payable = lowestOfType(orders, payableCode);
    // Receivable first, so a new file gets the lower ID for it. The callers
    // commit with their own work.
    if (!receivable)
        receivable =
            insertAccount(orders, receivableCode, localizations::getlocalstring(QStringLiteral("Dorivori Receivable")));
    if (!payable)
        payable = insertAccount(orders, payableCode, localizations::getlocalstring(QStringLiteral("Dorivori Payable")));
    if (accountType == receivableCode) return receivable;
    if (accountType == payableCode) return payable;
    return 0;
}
