/*
 * Checks the structure of a new company file, the upgrade of an older one, the version check run
 * on opening, and what happens when creation or a statement fails. UpdateDataBaseFile adds missing
 * tables and columns; CheckForDBVersionFunctions then fills in fiscal years where needed and
 * stamps the version, so it relies on those columns being there. AppCore holds the open database
 * and its hooks in one shared instance, which tests fill through TempCompanyFile or by hand and
 * must reset. Results are often read through a second connection, which sees committed data only.
 */
#include "app/AppCore.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An item's number both opens and closes it, as in <0>...<0>, and the five items run from 0 to 4.
// The preprinted check formats share this one text.
const QString kLayout = QStringLiteral(
    "<0>Amount Text-33,128,76.1543<0><1>Payee-52,99,32.90039<1><2>Date-454,58,26.78906<2>"
    "<3>Amount-472,100,46.23633<3><4>Memo-51,207,35.5957<4>");

// Splits at every single space and keeps empty parts. Where a list runs over several literals,
// each but the last must therefore end in one space: without it two names join into one, and with
// two an empty name appears.
QStringList split(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

// The text goes into the SQL as it stands, so a caller can add a condition, as in "Transactions
// WHERE FiscalYear IS NULL".
qint64 count(db::Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// The schema as SQLite records it, for "nothing changed" comparisons.
QStringList schemaText(db::Database& db) {
    // Ordering by rowid keeps the list comparable between calls. Indexes that SQLite makes for
    // itself have no SQL text; they add an empty string, so they still count in the comparison.
    QStringList out;
    for (const auto& row : db.query(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY rowid")))
        out << row.values.value(0).toString();
    return out;
}

TEST(CompanySchema, NewFileHasTheTwelveTablesWithTheirColumnsInOrder) {
    TempCompanyFile file;
    // Read through a second connection: what a new file holds is committed.
    db::Database other;
    ASSERT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));

    EXPECT_EQ(other.tableNames(),
              split("Organizations Dorivori People Transactions RecurringTransactions CompanySettings FiscalYears "
                    "HistoricalData LoginInfo DatabaseVersion CheckPrintFormats RecordIDs"));
    const struct {
        const char* table;
        const char* columns;
    } expected[] = {
        {"Organizations", "Name ID"},
        {"Dorivori",
         "TotalsFields Type CurrentBalance YearStartBalances StartDate StartingBalance BrannoscopeID "
         "CheckPrintFormat Association Name AccountAttachedTo Description Notes BankNo LastCheckNumber Inactive "
         "Taxable TaxAccount TaxPercentage DefaultAppliedTaxes ID Currency"},
        {"People",
         "ID Company Type Address1 Address2 AddressBookID BrannoscopeID City Country CreditCard CreditCardExpire "
         "CreditCardSecurityCode CreditCardType Email Fax FirstName LastName Mobile Notes Other1 Other2 Phone1 "
         "Phone2 State SyncingMode Title Zip"},
        {"Transactions",
         "ID TransactionAttachedTo FiscalYear AccountFrom AccountTo Payee DateCreated Amount ExchangeRate Currency "
         "Reconciled CheckNumber Memo PaymentMethod BrannoscopeID BrannoscopeType ExtraNotes ImageData"},
        {"RecurringTransactions",
         "ID AccountFrom AccountTo Payee LastRecur RecurInterval RecurValue Amount Currency Memo PaymentMethod"},
        {"CompanySettings",
         "ID SettingName SettingStringValue SettingBooleanValue SettingDateValue SettingNumberValue"},
        {"FiscalYears", "ID YearNumber"},
        {"HistoricalData", "ID AccountFor Amount DateInfo"},
        {"LoginInfo", "ID PWS"},
        {"DatabaseVersion", "ID dbVers"},
        {"CheckPrintFormats", "ID ActualType Name LayoutText PageSetupString"},
        {"RecordIDs", "TableName LastID Reserved"},
    };
    // Names and order are both compared, so moving a column in a create statement fails here just
    // as leaving one out does.
    for (const auto& table : expected)
        EXPECT_EQ(other.columnNames(QString::fromLatin1(table.table)), split(table.columns)) << table.table;
    EXPECT_EQ(other.columnNames(QStringLiteral("Dorivori")).size(), 22);

    // No version, password, settings or accounts until the first opening and
    // the user add them.
    for (const char* empty : {"DatabaseVersion", "LoginInfo", "CompanySettings", "Dorivori", "FiscalYears"})
        EXPECT_EQ(count(other, QString::fromLatin1(empty)), 0) << empty;
    // The last ID each table gave, from the start: the check formats' five.
    EXPECT_EQ(other.query(QStringLiteral("SELECT TableName, LastID FROM RecordIDs ORDER BY TableName")).size(), 6u);
    // The five seeded formats have the IDs 1 to 5, so the last one given is 5 before the user adds
    // any.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT LastID FROM RecordIDs WHERE TableName = 'CheckPrintFormats'")).toInt(),
              5);
    // The only triggers keep those (two for each table); the program keeps
    // the links itself. The only indexes are the ones the upgrade adds for the
    // balance queries, the accounts holding rows in a currency, split parts
    // and the rows found by their companion ID.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(), 12);
    // SQLite makes some indexes itself, for example for UNIQUE constraints, and records no SQL for
    // them; the condition leaves those out of the count.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
                  .toInt(),
              7);
}

