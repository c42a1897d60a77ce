#include "data/LedgerRemovals.h"

#include "base/UiService.h"
#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/RecordIds.h"
#include "data/ShownTransaction.h"
#include "db/BulkWork.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVector>

#include <algorithm>

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

bool confirmDelete(const QString& message, const char* explanation) {
    return Ui::service().ask(message, tr(explanation), {tr("Delete"), tr("Cancel")}, 0, 1) == 0;
}

using LedgerAction::AddOnce;

// Deletes a transaction with its split (or a part alone), without a commit.
// A failed statement passes on as db::DatabaseError.
Globals::RemovedTransactionRows removeRows(db::Database& db, qint64 transactionID, bool removePartAlone) {
    Globals::RemovedTransactionRows removed;
    qint64 attachedTo = 0;
    qint64& from = removed.from;
    qint64& to = removed.to;
    {
        auto st = db.prepare(QStringLiteral(
            "SELECT TransactionAttachedTo, AccountFrom, AccountTo, FiscalYear FROM Transactions WHERE ID = ?"));
        st.bindInt(1, transactionID);
        if (st.step()) {
            removed.found = true;
            attachedTo = st.intValue(0);
            from = st.intValue(1);
            to = st.intValue(2);
            removed.fiscalYear = st.intValue(3);
        }
    }
    if (!removePartAlone && attachedTo > 0)
        return removeRows(db, attachedTo, removePartAlone);
    if (!removed.found)
        return removed;

    removed.accounts << from << to;
    {
        auto st = db.prepare(QStringLiteral("SELECT AccountTo, AccountFrom FROM Transactions WHERE TransactionAttachedTo = ?"));
        st.bindInt(1, transactionID);
        while (st.step()) {
            AddOnce(removed.accounts, st.intValue(0));
            AddOnce(removed.accounts, st.intValue(1));
        }
    }
    db.execute(QStringLiteral("DELETE FROM Transactions WHERE TransactionAttachedTo = ?"), {transactionID});
    db.execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {transactionID});
    return removed;
}

}  // namespace

namespace Globals {

bool TryDeleteTransaction(qint64 transactionID, const ShownTransaction& shown) {
    if (transactionID == -1)
        return false;
    if (!confirmDelete(AskedAbout(tr("Are you sure you want to delete this Transaction?"), shown),
                       "This action cannot be undone. If you are deleting a split transaction, all other parts of "
                       "the transaction will be deleted as well."))
        return false;
    return RemoveTransaction(transactionID, false, false);
}

bool TryDeleteAccount(qint64 accountID) {
    if (accountID == -1)
        return false;
    if (!confirmDelete(tr("Are you sure you want to delete this Account"),
                       "This action cannot be undone. This will also delete all transactions associated with this "
                       "account. Nested accounts will become independant if their parent Account is deleted."))
        return false;
    return RemoveAccount(accountID);
}

bool TryDeleteRecurringTransaction(qint64 recurringID) {
    if (recurringID == -1)
        return false;
    if (!confirmDelete(tr("Are you sure you want to delete this Recurring Transaction?"),
                       "This action cannot be undone. This will only delete the Recurring Transaction, and will not "
                       "delete any Transactions created from this Recurring Transaction."))
        return false;
    return RemoveRecurringTransaction(recurringID);
}

RemovedTransactionRows RemoveTransactionStatements(db::Database& db, qint64 transactionID, bool removePartAlone) {
    return removeRows(db, transactionID, removePartAlone);
}

bool RemoveTransaction(qint64 transactionID, bool removePartAlone, bool skipBalanceUpdate) {
    return LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        const RemovedTransactionRows removed = RemoveTransactionStatements(db, transactionID, removePartAlone);
        // A row that was not there changed nothing.
        if (!skipBalanceUpdate && removed.found)
            owed.add(removed.accounts, removed.fiscalYear);
        return true;
    });
}

