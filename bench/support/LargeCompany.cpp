/*
 * Builds the big set of books the benchmarks read, and opens or copies it. The first call of
 * company() generates the file when it is missing, or opens and upgrades the one already there,
 * then loads its currencies and looks up the main bank account. The open connection is held by the
 * one AppCore, so whatever works through AppCore sees the same file. ScratchCopy puts a copy in
 * that place until close() puts the shared file back. copyBeside() works on a connection of its
 * own and leaves AppCore's alone, but its source must already exist. A file that can't be
 * generated, opened or copied there ends the process.
 */
#include "LargeCompany.h"

#include "app/AppCore.h"
#include "db/Database.h"
#include "base/Clock.h"
#include "data/AccountType.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "data/RowCurrencies.h"
#include "format/ModCurrency.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>

namespace BenchCompany {

namespace {
constexpr int kAccounts = 50;
// With kYears this fixes the span of dates: from 1 July of the year before, 2020, to 30 June 2025.
constexpr int kFirstYear = 2021;
constexpr int kYears = 5;
constexpr int kPeople = 3000;
// Percent of transactions that go through the main Bank account.
constexpr int kMainBankShare = 9;
// One transaction in this many is split (in three rows).
constexpr int kSplitOneIn = 30;
}  // namespace


QString kOpeningFieldsCounted() { return QStringLiteral("OPENINGFIELDSCOUNTED"); }

// Takes out every trigger, not just those to do with RecordIDs, so that the file opens as one that
// has yet to be given them.
void takeOutIdMarks(db::Database& db) {
    db.execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"), {kOpeningFieldsCounted()});
    QStringList triggers;
    auto list = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
    while (list.step())
        triggers << list.textValue(0);
    // The names are collected and the query reset before the first DROP, so that sqlite_master
    // isn't being read while it is changed.
    list.reset();
    for (const QString& trigger : triggers)
        db.executeScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger));
    db.executeScript(QStringLiteral("DROP TABLE IF EXISTS RecordIDs"));
}

// The suffix goes in before the last five characters, so the source must end in an extension of
// that length: "big.rudo" with "-noindexes" becomes "big-noindexes.rudo". A copy that exists is
// returned as it stands and `change` isn't run, so delete the copy after altering what `change`
// does.
QString copyBeside(const QString& source, const QString& suffix, const std::function<void(db::Database&)>& change) {
    QString file = source;
    file.insert(file.size() - 5, suffix);
    if (QFile::exists(file))
        return file;
    db::Database db;
    if (!QFile::copy(source, file) || !db.open(file, db::Database::Mode::ReadWrite))
        std::abort();
    change(db);
    db.commit();
    db.close();
    return file;
}

QString withoutIndexes(const QString& source) {
    return copyBeside(source, QStringLiteral("-noindexes"), [](db::Database& db) {
        QStringList indexes;
        // Indexes without SQL text are the ones SQLite makes itself for UNIQUE and PRIMARY KEY; it
        // refuses to drop those.
        auto list = db.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        while (list.step())
            indexes << list.textValue(0);
        list.reset();
        for (const QString& index : indexes)
            db.executeScript(QStringLiteral("DROP INDEX \"%1\"").arg(index));
        takeOutIdMarks(db);
        // SQLite won't VACUUM inside a transaction, so the drops are committed first. The VACUUM
        // then gives back the pages the indexes filled, which would otherwise stay in the file as
        // free space.
        db.commit();
        db.executeScript(QStringLiteral("VACUUM"));
    });
}

// Unset, zero, negative or unreadable values all give a million: "250000" is taken, "1e5" is not,
// as toLongLong reads plain digits only.
qint64 transactionCount() {
    bool ok = false;
    const qint64 n = qEnvironmentVariable("TALLYMOOR_BENCH_TRANSACTIONS").toLongLong(&ok);
    return ok && n > 0 ? n : 1000000;
}