TEST(CompanySchema, NewFileSeedsTheFiveCheckPrintFormats) {
    TempCompanyFile file;
    const auto rows = file.db().query(
        QStringLiteral("SELECT ID, ActualType, Name, LayoutText, PageSetupString FROM CheckPrintFormats ORDER BY ID"));
    // Stops the test if a row is missing, because the loop below indexes five rows without
    // checking.
    ASSERT_EQ(rows.size(), 5u);
    const QStringList names{QStringLiteral("Full Check"), QStringLiteral("Onto Preprinted Check Type 1"),
                            QStringLiteral("Onto Preprinted Check Type 2"),
                            QStringLiteral("Onto Preprinted Check Type 3"),
                            QStringLiteral("Onto Preprinted Check Type 4")};
    // IDs start at 1 and types at 0, so i = 2 is the row with ID 3, ActualType 2 and the name
    // "Onto Preprinted Check Type 2". Type 0, the full check, has no layout text; the others share
    // the same one.
    for (int i = 0; i < 5; ++i) {
        const auto& row = rows[size_t(i)];
        EXPECT_EQ(row.value(QStringLiteral("ID")).toLongLong(), i + 1);
        EXPECT_EQ(row.value(QStringLiteral("ActualType")).toInt(), i);
        EXPECT_EQ(row.value(QStringLiteral("Name")).toString(), names[i]);
        EXPECT_TRUE(row.value(QStringLiteral("PageSetupString")).isNull()) << i;
        if (i == 0)
            EXPECT_TRUE(row.value(QStringLiteral("LayoutText")).isNull());
        else
            EXPECT_EQ(row.value(QStringLiteral("LayoutText")).toString(), kLayout) << i;
    }
}

TEST(CompanySchema, UpgradeRunTwiceChangesNothingAndShowsNothing) {
    TempCompanyFile file;
    ScriptedUi ui;
    // Its quick work shows no window on a slow machine either.
    const PinnedMoment moment(PinnedMoment::Never);
    // Taken before the first call, because a new file already has everything the upgrade adds: the
    // first run must change as little as the second.
    const QStringList before = schemaText(file.db());
    AppCore::instance().UpdateDataBaseFile();
    AppCore::instance().UpdateDataBaseFile();
    EXPECT_EQ(schemaText(file.db()), before);
    EXPECT_TRUE(ui.shown.isEmpty());
    // The expected failures are not left behind for the next writer to find.
    EXPECT_FALSE(file.db().hasError());
}

