/*
 * Builds display rows for a split by running two queries over Transactions, one for the head and
 * one for the rows attached to it. The head comes first because its AccountTo decides which
 * account every row shows. A failure in the head query is logged and the parts are still tried,
 * while a failure in the parts query empties the list.
 */
#include "editors/SplitPartRows.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/AccountInfo.h"
#include "db/Database.h"
#include "format/ModDataDoers.h"

#include <QDateTime>

#include <cmath>

namespace SplitPartRows {

namespace {

// A stored date-time; date-only text from other writers is read too.
QDateTime storedDate(const QString& text) {
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!date.isValid())
        date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date;
}

// The account shown is the side that is not the head's To account. With a head To of 5, a row from
// 9 to 5 shows 9, and a row from 5 to 7 shows 7.
Row rowOf(const db::Statement& st, qint64 headAccountTo) {
    Row row;
    const QDateTime date = storedDate(st.textValue(QStringLiteral("DateCreated")));
    if (date.isValid())
        row.date = ModDataDoers::FRMDate(date);
    row.number = st.textValue(QStringLiteral("CheckNumber"));
    const qint64 to = st.intValue(QStringLiteral("AccountTo"));
    row.account = Globals::GetAccountName(to == headAccountTo ? st.intValue(QStringLiteral("AccountFrom")) : to);
    row.amount = ModDataDoers::FRMmoney(std::fabs(st.doubleValue(QStringLiteral("Amount"))), false, false);
    row.id = st.intValue(QStringLiteral("ID"));
    return row;
}

}  // namespace

// rowOf reads columns by name, so fields must supply DateCreated, CheckNumber, AccountTo,
// AccountFrom, Amount and ID.
QList<Row> read(qint64 headID, const QString& fields) {
    QList<Row> rows;
    db::Database& db = OpenCompany::instance().db();
    // Created before the first query, so that it covers both queries and the account name lookups
    // made between them.
    const db::ReadWatch watch(db);
    qint64 headAccountTo = 0;
    try {
        auto head = db.prepare(QStringLiteral("SELECT ") + fields +
                               QStringLiteral(" from Transactions WHERE ID = ? LIMIT 1"));
        head.bindInt(1, headID);
        if (head.step()) {
            headAccountTo = head.intValue(QStringLiteral("AccountTo"));
            rows << rowOf(head, headAccountTo);
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "SplitPartRows.read head", e);
    }
    try {
        auto parts = db.prepare(QStringLiteral("SELECT ") + fields +
                                QStringLiteral(" from Transactions WHERE TransactionAttachedTo = ? ORDER BY ID"));
        parts.bindInt(1, headID);
        while (parts.step())
            rows << rowOf(parts, headAccountTo);
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "SplitPartRows.read parts", e);
        return {};
    }
    // Some of a split's parts are not the split (an account name looked up
    // from a file that could not be read is kept back the same way).
    if (watch.failed())
        return {};
    return rows;
}

}  // namespace SplitPartRows
