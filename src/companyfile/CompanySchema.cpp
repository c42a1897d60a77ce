#include "companyfile/CompanySchema.h"

#include "base/OpenCompany.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountBalances.h"
#include "data/ModYearSplit.h"
#include "data/RecordIds.h"


namespace CompanySchema {

const QStringList& createStatements() {
    // Stored files depend on these texts exactly, column order included.
    static const QStringList statements{
        QStringLiteral("create table Organizations (Name varchar, ID integer NOT NULL PRIMARY KEY)"),
        QStringLiteral(
            "create table Dorivori (TotalsFields varchar, Type integer, CurrentBalance double, YearStartBalances "
            "varchar, StartDate date, StartingBalance double, BrannoscopeID varchar, CheckPrintFormat integer, "
            "Association varchar, Name varchar, AccountAttachedTo integer, Description varchar, Notes varchar, "
            "BankNo varchar, LastCheckNumber integer, Inactive boolean, Taxable boolean, TaxAccount boolean, "
            "TaxPercentage double, DefaultAppliedTaxes varchar,ID integer NOT NULL PRIMARY KEY)"),
        QStringLiteral(
            "create table People (ID integer NOT NULL PRIMARY KEY, Company varchar, Type integer, Address1 varchar, "
            "Address2 varchar, AddressBookID varchar, BrannoscopeID varchar, City varchar, Country varchar, "
            "CreditCard varchar, CreditCardExpire varchar, CreditCardSecurityCode varchar, CreditCardType varchar, "
            "Email varchar, Fax varchar, FirstName varchar, LastName varchar, Mobile varchar, Notes varchar, Other1 "
            "varchar, Other2 varchar, Phone1 varchar, Phone2 varchar, State varchar, SyncingMode integer, Title "
            "varchar, Zip varchar)"),
        QStringLiteral(
            "create table Transactions (ID integer NOT NULL PRIMARY KEY, TransactionAttachedTo integer, FiscalYear "
            "integer, AccountFrom integer, AccountTo integer, Payee integer, DateCreated date, Amount double, "
            "ExchangeRate double, Currency varchar, Reconciled boolean, CheckNumber integer, Memo varchar, "
            "PaymentMethod varchar, BrannoscopeID varchar, BrannoscopeType varchar, ExtraNotes varchar, ImageData "
            "blob)"),
        QStringLiteral(
            "create table RecurringTransactions (ID integer NOT NULL PRIMARY KEY, AccountFrom integer, AccountTo "
            "integer, Payee integer, LastRecur date, RecurInterval integer, RecurValue integer, Amount double, "
            "Currency varchar, Memo varchar, PaymentMethod varchar)"),
        QStringLiteral(
            "create table CompanySettings (ID integer NOT NULL PRIMARY KEY, SettingName varchar, SettingStringValue "
            "varchar, SettingBooleanValue boolean, SettingDateValue date, SettingNumberValue double)"),
        QStringLiteral("create table FiscalYears (ID integer NOT NULL PRIMARY KEY, YearNumber integer)"),
        QStringLiteral(
            "create table HistoricalData (ID integer NOT NULL PRIMARY KEY, AccountFor integer, Amount double, "
            "DateInfo varchar)"),
        QStringLiteral("create table LoginInfo (ID integer NOT NULL PRIMARY KEY, PWS varchar)"),
        QStringLiteral("create table DatabaseVersion (ID integer NOT NULL PRIMARY KEY, dbVers integer)"),
        QStringLiteral(
            "create table CheckPrintFormats (ID integer NOT NULL PRIMARY KEY, ActualType Integer, Name varchar, "
            "LayoutText varchar, PageSetupString blob)"),
    };
    return statements;
}

const QStringList& upgradeStatements() {
    static const QStringList statements{
        QStringLiteral("alter table Dorivori Add CheckPrintFormat integer"),
        QStringLiteral("alter table Transactions Add ExchangeRate double"),
        QStringLiteral("alter table Dorivori Add TaxAccount boolean"),
        QStringLiteral("alter table Dorivori Add TaxPercentage double"),
        QStringLiteral("alter table Dorivori Add DefaultAppliedTaxes varchar"),
        QStringLiteral("alter table Dorivori Add YearStartBalances varchar"),
        QStringLiteral("alter table Dorivori Add Currency varchar"),
        QStringLiteral("alter table Transactions Add FiscalYear integer"),
        QStringLiteral("create table LoginInfo (ID integer NOT NULL PRIMARY KEY, PWS varchar)"),
        QStringLiteral("create table FiscalYears (ID integer NOT NULL PRIMARY KEY, YearNumber integer)"),
        QStringLiteral("create table DatabaseVersion (ID integer NOT NULL PRIMARY KEY, dbVers integer)"),
    };
    return statements;
}

QString defaultCheckLayout() {
    return QStringLiteral(
        "<0>Amount Text-33,128,76.1543<0><1>Payee-52,99,32.90039<1><2>Date-454,58,26.78906<2>"
        "<3>Amount-472,100,46.23633<3><4>Memo-51,207,35.5957<4>");
}

QString processYearsLabel() {
    return localizations::getlocalstring(
        QStringLiteral("Updating Database. This may take several minutes depending on the size of your database."));
}

}  // namespace CompanySchema