// A file from before the currency and fiscal-year columns existed.
class OldCompanyFile : public ::testing::Test {
protected:
    // Builds the old file by hand, with just three tables, and commits it before AppCore takes
    // over the connection. AppCore is reset first to drop what an earlier test left. An ASSERT
    // that fails here makes GoogleTest skip the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto connection = std::make_unique<db::Database>();
        ASSERT_TRUE(connection->open(dir.filePath(QStringLiteral("Old.rudo"))));
        for (const char* sql : {
                 "create table Dorivori (Type integer, Name varchar, ID integer NOT NULL PRIMARY KEY)",
                 "create table Transactions (ID integer NOT NULL PRIMARY KEY, AccountFrom integer, AccountTo "
                 "integer, DateCreated date, Amount double)",
                 "create table CompanySettings (ID integer NOT NULL PRIMARY KEY, SettingName varchar, "
                 "SettingStringValue varchar, SettingBooleanValue boolean, SettingDateValue date, "
                 "SettingNumberValue double)",
                 "insert into Dorivori (Type, Name) values (0, 'Checking')",
                 "insert into Transactions (AccountFrom, AccountTo, DateCreated, Amount) values "
                 "(1, 1, '2024-03-05 00:00:00', 10), (1, 1, '2025-08-01 09:30:00', 20)",
             })
            connection->execute(QString::fromLatin1(sql));
        ASSERT_TRUE(connection->commit());
        AppCore::instance().resetForTests();
        AppCore::instance().LoadCompanySettingDefaults();
        AppCore::instance().OrdersDB = std::move(connection);
    }
    // The shared instance outlives the test, so it is reset here, before dir is destroyed and
    // takes the file with it.
    void TearDown() override { AppCore::instance().resetForTests(); }
    QTemporaryDir dir;
};

TEST_F(OldCompanyFile, GainsTheMissingColumnsAtTheEndAndIsStampedAfterTheYearPass) {
    // The pinned date supplies the 2026 in the year list below; no transaction has that year.
    PinnedClock clock(2026, 5, 10);
    ScriptedUi ui;
    AppCore& app = AppCore::instance();
    app.UpdateDataBaseFile();
    db::Database& db = app.db();
    EXPECT_EQ(db.columnNames(QStringLiteral("Dorivori")),
              split("Type Name ID CheckPrintFormat TaxAccount TaxPercentage DefaultAppliedTaxes YearStartBalances "
                    "Currency"));
    EXPECT_EQ(db.columnNames(QStringLiteral("Transactions")),
              split("ID AccountFrom AccountTo DateCreated Amount ExchangeRate FiscalYear"));
    // Rows that were there before get NULL in a new column, so code reading an upgraded file has
    // to expect it.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT Currency FROM Dorivori"))[0].values[0].isNull());
    EXPECT_EQ(count(db, QStringLiteral("Transactions WHERE FiscalYear IS NULL")), 2);
    for (const char* table : {"LoginInfo", "FiscalYears", "DatabaseVersion"})
        EXPECT_TRUE(db.tableNames().contains(QString::fromLatin1(table))) << table;

    // The ledger's own pass: each transaction gets the year of its date, and
    // the year list holds those years and the current one.
    app.CheckForDBVersionFunctions();
    // A separate read-only connection sees committed data only, so the checks below also prove
    // that the years and the version were saved.
    db::Database other;
    ASSERT_TRUE(other.open(db.path(), db::Database::Mode::ReadOnly));
    const auto years = other.query(QStringLiteral("SELECT FiscalYear FROM Transactions ORDER BY ID"));
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].values[0].toInt(), 2024);
    EXPECT_EQ(years[1].values[0].toInt(), 2025);
    QList<int> list;
    for (const auto& row : other.query(QStringLiteral("SELECT YearNumber FROM FiscalYears ORDER BY ID")))
        list << row.values[0].toInt();
    // 2024 and 2025 come from the two transactions, dated 5 March 2024 and 1 August 2025, and 2026
    // from the clock. Ordering by ID shows that the years were also written in ascending order.
    EXPECT_EQ(list, (QList<int>{2024, 2025, 2026}));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT dbVers FROM DatabaseVersion")).toInt(), 2);
    EXPECT_EQ(count(other, QStringLiteral("DatabaseVersion")), 1);
}

// One starting state of the version table and what the check must make of it.
struct VersionCase {
    const char* name;
    const char* rows;  // values inserted into DatabaseVersion.dbVers, or empty
    // Expected number of runs of the fiscal-year pass, which is also the number of times the
    // progress window is shown.
    int passes;
    // The dbVers values left in the table, in ID order.
    QList<QVariant> after;
};

