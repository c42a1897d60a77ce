/*
 * Opens company files through LoadDataBase and checks the outcome as a whole: the connection, the
 * remembered path, the messages, and the ordered log of prompts and window events. Many tests
 * first shape a file on a separate connection, so that the opening meets missing indexes, a held
 * lock or foreign tables. Failures lead to a what-now question whose number tells them apart: 1
 * after a cancelled password, 2 after a file dialog that gave nothing, 3 for a file that cannot be
 * opened. With no choice queued, the question is answered by quitting. Two tests call
 * CompanySchema::FinishDataBaseFile directly on an open company to watch the one-time index build.
 */
#include "OpeningFixture.h"

#include "base/OpenCompany.h"
#include "companyfile/CompanyPassword.h"
#include "format/ModCurrency.h"
#include "companyfile/CompanySchema.h"
#include "support/LedgerBuilder.h"
#include "support/AsideGate.h"
#include "support/StatementThreads.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

using Choice = AppCore::WhatNowChoice;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class LoadDataBaseTest : public OpeningFixture {};

TEST_F(LoadDataBaseTest, NoUsableLastFileRunsTheNewCompanyFlow) {
    // Two ways of having no usable last file: a value that names no file, and a path whose file
    // does not exist. Both must lead to the same flow.
    for (const QString& last : {QStringLiteral("-1"), path(QStringLiteral("deleted.rudo"))}) {
        ModPrefs::LastLoadedFilePath = last;
        ui.shown.clear();
        // An empty path asks for the last file, which is what brings LastLoadedFilePath into play.
        EXPECT_FALSE(core().LoadDataBase({}, true, true));
        // The flow asked where to save (no default file in Documents); the
        // scripted dialog cancelled, so nothing was connected or created.
        ASSERT_EQ(ui.shown.size(), 2) << last.toStdString();
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("Welcome to Tallymoor!\r\rPlease select where you would like to "
                                                    "save your new company file."));
        EXPECT_EQ(ui.shown[1].kind, QStringLiteral("save"));
        EXPECT_EQ(ui.shown[1].explanation, QStringLiteral("New Tallymoor Company.rudo"));
        EXPECT_TRUE(ui.shown[1].text.isEmpty());
        EXPECT_EQ(ui.shown[1].typeName, QStringLiteral("Tallymoor Data File"));
        EXPECT_FALSE(core().hasOpenCompany());
        // SQLite can create a missing file when it is opened, so this shows that the dead path was
        // rejected before any connection was made to it.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("deleted.rudo"))));
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, last);
    }
}

TEST_F(LoadDataBaseTest, NewFileIsCreatedUpgradedStampedRememberedAndShown) {
    const QString file = path(QStringLiteral("Fresh.rudo"));
    // Cleared first, so that the check for true below can only be met by the loading itself.
    core().HASOPENEDMAINWIN = false;
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    EXPECT_TRUE(core().hasOpenCompany());
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, file);
    EXPECT_TRUE(core().db().columnNames(QStringLiteral("Dorivori")).contains(QStringLiteral("Currency")));
    // Read by path and not through core().db(), so the version stamp has to be in the file
    // already.
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT dbVers FROM DatabaseVersion")).toInt(), 2);
    // The size is asserted, not just expected, because the next line indexes the first entry.
    ASSERT_EQ(ModCurrency::currencies().size(), 1);
    EXPECT_EQ(ModCurrency::currencies()[0].value(0), QStringLiteral("CU-1111"));
    EXPECT_TRUE(core().HASOPENEDMAINWIN);
    EXPECT_EQ(log, (QStringList{QStringLiteral("loadDorivori"), QStringLiteral("updateCompanyName")}));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The second argument decides whether the main window is refreshed. With false the company still