namespace {

// Two line ends between the heading and the detail of a database message.
const QString kTwoLineEnds = QStringLiteral("\n\n");

void seedCheckPrintFormats(db::Database& db) {
    // Written before the marks exist: the marks start above them.
    const QString insertNameOnly = QStringLiteral("INSERT INTO CheckPrintFormats (ActualType, Name) VALUES (?, ?)");
    const QString insertWithLayout =
        QStringLiteral("INSERT INTO CheckPrintFormats (ActualType, Name, LayoutText) VALUES (?, ?, ?)");
    db.execute(insertNameOnly, {0, localizations::getlocalstring(QStringLiteral("Full Check"))});
    for (int type = 1; type <= 4; ++type) {
        const QString name = localizations::getlocalstring(QStringLiteral("Onto Preprinted Check Type")) +
                             QLatin1Char(' ') + QString::number(type);
        db.execute(insertWithLayout, {type, name, CompanySchema::defaultCheckLayout()});
    }
}

}  // namespace

namespace CompanySchema {

std::function<void()>& fiscalYearPass() {
    static std::function<void()> pass;
    return pass;
}

bool CreateDatabaseFile() {
    auto& OrdersDB = OpenCompany::instance().OrdersDB;
    // Opening the connection with create mode made the file; a connection that
    // is missing or not open means the file could not be made. A failing table
    // or seed leaves a file nothing can use, so it counts the same as a file
    // that could not be made, instead of being reported as created.
    bool created = OrdersDB && OrdersDB->isOpen();
    if (created) {
        try {
            for (const QString& statement : createStatements()) OrdersDB->execute(statement);
            seedCheckPrintFormats(*OrdersDB);
            RecordIds::Ensure(*OrdersDB);
            created = OrdersDB->commit();
        } catch (const db::DatabaseError&) {
            created = false;
        }
    }
    if (created) return true;

    Ui::service().message(QStringLiteral("Database Error") + kTwoLineEnds +
                          QStringLiteral("There was an error when creating the database."));
    if (OrdersDB) OrdersDB->close();
    return false;
}

namespace {

// Indexes for the balance queries, committed on their own: they change no
// row, so every reader still opens the file, and a build that fails (a
// full disk, where its sort lands) costs this session only speed and is
// tried again at the next opening.
//
// The first opening of a large file written elsewhere builds them all. The
// file is this connection's alone then, and its pages go straight into the
// file: through the write-ahead log they would be written twice, once into
// the log and again when it is folded in. A file another program holds open
// keeps its log, and the build only takes longer.
void buildBalanceIndexes(db::Database& db) {
    Ui::WaitingAfterAMoment window(processYearsLabel());
    // Back to the log before the window goes.
    struct Log {
        db::Database& db;
        bool setAside = false;
        ~Log() {
            if (setAside) db.enableWal();
        }
    } log{db};
    try {
        // Each build is one statement of a second or more, and its commit
        // syncs the new pages to the disk.
        const std::function<void()> turn = [&window] { window.turn(); };
        AccountBalances::EnsureBalanceIndexes(
            db,
            [&window, &log, &db, &turn] {
                window.show();
                if (db.scalar(QStringLiteral("PRAGMA journal_mode"))
                        .toString()
                        .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
                    log.setAside = db.scalar(QStringLiteral("PRAGMA journal_mode=DELETE"))
                                       .toString()
                                       .compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
                db.commitAside(turn);
            },
            turn);
        if (db.commit()) return;
    } catch (const db::ClosedUnderWork&) {
        // The close undid the build: the opening stops (FinishDataBaseFile).
        throw;
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcCompanyFile(), "CompanySchema::UpdateDataBaseFile", e);
    }
    db.rollback();
    db.clearError();
}

// A file of an older version gets the marks that keep every ID from being
// given twice, in one commit of their own; the marks are their own sign of
// having been brought. A file that cannot take them (read-only, a full
// disk) is asked again at the next opening, and the first insert of the
// session brings them in its own action. Seeding them finds the highest ID
// every table refers to, a pass over the rows where a column has no index.
void keepRecordIds(db::Database& db) {
    Ui::WaitingAfterAMoment window(processYearsLabel());
    const std::function<void()> turn = [&window] { window.turn(); };
    try {
        db.runAside([](db::Database& db) { RecordIds::Ensure(db); }, turn);
        db.commitAside(turn);
        if (db.commit()) return;
    } catch (const db::ClosedUnderWork&) {
        throw;
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcCompanyFile(), "CompanySchema::keepRecordIds", e);
    }
    db.rollback();
    db.clearError();
}

}  // namespace

