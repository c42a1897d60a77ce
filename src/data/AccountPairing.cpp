/*
 * Decides whether two accounts may share a transaction, and finds the neighbouring transaction in
 * an account's register. The pairing test reads account types through AccountInfo and looks them
 * up in the lists held by RunState; the record test feeds it the two sides of a row. The neighbour
 * search loads the account's rows in register order and walks away from the given one.
 */
#include "data/AccountPairing.h"

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "data/AccountInfo.h"
#include "data/ModPrefs.h"

#include <vector>

namespace {

// Points a temporary handle at the ID; a refused query gives 0, as GetMyType does.
qint64 typeOf(qint64 accountID) {
    AccountInfo account;
    account.AccountNumber = accountID;
    return account.GetMyType();
}

}  // namespace

namespace Globals {

bool CheckAccountToAccount(qint64 accountID, qint64 partnerID, qint64 partnerType) {
    const RunState& app = RunState::instance();
    const qint64 type = typeOf(accountID);
    QString partners;
    // The two lists run in parallel, so the index stays within both. The first matching type wins;
    // with no match the partner list stays empty and the test is false.
    for (int i = 0; i < app.AccountTypeID.size() && i < app.AccountAcceptableTransactions.size(); ++i) {
        if (app.AccountTypeID[i] == type) {
            partners = app.AccountAcceptableTransactions[i];
            break;
        }
    }
    const qint64 otherType = (partnerID == -1 && partnerType != -1) ? partnerType : typeOf(partnerID);
    // The commas on both sides keep numbers whole: ",1," is not found in ",10,12,". A partner list
    // must therefore begin and end with a comma.
    return partners.contains(QLatin1Char(',') + QString::number(otherType) + QLatin1Char(','));
}

bool checkTransactionRecDorivori(const db::Row* record) {
    if (!record)
        return false;
    const qint64 to = record->value(QStringLiteral("AccountTo")).toLongLong();
    const qint64 from = record->value(QStringLiteral("AccountFrom")).toLongLong();
    // The receiving account's list decides, and -1 makes the partner's type come from its own row.
    if (to > 0 && from > 0)
        return CheckAccountToAccount(to, from, -1);
    return false;
}

qint64 findNextTransaction(const QString& direction, qint64 transactionID, qint64 accountID, qint64 groupID) {
    struct Entry {
        qint64 id;
        qint64 attachedTo;
        qint64 accountTo;
    };
    // Stays 0 for any other direction, which gives -1 below and keeps the walk from standing
    // still.
    int step = 0;
    if (direction.compare(QLatin1String("next"), Qt::CaseInsensitive) == 0)
        step = 1;
    else if (direction.compare(QLatin1String("previous"), Qt::CaseInsensitive) == 0)
        step = -1;
    try {
        // ID breaks ties between equal dates, so the order is definite.
        const QString order = ModPrefs::DisplayOrder == 0 ? QStringLiteral(" ORDER BY DateCreated, ID ")
                                                          : QStringLiteral(" ORDER BY DateCreated DESC, ID DESC");
        auto st = OpenCompany::instance().db().prepare(
            QStringLiteral("SELECT ID, TransactionAttachedTo, AccountTo from Transactions WHERE AccountTo = ? OR "
                           "AccountFrom = ?") +
            order);
        st.bindInt(1, accountID);
        st.bindInt(2, accountID);
        std::vector<Entry> rows;
        int at = -1;
        while (st.step()) {
            rows.push_back({st.intValue(0), st.intValue(1), st.intValue(2)});
            if (at < 0 && rows.back().id == transactionID)
                at = int(rows.size()) - 1;
        }
        if (at < 0 || step == 0)
            return -1;
        // From index 2, "previous" visits 1 and 0, then stops at -1.
        for (int i = at + step; i >= 0 && i < int(rows.size()); i += step) {
            const Entry& e = rows[size_t(i)];
            // A row attached to another is skipped only where this account receives it; 0 and -2
            // do not count as attached here.
            const bool shown = e.attachedTo == 0 || e.attachedTo == -2 || e.accountTo != accountID;
            const bool ofGroup = e.attachedTo == groupID || e.attachedTo == transactionID || e.id == transactionID ||
                                 e.id == groupID;
            if (shown && !ofGroup)
                return e.id;
        }
        return -1;
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "Globals::findNextTransaction", e);
        return -1;
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "Globals::findNextTransaction", e);
        return -1;
    }
}

}  // namespace Globals