// The count is part of the default name, so each size keeps its own file and a change of size
// never reuses the wrong one. A path set by hand is used whatever the count.
QString benchFile() {
    const QString set = qEnvironmentVariable("TALLYMOOR_BENCH_FILE");
    if (!set.isEmpty())
        return set;
    return QDir::temp().filePath(QStringLiteral("tallymoor-bench-payees-%1.rudo").arg(transactionCount()));
}

// AppCore's connection is replaced only once the new one is open and in WAL mode, so after a
// failure the former company is still the open one.
bool openCompany(const QString& path) {
    AppCore& app = AppCore::instance();
    app.LoadAccountTypes();
    app.LoadCompanySettingDefaults();
    auto connection = std::make_unique<db::Database>();
    if (!connection->open(path) || !connection->enableWal())
        return false;
    app.OrdersDB = std::move(connection);
    return true;
}

// Like the books of a business another program kept: every transaction has
// a payee and a memo, and the first Bank account carries most of them.
// Accounts: 20 balance-sheet accounts (every fourth in the second currency,
// two of them sub-accounts), 15 Income and 15 Expense accounts.
void generate(const QString& path) {
    // Whatever is left at the path goes first, since the rows below are meant for an empty file.
    QFile::remove(path);
    AppCore& app = AppCore::instance();
    if (!openCompany(path) || !app.CreateDatabaseFile())
        std::abort();
    app.UpdateDataBaseFile();
    db::Database& db = app.db();
    // Must agree with the first date drawn below, 1 July of kFirstYear - 1; otherwise the first
    // and last fiscal years would be only partly filled.
    Globals::SaveCompanySetting(QStringLiteral("FiscalYearStartDate"), QDateTime(QDate(2020, 7, 1), QTime(0, 0)));
    ModCurrency::setcurrencies({{QStringLiteral("CU-1111"), QStringLiteral("$"), QStringLiteral("USD"),
                                 QStringLiteral("1"), {}, {}, {}},
                                {QStringLiteral("CU-2222"), QStringLiteral("E"), QStringLiteral("EUR"),
                                 QStringLiteral("1.1"), {}, {}, {}}});
    ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
    ModCurrency::savecurrenciestodb();

    using enum AccountType;
    // The position is the account's index everywhere below. Index 0 must stay a Bank: it gets the
    // extra share of transactions, and Company() finds it as the Bank with the lowest ID.
    static const AccountType types[kAccounts] = {
        Bank, Bank, Bank, Cash, Cash, CreditCard, CreditCard, Asset, Asset, Liability,
        Liability, Equity, Bank, Bank, Cash, CreditCard, Asset, Liability, Bank, Bank,
        Income, Income, Income, Income, Income, Income, Income, Income, Income, Income,
        Income, Income, Income, Income, Income, Expense, Expense, Expense, Expense, Expense,
        Expense, Expense, Expense, Expense, Expense, Expense, Expense, Expense, Expense, Expense};
    QVector<qint64> ids;
    QVector<QString> currencyOf;
    auto account = db.prepare(QStringLiteral(
        "INSERT INTO Dorivori (Type, Name, Association, AccountAttachedTo, StartDate, StartingBalance, Currency, "
        "CurrentBalance) VALUES (?, ?, 'None', ?, ?, ?, ?, 0)"));
    for (int i = 0; i < kAccounts; ++i) {
        // Accounts 3, 7, 11 and so on up to 47, income and expense ones included. An empty
        // currency stands for the default.
        const QString currency = (i % 4 == 3) ? QStringLiteral("CU-2222") : QString();
        account.reset();
        const int type = AccountTypes::code(types[i]);
        // Accounts 12 and 13 hang under account 0, whose ID is known by then because it was
        // inserted first. Account 7 is named "Account 07" and starts with 7000.
        account.bindAll({type, QStringLiteral("Account %1").arg(i, 2, 10, QLatin1Char('0')),
                         (i == 12 || i == 13) ? ids.value(0) : -1, QStringLiteral("2020-07-01 00:00:00"),
                         AccountTypes::isIncomeOrExpense(type) ? 0.0 : 1000.0 * i, currency});
        account.run();
        ids << db.lastInsertRowId();
        currencyOf << currency;
    }

    // The people the transactions are paid to or received from, as a small
    // business's books hold them: a few thousand, some companies.
    auto person = db.prepare(QStringLiteral(
        "INSERT INTO People (Company, Type, FirstName, LastName, City) VALUES (?, ?, ?, ?, ?)"));
    static const char* const firstNames[] = {"Ann", "Ben", "Carla", "Dev", "Elif", "Femi", "Greta", "Hugo",
                                             "Ines", "Jon", "Kaito", "Lena", "Milo", "Nora", "Omar", "Pia"};
    static const char* const lastNames[] = {"Abbott", "Brandt", "Castro", "Duval", "Eriksen", "Fontaine",
                                            "Garcia", "Holm", "Ivanova", "Jansen", "Kowalski", "Lindqvist"};
    QVector<qint64> people;
    people.reserve(kPeople);
    for (int i = 0; i < kPeople; ++i) {
        const bool company = i % 5 == 0;
        person.reset();
        // The divisors 16 and 12 are the lengths of the name lists and must change with them. For
        // i = 17 that is first name 1, last name 5 with 17 after it, and no company, as 17 % 5 is
        // 2.
        person.bindAll({company ? QStringLiteral("Company %1 Ltd").arg(i) : QString(), i % 3,
                        QString::fromLatin1(firstNames[i % 16]),
                        QStringLiteral("%1 %2").arg(QString::fromLatin1(lastNames[i % 12])).arg(i),
                        QStringLiteral("Town %1").arg(i % 40)});
        person.run();
        people << db.lastInsertRowId();
    }
    static const char* const memoWords[] = {"Invoice", "Order", "Rent", "Supplies", "Repair", "Fees",
                                            "Refund", "Transfer", "Deposit", "Subscription"};

    // The fixed seed gives the same books for the same count on every run. Adding, removing or
    // moving a draw changes the rows that follow, and figures measured on the older file no longer
    // compare.
    QRandomGenerator rng(20250215);
    const qint64 n = transactionCount();
    // 1825 days. The draw below adds one because bounded() leaves out its upper end, and 30 June
    // 2025 should be possible too.
    const qint64 days = QDate(kFirstYear - 1, 7, 1).daysTo(QDate(kFirstYear + kYears - 1, 6, 30));
    auto row = db.prepare(QStringLiteral(
        "INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, Payee, DateCreated, "
        "Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"));
    qint64 written = 0;
    // Counts rows, not transactions: a split one adds three.
    while (written < n) {
        // Dates are drawn over all five years for every account, so each
        // account's rows spread over every fiscal year.
        const QDate day = QDate(kFirstYear - 1, 7, 1).addDays(qint64(rng.bounded(int(days + 1))));
        const QString when = day.toString(QStringLiteral("yyyy-MM-dd")) +
                             (rng.bounded(4) == 0 ? QStringLiteral(" 14:30:00") : QStringLiteral(" 00:00:00"));
        // Chance alone puts account 0 on about 4 rows in 100; with the 9 forced below that makes
        // nearly 13, the one in eight.
        int to = rng.bounded(kAccounts);
        int from = rng.bounded(kAccounts);
        // The first Bank account is the business's main account: about one
        // transaction in eight goes through it, as in a real file's busiest
        // register.
        if (rng.bounded(100) < kMainBankShare)
            (rng.bounded(2) == 0 ? to : from) = 0;
        if (from == to)
            from = (from + 1) % kAccounts;
        const double amount = rng.bounded(100000) / 100.0;
        // The receiving account alone decides the currency; the rate is 1.1 for the second
        // currency and 0 where none is named.
        const QString currency = currencyOf[to];
        const qint64 payee = people[int(rng.bounded(kPeople))];
        const QString memo = QStringLiteral("%1 %2").arg(QString::fromLatin1(memoWords[rng.bounded(10)]))
                                 .arg(rng.bounded(100000));
        // Split only while three rows still fit, so the loop ends at exactly n.
        const bool split = written + 3 <= n && rng.bounded(kSplitOneIn) == 0;
        row.reset();
        // -2 marks the head of a split and 0 an ordinary row; the parts carry the head's ID
        // instead.
        row.bindAll({split ? -2 : 0, ids[from], ids[to], payee, when, amount, currency.isEmpty() ? 0.0 : 1.1,
                     currency, memo});
        row.run();
        ++written;
        if (split) {
            // Read before the parts are inserted, as each insert changes the last row ID.
            const qint64 head = db.lastInsertRowId();
            for (int part = 0; part < 2; ++part) {
                row.reset();
                // Each part takes half the amount unrounded, 25.50 giving 12.75 twice, and draws
                // its own paying account.
                row.bindAll({head, ids[rng.bounded(kAccounts)], ids[to], payee, when, amount / 2,
                             currency.isEmpty() ? 0.0 : 1.1, currency, memo});
                row.run();
                ++written;
            }
        }
    }
    db.commit();
    // The program's own pass numbers the rows, lists the years and fills the caches.
    if (!ModYearSplit::PutYearsIntoTransactions() || !ModYearSplit::ProcessAndSplitYears(true))
        std::abort();
}