bool FinishDataBaseFile() {
    db::Database& db = OpenCompany::instance().db();
    try {
        buildBalanceIndexes(db);
        keepRecordIds(db);
    } catch (const db::ClosedUnderWork& e) {
        // An event the waiting window took closed the company, or opened
        // another: the opening of this one ends here, told once, as the
        // close (what the builds met on their way out says less).
        db.setError(e.code(), e.message());
        OpenCompany::instance().DisplayDatabaseError(false);
        return false;
    }
    return true;
}

void UpdateDataBaseFile(Indexes indexes) {
    db::Database& db = OpenCompany::instance().db();
    for (const QString& statement : upgradeStatements()) {
        try {
            db.execute(statement);
        } catch (const db::DatabaseError&) {
            // The column or table is already there: the expected outcome on
            // every file that is up to date.
        }
    }
    // The failures above are expected; left on the connection they would read
    // as a failure of whatever statement runs next.
    db.clearError();
    // Committed now, whatever the version: left pending, the schema changes
    // would hold the write lock against every other program for the whole
    // session. A failed commit is rolled back and its error kept for the
    // caller.
    if (!db.commit()) {
        db.rollback();
        return;
    }
    if (indexes == Indexes::Now)
        FinishDataBaseFile();
}

std::optional<int> ReadVersion(db::Database& db) {
    try {
        auto st = db.prepare(QStringLiteral("SELECT * FROM DatabaseVersion WHERE 1"));
        return st.step() ? int(st.intValue(QStringLiteral("dbVers"))) : 0;
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcCompanyFile(), "CompanySchema::ReadVersion", e);
        return std::nullopt;
    }
}

void CheckForDBVersionFunctions() {
    db::Database& db = OpenCompany::instance().db();
    const std::function<void()>& pass = fiscalYearPass();
    const std::optional<int> read = ReadVersion(db);
    // A version that could not be read is no old version: the pass would
    // rebuild the years and mark every balance of a file that could not be
    // read, at every opening. The file opens as it is, and the failed read
    // is told once it is open.
    if (!read) return;
    const int version = *read;
    if (version == kCurrentVersion) return;

    if (version < kCurrentVersion) {
        // The progress window goes away even when the pass fails.
        const Ui::Waiting window(processYearsLabel());
        if (pass) {
            pass();
        } else {
            // Each step is all or nothing and shows its own failure; the list
            // is rebuilt only from years that were written.
            if (ModYearSplit::PutYearsIntoTransactions())
                ModYearSplit::ProcessAndSplitYears(true);
        }
    }

    try {
        db.execute(QStringLiteral("DELETE FROM DatabaseVersion WHERE 1"));
        db.execute(QStringLiteral("INSERT INTO DatabaseVersion (dbVers) VALUES (?)"), {kCurrentVersion});
        db.commit();
    } catch (const db::DatabaseError&) {
        // Left unstamped, the next opening runs the pass again.
    }
}

}  // namespace CompanySchema