bool RemoveAccount(qint64 accountID) {
    // The rows of a busy account are a large part of the file: they are
    // gathered on a thread of their own and deleted a bounded part a pass,
    // the waiting window taking its events between parts. Until the commit,
    // its Cancel leaves everything as it was.
    Ui::WaitingAfterAMoment window(tr("Deleting the account and its transactions..."), Ui::Waiting::Cancel::Offered);
    return LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        QVector<qint64> accounts;
        QVector<qint64> rows;
        if (!db::runAsideUnlessCancelled(
                db,
                [&](db::Database& db) {
                    // Whole splits go: a row that names the account stands
                    // for its split's head (itself, unless it is a part), and
                    // a head takes its parts. The removed rows are gathered
                    // first: grouped straight from the table, SQLite would
                    // walk a whole account index for the grouping and look up
                    // every row of the file.
                    auto st = db.prepare(QStringLiteral(
                        "WITH Heads AS (SELECT CASE WHEN TransactionAttachedTo > 0 THEN TransactionAttachedTo ELSE "
                        "ID END AS ID FROM Transactions WHERE AccountTo = ?1 OR AccountFrom = ?1), Removed AS "
                        "MATERIALIZED (SELECT ID, AccountTo, AccountFrom FROM Transactions WHERE ID IN (SELECT ID "
                        "FROM Heads) OR TransactionAttachedTo IN (SELECT ID FROM Heads)) SELECT ID, AccountTo, "
                        "AccountFrom FROM Removed ORDER BY ID"));
                    st.bindInt(1, accountID);
                    // The accounts of the rows that name the account, in the
                    // order the rows were written, then the other accounts of
                    // the splits those rows belong to, which change too.
                    QVector<qint64> splitAccounts;
                    while (st.step()) {
                        rows.append(st.intValue(0));
                        const qint64 to = st.intValue(1), from = st.intValue(2);
                        if (to == accountID || from == accountID) {
                            AddOnce(accounts, to);
                            AddOnce(accounts, from);
                        }
                        AddOnce(splitAccounts, from);
                        AddOnce(splitAccounts, to);
                    }
                    for (const qint64 other : std::as_const(splitAccounts))
                        AddOnce(accounts, other);
                },
                [&window] {
                    window.turn();
                    return window.cancelled();
                }))
            return false;  // nothing written yet
        // A part at a time, each a few hundredths of a second, the bar
        // telling how many of the rows are gone.
        if (rows.size() > db::RowSlices::kFirst)
            window.show();
        auto remove = db.prepare(QStringLiteral("DELETE FROM Transactions WHERE ID IN (SELECT value FROM json_each(?))"));
        db::RowSlices slices;
        for (qsizetype done = 0; done < rows.size();) {
            const qsizetype part = qsizetype(std::min<qint64>(slices.next(), rows.size() - done));
            QJsonArray ids;
            for (qsizetype i = done; i < done + part; ++i)
                ids.append(double(rows[i]));
            remove.reset();
            remove.bindText(1, QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
            // Aside, as the gathering: a part sized to a few hundredths of a
            // second can take seconds on a busy machine, and the window keeps
            // taking its events meanwhile.
            if (!db::runAsideUnlessCancelled(
                    db, [&remove](db::Database&) { remove.run(); },
                    // The count stands while the part goes; the window
                    // takes its events as Cancel is looked for, or comes up
                    // once the moment is over.
                    [&window] {
                        if (!window.shown())
                            window.turn();
                        return window.cancelled();
                    }))
                return false;  // undone whole
            slices.done(part);
            done += part;
            if (window.shown()) {
                Ui::service().progressMoved(done, rows.size());
                if (window.cancelled())
                    return false;  // undone whole
            }
        }
        db.execute(QStringLiteral("DELETE FROM Dorivori WHERE ID = ?"), {accountID});
        db.execute(QStringLiteral("UPDATE Dorivori SET AccountAttachedTo = ? WHERE AccountAttachedTo = ? "),
                   {qint64(-1), accountID});
        // Nothing the file keeps goes on naming the account: its history,
        // the recurring items that would write its rows, and the settings
        // that chose it (they read as in a file that never chose one).
        db.execute(QStringLiteral("DELETE FROM HistoricalData WHERE AccountFor = ?"), {accountID});
        db.execute(QStringLiteral("DELETE FROM RecurringTransactions WHERE AccountFrom = ?1 OR AccountTo = ?1"),
                   {accountID});
        for (const QString& setting : RecordIds::AccountSettings())
            db.execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ? AND SettingNumberValue = ?"),
                       {setting, accountID});
        owed.add(accounts, -2);
        // The commit writes the pages of every row gone and of their
        // indexes, and folds the log: it runs aside while the window takes
        // its events, and can no longer be stopped.
        if (window.shown()) {
            Ui::service().progressCancelTakenAway();
            db.commitAside([&window] { window.turn(); });
        }
        return true;
    });
}

void RemovePersonStatements(db::Database& db, qint64 personID) {
    db.execute(QStringLiteral("DELETE FROM People WHERE ID = ?"), {personID});
    db.execute(QStringLiteral("UPDATE Transactions SET Payee = ? WHERE Payee = ? "), {qint64(0), personID});
    db.execute(QStringLiteral("UPDATE RecurringTransactions SET Payee = ? WHERE Payee = ? "), {qint64(0), personID});
}

bool RemovePerson(qint64 personID) {
    return LedgerAction::Run([&](db::Database& db) {
        RemovePersonStatements(db, personID);
        return true;
    });
}

bool RemoveRecurringTransaction(qint64 recurringID) {
    return LedgerAction::Run([&](db::Database& db) {
        db.execute(QStringLiteral("DELETE FROM RecurringTransactions WHERE ID = ?"), {recurringID});
        return true;
    });
}

}  // namespace Globals
