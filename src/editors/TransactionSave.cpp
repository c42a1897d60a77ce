/*
 * Puts an edited transaction into the database within a single LedgerAction. The action first
 * checks that the accounts and people named are in the file, then hands the lines to SaveLine in
 * list order, deletes the removed rows and notes which accounts are owed a recalculation. The
 * first line has to go first, because its ID lands in a shared list from which the other lines
 * take their link. When the action does not commit, the caller gets an empty result that is not
 * ok.
 */
#include "editors/TransactionSave.h"

#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AccountPairing.h"
#include "data/LedgerAction.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "editors/TransactionEditorRules.h"
#include "format/NumberMask.h"

#include <cmath>
#include <limits>

namespace TransactionSave {

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool rowExists(db::Database& db, qint64 id) {
    auto st = db.prepare(QStringLiteral("SELECT ID FROM Transactions WHERE ID = ?"));
    st.bindInt(1, id);
    return st.step();
}

}  // namespace

// With three lines whose first row has ID 41, row 0 gives -2 and rows 1 and 2 give 41. A lone line
// gives 0 whatever the head ID is.
qint64 attachedTo(int lineCount, int row, qint64 headID) {
    if (lineCount <= 1)
        return 0;
    return row == 0 ? -2 : headID;
}

// A line of -25 between line account 7 and To account 3 gives 3; the same line at +25 gives 7.
qint64 checkNumberAccount(double amount, qint64 lineAccount, qint64 toAccount) {
    if (amount > 0)
        return lineAccount;
    if (amount < 0)
        return toAccount;
    return 0;
}

// A stored year of 0 never widens the range: 0 to 2024 gives 2024, while 2023 to 2024 gives
// EveryYear, since balances of both years are touched.
qint64 recalculationYear(qint64 previousFiscalYear, qint64 fiscalYear) {
    return previousFiscalYear != 0 && previousFiscalYear != fiscalYear ? ModYearSplit::EveryYear : fiscalYear;
}

bool linePairs(qint64 lineAccount, qint64 toAccount) {
    if (lineAccount == 0 || lineAccount == toAccount)
        return false;
    AccountInfo line;
    line.AccountNumber = lineAccount;
    return Globals::CheckAccountToAccount(toAccount, -1, line.GetMyAccountType());
}

