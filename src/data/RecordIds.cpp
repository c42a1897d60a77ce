#include "data/RecordIds.h"

#include "db/Database.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace RecordIds {

namespace {

// A column elsewhere that stores IDs of the table.
struct Naming {
    const char* table;
    const char* column;
};

struct Kept {
    Table table;
    const char* name;
    std::vector<Naming> namedBy;
};

// Every column that stores an ID of another row. The account columns of
// Transactions, TransactionAttachedTo and AccountAttachedTo lead an index,
// so their highest value is one look-up; Payee is read through once.
const std::vector<Kept>& keptTables() {
    static const std::vector<Kept> tables{
        {Table::Accounts,
         "Dorivori",
         {{"Dorivori", "AccountAttachedTo"},
          {"Transactions", "AccountFrom"},
          {"Transactions", "AccountTo"},
          {"RecurringTransactions", "AccountFrom"},
          {"RecurringTransactions", "AccountTo"},
          {"HistoricalData", "AccountFor"}}},
        {Table::People, "People", {{"Transactions", "Payee"}, {"RecurringTransactions", "Payee"}}},
        {Table::Transactions, "Transactions", {{"Transactions", "TransactionAttachedTo"}}},
        {Table::RecurringItems, "RecurringTransactions", {}},
        {Table::HistoricalData, "HistoricalData", {}},
        {Table::CheckPrintFormats, "CheckPrintFormats", {}},
    };
    return tables;
}

const Kept& kept(Table table) {
    for (const Kept& k : keptTables())
        if (k.table == table)
            return k;
    return keptTables().front();
}

QString triggerName(const Kept& k, const char* what) {
    return QString::fromLatin1(k.name) + QString::fromLatin1(what);
}

qint64 highest(db::Database& db, const QString& table, const QString& column) {
    // Names from the list above, never from data. Only numbers name a row
    // (a text sorts above every number); the bound keeps the look-up on the
    // column's index where it has one.
    const QVariant top = db.scalar(
        QStringLiteral("SELECT max(\"%1\") FROM \"%2\" WHERE \"%1\" < 9.0e15").arg(column, table));
    return top.isValid() ? qint64(top.toDouble()) : 0;
}

qint64 seedFor(db::Database& db, const Kept& k) {
    qint64 seed = highest(db, QString::fromLatin1(k.name), QStringLiteral("ID"));
    for (const Naming& n : k.namedBy) {
        const QString table = QString::fromLatin1(n.table);
        // A file of an older version may lack the table or the column; it
        // then names nothing there.
        if (db.columnNames(table).contains(QString::fromLatin1(n.column), Qt::CaseInsensitive))
            seed = std::max(seed, highest(db, table, QString::fromLatin1(n.column)));
    }
    if (k.table == Table::Accounts && db.columnNames(QStringLiteral("CompanySettings"))
                                          .contains(QStringLiteral("SettingNumberValue"), Qt::CaseInsensitive)) {
        for (const QString& setting : AccountSettings()) {
            const QVariant top = db.scalar(
                QStringLiteral("SELECT max(SettingNumberValue) FROM CompanySettings WHERE SettingName = ?"), {setting});
            const double number = top.toDouble();
            if (top.isValid() && number < 9.0e15)
                seed = std::max(seed, qint64(number));
        }
    }
    return std::max<qint64>(seed, 0);
}

// After every insert: an ID at or below the mark was given before and is
// refused (the whole statement with it); otherwise the mark moves to it.
// An ID is never changed in place.
QStringList triggersFor(const Kept& k) {
    const QString table = QString::fromLatin1(k.name);
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN "
                       "SELECT RAISE(ABORT, 'This ID was given to a record before and is never given again') "
                       "WHERE NEW.ID <= (SELECT LastID FROM RecordIDs WHERE TableName = '%2'); "
                       "UPDATE RecordIDs SET LastID = NEW.ID WHERE TableName = '%2'; END")
            .arg(triggerName(k, "IDGiven"), table),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE OF ID ON %2 WHEN NEW.ID IS NOT OLD.ID BEGIN "
                       "SELECT RAISE(ABORT, 'A record keeps its ID'); END")
            .arg(triggerName(k, "IDKept"), table),
    };
}

const char* const kTriggerKinds[] = {"IDGiven", "IDKept"};

std::optional<qint64> readMark(db::Database& db, const Kept& k) {
    try {
        const QVariant mark = db.scalar(QStringLiteral("SELECT LastID FROM RecordIDs WHERE TableName = ?"),
                                        {QString::fromLatin1(k.name)});
        if (mark.isValid())
            return mark.toLongLong();
    } catch (const db::DatabaseError& e) {
        // A file without the table yet; a file that cannot be read is no
        // answer and goes to the caller.
        if (e.isUnreadable())
            throw;
        db.clearError();
    }
    return std::nullopt;
}

}  // namespace

const QStringList& AccountSettings() {
    static const QStringList names{QStringLiteral("BRNSYNCdefaultbank"), QStringLiteral("BRNSYNCdefaultincome")};
    return names;
}

void Ensure(db::Database& db) {
    const QStringList tables = db.tableNames();
    const auto present = [&tables](const char* name) {
        return tables.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
    };
    qint64 expectedMarks = 0;
    QVariantList triggerNames;
    QStringList marks;
    for (const Kept& k : keptTables()) {
        if (!present(k.name))
            continue;
        ++expectedMarks;
        for (const char* kind : kTriggerKinds) {
            triggerNames << triggerName(k, kind);
            marks << QStringLiteral("?");
        }
    }
    if (present("RecordIDs")) {
        const qint64 kept = db.scalar(QStringLiteral("SELECT count(*) FROM RecordIDs")).toLongLong();
        const qint64 triggers =
            db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (") +
                          marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      triggerNames)
                .toLongLong();
        if (kept >= expectedMarks && triggers == triggerNames.size())
            return;
    } else {
        db.execute(QStringLiteral("CREATE TABLE RecordIDs (TableName varchar NOT NULL PRIMARY KEY, LastID integer "
                                  "NOT NULL)"));
    }
    for (const Kept& k : keptTables()) {
        if (!present(k.name))
            continue;
        if (!readMark(db, k))
            db.execute(QStringLiteral("INSERT INTO RecordIDs (TableName, LastID) VALUES (?, ?)"),
                       {QString::fromLatin1(k.name), seedFor(db, k)});
        for (const QString& trigger : triggersFor(k))
            db.execute(trigger);
    }
}

qint64 Next(db::Database& db, Table table) {
    const Kept& k = kept(table);
    std::optional<qint64> mark = readMark(db, k);
    if (!mark) {
        Ensure(db);
        mark = readMark(db, k);
        if (!mark)
            throw db::DatabaseError(1, QStringLiteral("no last ID kept for ") + QString::fromLatin1(k.name));
    }
    // The triggers keep the mark at or above every row; the table's own top
    // is read as well, for a row a trigger-less road wrote.
    return std::max(*mark, highest(db, QString::fromLatin1(k.name), QStringLiteral("ID"))) + 1;
}

}  // namespace RecordIds
