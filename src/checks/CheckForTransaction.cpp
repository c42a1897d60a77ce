/*
 * Works out what printing a check for one stored transaction comes to: a filled check with its
 * format, a message for the user, or nothing at all. Control runs from plan into planFromFile,
 * which reads the rows, lets the picker choose the parts of a split, merges them with fold, and
 * then adds the payee and the paying account. Each refusal returns early, and a return before the
 * outcome is set means that nothing happens. The check reaches the result only on the last step,
 * so a message never carries a half-filled one.
 */
#include "checks/CheckForTransaction.h"

#include "base/AppInfo.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"
#include "format/AmountsInWords.h"
#include "format/DateHelper.h"
#include "format/ModDataDoers.h"

#include <QStringList>

#include <cmath>

namespace CheckForTransaction {

namespace {

Row readRow(const db::Row& r) {
    Row row;
    row.id = r.value(QStringLiteral("ID")).toLongLong();
    row.attachedTo = r.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
    row.accountFrom = r.value(QStringLiteral("AccountFrom")).toLongLong();
    row.accountTo = r.value(QStringLiteral("AccountTo")).toLongLong();
    row.amount = r.value(QStringLiteral("Amount")).toDouble();
    row.memo = r.value(QStringLiteral("Memo")).toString();
    // A null or empty date leaves row.date invalid, and fold takes that as a sign to look for a
    // date in a later row.
    const QVariant date = r.value(QStringLiteral("DateCreated"));
    if (!date.isNull() && !date.toString().isEmpty())
        row.date = DateHelper::fromSqlText(date.toString());
    row.checkNumber = r.value(QStringLiteral("CheckNumber")).toLongLong();
    row.payee = r.value(QStringLiteral("Payee")).toLongLong();
    return row;
}

// The where text is pasted into the SQL as it is, so it may hold only fixed text and ? marks; the
// values go in ids, in the order of the marks.
QList<Row> readRows(db::Database& db, const QString& where, const QVariantList& ids) {
    QList<Row> rows;
    for (const db::Row& r : db.query(QStringLiteral("SELECT ") + AppInfo::TransactionFieldsWithoutImage +
                                         QStringLiteral(" FROM Transactions WHERE ") + where,
                                     ids))
        rows << readRow(r);
    return rows;
}

// A row with this in TransactionAttachedTo is treated as the head of a split, and planFromFile
// then asks for its parts.
constexpr qint64 kSplitHead = -2;
constexpr int kBankType = 0;

}  // namespace

Fold fold(const QList<Row>& rows) {
    Fold out;
    QStringList memos;
    for (const Row& row : rows) {
        // -1 means not decided yet. Money leaves AccountFrom for an amount of 0 or more and
        // AccountTo for a negative one: -40 from account 3 to account 7 makes 7 the paying
        // account.
        if (out.bankAccount == -1)
            out.bankAccount = row.amount >= 0 ? row.accountFrom : row.accountTo;
        // Parts of opposite sign do not cancel out: 30 and -20 make a check for 50.
        out.check.Amount += std::fabs(row.amount);
        if (!row.memo.isEmpty() && !memos.contains(row.memo, Qt::CaseInsensitive))
            memos << row.memo;
        // Date, check number and payee each come from the first row that has one, so they may come
        // from different rows. An invalid date and a 0 count as having none.
        if (!out.check.Date.isValid() && row.date.isValid())
            out.check.Date = row.date;
        if (out.check.CheckNumber == 0 && row.checkNumber != 0)
            out.check.CheckNumber = row.checkNumber;
        if (out.check.PayeeNumber == 0 && row.payee != 0)
            out.check.PayeeNumber = row.payee;
    }
    out.check.Memo = memos.join(QStringLiteral(", "));
    return out;
}

std::pair<QString, QString> splitBankNo(const QString& bankNo) {
    const QStringList fields = bankNo.split(QLatin1Char(' '));
    // value() gives an empty string past the end of the list, so a BankNo without a space still
    // yields a pair. Anything after a second space is dropped: "111 222 333" gives 111 and 222.
    return {fields.value(0), fields.value(1)};
}

namespace {
Plan planFromFile(qint64 transactionID, const PartPicker& pickParts);
}  // namespace

Plan plan(qint64 transactionID, const PartPicker& pickParts) {
    // Nothing is written, so a refused read only ends the command.
    try {
        return planFromFile(transactionID, pickParts);
    } catch (const db::DatabaseError& e) {
        // The error is logged and the caller gets a default Plan, whose outcome is Nothing.
        FailureLog::swallowed(lcApp(), "Globals::PrintCheckForTransaction", e);
        return {};
    }
}

namespace {
Plan planFromFile(qint64 transactionID, const PartPicker& pickParts) {
    Plan result;
    db::Database& db = OpenCompany::instance().db();
    QList<Row> rows = readRows(db, QStringLiteral("ID = ? LIMIT 1"), {transactionID});
    if (rows.isEmpty())
        return result;
    if (rows.first().attachedTo == kSplitHead) {
        // Calling an empty std::function would throw, so a missing picker is treated like a
        // cancelled choice.
        const QList<qint64> chosen = pickParts ? pickParts(transactionID) : QList<qint64>{};
        if (chosen.isEmpty())
            return result;
        // If the head alone was chosen, its row is already in hand. Any other choice replaces the
        // rows, so the head counts only when it is among the chosen IDs.
        if (chosen != QList<qint64>{transactionID}) {
            QStringList marks;
            QVariantList ids;
            for (qint64 id : chosen) {
                // One mark per ID keeps the marks and the bound values equal in number; three IDs
                // give "?,?,?". The list cannot be empty here, so IN always has something to hold.
                marks << QStringLiteral("?");
                ids << id;
            }
            // In ID order, so that the first row (which decides the paying
            // side) is the same on every run.
            try {
                rows = readRows(db, QStringLiteral("ID IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY ID"),
                                ids);
            } catch (const db::DatabaseError&) {
                // Caught here and not left to plan, which would end the command without a word
                // after the user has already chosen the parts.
                result.outcome = Plan::Outcome::Message;
                result.message = localizations::getlocalstring(QStringLiteral("There was an issue loading the transaction."));
                return result;
            }
        }
    }
    Fold folded = fold(rows);
    // This also covers chosen parts that are no longer in the table: no rows leave the account at
    // -1.
    if (folded.bankAccount == -1)
        return result;
    // A check carries its amount twice, in figures and in words; past the
    // largest amount the words can say, it would print with figures alone.
    if (ModDataDoers::getwordsforNumber(folded.check.Amount).isEmpty()) {
        result.outcome = Plan::Outcome::Message;
        result.message =
            localizations::getlocalstring(QStringLiteral("The check was not printed.")) + QStringLiteral("\r\r") +
            localizations::getlocalstring(
                QStringLiteral("Its amount, %1, is larger than a check can write out in words (at most %2)."))
                .arg(ModDataDoers::FRMmoney(folded.check.Amount, false, false),
                     ModDataDoers::FRMmoney(ModDataDoers::kLargestAmountInWords, false, false));
        return result;
    }
    // With no payee number the name and address stay empty, and the check can still be printed.
    if (folded.check.PayeeNumber != 0) {
        PayeeInfo payee;
        payee.PayeeNumber = folded.check.PayeeNumber;
        folded.check.PayeeName = payee.GetMyPrintedName();
        folded.check.PayeeAddress = payee.GetMyFormattedAddress();
    }
    const std::vector<db::Row> accounts =
        db.query(QStringLiteral("SELECT * FROM Dorivori WHERE ID = ? LIMIT 1"), {folded.bankAccount});
    if (accounts.empty())
        return result;
    const db::Row& account = accounts.front();
    std::tie(folded.check.RoutingNumber, folded.check.AccountNumber) =
        splitBankNo(account.value(QStringLiteral("BankNo")).toString());
    if (account.value(QStringLiteral("Type")).toInt() != kBankType) {
        result.outcome = Plan::Outcome::Message;
        result.message =
            localizations::getlocalstring(QStringLiteral("Check can only be printed from Bank Dorivori.")) +
            QStringLiteral("\r\r") +
            localizations::getlocalstring(
                QStringLiteral("This transaction is not from a Bank Account, and cannot be printed as a check."));
        return result;
    }
    result.outcome = Plan::Outcome::Print;
    result.check = folded.check;
    result.format = account.value(QStringLiteral("CheckPrintFormat")).toInt();
    return result;
}
}  // namespace

// The static is built on the first call and handed out by reference, so assigning to the result
// installs the picker for later calls.
PartPicker& splitPartPicker() {
    static PartPicker picker;
    return picker;
}

}  // namespace CheckForTransaction

// The number is put into the text before the lookup, so each type needs its own entry among the
// localized strings, such as "Onto Preprinted Check Type 3".
QString Globals::GetCheckPrintFormatName(int formatType) {
    if (formatType == 0)
        return localizations::getlocalstring(QStringLiteral("Full Check"));
    if (formatType >= 1 && formatType <= 4)
        return localizations::getlocalstring(QStringLiteral("Onto Preprinted Check Type %1").arg(formatType));
    return {};
}