bool SaveLine(db::Database& db, const Entry& entry, int row, QList<qint64>& ids) {
    // A row outside the entry counts as success with nothing written; false is kept for a stored
    // row that has disappeared.
    if (row < 0 || row >= entry.lines.size())
        return true;
    // The list is padded with -1 so that ids[row] below can be assigned in place.
    while (ids.size() < entry.lines.size())
        ids << -1;
    const Line& line = entry.lines.at(row);
    // For later rows this reads the ID that saving row 0 put into ids[0]. Saving a part before the
    // head would link it to the -1 filler.
    const qint64 attached = attachedTo(int(entry.lines.size()), row, ids.value(0, -1));
    // These thirteen values stand in the order of the first thirteen placeholders of all four
    // statements below, so a column added or moved here must change in each of them.
    const QVariantList shared{entry.date.toString(kDateFormat),
                              ModYearSplit::GetFiscalYearForDate(entry.date),
                              line.amount,
                              entry.accountTo,
                              line.account,
                              entry.currency,
                              entry.rate,
                              line.memo,
                              line.checkNumber,
                              line.payee,
                              line.paymentMethod,
                              entry.notes,
                              attached};
    const bool head = row == 0;
    if (line.id == -1) {
        auto st = db.prepare(
            head ? QStringLiteral("INSERT INTO Transactions (DateCreated, FiscalYear, Amount, AccountTo, AccountFrom, "
                                  "Currency, ExchangeRate, Memo, CheckNumber, Payee, PaymentMethod, ExtraNotes, "
                                  "TransactionAttachedTo, ImageData, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 : QStringLiteral("INSERT INTO Transactions (DateCreated, FiscalYear, Amount, AccountTo, AccountFrom, "
                                  "Currency, ExchangeRate, Memo, CheckNumber, Payee, PaymentMethod, ExtraNotes, "
                                  "TransactionAttachedTo, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        st.bindAll(shared);
        // The shared values take placeholders 1 to 13. A head then binds its picture at 14 and its
        // ID at 15; a part binds its ID at 14.
        int next = int(shared.size()) + 1;
        if (head)
            st.bindBlob(next++, entry.imageData);
        st.bindInt(next, RecordIds::Next(db, RecordIds::Table::Transactions));
        st.run();
        ids[row] = db.lastInsertRowId();
        return true;
    }
    // An UPDATE that matches no row raises no error in SQL, so the row is looked up first;
    // otherwise a deleted line would seem saved.
    if (!rowExists(db, line.id))
        return false;
    // The form for parts leaves ImageData out, so updating a part does not touch what that column
    // holds.
    auto st = db.prepare(
        head ? QStringLiteral("UPDATE Transactions SET DateCreated = ?, FiscalYear = ?, Amount = ?, AccountTo = ?, "
                              "AccountFrom = ?, Currency = ?, ExchangeRate = ?, Memo = ?, CheckNumber = ?, Payee = ?, "
                              "PaymentMethod = ?, ExtraNotes = ?, TransactionAttachedTo = ?, ImageData = ? WHERE ID = ?")
             : QStringLiteral("UPDATE Transactions SET DateCreated = ?, FiscalYear = ?, Amount = ?, AccountTo = ?, "
                              "AccountFrom = ?, Currency = ?, ExchangeRate = ?, Memo = ?, CheckNumber = ?, Payee = ?, "
                              "PaymentMethod = ?, ExtraNotes = ?, TransactionAttachedTo = ? WHERE ID = ?"));
    st.bindAll(shared);
    int next = int(shared.size()) + 1;
    if (head)
        st.bindBlob(next++, entry.imageData);
    st.bindInt(next, line.id);
    st.run();
    ids[row] = line.id;
    return true;
}

// The To account comes first, then account and payee of each line, so two lines give five records.
// Nothing is filtered out, not even an ID of 0.
QVector<NamedRecords::Named> namedIn(const Entry& entry) {
    using NamedRecords::Kind;
    QVector<NamedRecords::Named> named{{Kind::Account, entry.accountTo, entry.accountToName}};
    for (const Line& line : entry.lines) {
        named.append({Kind::Account, line.account, line.accountName});
        named.append({Kind::Person, line.payee, line.payeeName});
    }
    return named;
}

Written write(const Entry& entry) {
    Written written;
    QList<qint64> ids;
    QVector<qint64> accounts;
    // Declared outside the action because the failure branch after it still needs the answer.
    NamedRecords::Answer named;
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        named = NamedRecords::inFile(db, namedIn(entry));
        if (!named.present())
            return false;
        for (int row = 0; row < entry.lines.size(); ++row) {
            if (!SaveLine(db, entry, row, ids)) {
                Ui::service().message(
                    lookup("This transaction cannot be saved!"),
                    lookup("A part of it was deleted in another window. Close the editor and open the transaction "
                           "again."));
                return false;
            }
        }
        // After every line is written: a removed former head then takes with
        // it only rows that no line points to any longer.
        for (int i = int(entry.removed.size()) - 1; i >= 0; --i) {
            const qint64 id = entry.removed.at(i);
            // A line the user removed before it was ever written has no row to delete.
            if (id == -1)
                continue;
            const Globals::RemovedTransactionRows removed = Globals::RemoveTransactionStatements(db, id, true);
            if (!removed.found)
                continue;
            LedgerAction::AddOnce(accounts, removed.to);
            LedgerAction::AddOnce(accounts, removed.from);
            for (qint64 other : removed.accounts)
                LedgerAction::AddOnce(accounts, other);
        }
        // One year serves every account below, so a transaction moved between fiscal years has all
        // its accounts recalculated for every year.
        const qint64 year = recalculationYear(entry.previousFiscalYear, ModYearSplit::GetFiscalYearForDate(entry.date));
        // An account that a line no longer names has lost an amount, so it is owed a recalculation
        // too.
        for (const qint64 account : entry.formerAccounts)
            owed.add(account, year);
        owed.add(entry.accountTo, year);
        for (const Line& line : entry.lines)
            owed.add(line.account, year);
        owed.add(accounts, year);
        return true;
    });
    if (!committed) {
        NamedRecords::tell(named, NamedRecords::transactionNotSaved());
        return written;
    }
    written.ok = true;
    written.ids = ids;
    written.removedAccounts = accounts;
    return written;
}

}  // namespace TransactionSave
