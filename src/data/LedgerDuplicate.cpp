/*
 * Copies a Transactions row, or a split's head with its parts, by reading the table's columns from
 * the schema and inserting the values under new IDs. Confirmation leads to DuplicateTransaction,
 * which runs the copy inside LedgerAction::Run and calls DuplicateActualRow for the head first,
 * since the parts need its new ID to attach to. A part normally redirects the work to its split,
 * in a second action. The accounts met on the way are handed to the action, which marks them and
 * asks for their recalculation after the commit.
 */
#include "data/LedgerDuplicate.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/RecordIds.h"
#include "data/ShownTransaction.h"

#include <QVector>

namespace {

enum class Kind { Integer, Double, Text, Boolean, Blob, Date, Other };

// Matches fragments of the declared type, and the first hit wins: BIGINT is Integer through "int",
// VARCHAR(50) is Text through "char", DATETIME is Date through "date". A type with none of the
// fragments, such as NUMERIC, becomes Other, and its column is left out of the copy.
Kind kindOf(const QString& declared) {
    const QString t = declared.trimmed().toLower();
    if (t.contains(QLatin1String("int")))
        return Kind::Integer;
    if (t.contains(QLatin1String("double")) || t.contains(QLatin1String("real")) ||
        t.contains(QLatin1String("float")))
        return Kind::Double;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")))
        return Kind::Text;
    if (t.contains(QLatin1String("bool")))
        return Kind::Boolean;
    if (t.contains(QLatin1String("blob")))
        return Kind::Blob;
    if (t.contains(QLatin1String("date")))
        return Kind::Date;
    return Kind::Other;
}

struct Column {
    QString name;
    Kind kind;
};

// The declared kind of every Transactions column, read from the file itself.
std::vector<Column> transactionColumns(db::Database& db) {
    std::vector<Column> columns;
    auto st = db.prepare(QStringLiteral("PRAGMA table_info(Transactions)"));
    while (st.step())
        columns.push_back({st.textValue(QStringLiteral("name")), kindOf(st.textValue(QStringLiteral("type")))});
    return columns;
}

bool missing(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Gives a missing number or flag the value 0 instead of NULL and stores a nonzero flag as 1, so
// the copy can differ from its source there.
QVariant copiedValue(Kind kind, const QVariant& v) {
    switch (kind) {
        case Kind::Integer:
            return missing(v) ? QVariant(qint64(0)) : QVariant(v.toLongLong());
        case Kind::Double:
            return missing(v) ? QVariant(0.0) : QVariant(v.toDouble());
        case Kind::Text:
            return missing(v) ? QVariant(QString()) : QVariant(v.toString());
        case Kind::Boolean:
            return missing(v) ? QVariant(qint64(0)) : QVariant(qint64(v.toLongLong() != 0 ? 1 : 0));
        case Kind::Blob:
            return missing(v) ? QVariant(QByteArray("")) : QVariant(v.toByteArray());
        case Kind::Date:
            // A missing date stays missing; a present one is copied as stored.
            return missing(v) || v.toString().isEmpty() ? QVariant() : v;
        case Kind::Other:
            break;
    }
    return {};
}

using LedgerAction::AddOnce;

}  // namespace

namespace Globals {

bool TryDuplicateTransaction(qint64 transactionID, const ShownTransaction& shown) {
    if (transactionID == -1)
        return false;
    const auto tr = [](const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); };
    if (Ui::service().ask(AskedAbout(tr("Are you sure you want to duplicate this Transaction?"), shown), QString(),
                          {tr("Duplicate"), tr("Cancel")}, 0, 1) != 0)
        return false;
    // With both flags off, choosing a part copies its whole split, and the accounts' balances are
    // updated.
    return DuplicateTransaction(transactionID, false, false);
}

qint64 DuplicateActualRow(const db::Row& source, qint64 attachTo) {
    db::Database& db = OpenCompany::instance().db();
    try {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const Column& column : transactionColumns(db)) {
            if (column.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 || column.kind == Kind::Other)
                continue;
            const QVariant v = source.value(column.name);
            QVariant copied;
            if (column.name.compare(QLatin1String("TransactionAttachedTo"), Qt::CaseInsensitive) == 0) {
                const qint64 link = missing(v) ? 0 : v.toLongLong();
                // Link -2 marks a split's head and 0 a plain row, and both are kept; another link
                // is replaced by attachTo. Copying head 40 as 90 writes -2 on the new head, while
                // its parts, linked to 40, get 90.
                copied = link == -2 ? qint64(-2) : (link != 0 ? attachTo : qint64(0));
            } else {
                copied = copiedValue(column.kind, v);
            }
            // Column names come from the file's own schema, never from data.
            names << QLatin1Char('"') + column.name + QLatin1Char('"');
            marks << QStringLiteral("?");
            values << copied;
        }
        names << QStringLiteral("ID");
        marks << QStringLiteral("?");
        values << RecordIds::Next(db, RecordIds::Table::Transactions);
        db.execute(QStringLiteral("INSERT INTO Transactions (") + names.join(QLatin1Char(',')) +
                       QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                   values);
        return db.lastInsertRowId();
    } catch (const db::DatabaseError&) {
        // Inside an action Fail only shows the error, and the exception ends here, so the caller
        // must turn -1 into a false return for Run to undo the earlier inserts.
        LedgerAction::Fail();
        return -1;
    }
}

bool DuplicateTransaction(qint64 transactionID, bool copyPartAlone, bool skipBalanceUpdate) {
    qint64 wholeSplit = 0;  // a part's split, copied instead of the part
    const bool copied = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        QVector<qint64> accounts;
        std::vector<db::Row> heads =
            db.query(QStringLiteral("SELECT * FROM Transactions WHERE ID = ?"), {transactionID});
        if (heads.empty())
            return false;  // no such row: nothing to copy
        const db::Row& head = heads.front();
        const qint64 attachedTo = head.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
        // Stops before anything is written; the split is copied once this action has ended. For
        // part 41 attached to 40, the next call works on 40.
        if (!copyPartAlone && attachedTo > 0) {
            wholeSplit = attachedTo;
            return false;
        }

        accounts << head.value(QStringLiteral("AccountFrom")).toLongLong()
                 << head.value(QStringLiteral("AccountTo")).toLongLong();
        // The head's fiscal year is used for the accounts of its parts as well.
        const qint64 fiscalYear = head.value(QStringLiteral("FiscalYear")).toLongLong();

        // A part copied alone stays in its split.
        const qint64 newHead = DuplicateActualRow(head, attachedTo > 0 ? attachedTo : -10);
        if (newHead == -1)
            return false;  // shown and rolled back

        std::vector<db::Row> parts =
            db.query(QStringLiteral("SELECT * FROM Transactions WHERE TransactionAttachedTo = ?"), {transactionID});
        for (const db::Row& part : parts) {
            AddOnce(accounts, part.value(QStringLiteral("AccountTo")).toLongLong());
            AddOnce(accounts, part.value(QStringLiteral("AccountFrom")).toLongLong());
            if (DuplicateActualRow(part, newHead) == -1)
                return false;
        }
        // When skipped, the accounts are neither marked as pending nor recalculated, so their
        // stored balances are left to the caller.
        if (!skipBalanceUpdate)
            owed.add(accounts, fiscalYear);
        return true;
    });
    if (wholeSplit > 0)
        return DuplicateTransaction(wholeSplit, copyPartAlone, skipBalanceUpdate);
    return copied;
}

}  // namespace Globals
