#include "data/PartPayments.h"

#include "base/OpenCompany.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "db/Database.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <set>

namespace PartPayments {

const QString kSeparatedName = QStringLiteral("PARTPAYMENTRESTSSEPARATED");

namespace {

constexpr qint64 kSplitHead = -2;

// One line of a split as the step reads it.
struct Line {
    qint64 id = 0;
    qint64 from = 0;
    qint64 to = 0;
    qint64 payee = 0;
    double amount = 0;
};

// The lines of a split that an earlier version left owed inside it: each
// stands on an account of the kind (`ofKind`) on one side, while the head no
// longer does, and an earlier line of the same person paid from elsewhere
// into the same other side, with the same sign, stands beside it.
QVector<Rest> restsIn(const QVector<Line>& lines, qint64 head, const QSet<qint64>& ofKind) {
    QVector<Rest> rests;
    const auto headLine = std::find_if(lines.begin(), lines.end(), [head](const Line& l) { return l.id == head; });
    if (headLine == lines.end() || ofKind.contains(headLine->from) || ofKind.contains(headLine->to)) return rests;
    for (const Line& r : lines) {
        if (r.id == head || ofKind.contains(r.from) == ofKind.contains(r.to)) continue;
        const bool owedFrom = ofKind.contains(r.from);
        const bool paidBeside = std::any_of(lines.begin(), lines.end(), [&](const Line& p) {
            if (p.id >= r.id || p.payee != r.payee || (p.amount > 0) != (r.amount > 0)) return false;
            return owedFrom ? p.to == r.to && !ofKind.contains(p.from) && !ofKind.contains(p.to)
                            : p.from == r.from && !ofKind.contains(p.to) && !ofKind.contains(p.from);
        });
        if (paidBeside) rests.append({r.id, 0});
    }
    return rests;
}

}  // namespace

void GroupRests(db::Database& db, qint64 billHead, const QVector<Rest>& rests) {
    if (rests.isEmpty()) return;
    const auto own = std::find_if(rests.begin(), rests.end(), [billHead](const Rest& r) { return r.of == billHead; });
    const Rest leader = own != rests.end() ? *own : rests.front();
    db.execute(QStringLiteral("UPDATE Transactions SET TransactionAttachedTo = ? WHERE ID = ?"),
               {rests.size() > 1 ? kSplitHead : qint64(0), leader.id});
    // The picture of a split is kept on its head.
    if (leader.of != billHead)
        db.execute(QStringLiteral("UPDATE Transactions SET ImageData = (SELECT ImageData FROM Transactions WHERE ID = "
                                  "?1) WHERE ID = ?2 AND EXISTS (SELECT 1 FROM Transactions WHERE ID = ?1)"),
                   {billHead, leader.id});
    for (const Rest& rest : rests)
        if (rest.id != leader.id)
            db.execute(QStringLiteral("UPDATE Transactions SET TransactionAttachedTo = ? WHERE ID = ?"),
                       {leader.id, rest.id});
}

bool SeparateRestsInPayments() {
    OpenCompany& company = OpenCompany::instance();
    if (!company.hasOpenCompany() || company.companyReadOnly() ||
        Globals::GetCompanySetting(kSeparatedName, QStringLiteral("boolean"), -1).toBool())
        return true;
    return LedgerAction::Run([](db::Database& db) {
        // The payable and receivable accounts, by kind.
        QHash<int, QSet<qint64>> kinds;
        for (const db::Row& r : db.query(QStringLiteral("SELECT ID, Type FROM Dorivori WHERE Type IN (5, 6)")))
            kinds[r.value(QStringLiteral("Type")).toInt()].insert(r.value(QStringLiteral("ID")).toLongLong());
        // The splits with a line on one of them, each read through the
        // accounts' own indexes.
        std::set<qint64> heads;
        for (const QSet<qint64>& accounts : kinds)
            for (const qint64 account : accounts)
                for (const db::Row& r : db.query(
                         QStringLiteral("SELECT TransactionAttachedTo FROM Transactions WHERE AccountFrom = ?1 AND "
                                        "TransactionAttachedTo > 0 UNION SELECT TransactionAttachedTo FROM "
                                        "Transactions WHERE AccountTo = ?1 AND TransactionAttachedTo > 0"),
                         {account}))
                    heads.insert(r.value(QStringLiteral("TransactionAttachedTo")).toLongLong());
        for (const qint64 head : heads) {
            QVector<Line> lines;
            for (const db::Row& r : db.query(
                     QStringLiteral("SELECT ID, AccountFrom, AccountTo, Payee, Amount FROM Transactions WHERE ID = "
                                    "?1 UNION ALL SELECT ID, AccountFrom, AccountTo, Payee, Amount FROM "
                                    "Transactions WHERE TransactionAttachedTo = ?1 ORDER BY ID"),
                     {head}))
                lines.append(
                    {r.value(QStringLiteral("ID")).toLongLong(), r.value(QStringLiteral("AccountFrom")).toLongLong(),
                     r.value(QStringLiteral("AccountTo")).toLongLong(), r.value(QStringLiteral("Payee")).toLongLong(),
                     r.value(QStringLiteral("Amount")).toDouble()});
            for (const QSet<qint64>& ofKind : kinds) GroupRests(db, head, restsIn(lines, head, ofKind));
        }
        Globals::WriteCompanySetting(db, kSeparatedName, true);
        return true;
    });
}

}  // namespace PartPayments
