/*
 * Reads single columns of one Transactions row, each getter running its own SELECT by
 * TransactionID. The result starts at its neutral value and the row callback overwrites it, so a
 * row that is not found leaves it as it was. A TallymoorException is logged and replaced by a
 * fallback value.
 */
#include "data/TransactionInfo.h"

#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "data/RecordQuery.h"

namespace {

// One integer column of the row: 0 for a refused query or a missing row,
// -1 for any other failure.
qint64 readInteger(const QString& sql, qint64 id) {
    try {
        qint64 value = 0;
        RecordQuery::firstRow(sql, {id}, [&](const db::Statement& st) { value = st.intValue(0); });
        return value;
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "TransactionInfo::readInteger", e);
        // Differs from 0, which TransactionAttachedTo also gives for a plain row, and from -2, the
        // head of a split.
        return -1;
    }
}

}  // namespace

bool TransactionInfo::IsAttachedToAccount(qint64 accountID) const {
    try {
        bool attached = false;
        // A NULL column reads as 0, so accountID 0 matches a row with an empty side: AccountTo 5
        // and AccountFrom NULL match both 5 and 0.
        RecordQuery::firstRow(
            QStringLiteral("SELECT AccountTo, AccountFrom FROM Transactions WHERE ID = ?"), {TransactionID},
            [&](const db::Statement& st) { attached = st.intValue(0) == accountID || st.intValue(1) == accountID; });
        return attached;
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "TransactionInfo::IsAttachedToAccount", e);
        return false;
    }
}

qint64 TransactionInfo::AccountTo() const {
    return readInteger(QStringLiteral("SELECT AccountTo FROM Transactions WHERE ID = ?"), TransactionID);
}

qint64 TransactionInfo::AccountFrom() const {
    return readInteger(QStringLiteral("SELECT AccountFrom FROM Transactions WHERE ID = ?"), TransactionID);
}

qint64 TransactionInfo::TransactionAttachedTo() const {
    return readInteger(QStringLiteral("SELECT TransactionAttachedTo FROM Transactions WHERE ID = ?"), TransactionID);
}

QString TransactionInfo::GetMemo() const {
    try {
        QString memo;
        // The name must match the selected column, as textValue gives an empty string for an
        // unknown one.
        RecordQuery::firstRow(QStringLiteral("SELECT Memo FROM Transactions WHERE ID = ?"), {TransactionID},
                              [&](const db::Statement& st) { memo = st.textValue(QStringLiteral("Memo")); });
        return memo;
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "TransactionInfo::GetMemo", e);
        return {};
    }
}
