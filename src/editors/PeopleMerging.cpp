#include "editors/PeopleMerging.h"

#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/LedgerRemovals.h"
#include "data/NamedRecords.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"

namespace PeopleMerging {

QList<QString> names(const QList<qint64>& people) {
    QList<QString> out;
    PayeeInfo payee;
    for (qint64 id : people) {
        payee.PayeeNumber = id;
        out << payee.GetMyName();
    }
    return out;
}

bool merge(qint64 target, const QList<qint64>& others, const QString& targetName) {
    NamedRecords::Answer named;
    const bool merged = LedgerAction::Run([&](db::Database& db) {
        // A person deleted elsewhere since the window listed it takes no
        // transactions: they would name nobody, and the others would go.
        named = NamedRecords::inFile(db, {{NamedRecords::Kind::Person, target, targetName}});
        if (!named.present())
            return false;
        for (qint64 id : others) {
            // The moves come first: a removal must never find a transaction
            // or a recurring item still naming the person, which would lose
            // its payee, and the item enter rows that name no one.
            db.execute(QStringLiteral("UPDATE Transactions SET Payee = ? WHERE Payee = ? "), {target, id});
            db.execute(QStringLiteral("UPDATE RecurringTransactions SET Payee = ? WHERE Payee = ? "), {target, id});
            Globals::RemovePersonStatements(db, id);
        }
        return true;
    });
    NamedRecords::tell(named, NamedRecords::nothingSaved());
    return merged;
}

QString successMessage() {
    return localizations::getlocalstring(QStringLiteral("The selected people have been successfully merged!"));
}

QString noTargetMessage() {
    return localizations::getlocalstring(QStringLiteral("Please select a person to merge into."));
}

QString noTargetIDMessage() {
    return localizations::getlocalstring(
        QStringLiteral("There was a problem. Please close this window and try again."));
}

}  // namespace PeopleMerging
