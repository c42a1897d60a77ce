#include "data/RecordIds.h"

#include "db/Database.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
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
// refused (the whole statement with it); otherwise the mark moves to it. A
// row inside a block an open action set aside (above the mark, at or below
// Reserved) is passed with one look-up: its action moves the mark once, when
// it commits. An ID is never changed in place.
QStringList triggersFor(const Kept& k) {
    const QString table = QString::fromLatin1(k.name);
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN NOT EXISTS (SELECT 1 FROM RecordIDs "
                       "WHERE TableName = '%2' AND NEW.ID > LastID AND NEW.ID <= Reserved) BEGIN "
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

// What today's triggers have and an earlier version's lack.
bool currentTrigger(const QString& sql) { return sql.contains(QStringLiteral("Reserved")); }

struct Mark {
    qint64 last = 0;
    qint64 reserved = 0;  // 0: no block set aside
};

std::optional<Mark> readMark(db::Database& db, const Kept& k) {
    try {
        auto st = db.prepare(QStringLiteral("SELECT LastID, Reserved FROM RecordIDs WHERE TableName = ?"));
        st.bindText(1, QString::fromLatin1(k.name));
        if (st.step())
            return Mark{st.intValue(0), st.intValue(1)};
    } catch (const db::DatabaseError& e) {
        // A file without the table (or the block's column) yet; a file that
        // cannot be read is no answer and goes to the caller.
        if (e.isUnreadable())
            throw;
        db.clearError();
    }
    return std::nullopt;
}

// ---- blocks of IDs set aside by the open transaction

// A bulk action's blocks grow from the first to the largest, so that a
// one-row action sets aside few IDs and one of 100,000 rows pays for the mark
// a dozen times.
constexpr qint64 kFirstBlock = 16;
constexpr qint64 kLargestBlock = 65536;

struct Block {
    qint64 next = 0;
    qint64 last = -1;
    qint64 size = 0;            // 0: none set aside in this transaction
    bool guardSetAside = false;  // the table's insert trigger is out until the commit
};

// The blocks of one connection's open transaction, by kept table.
struct Blocks {
    quint64 transaction = 0;
    std::array<Block, 6> of;
};

// By connection opening; a connection is used by its own thread only.
thread_local std::map<quint64, Blocks> openBlocks;

// Names the closing that waits for the commit.
const char kCloseBlocks = 0;

size_t slotOf(Table table) {
    for (size_t i = 0; i < keptTables().size(); ++i)
        if (keptTables()[i].table == table)
            return i;
    return 0;
}

// Just before the transaction commits: each mark moves past every ID its
// block gave (and any row above them), and the block ends, so that after
// the commit every row of any program is checked against the mark again.
void closeBlocks(db::Database& db) {
    const auto found = openBlocks.find(db.opening());
    if (found == openBlocks.end())
        return;
    const Blocks& blocks = found->second;
    for (size_t i = 0; i < keptTables().size(); ++i) {
        const Block& block = blocks.of[i];
        if (block.size == 0)
            continue;
        const QString table = QString::fromLatin1(keptTables()[i].name);
        db.execute(QStringLiteral("UPDATE RecordIDs SET LastID = max(LastID, ?, coalesce((SELECT max(ID) FROM \"%1\" "
                                  "WHERE ID < 9.0e15), 0)), Reserved = NULL WHERE TableName = ?")
                       .arg(table),
                   {block.next - 1, table});
        if (block.guardSetAside)
            db.execute(triggersFor(keptTables()[i]).constFirst());
    }
    openBlocks.erase(found);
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
    // Triggers of an earlier version, replaced by today's.
    QStringList earlier;
    bool blockColumn = false;
    if (present("RecordIDs")) {
        blockColumn =
            db.columnNames(QStringLiteral("RecordIDs")).contains(QStringLiteral("Reserved"), Qt::CaseInsensitive);
        const qint64 kept = db.scalar(QStringLiteral("SELECT count(*) FROM RecordIDs")).toLongLong();
        qint64 triggers = 0;
        for (const db::Row& row :
             db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name IN (") +
                          marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      triggerNames)) {
            ++triggers;
            const QString name = row.values.value(0).toString();
            if (name.endsWith(QLatin1String("IDGiven")) && !currentTrigger(row.values.value(1).toString()))
                earlier << name;
        }
        // A block left open by a commit that did not end it: its IDs count
        // as given.
        const bool leftOpen =
            blockColumn &&
            db.scalar(QStringLiteral("SELECT count(*) FROM RecordIDs WHERE Reserved IS NOT NULL")).toLongLong() > 0;
        if (kept >= expectedMarks && triggers == triggerNames.size() && earlier.isEmpty() && blockColumn && !leftOpen)
            return;
    } else {
        db.execute(QStringLiteral("CREATE TABLE RecordIDs (TableName varchar NOT NULL PRIMARY KEY, LastID integer "
                                  "NOT NULL, Reserved integer)"));
        blockColumn = true;
    }
    if (!blockColumn)
        db.execute(QStringLiteral("ALTER TABLE RecordIDs ADD COLUMN Reserved integer"));
    db.execute(QStringLiteral(
        "UPDATE RecordIDs SET LastID = max(LastID, Reserved), Reserved = NULL WHERE Reserved IS NOT NULL"));
    for (const QString& name : earlier)
        db.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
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
    Blocks& blocks = openBlocks[db.opening()];
    // A block lives as long as the transaction that set it aside: a commit
    // ended it, a rollback took it back.
    if (!db.inTransaction() || !db.awaitsCommit(&kCloseBlocks) || blocks.transaction != db.transactionsBegun())
        blocks = Blocks{};
    Block& block = blocks.of[slotOf(table)];
    if (block.size > 0 && block.next <= block.last)
        return block.next++;

    const Kept& k = kept(table);
    std::optional<Mark> mark = readMark(db, k);
    if (!mark) {
        Ensure(db);
        mark = readMark(db, k);
        if (!mark)
            throw db::DatabaseError(1, QStringLiteral("no last ID kept for ") + QString::fromLatin1(k.name));
    }
    // Above the mark, any block still set aside, and the table's own top (a
    // row a trigger-less road wrote).
    const qint64 first =
        std::max({mark->last, mark->reserved, highest(db, QString::fromLatin1(k.name), QStringLiteral("ID"))}) + 1;
    const qint64 size = block.size == 0 ? kFirstBlock : std::min(block.size * 2, kLargestBlock);
    db.execute(QStringLiteral("UPDATE RecordIDs SET LastID = ?, Reserved = ? WHERE TableName = ?"),
               {first - 1, first + size - 1, QString::fromLatin1(k.name)});
    // An action past its first block writes in bulk. Even passing a row with
    // one look-up, a trigger makes SQLite keep an undo copy of every page
    // each insert touches, a quarter of the insert's cost; the table's
    // insert trigger is taken out for the rest of the action and put back by
    // its commit. No other connection sees the file without it: they read
    // the last commit, and none may write while this transaction does. A
    // rollback or a kill brings it back with everything else.
    if (block.size > 0 && !block.guardSetAside) {
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(triggerName(k, "IDGiven")));
        block.guardSetAside = true;
    }
    // The update began the transaction if nothing before it had.
    blocks.transaction = db.transactionsBegun();
    db.beforeCommit(&kCloseBlocks, closeBlocks);
    block = Block{first + 1, first + size - 1, size, block.guardSetAside};
    return first;
}

}  // namespace RecordIds