class VersionCheck : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCheck, RunsThePassBelowTwoAndStampsTwo) {
    const VersionCase& c = GetParam();
    TempCompanyFile file;
    ScriptedUi ui;
    AppCore& app = AppCore::instance();
    // A new file has no version row, so an empty string leaves the table empty, which is the NoRow
    // case. Otherwise the text follows VALUES as it stands, and "(2), (1)" adds two rows in that
    // order.
    if (*c.rows) {
        file.db().execute(QStringLiteral("INSERT INTO DatabaseVersion (dbVers) VALUES ") + QString::fromLatin1(c.rows));
        ASSERT_TRUE(file.db().commit());
    }
    const QStringList before = schemaText(file.db());
    int passes = 0;
    bool progressDuringPass = false;
    // Replaces the real pass with a counter, so the test sees only whether it is called. It also
    // notes whether the progress window is up at that moment, which can't be told afterwards.
    app.fiscalYearPass = [&] {
        ++passes;
        progressDuringPass = ui.progressVisible;
    };

    app.CheckForDBVersionFunctions();

    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(ui.progressShown, c.passes);
    EXPECT_FALSE(ui.progressVisible);
    if (c.passes) {
        EXPECT_TRUE(progressDuringPass);
        // value(0) gives a default entry when the list is empty, so a missing window fails the
        // comparison instead of indexing past the end.
        EXPECT_EQ(
            ui.shown.value(0).explanation,
            QStringLiteral("Updating Database. This may take several minutes depending on the size of your database."));
    }
    EXPECT_EQ(ui.messages(), QStringList());
    // The stamp must be committed by now; the second connection opened next could not see it
    // otherwise.
    EXPECT_FALSE(file.db().inTransaction());
    db::Database other;
    ASSERT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
    QList<QVariant> after;
    for (const auto& row : other.query(QStringLiteral("SELECT dbVers FROM DatabaseVersion ORDER BY ID")))
        after << row.values[0];
    EXPECT_EQ(after, c.after);
    // The check may change rows but not tables, triggers or indexes.
    EXPECT_EQ(schemaText(other), before);
}

// The first row decides. No row, NULL, 0 and 1 count as below 2, so the pass runs and 2 is
// stamped. With "(2), (1)" the first row already says 2, so nothing is written and the 1 stays. A
// first row of 5 needs no pass but is still replaced by 2, and "(5), (1)" ends as a single row, so
// stamping clears the other rows too.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionCheck,
    ::testing::Values(VersionCase{"NoRow", "", 1, {qint64(2)}}, VersionCase{"Null", "(NULL)", 1, {qint64(2)}},
                      VersionCase{"Zero", "(0)", 1, {qint64(2)}}, VersionCase{"One", "(1)", 1, {qint64(2)}},
                      VersionCase{"TwoThenOne", "(2), (1)", 0, {qint64(2), qint64(1)}},
                      VersionCase{"Two", "(2)", 0, {qint64(2)}}, VersionCase{"Five", "(5)", 0, {qint64(2)}},
                      VersionCase{"FiveThenOne", "(5), (1)", 0, {qint64(2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompanySchema, FirstOpeningOfANewFileListsTheCurrentFiscalYear) {
    // The file has no transactions, so the clock is the only source for a year, and the list must
    // hold 2026 alone.
    PinnedClock clock(2026, 7, 15);
    TempCompanyFile file;
    AppCore::instance().CheckForDBVersionFunctions();
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT YearNumber FROM FiscalYears")).toInt(), 2026);
    EXPECT_EQ(count(file.db(), QStringLiteral("FiscalYears")), 1);
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT dbVers FROM DatabaseVersion")).toInt(), 2);
}

// The year the version check's pass writes into each transaction.
TEST(CompanySchema, FiscalYearOfADateIsTheYearItsFiscalYearEnds) {
    TempCompanyFile file;
    const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 0)); };
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(at(2025, 12, 31)), 2025);  // calendar fiscal years
    // An invalid date gives 0, a value that can't be mistaken for a real fiscal year.
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(QDateTime()), 0);
    // With a start on 1 July, the day and month count and the 2024 doesn't. 30 June 2025 is the
    // last day of fiscal 2025; 1 July 2025 opens the year that ends in June 2026, so it and 15
    // January 2026 both give 2026.
    Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"), at(2024, 7, 1));
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(at(2025, 6, 30)), 2025);
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(at(2025, 7, 1)), 2026);
    EXPECT_EQ(ModYearSplit::GetFiscalYearForDate(at(2026, 1, 15)), 2026);
}

