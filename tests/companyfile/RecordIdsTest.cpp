#include "OpeningFixture.h"

#include "base/OpenCompany.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"
#include "data/RecordIds.h"
#include "editors/AccountEditing.h"
#include "support/LedgerBuilder.h"

#include <sqlite3.h>

namespace {

using RecordIds::Table;

// A company file opened and closed the program's way: the IDs it gives
// live in the file, whatever the session that gave them.
class RecordIdsTest : public OpeningFixture {
protected:
    void open(const QString& file) {
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        log.clear();
    }
    void close() {
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
    db::Database& db() { return core().db(); }

    // One row written the program's way, committed; its ID.
    qint64 insert(Table table) {
        qint64 id = 0;
        EXPECT_TRUE(LedgerAction::Run([&](db::Database& db) {
            id = RecordIds::Next(db, table);
            db.execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(name(table)), {id});
            return true;
        }));
        return id;
    }
    static QString name(Table table) {
        switch (table) {
            case Table::Accounts: return QStringLiteral("Dorivori");
            case Table::People: return QStringLiteral("People");
            case Table::Transactions: return QStringLiteral("Transactions");
            case Table::RecurringItems: return QStringLiteral("RecurringTransactions");
            case Table::HistoricalData: return QStringLiteral("HistoricalData");
            case Table::CheckPrintFormats: return QStringLiteral("CheckPrintFormats");
        }
        return {};
    }
    // The file as an older version leaves it: no marks, no triggers.
    static void takeTheMarksOut(const QString& file) {
        db::Database old;
        ASSERT_TRUE(old.open(file, db::Database::Mode::ReadWrite));
        QStringList triggers;
        for (const db::Row& row : old.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
            triggers << row.values.value(0).toString();
        for (const QString& trigger : triggers)
            old.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger));
        old.execute(QStringLiteral("DROP TABLE RecordIDs"));
        ASSERT_TRUE(old.commit());
    }
};

// The kept tables' insert triggers as the version before this one wrote
// them: every row read and moved the mark.
const char* const kEarlierTrigger =
    "CREATE TRIGGER %1IDGiven AFTER INSERT ON %1 BEGIN "
    "SELECT RAISE(ABORT, 'This ID was given to a record before and is never given again') "
    "WHERE NEW.ID <= (SELECT LastID FROM RecordIDs WHERE TableName = '%1'); "
    "UPDATE RecordIDs SET LastID = NEW.ID WHERE TableName = '%1'; END";

const Table kTables[] = {Table::Accounts,       Table::People,         Table::Transactions,
                         Table::RecurringItems, Table::HistoricalData, Table::CheckPrintFormats};

}  // namespace

// The newest row of each table deleted, the file closed and opened again:
// the next row gets a new ID, in a new file and in one an older version
// wrote alike, and a road that leaves the ID to SQLite (which would give
// the deleted one again) is refused and writes nothing.
TEST_F(RecordIdsTest, AnIdOnceGivenIsNeverGivenAgainAcrossClosingAndReopening) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "a file an older version wrote" : "a new file");
        const QString file = makeCompany(older ? QStringLiteral("Older.rudo") : QStringLiteral("New.rudo"));
        if (older)
            takeTheMarksOut(file);
        open(file);
        for (const Table table : kTables) {
            SCOPED_TRACE(name(table).toStdString());
            const qint64 first = insert(table);
            db().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(name(table)), {first});
            ASSERT_TRUE(db().commit());
            close();
            open(file);
            EXPECT_GT(insert(table), first);

            const qint64 rows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name(table))).toLongLong();
            const qint64 newest = db().scalar(QStringLiteral("SELECT max(ID) FROM %1").arg(name(table))).toLongLong();
            db().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(name(table)), {newest});
            EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (NULL)").arg(name(table))),
                         db::DatabaseError);
            db().rollback();
            db().clearError();
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name(table))).toLongLong(), rows);
        }
        close();
    }
}

