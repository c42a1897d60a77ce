/*
 * Writes what was picked from companion replies into the company database: accounts, people and
 * transactions. Each import gives the progress object a callback that writes one row per call,
 * inside one ledger action, and a failed write makes the action body return false. Transaction
 * imports settle their accounts before the action opens, so a refusal there has nothing to undo.
 * TransactionWriter turns a set of values into an inserted or updated Transactions row, and both
 * routes share its currency and fiscal year steps. Lists are reloaded only after the action has
 * reported success.
 */
#include "companion/CompanionImport.h"

#include "base/AppServices.h"
#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "companion/CompanionRecords.h"
#include "companion/CompanionSeams.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/LedgerDates.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/ModCurrency.h"
#include "import/CompanionLookups.h"
#include "import/ImportRun.h"

#include <QSet>

using CompanionRecords::field;
using localizations::getlocalstring;

namespace CompanionImport {

namespace {

void call(const std::function<void()>& f) {
    // Calling an empty std::function throws, so a hook that nobody has set is skipped.
    if (f)
        f();
}

QString tag(const char* name) { return QString::fromLatin1(name); }

}  // namespace

bool accountExists(qint64 id) {
    // A setting whose text is no number converts to 0, so it is refused here without a query.
    if (id < 1)
        return false;
    try {
        return OpenCompany::instance().db().scalar(QStringLiteral("SELECT 1 FROM Dorivori WHERE ID = ?"), {id}).isValid();
    } catch (const db::DatabaseError&) {
        // A failed read counts as a missing account: the callers then refuse, rather than move
        // money to an account they could not confirm.
        return false;
    }
}

void missingAccount(const char* setting) {
    // Any name other than BRNSYNCdefaultincome gets the bank text, so a further setting would need
    // its own branch.
    const QString first = QLatin1String(setting) == QLatin1String("BRNSYNCdefaultincome")
                              ? getlocalstring(QStringLiteral("The default Income Account could not be loaded!"))
                              : getlocalstring(QStringLiteral("The default Bank Account could not be loaded!"));
    Ui::service().message(first + QStringLiteral("\r\r") +
                          getlocalstring(QStringLiteral(
                              "Please modify this setting in your Company Settings > Brannoscope Syncing section.")));
}

std::optional<qint64> requiredAccount(const char* setting, const std::function<void()>& beforeTelling) {
    const qint64 id =
        Globals::GetCompanySetting(QString::fromLatin1(setting), QStringLiteral("number"), 10).toLongLong();
    if (accountExists(id))
        return id;
    call(beforeTelling);
    missingAccount(setting);
    return std::nullopt;
}

bool importTypes(const QVector<TypeChoice>& rows, bool forSetup) {
    ImportRun::Progress progress(localizations::getlocalstring(QStringLiteral("Importing:")), rows.size());
    const bool done = LedgerAction::Run([&](db::Database& db) {
        // The constants -1, 0 and 1 take no parameter number, so the binds below count
        // placeholders, not columns: BrannoscopeID is the fifth column but parameter 4, and ID is
        // parameter 5.
        auto insert = db.prepare(QStringLiteral(
            "INSERT INTO Dorivori (AccountAttachedTo, Association, Name, Type, BrannoscopeID, Inactive, Taxable, ID) "
            "VALUES (-1, ?, ?, ?, ?, 0, 1, ?)"));
        qsizetype next = 0;
        // Writes one row per call and returns whether more remain. With two rows the first call
        // returns true and the second false; with no rows the check at the top returns false
        // before anything is bound.
        const auto nextRow = [&] {
            if (next >= rows.size())
                return false;
            const TypeChoice& row = rows[next++];
            // One prepared statement serves the whole run, so it is reset before the next row's
            // values are bound.
            insert.reset();
            insert.bindText(1, QStringLiteral("Brannoscope Dorivori"))
                .bindText(2, row.name)
                .bindInt(3, row.type)
                .bindText(4, row.id)
                .bindInt(5, RecordIds::Next(db, RecordIds::Table::Accounts));
            insert.run();
            return next < rows.size();
        };
        if (!progress.write(db, nextRow))
            return false;  // undone whole
        progress.commitAside(db);
        return true;
    });
    if (!done)
        return false;
    // Reached only after the action succeeded, so the reloaded account list includes the new rows.
    // Setup and the running program keep separate lists, hence the two hooks.
    if (forSetup)
        call(CompanionSeams::instance().IRFloadaccounts);
    else
        call(AppServices::instance().IRFLoadDorivori);
    return true;
}

bool importPeople(const QVector<PersonChoice>& rows, bool forSetup) {
    // Record tags in the order of the columns they fill.
    static const char* const tags[] = {"</FirstName/>", "</LastName/>", "</Email/>",    "</Company/>",
                                       "</Title/>",     "</WorkPhone/>", "</HomePhone/>", "</Mobile/>",
                                       "</Fax/>",       "</Address1/>",  "</Address2/>",  "</City/>",
                                       "</State/>",     "</Postal/>",    "</Country/>",   "</Other1/>",
                                       "</Other2/>",    "</Notes/>",     "</ID/>",        "</AddressBookID/>"};
    ImportRun::Progress progress(localizations::getlocalstring(QStringLiteral("Importing:")), rows.size());
    const bool done = LedgerAction::Run([&](db::Database& db) {
        // The names differ between record and table: WorkPhone fills Phone1, HomePhone fills
        // Phone2, Postal fills Zip and the record's ID fills BrannoscopeID. The table's own ID is
        // the last parameter.
        auto insert = db.prepare(QStringLiteral(
            "INSERT INTO People (FirstName, LastName, Email, Company, Title, Phone1, Phone2, Mobile, Fax, Address1, "
            "Address2, City, State, Zip, Country, Other1, Other2, Notes, BrannoscopeID, AddressBookID, Type, ID) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        qsizetype next = 0;
        const auto nextRow = [&] {
            if (next >= rows.size())
                return false;
            const PersonChoice& row = rows[next++];
            insert.reset();
            // The 20 tags fill parameters 1 to 20 and leave column at 21, so Type is parameter 21
            // and ID 22. A tag added, removed or moved must be matched in the column list above,
            // or the values shift into the wrong columns.
            int column = 1;
            for (const char* t : tags)
                insert.bindText(column++, field(row.record, tag(t)));
            insert.bindInt(column, row.type);
            insert.bindInt(column + 1, RecordIds::Next(db, RecordIds::Table::People));
            insert.run();
            return next < rows.size();
        };
        if (!progress.write(db, nextRow))
            return false;  // undone whole
        progress.commitAside(db);
        return true;
    });
    if (!done)
        return false;
    // Unlike importTypes, there is no reload here outside setup.
    if (forSetup)
        call(CompanionSeams::instance().IRFloadPeople);
    return true;
}

bool importItems(const QVector<ItemChoice>& rows) {
    // Read once, before any row is looked at: this one account is the receiving side of every row
    // in the run.
    const std::optional<qint64> bank = requiredAccount("BRNSYNCdefaultbank");
    if (!bank)
        return false;
    // Holds pointers into rows, which stay valid because rows is const here and outlives the
    // action.
    QVector<const ItemChoice*> written;
    // Rows with another status, or with no income account, are passed over without a message. If
    // none is left the run still goes through and returns true.
    for (const ItemChoice& row : rows)
        if (row.status == 1 && row.income > 0)
            written << &row;
    // An income account that is gone would move money from nowhere.
    QSet<qint64> incomes;
    // Collected in a set so that a hundred items on one income account cost one query, not a
    // hundred.
    for (const ItemChoice* row : written)
        incomes.insert(row->income);
    for (qint64 income : incomes)
        if (!accountExists(income)) {
            // One missing account refuses the whole import, including the rows whose own accounts
            // exist.
            missingAccount("BRNSYNCdefaultincome");
            return false;
        }
    ImportRun::Progress progress(localizations::getlocalstring(QStringLiteral("Importing transactions:")),
                                 written.size());
    const bool done = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        // The accounts whose balances the rows move, each listed once, handed to the action after
        // the last row.
        QVector<qint64> touched;
        // Made inside the action body, so its prepared statement and its caches end with the body.
        TransactionWriter writer(db);
        qsizetype next = 0;
        const auto nextRow = [&] {
            if (next >= written.size())
                return false;
            const ItemChoice* row = written[next++];
            const QString& record = row->record;
            TransactionValues values;
            values.amount = CompanionRecords::amount(field(record, tag("</AMOUNT/>")));
            values.date = writer.dateOf(field(record, tag("</SQLDATE/>")));
            values.memo = field(record, tag("</DESCRIPTION/>"));
            values.id = field(record, tag("</ID/>"));
            values.currency = field(record, tag("</CURRENCY/>"));
            // Needs the currency read just above: whether the sent rate counts depends on it.
            values.rate = TransactionWriter::rateFor(values.currency, field(record, tag("</ITEMEXCHANGE/>")));
            values.from = row->income;
            values.to = *bank;
            LedgerAction::AddOnce(touched, values.from);
            LedgerAction::AddOnce(touched, values.to);
            values.payee = writer.payeeFor(field(record, tag("</PAYEEID/>")));
            writer.insert(values);
            return next < written.size();
        };
        if (!progress.write(db, nextRow))
            return false;  // undone whole
        // Written through the same database and in the same action as the rows, so the stored time
        // moves on only when they are committed.
        Globals::WriteCompanySetting(db, QStringLiteral("BRNSYNClasttime"), LedgerDates::toSqlDateTime(Clock::now()));
        // The items may be dated in different fiscal years, so the accounts are reported for every
        // year.
        owed.add(touched, ModYearSplit::EveryYear);
        progress.commitAside(db);
        return true;
    });
    return done;
}

// ---- TransactionWriter -------------------------------------------------------

TransactionWriter::TransactionWriter(db::Database& db) : db_(db), now_(Clock::now()) {
    // Prepared once for the writer's life. TransactionAttachedTo is the constant 0, so parameter 1
    // is DateCreated and parameter 11 is ID; insert() binds by these numbers.
    insert_ = std::make_unique<db::Statement>(db.prepare(QStringLiteral(
        "INSERT INTO Transactions (TransactionAttachedTo, DateCreated, FiscalYear, Amount, Memo, BrannoscopeID, "
        "Currency, ExchangeRate, AccountFrom, AccountTo, Payee, ID) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
}

// Defined here because the header only forward-declares db::Statement, and the unique_ptr needs
// the full type to delete it.
TransactionWriter::~TransactionWriter() = default;

// now_ is taken once in the constructor, so the undated rows of one run share the same moment.
QDateTime TransactionWriter::dateOf(const QString& sqlDate) const {
    const QDate day = CompanionRecords::sqlDate(sqlDate);
    return day.isValid() ? LedgerDates::startOfDay(day) : now_;
}

double TransactionWriter::rateFor(const QString& currency, const QString& sentRate) {
    // A rate sent along with the default currency is ignored: "1.25" still gives 1.
    if (CompanionRecords::same(currency, ModCurrency::defaultcurrency()))
        return 1;
    if (!sentRate.isEmpty())
        return CompanionRecords::number(sentRate, nullptr);
    // None sent: the writer stores today's rate where rates are kept per
    // item, and none otherwise, as every writer does.
    return 0;
}

// The answer is kept even when no person is found, so an unknown ID is also looked up once. A
// person added while the writer lives is not noticed for an ID already asked.
qint64 TransactionWriter::payeeFor(const QString& companionId) {
    auto it = payees_.constFind(companionId);
    if (it == payees_.constEnd())
        it = payees_.insert(companionId, Globals::GetPersonFromBrannoscopeIDAndABID(companionId, QString()));
    return *it;
}

// Keyed by the day without its time, so two moments on one day share an entry.
qint64 TransactionWriter::fiscalYear(const QDateTime& date) {
    auto it = years_.constFind(date.date());
    if (it == years_.constEnd())
        it = years_.insert(date.date(), ModYearSplit::GetFiscalYearForDate(date));
    return *it;
}

// A record sent without a currency is in the currency of the accounts it
// goes between, as a row typed there would be, and a rate sent without one
// names no currency's.
std::pair<QVariant, QVariant> TransactionWriter::currencyOf(const TransactionValues& v) {
    // v.rate is not used on this path. The rate is worked out again from the accounts' currency
    // with no sent rate: 1 if that is the default currency, else 0, which entryRate then turns
    // into the stored value.
    if (v.currency.isEmpty()) {
        const QVariant currency = LedgerMoney::rowCurrency(db_, v.from, v.to);
        return {currency, LedgerMoney::entryRate(currency, rateFor(currency.toString(), QString()))};
    }
    return {v.currency, LedgerMoney::entryRate(v.currency, v.rate)};
}

void TransactionWriter::insert(const TransactionValues& v) {
    // Settled before the statement is touched, since it may read the accounts from the database.
    const auto [currency, rate] = currencyOf(v);
    db::Statement& s = *insert_;
    s.reset();
    s.bindText(1, LedgerDates::toSqlDateTime(v.date))
        .bindInt(2, fiscalYear(v.date))
        .bindDouble(3, v.amount)
        .bindText(4, v.memo)
        .bindText(5, v.id)
        .bind(6, currency)
        .bind(7, rate)
        .bindInt(8, v.from)
        .bindInt(9, v.to)
        .bindInt(10, v.payee)
        .bindInt(11, RecordIds::Next(db_, RecordIds::Table::Transactions));
    s.run();
}

// Runs its own statement, so it can be mixed with insert() on one writer. The fiscal year is
// worked out again from the date, which keeps the two in step. The row's ID and
// TransactionAttachedTo stay as they are, and the other columns are overwritten, even by empty
// values.
void TransactionWriter::update(qint64 rowId, const TransactionValues& v) {
    const auto [currency, rate] = currencyOf(v);
    db_.execute(QStringLiteral("UPDATE Transactions SET BrannoscopeID = ?, AccountFrom = ?, AccountTo = ?, "
                               "DateCreated = ?, FiscalYear = ?, Amount = ?, Currency = ?, ExchangeRate = ?, Payee = ?, "
                               "Memo = ? WHERE ID = ?"),
                {v.id, v.from, v.to, LedgerDates::toSqlDateTime(v.date), fiscalYear(v.date), v.amount, currency, rate,
                 v.payee, v.memo, rowId});
}

}  // namespace CompanionImport