// opens, but the flag stays down and no window event is logged.
TEST_F(LoadDataBaseTest, RefreshMainFalseLeavesTheMainWindowAlone) {
    core().HASOPENEDMAINWIN = false;
    ASSERT_TRUE(core().LoadDataBase(path(QStringLiteral("A.rudo")), false, false));
    EXPECT_FALSE(core().HASOPENEDMAINWIN);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(LoadDataBaseTest, LastFileOpensWhenNoneIsGiven) {
    const QString file = makeCompany(QStringLiteral("Last.rudo"));
    ModPrefs::LastLoadedFilePath = file;
    EXPECT_TRUE(core().LoadDataBase({}, true, true));
    EXPECT_EQ(core().db().path(), file);
    // Nothing at all was shown, not even a progress window, so a usable last file skips the
    // welcome message and the save dialog.
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(LoadDataBaseTest, EmptyStoredPasswordOpensWithoutPrompt) {
    const QString file = makeCompany(QStringLiteral("Empty.rudo"), {});
    {
        // The block ends this connection after its commit, so LoadDataBase finds the row in the
        // file and no other connection holding it.
        db::Database db;
        ASSERT_TRUE(db.open(file));
        db.execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES ('')"));
        ASSERT_TRUE(db.commit());
    }
    EXPECT_TRUE(core().LoadDataBase(file, true, false));
    EXPECT_FALSE(log.contains(QStringLiteral("prompt")));
}

TEST_F(LoadDataBaseTest, CancelledPasswordClosesAndAsksWhatNow) {
    const QString file = makeCompany(QStringLiteral("Locked.rudo"), CompanyPassword::hash(QStringLiteral("pw"), 1000));
    // Set to a known value so that the check below can show that a cancelled opening does not
    // remember its path. Only an opening that succeeds does, as the test of a new file shows.
    ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
    // A queued false stands for the user cancelling the prompt.
    passwordAnswers.enqueue(false);
    EXPECT_FALSE(core().LoadDataBase(file, true, false));
    // The main window events are absent: the prompt comes before anything of the company is shown.
    EXPECT_EQ(log, (QStringList{QStringLiteral("prompt"), QStringLiteral("whatNow 1"), QStringLiteral("quit")}));
    EXPECT_FALSE(core().hasOpenCompany());
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
    EXPECT_FALSE(core().HASOPENEDMAINWIN);
}

TEST_F(LoadDataBaseTest, UnreadableFileShowsTheDatabaseErrorThenWhatNow) {
    const QString file = path(QStringLiteral("NotADatabase.rudo"));
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The content does not begin with the header SQLite expects, so the failure comes from reading
    // the file and not from finding it.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(core().LoadDataBase(file, true, false));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 3"), QStringLiteral("quit")}));
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
    // The user's file is left as it was.
    EXPECT_EQ(QFileInfo(file).size(), 4096);
}

// Statements run on a file through a connection of its own, committed.
void changeFile(const QString& file, const QStringList& statements) {
    // The assertions here leave only this helper when they fail; the calling test runs on. Callers
    // therefore check the state they need themselves.
    db::Database other;
    ASSERT_TRUE(other.open(file));
    for (const QString& sql : statements) other.execute(sql);
    ASSERT_TRUE(other.commit());
}

// Names of the given type in sorted order, so lists can be compared exactly. Indexes that SQLite
// makes for its own constraints have no sql text and are left out, which matters because the
// callers drop what is returned and SQLite refuses to drop those. The read uses a second
// connection, so it sees only what has been committed.
QStringList namesIn(const QString& file, const QString& type) {
    db::Database other;
    EXPECT_TRUE(other.open(file, db::Database::Mode::ReadOnly));
    QStringList names;
    for (const auto& row : other.query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND sql IS NOT NULL ORDER BY name"), {type}))
        names << row.values.value(0).toString();
    return names;
}

TEST_F(LoadDataBaseTest, PasswordThatCannotBeReadShowsTheErrorAndKeepsTheFileClosed) {
    // The two cases fail at different moments. Without a PWS column the query cannot even be
    // prepared. The view prepares well but fails when its row is computed, because abs of the
    // smallest 64-bit integer overflows in SQLite. That integer is written as a subtraction since
    // its digits alone would be too large for an integer literal.
    const struct {
        const char* name;
        const char* loginInfo;
    } cases[] = {
        {"no PWS column", "create table LoginInfo (ID integer NOT NULL PRIMARY KEY, Other varchar)"},
        {"fails while read", "create view LoginInfo as select abs(-9223372036854775807 - 1) as PWS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeCompany(QString::fromLatin1(c.name) + QStringLiteral(".rudo"));
        // The table goes first, since a table and a view cannot share a name.
        changeFile(file, {QStringLiteral("drop table LoginInfo"), QString::fromLatin1(c.loginInfo)});
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        core().HASOPENEDMAINWIN = false;
        EXPECT_FALSE(core().LoadDataBase(file, true, false));
        ASSERT_EQ(ui.messages().size(), 1);
        // SQLite reports both the missing column and the overflow with its general error code, 1,
        // so one check serves both cases.
        EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: 1\n\n"))) << ui.messages()[0].toStdString();
        // Never prompted, never shown: the what-now question of a file that
        // cannot be opened.
        EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 3"), QStringLiteral("quit")}));
        EXPECT_FALSE(core().hasOpenCompany());
        EXPECT_FALSE(core().HASOPENEDMAINWIN);
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
    }
}

TEST_F(LoadDataBaseTest, UpToDateFileHasItsUpgradeAndIndexesCommittedRightAfterOpening) {
    const QString file = makeCompany(QStringLiteral("Current.rudo"));
    // Taken before the drops, because the names are needed to write the drop statements.
    const QStringList indexes = namesIn(file, QStringLiteral("index"));
    ASSERT_EQ(readFrom(file, QStringLiteral("SELECT dbVers FROM DatabaseVersion")).toInt(), 2);
    // As a file written by another program: stamped current, yet without the
    // indexes and one of the upgrade's columns.
    QStringList drops{QStringLiteral("alter table Dorivori drop column Currency")};
    for (const QString& index : indexes) drops << QStringLiteral("drop index ") + index;
    changeFile(file, drops);
    // Making the company may have shown progress windows already, so the later checks count from
    // here.
    const int progressBefore = ui.progressShown;

    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    // The upgrade and the indexes are already committed, not left waiting in a transaction that
    // would keep other programs from writing.
    EXPECT_FALSE(core().db().inTransaction());
    // The build wrote straight into the file, then took the log back up.
    EXPECT_EQ(core().db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // A rollback journal next to the file would mean that the journal mode of the build was still
    // in use or had not finished.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    EXPECT_EQ(namesIn(file, QStringLiteral("index")),
              (QStringList{QStringLiteral("DorivoriAccountAttachedTo"), QStringLiteral("HistoricalDataAccountFor"),
                           QStringLiteral("TransactionsAccountFromDate"), QStringLiteral("TransactionsAccountToDate"),
                           QStringLiteral("TransactionsBrannoscopeID"), QStringLiteral("TransactionsCurrencyAccounts"),
                           QStringLiteral("TransactionsTransactionAttachedTo")}));
    db::Database other;
    ASSERT_TRUE(other.open(file));
    EXPECT_TRUE(other.columnNames(QStringLiteral("Dorivori")).contains(QStringLiteral("Currency")));
    // Another program can write while the file is open here.
    other.setBusyTimeout(0);
    // With no waiting time, a write lock still held by the open company would make this throw at
    // once.
    EXPECT_NO_THROW(other.execute(QStringLiteral("INSERT INTO People (FirstName) VALUES ('Elsewhere')")));
    EXPECT_TRUE(other.commit());
    other.close();
    // Building the indexes showed the upgrade's progress window, and hid it.
    EXPECT_EQ(ui.progressShown, progressBefore + 1);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(ui.shown.value(0).explanation,
              QStringLiteral("Updating Database. This may take several minutes depending on the size of your database."));

    // Closing keeps them: the next opening finds nothing to build.
    core().OrdersDB.reset();
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    EXPECT_FALSE(core().db().inTransaction());
    // Still one more than at the start: the second opening found the indexes in place and showed
    // no window.
    EXPECT_EQ(ui.progressShown, progressBefore + 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The one-time work of a file written elsewhere is a few statements of
// seconds each on a large file (the indexes' builds and their commit, the
// seeding of the ID marks): each runs on a thread of its own while the
// waiting window takes its events.
TEST_F(LoadDataBaseTest, TheFirstOpeningsLongStatementsRunOffTheWindowsThread) {
    const QString file = makeCompany(QStringLiteral("Elsewhere.rudo"));
    // A normal opening first, so the company is connected. The indexes, triggers and ID marks are
    // then removed on that same connection, and FinishDataBaseFile has the one-time work to do
    // again.
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    db::Database& db = core().db();
    const QStringList indexes = namesIn(file, QStringLiteral("index"));
    for (const QString& index : indexes) db.executeScript(QStringLiteral("DROP INDEX \"%1\"").arg(index));
    for (const QString& trigger : namesIn(file, QStringLiteral("trigger")))
        db.executeScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger));
    db.executeScript(QStringLiteral("DROP TABLE RecordIDs"));
    // Committed because namesIn reads through another connection, which would otherwise still see
    // the old indexes.
    ASSERT_TRUE(db.commit());
    ASSERT_TRUE(namesIn(file, QStringLiteral("index")).isEmpty());

    // Starts recording only now, so the drops and the commit above do not count among the
    // statements checked.
    const StatementThreads threads(db);
    CompanySchema::FinishDataBaseFile();
    // The first list of byThread holds the statements run on the window's thread, and it must be
    // empty for each of these kinds. The second holds those run elsewhere.
    for (const char* head : {"CREATE INDEX", "CREATE TABLE RecordIDs", "CREATE TRIGGER", "COMMIT"})
        EXPECT_EQ(threads.byThread(QString::fromLatin1(head)).first, QStringList()) << head;
    // One build for each index dropped. Without this count, the empty lists above would also pass
    // if nothing had been built.
    EXPECT_EQ(threads.byThread(QStringLiteral("CREATE INDEX")).second.size(), indexes.size());
    EXPECT_EQ(threads.byThread(QStringLiteral("COMMIT")).second.size(), 2);
    // The same names as before the drops, so the work done on other threads has reached the file.
    EXPECT_EQ(namesIn(file, QStringLiteral("index")), indexes);
    EXPECT_FALSE(namesIn(file, QStringLiteral("trigger")).isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_FALSE(db.inTransaction());
}

// An event the waiting window takes during an index build closes the
// company: the opening goes no further, says why once, and the file keeps
// nothing of the build.
TEST_F(LoadDataBaseTest, ACloseWhileAnIndexIsBuiltEndsTheOpeningOnceWithNothingOfTheBuild) {
    const QString file = makeCompany(QStringLiteral("Elsewhere.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    db::Database& db = core().db();
    for (const QString& index : namesIn(file, QStringLiteral("index")))
        db.executeScript(QStringLiteral("DROP INDEX \"%1\"").arg(index));
    ASSERT_TRUE(db.commit());
    ASSERT_TRUE(namesIn(file, QStringLiteral("index")).isEmpty());
    // The list of messages is compared as a whole below, so it has to start empty.
    ui.shown.clear();

    bool closed = false;
    // Declared apart from its construction because the callback refers to the gate itself.
    std::unique_ptr<AsideGate> gate;
    // The callback opens the gate before it closes the company, so the build is no longer held
    // back when the close begins. The flag is set last and shows that the close ran through.
    gate = std::make_unique<AsideGate>(db, QStringLiteral("CREATE INDEX"), [&] {
        gate->open();
        OpenCompany::instance().CloseCompanyFile();
        closed = true;
    });
    // The false result tells the caller that the opening must not go on.
    EXPECT_FALSE(CompanySchema::FinishDataBaseFile());
    gate.reset();
    ASSERT_TRUE(closed) << "the waiting window took no event during the build";
    EXPECT_FALSE(core().hasOpenCompany());
    // The comparison takes in the full list, so a second report of the same close would fail here.
    EXPECT_EQ(ui.messages(),
              QStringList{QStringLiteral("Database Error: 4\n\n") + QString::fromLatin1(db::Database::kClosedUnderWork)});
    // The company was closed part of the way through the work, and no index may remain from it.
    EXPECT_TRUE(namesIn(file, QStringLiteral("index")).isEmpty());
}

TEST_F(LoadDataBaseTest, FileLockedByAnotherProgramIsReportedAsOneThatCannotBeOpened) {
    // The holds differ in strength. An immediate transaction lets others read but not write, so
    // the opening is stopped only where it needs to write. The exclusive lock keeps readers out as
    // well.
    const struct {
        const char* name;
        QStringList hold;
    } cases[] = {
        {"open write transaction",
         {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("INSERT INTO People (FirstName) VALUES ('Held')")}},
        {"exclusive lock",
         {QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), QStringLiteral("BEGIN EXCLUSIVE"),
          QStringLiteral("INSERT INTO People (FirstName) VALUES ('Held')")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeCompany(QString::fromLatin1(c.name) + QStringLiteral(".rudo"));
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        db::Database holder;
        ASSERT_TRUE(holder.open(file));
        // No commit follows, so the lock is still held while LoadDataBase tries the file.
        for (const QString& sql : c.hold) holder.execute(sql);

        EXPECT_FALSE(core().LoadDataBase(file, true, false));
        // 5 is SQLite's code for a busy database. The user sees one message and then the question
        // for a file that cannot be opened.
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database Error: 5\n\ndatabase is locked")});
        EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 3"), QStringLiteral("quit")}));
        EXPECT_FALSE(core().hasOpenCompany());
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
        // The other program's work is untouched and still its own to commit.
        EXPECT_TRUE(holder.commit());
        // The held row was committed by its own connection after the failed opening, so that
        // attempt did not disturb the transaction.
        EXPECT_EQ(holder.scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Held'")).toInt(), 1);
    }
}

TEST_F(LoadDataBaseTest, DatabaseWithoutTheLedgerTablesIsNotACompanyFileAndStaysUnchanged) {
    // Neither ledger table, then each of the two without the other. A test for just one of them
    // would accept the second or the third file.
    const char* const cases[] = {
        "create table Notes (ID integer NOT NULL PRIMARY KEY, Text varchar)",
        "create table Dorivori (ID integer NOT NULL PRIMARY KEY, Name varchar)",
        "create table Transactions (ID integer NOT NULL PRIMARY KEY, Amount double)",
    };
    int n = 0;
    for (const char* table : cases) {
        SCOPED_TRACE(table);
        const QString file = path(QStringLiteral("Other%1.db").arg(++n));
        changeFile(file, {QString::fromLatin1(table)});
        // The tables as they stand before the attempt, to show afterwards that the opening added
        // none of its own.
        const QStringList before = namesIn(file, QStringLiteral("table"));
        ui.shown.clear();
        log.clear();

        EXPECT_FALSE(core().LoadDataBase(file, true, false));
        EXPECT_EQ(ui.messages(),
                  QStringList{QStringLiteral("This file is not a Tallymoor company file, so it cannot be opened.")});
        EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 3"), QStringLiteral("quit")}));
        EXPECT_FALSE(core().hasOpenCompany());
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
        EXPECT_EQ(namesIn(file, QStringLiteral("table")), before);
        // A switch to write-ahead logging is stored in the file and outlasts the connection.
        // Reading SQLite's default mode here shows that the file was turned down before that
        // switch.
        EXPECT_EQ(readFrom(file, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }
}

// A file that cannot be read as a company file at all (random bytes, a copy
// cut short) is told that it could not be opened: never with the text meant
// for an open company whose file is damaged, and nothing is told after it.
TEST_F(LoadDataBaseTest, AFileThatCannotBeReadIsToldThatItCouldNotBeOpened) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"random bytes",
         [](const QString& file) {
             // A fixed seed gives the same bytes in every run, so a failure can be repeated.
             QRandomGenerator random(78);
             QByteArray bytes(8192, '\0');
             for (char& byte : bytes)
                 byte = char(random.bounded(256));
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(bytes);
         }},
        {"a copy cut after its first page",
         [this](const QString& file) {
             // The first page of a real company survives the cut, header included. The file
             // therefore looks like a database at first and fails only when a later page is
             // needed.
             const QString whole = makeCompany(QStringLiteral("Whole.rudo"));
             ASSERT_TRUE(QFile::copy(whole, file));
             ASSERT_TRUE(QFile::resize(file, 4096));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spaces of the case name become underscores, as in random_bytes.rudo.
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".rudo"));
        c.make(file);
        // An assertion that fails inside make returns from the lambda alone, so the test has to
        // stop here itself.
        ASSERT_FALSE(HasFatalFailure());
        ui.shown.clear();
        log.clear();
        // What waits in the queue runs under the message, as under a real one.
        ui.modalLoops = true;

        EXPECT_FALSE(core().LoadDataBase(file, true, false));
        // Runs whatever is still queued, so a message that would come late is counted by the check
        // below.
        QCoreApplication::processEvents();
        ui.modalLoops = false;
        // Counts everything shown, progress windows included, and is asserted because the next
        // lines read the first entry.
        ASSERT_EQ(ui.shown.size(), 1) << ui.messages().join(u'|').toStdString();
        EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("Database Error: "))) << ui.shown[0].text.toStdString();
        EXPECT_TRUE(ui.shown[0].explanation.startsWith(QStringLiteral("The file could not be opened: it is damaged, "
                                                                      "or it is not a database.")))
            << ui.shown[0].explanation.toStdString();
        EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 3"), QStringLiteral("quit")}));
        EXPECT_FALSE(core().hasOpenCompany());
    }
}

TEST_F(LoadDataBaseTest, WhatNowChoicesThatFailAgainAskAgainInOneLoop) {
    const QString file = makeCompany(QStringLiteral("Locked.rudo"), QStringLiteral("pw"));
    // One refusal for each of the two times the prompt appears.
    passwordAnswers << false << false;
    // Cancel the prompt, open another file (the same one), cancel again,
    // then open another file but choose nothing, then quit.
    choices << Choice::OpenAnotherFile << Choice::OpenAnotherFile << Choice::Quit;
    // The empty path stands for a file dialog that was left without a choice.
    ui.files << file << QString();
    EXPECT_FALSE(core().LoadDataBase(file, true, false));
    // The first cancel gives kind 1, and picking the file again closes the windows and prompts
    // once more. The second cancel gives kind 1 again, but this time the dialog returns nothing,
    // so the question changes to kind 2 and closeAll is not repeated.
    EXPECT_EQ(log, (QStringList{QStringLiteral("prompt"), QStringLiteral("whatNow 1"), QStringLiteral("closeAll"),
                                QStringLiteral("prompt"), QStringLiteral("whatNow 1"), QStringLiteral("whatNow 2"),
                                QStringLiteral("quit")}));
}

TEST_F(LoadDataBaseTest, SelectFileToOpen) {
    const QString file = makeCompany(QStringLiteral("Books.rudo"));
    const QString other = makeCompany(QStringLiteral("Other.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    // Left uncommitted as a probe: the open transaction shows which choices leave the company
    // alone, and the row in the file shows which one commits it.
    LedgerBuilder(core().db()).account({.name = "Pending"});
    log.clear();

    // Cancelled without the report flag: nothing changes.
    core().SelectFileToOpen(false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(core().db().inTransaction());
    EXPECT_EQ(ui.shown.last().kind, QStringLiteral("open"));
    // The platform's own title; the filter offers the company file type.
    EXPECT_TRUE(ui.shown.last().text.isEmpty());
    EXPECT_EQ(ui.shown.last().typeName, QStringLiteral("Tallymoor Data"));

    // With the flag: the what-now dialog of kind 2.
    core().SelectFileToOpen(true);
    EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 2"), QStringLiteral("quit")}));
    // The scripted quit is only logged, so this shows that the cancelled dialog itself did not
    // close the company.
    EXPECT_TRUE(core().hasOpenCompany());

    // The open file chosen again is open already: nothing is closed,
    // committed or said.
    log.clear();
    ui.shown.clear();
    ui.files << file;
    core().SelectFileToOpen(false);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    EXPECT_TRUE(core().db().inTransaction());
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_TRUE(core().hasOpenCompany());

    // Another company file commits the open one, closes every window and
    // opens the other.
    ui.files << other;
    core().SelectFileToOpen(false);
    // Windows are closed before the other company is loaded, and no assistant runs, unlike in the
    // flow for a new company.
    EXPECT_EQ(log, (QStringList{QStringLiteral("closeAll"), QStringLiteral("loadDorivori"),
                                QStringLiteral("updateCompanyName")}));
    // The pending row reached the old file, so switching companies commits the work and does not
    // drop it.
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Pending'")).toInt(), 1);
    EXPECT_EQ(core().db().path(), other);
}

TEST_F(LoadDataBaseTest, ShowDataFileInFinder) {
    core().ShowDataFileInFinder();
    // No file is remembered at this point, so there is nothing to reveal and the platform is not
    // called.
    EXPECT_TRUE(platform.calls.isEmpty());
    ModPrefs::LastLoadedFilePath = path(QStringLiteral("Gone.rudo"));
    core().ShowDataFileInFinder();
    // The file was never created, yet its path is passed on: whether it exists is not checked
    // before the platform is asked.
    EXPECT_EQ(platform.calls, QStringList{QStringLiteral("reveal ") + path(QStringLiteral("Gone.rudo"))});
}

}  // namespace