Company::Company() {
        const QString path = benchFile();
        QElapsedTimer timer;
        timer.start();
        if (!QFile::exists(path)) {
            generate(path);
            std::fprintf(stderr, "generated %lld transactions in %.1f s: %s\n", transactionCount(),
                         timer.elapsed() / 1000.0, qPrintable(path));
        } else if (!openCompany(path)) {
            std::abort();
        } else {
            // As an opening does: the upgrade adds what an older file lacks.
            AppCore::instance().UpdateDataBaseFile();
            AppCore::instance().db().commit();
        }
        // Its rows are read as the generator meant them, the default
        // currency's where they name none: the benchmarks measure a file
        // whose one-time reading of such rows is behind it.
        Globals::SaveCompanySetting(RowCurrencies::kWrittenName, true);
        // Generated and reopened files both take their currencies from the saved settings here, so
        // the benchmarks start alike either way.
        ModCurrency::reset();
        ModCurrency::loadsettings(Globals::GetCompanySetting(QStringLiteral("CURRENCYSETTINGS"), QStringLiteral("string"), 1).toString());
        ModCurrency::toorfromstring(Globals::GetCompanySetting(QStringLiteral("CURRENCIESSTRING"), QStringLiteral("string"), 1).toString());
        // The busiest Bank account.
        bank = AppCore::instance()
                   .db()
                   .scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ? ORDER BY ID LIMIT 1"),
                           {AccountTypes::code(AccountType::Bank)})
                   .toLongLong();
        // Needs `bank` from just above. A row is counted once whichever side the account is on,
        // and split heads and parts all count.
        rows = AppCore::instance()
                   .db()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountTo = ? OR AccountFrom = ?"),
                           {bank, bank})
                   .toLongLong();
}

// Built on the first call, which may take as long as generating the file, so call it before the
// timed loop.
Company& company() {
    static Company c;
    return c;
}
// company() comes first because backupTo() copies whatever AppCore has open. From here on AppCore
// works on the copy, and changes leave the shared file alone.
ScratchCopy::ScratchCopy() {
    const QString copy = dir_.filePath(QStringLiteral("copy.rudo"));
    company();
    if (!AppCore::instance().db().backupTo(copy) || !openCompany(copy))
        std::abort();
    open_ = true;
}

// Counts in the company open at the moment, which is the shared file once close() has run.
qint64 ScratchCopy::transactionRows() {
    return AppCore::instance().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
}

// A second call does nothing, so it can't swap the connection again.
void ScratchCopy::close() {
    if (open_)
        openCompany(benchFile());
    open_ = false;
}

}  // namespace BenchCompany