TEST(CompanySchema, CreationFailureShowsTheMessageClosesAndOffersWhatNow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file that already holds one of the tables makes a create statement
    // fail part-way; a folder that does not exist makes the file itself fail.
    const QString taken = dir.filePath(QStringLiteral("Taken.rudo"));
    {
        // The inner block closes this connection before the file is opened again for the failing
        // creation.
        db::Database seed;
        ASSERT_TRUE(seed.open(taken));
        // People comes third in the table list of a new file, after Organizations and Dorivori, so
        // tables made before the failure would be left over if creation weren't undone.
        seed.execute(QStringLiteral("create table People (ID integer NOT NULL PRIMARY KEY)"));
        ASSERT_TRUE(seed.commit());
    }
    for (const QString& path : {taken, dir.filePath(QStringLiteral("missing/New.rudo"))}) {
        SCOPED_TRACE(path.toStdString());
        AppCore& app = AppCore::instance();
        // Run for each path, so the second round starts without the database and hooks of the
        // first.
        app.resetForTests();
        ScriptedUi ui;
        QList<int> whatNow;
        // Records the kind it is called with and answers Quit, so the test can check that the
        // question was asked exactly once.
        app.opening.whatNow = [&](int kind, const QString&) {
            whatNow << kind;
            return AppCore::WhatNowChoice::Quit;
        };
        // Quit would otherwise go on to end the application, and the test run with it.
        app.opening.quitApplication = [] {};
        app.OrdersDB = std::make_unique<db::Database>();
        // The result isn't asserted because opening fails on purpose for the missing folder.
        // CreateDatabaseFile must cope with a connection that never opened and show the same
        // message in both cases.
        app.OrdersDB->open(path);

        EXPECT_FALSE(app.CreateDatabaseFile());
        EXPECT_EQ(ui.messages(),
                  QStringList{QStringLiteral("Database Error\n\nThere was an error when creating the database.")});
        EXPECT_FALSE(app.OrdersDB->isOpen());
        EXPECT_EQ(whatNow, QList<int>{3});
    }
    // Nothing of the failed creation stays in the file that was there.
    db::Database check;
    ASSERT_TRUE(check.open(taken, db::Database::Mode::ReadOnly));
    // Reading the file afresh shows what is really in it: the table it had before, and none of the
    // new ones.
    EXPECT_EQ(check.tableNames(), QStringList{QStringLiteral("People")});
    // The hook set in the loop refers to a list that no longer exists, so the shared instance must
    // not be handed to later tests as it is.
    AppCore::instance().resetForTests();
}

TEST(CompanySchema, DisplayDatabaseErrorShowsCodeAndMessageAndRollsBackWhenAsked) {
    for (bool rollBack : {true, false}) {
        SCOPED_TRACE(rollBack);
        TempCompanyFile file;
        ScriptedUi ui;
        db::Database& db = file.db();
        // This row isn't committed, so its presence afterwards tells whether the transaction was
        // rolled back.
        LedgerBuilder(db).person({.first = "Ada"});
        // The failed statement leaves the open transaction alone, so Ada's row survives until
        // something rolls it back. SQLite reports a missing table as its general error, code 1.
        EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO NoSuchTable (X) VALUES (1)")), db::DatabaseError);
        ASSERT_EQ(db.errorCode(), 1);

        AppCore::instance().DisplayDatabaseError(rollBack);

        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database Error: 1\n\nno such table: NoSuchTable")});
        // Counted on the same connection, which sees its own uncommitted row: 0 after a rollback,
        // 1 without one. This successful query also runs before the next check, so it must not
        // clear the recorded error.
        EXPECT_EQ(count(db, QStringLiteral("People")), rollBack ? 0 : 1);
        // The error stays for whoever reads it next.
        EXPECT_EQ(db.errorCode(), 1);
    }
}

}  // namespace
