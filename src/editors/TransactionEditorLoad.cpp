/*
 * Loads a transaction and its split parts into one Loaded value for an editor. load wraps
 * readHead, which moves from a part to its head, settles which account the lines are oriented to,
 * and then turns each row into a Line. The outcome starts as Missing and changes once the whole
 * read is through; a database error replaces the result with a Failed one.
 */
#include "editors/TransactionEditorLoad.h"

#include "base/OpenCompany.h"
#include "data/AccountInfo.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"
#include "editors/TransactionEditorRules.h"
#include "format/DateHelper.h"

namespace TransactionEditorLoad {

namespace {

constexpr qint64 kPlainRow = 0;
// A TransactionAttachedTo value other than these two is taken as the ID of the head the row
// belongs to.
constexpr qint64 kSplitHead = -2;

// The columns a part needs; the picture stays in the file.
const QString kPartColumns = QStringLiteral("ID, Payee, AccountTo, AccountFrom, Amount, CheckNumber, Memo, PaymentMethod");

Line lineFrom(const db::Statement& row, qint64 accountToID) {
    Line line;
    line.id = row.intValue(QStringLiteral("ID"));
    line.payee = row.intValue(QStringLiteral("Payee"));
    if (line.payee != 0)
        line.payeeName = Globals::GetPersonName(line.payee);
    const auto oriented = TransactionEditorRules::orient(row.intValue(QStringLiteral("AccountTo")),
                                                         row.intValue(QStringLiteral("AccountFrom")),
                                                         row.doubleValue(QStringLiteral("Amount")), accountToID);
    line.amount = oriented.amount;
    line.fromAccount = oriented.fromAccount;
    line.fromName = Globals::GetAccountName(line.fromAccount);
    line.checkNumber = row.intValue(QStringLiteral("CheckNumber"));
    line.memo = row.textValue(QStringLiteral("Memo"));
    line.paymentMethod = row.textValue(QStringLiteral("PaymentMethod"));
    return line;
}

Loaded readHead(db::Database& db, qint64 id, qint64 accountToID, bool mayFollow) {
    Loaded result;
    result.shownID = id;
    result.accountToID = accountToID;
    db::Statement head = db.prepare(QStringLiteral("SELECT * FROM Transactions WHERE ID = ?"));
    head.bindInt(1, id);
    if (!head.step())
        return result;
    const qint64 attachedTo = head.intValue(QStringLiteral("TransactionAttachedTo"));
    // Passing false ends the recursion after one hop, so two rows attached to each other cannot
    // loop. If the head is gone, the result is Missing with the head's ID as shownID.
    if (mayFollow && attachedTo != kPlainRow && attachedTo != kSplitHead)
        return readHead(db, attachedTo, accountToID, false);

    db::Statement parts = db.prepare(QStringLiteral("SELECT ") + kPartColumns +
                                     QStringLiteral(" FROM Transactions WHERE TransactionAttachedTo = ? ORDER BY ID"));
    parts.bindInt(1, id);
    // The first part is fetched before any line is built, because having parts changes the account
    // that the head's own line is oriented to.
    bool hasParts = parts.step();
    if (hasParts) {
        result.split = true;
        result.accountToID = head.intValue(QStringLiteral("AccountTo"));
    }
    result.lines << lineFrom(head, result.accountToID);
    // The statement already stands on the first part, so the loop uses the row before stepping;
    // stepping first would lose that part.
    for (; hasParts; hasParts = parts.step())
        result.lines << lineFrom(parts, result.accountToID);

    const QString date = head.textValue(QStringLiteral("DateCreated"));
    if (!date.isEmpty())
        result.date = DateHelper::fromSqlText(date);
    result.notes = head.textValue(QStringLiteral("ExtraNotes"));
    result.imageData = head.blobValue(QStringLiteral("ImageData"));
    result.currency = head.textValue(QStringLiteral("Currency"));
    result.rate = head.doubleValue(QStringLiteral("ExchangeRate"));
    result.outcome = Loaded::Outcome::Loaded;
    return result;
}

}  // namespace

Loaded load(qint64 id, qint64 accountToID) {
    OpenCompany& company = OpenCompany::instance();
    try {
        return readHead(company.db(), id, accountToID, true);
    } catch (const db::DatabaseError&) {
        // A fresh result is returned after the error, carrying the requested ID and account even
        // if the read had already moved on to the head.
        company.DisplayDatabaseError(false);
        Loaded failed;
        failed.shownID = id;
        failed.accountToID = accountToID;
        failed.outcome = Loaded::Outcome::Failed;
        return failed;
    }
}

}  // namespace TransactionEditorLoad
