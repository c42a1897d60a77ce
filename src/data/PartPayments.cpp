#include "data/PartPayments.h"

#include "base/OpenCompany.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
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
    bool reconciled = false;
    QString currency;
    QString date;
    QString notes;
    QByteArray picture;
};

// The lines of a split that an earlier version's Pay Bills left owed inside
// the payment, and only those: no split the user wrote can show every mark.
// That version wrote a rest as a copy of the bill line it paid (`p`), before
// it moved that line onto the paying account, so the rest
// - stands on an account of the kind (`ofKind`) on one side and shares its
//   other side with `p`, which stands on no such account, while the split's
//   head no longer does either;
// - was written after `p`, not reconciled, with `p`'s person, sign,
//   currency, notes and picture, none of which paying changed;
// - and the split is not as the transaction editor leaves one: the editor
//   gives every line one To account, one date, and a picture to the head
//   only. A rest owed on the To side differs from `p` there; one owed on the
//   From side must differ from `p` in its date or carry `p`'s picture. A
//   split that shows none of these is the user's (a check paying off a debt,
//   a deposit with a customer's payment), or cannot be told from one, and
//   is left as it is.
QVector<Rest> restsIn(const QVector<Line>& lines, qint64 head, const QSet<qint64>& ofKind) {
    QVector<Rest> rests;
    const auto headLine = std::find_if(lines.begin(), lines.end(), [head](const Line& l) { return l.id == head; });
    if (headLine == lines.end() || ofKind.contains(headLine->from) || ofKind.contains(headLine->to)) return rests;
    for (const Line& r : lines) {
        if (r.id == head || r.reconciled || ofKind.contains(r.from) == ofKind.contains(r.to)) continue;
        const bool owedFrom = ofKind.contains(r.from);
        const bool copyOfAPaidLine = std::any_of(lines.begin(), lines.end(), [&](const Line& p) {
            if (p.id >= r.id || p.payee != r.payee || (p.amount > 0) != (r.amount > 0)) return false;
            if (ofKind.contains(p.from) || ofKind.contains(p.to)) return false;
            if (owedFrom ? p.to != r.to : p.from != r.from) return false;
            if (!LedgerMoney::sameCurrency(p.currency, r.currency) || p.notes != r.notes || p.picture != r.picture)
                return false;
            return !owedFrom || p.date != r.date || !r.picture.isEmpty();
        });
        if (copyOfAPaidLine) rests.append({r.id, 0});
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
            const QString columns = QStringLiteral(
                "ID, AccountFrom, AccountTo, Payee, Amount, Reconciled, Currency, DateCreated, ExtraNotes, ImageData");
            for (const db::Row& r : db.query(QStringLiteral("SELECT ") + columns +
                                                 QStringLiteral(" FROM Transactions WHERE ID = ?1 UNION ALL SELECT ") +
                                                 columns +
                                                 QStringLiteral(" FROM Transactions WHERE TransactionAttachedTo = ?1 "
                                                                "ORDER BY ID"),
                                             {head}))
                lines.append({r.value(QStringLiteral("ID")).toLongLong(),
                              r.value(QStringLiteral("AccountFrom")).toLongLong(),
                              r.value(QStringLiteral("AccountTo")).toLongLong(),
                              r.value(QStringLiteral("Payee")).toLongLong(),
                              r.value(QStringLiteral("Amount")).toDouble(),
                              r.value(QStringLiteral("Reconciled")).toBool(),
                              r.value(QStringLiteral("Currency")).toString(),
                              r.value(QStringLiteral("DateCreated")).toString(),
                              r.value(QStringLiteral("ExtraNotes")).toString(),
                              r.value(QStringLiteral("ImageData")).toByteArray()});
            for (const QSet<qint64>& ofKind : kinds) GroupRests(db, head, restsIn(lines, head, ofKind));
        }
        Globals::WriteCompanySetting(db, kSeparatedName, true);
        return true;
    });
}

}  // namespace PartPayments