// Rows an older version left naming records it deleted (a payee, a
// recurring item's account, historical data, a split's head, a setting):
// the first opening puts every table's mark above all of them, so no new
// record comes to be named by a leftover.
TEST_F(RecordIdsTest, TheFirstOpeningOfAnOlderFileGivesNoIdThatALeftoverNames) {
    const QString file = makeCompany(QStringLiteral("Leftovers.rudo"));
    open(file);
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank});
    const qint64 ann = ledger.person({.first = QStringLiteral("Ann")});
    ledger.transaction({.from = bank, .to = bank, .attachedTo = 900, .payee = ann + 40});
    ledger.historical({.account = bank + 60, .amount = 500, .period = QStringLiteral("2020")});
    db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee) VALUES (?, ?, ?)"),
                 {bank, bank + 70, ann + 50});
    Globals::WriteCompanySetting(db(), QStringLiteral("BRNSYNCdefaultbank"), bank + 80);
    ASSERT_TRUE(db().commit());
    close();
    takeTheMarksOut(file);

    open(file);
    EXPECT_EQ(insert(Table::Accounts), bank + 81);
    EXPECT_EQ(insert(Table::People), ann + 51);
    EXPECT_EQ(insert(Table::Transactions), 901);
    close();
}

// An account with historical data is deleted and another of its type made:
// the newcomer's balance is its own rows' (none), never the history of the
// account it came after.
TEST_F(RecordIdsTest, ADeletedAccountsHistoryNeverShowsInANewAccountsBalance) {
    const QString file = makeCompany(QStringLiteral("History.rudo"));
    open(file);
    core().LoadAccountTypes();
    LedgerBuilder ledger;
    const qint64 travl = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Travl")});
    Globals::WriteCompanySetting(db(), QStringLiteral("HistoricalDataMode"), 1);
    ledger.historical({.account = travl, .amount = 500, .period = QStringLiteral("2020")});
    ASSERT_TRUE(db().commit());
    const auto balanceOf = [this](qint64 account) {
        BalanceCache::CollectingSink sink;
        return AccountBalances::CalculateMyBalance(db(), sink, account, 0, {}, {}, {}, false, {},
                                                   ModYearSplit::AllTime);
    };
    EXPECT_EQ(balanceOf(travl), QStringLiteral("500.00"));
    ASSERT_TRUE(Globals::RemoveAccount(travl));

    AccountEditing::Entries entries;
    entries.name = QStringLiteral("Travel");
    entries.type = AccountTypes::code(AccountType::Income);
    const qint64 travel = AccountEditing::save(-1, entries).newID;
    ASSERT_GT(travel, 0);
    EXPECT_EQ(balanceOf(travel), QStringLiteral(".00"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM HistoricalData")).toLongLong(), 0);
    close();
}

// An action that writes many rows pays for the mark once, not per row: its
// rows take consecutive IDs above the mark, the file changes hardly more
// than the rows themselves, and after the commit the mark stands at the
// last of them. A rolled-back action leaves the mark where it was; a road
// that leaves the ID to SQLite is still refused, in this session and the
// next, and the next row still gets a new ID.
TEST_F(RecordIdsTest, AnActionOfManyRowsMovesTheMarkOnceAndGivesNoIdTwice) {
    const QString file = makeCompany(QStringLiteral("Bulk.rudo"));
    open(file);
    const auto mark = [this] {
        return db().scalar(QStringLiteral("SELECT LastID FROM RecordIDs WHERE TableName = 'Transactions'")).toLongLong();
    };
    const auto rows = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(); };
    const qint64 before = mark();
    constexpr int kRows = 500;
    QVector<qint64> ids;
    const auto guarded = [](db::Database& db) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'TransactionsIDGiven'"))
                   .toInt() == 1;
    };
    const int changesBefore = sqlite3_total_changes(db().handle());
    ASSERT_TRUE(LedgerAction::Run([&](db::Database& db) {
        for (int i = 0; i < kRows; ++i) {
            ids << RecordIds::Next(db, Table::Transactions);
            db.execute(QStringLiteral("INSERT INTO Transactions (ID, Amount) VALUES (?, 1)"), {ids.last()});
        }
        // Another program reading the file meanwhile finds it guarded.
        db::Database other;
        EXPECT_TRUE(other.open(file, db::Database::Mode::ReadOnly));
        EXPECT_TRUE(guarded(other));
        return true;
    }));
    EXPECT_TRUE(guarded(db()));
    // Each row moved the mark as well before: twice as many changes.
    EXPECT_LT(sqlite3_total_changes(db().handle()) - changesBefore, kRows + 30);
    ASSERT_EQ(ids.size(), kRows);
    EXPECT_EQ(ids.first(), before + 1);
    for (int i = 1; i < kRows; ++i)
        ASSERT_EQ(ids[i], ids[i - 1] + 1);
    EXPECT_EQ(mark(), ids.last());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT Reserved FROM RecordIDs WHERE TableName = 'Transactions'")).isNull());

    const qint64 committed = rows();
    EXPECT_FALSE(LedgerAction::Run([&](db::Database& db) {
        for (int i = 0; i < 40; ++i)
            db.execute(QStringLiteral("INSERT INTO Transactions (ID, Amount) VALUES (?, 1)"),
                       {RecordIds::Next(db, Table::Transactions)});
        return false;
    }));
    EXPECT_EQ(rows(), committed);
    EXPECT_EQ(mark(), ids.last());
    EXPECT_TRUE(guarded(db()));

    db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {ids.last()});
    ASSERT_TRUE(db().commit());
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO Transactions (ID) VALUES (NULL)")), db::DatabaseError);
    db().rollback();
    db().clearError();
    EXPECT_GT(insert(Table::Transactions), ids.last());
    close();
    open(file);
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO Transactions (ID) VALUES (?)"), {ids.last()}),
                 db::DatabaseError);
    db().rollback();
    db().clearError();
    EXPECT_GT(insert(Table::Transactions), ids.last() + 1);
    close();
}

// A file the version before this one wrote (its triggers moved the mark
// at every row, its marks table had no block) is brought to today's
// triggers once, at its opening; the rows that version writes, each with
// the ID above the mark, still go in and move the mark, and one at or
// below it is still refused.
TEST_F(RecordIdsTest, TheVersionBeforesTriggersAreReplacedAtOpeningAndItsRowsStillKeepTheMarks) {
    const QString file = makeCompany(QStringLiteral("Earlier.rudo"));
    {
        db::Database earlier;
        ASSERT_TRUE(earlier.open(file, db::Database::Mode::ReadWrite));
        for (const Table table : kTables) {
            earlier.execute(QStringLiteral("DROP TRIGGER %1IDGiven").arg(name(table)));
            earlier.execute(QString::fromLatin1(kEarlierTrigger).arg(name(table)));
        }
        earlier.execute(QStringLiteral("ALTER TABLE RecordIDs DROP COLUMN Reserved"));
        ASSERT_TRUE(earlier.commit());
    }
    open(file);
    for (const Table table : kTables) {
        SCOPED_TRACE(name(table).toStdString());
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                                {name(table) + QStringLiteral("IDGiven")})
                        .toString()
                        .contains(QStringLiteral("Reserved")));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                             "tbl_name = ?"),
                              {name(table)})
                      .toInt(),
                  2);
        const qint64 given = insert(table);
        // The version before gives the mark plus one, outside any block.
        const auto markOf = [&] {
            return db().scalar(QStringLiteral("SELECT LastID FROM RecordIDs WHERE TableName = ?"), {name(table)})
                .toLongLong();
        };
        EXPECT_EQ(markOf(), given);
        db().execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(name(table)), {given + 1});
        EXPECT_EQ(markOf(), given + 1);
        ASSERT_TRUE(db().commit());
        db().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(name(table)), {given + 1});
        EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(name(table)), {given + 1}),
                     db::DatabaseError);
        db().rollback();
        db().clearError();
        EXPECT_EQ(insert(table), given + 2);
    }
    close();
}
