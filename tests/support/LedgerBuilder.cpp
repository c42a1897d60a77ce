/*
 * Writes test rows straight into the ledger tables with bound INSERT statements and hands back
 * each new row's ID. Every insert goes through db(), which picks the connection, and free IDs come
 * from RecordIds::Next on that same connection. The lastInsertRowId call must directly follow its
 * insert, because SQLite keeps that value per connection and a later insert would replace it.
 */
#include "support/LedgerBuilder.h"

#include "base/OpenCompany.h"
#include "data/ModYearSplit.h"
#include "data/RecordIds.h"
#include "format/DateHelper.h"

// A default-built builder holds no pointer, so it can be made before the company is opened.
db::Database& LedgerBuilder::db() const {
    return db_ ? *db_ : OpenCompany::instance().db();
}

qint64 LedgerBuilder::account(const Account& a) {
    // Counts accounts that bring their own name too: a named first account and an unnamed second
    // one give "Account 2".
    ++named_;
    db().execute(
        QStringLiteral("INSERT INTO Dorivori (Type, Name, AccountAttachedTo, StartingBalance, StartDate, "
                       "Currency, CurrentBalance, YearStartBalances, Association, Inactive, ID) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {AccountTypes::code(a.type), a.name.isEmpty() ? QStringLiteral("Account %1").arg(named_) : a.name, a.parent,
         a.startingBalance, a.startDate, a.currency, a.currentBalance, a.yearStartBalances, a.association, a.inactive,
         RecordIds::Next(db(), RecordIds::Table::Accounts)});
    return db().lastInsertRowId();
}

qint64 LedgerBuilder::person(const Person& p) {
    // An ID of zero or below takes the next free one; a positive ID is inserted as given.
    db().execute(QStringLiteral("INSERT INTO People (ID, Type, FirstName, LastName, Company, CreditCardType) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {p.id > 0 ? p.id : RecordIds::Next(db(), RecordIds::Table::People), p.type, p.first, p.last, p.company,
                  p.cardType});
    return db().lastInsertRowId();
}

qint64 LedgerBuilder::historical(const Historical& h) {
    db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo, ID) VALUES (?, ?, ?, ?)"),
                 {h.account, h.amount, h.period, RecordIds::Next(db(), RecordIds::Table::HistoricalData)});
    return db().lastInsertRowId();
}

qint64 LedgerBuilder::transaction(const Transaction& t) {
    qint64 year = 0;
    // An explicit year wins even when it is 0, since the optional is tested and not its value.
    // Otherwise a QDateTime is used directly and anything else is read as SQL text, as the default
    // date is.
    if (t.fiscalYear)
        year = *t.fiscalYear;
    else if (!t.date.isNull())
        year = ModYearSplit::GetFiscalYearForDate(
            t.date.typeId() == QMetaType::QDateTime ? t.date.toDateTime() : DateHelper::fromSqlText(t.date.toString()));
    db().execute(QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, "
                                "Payee, DateCreated, Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo, ID) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {t.attachedTo, year, t.from, t.to, t.payee, t.date, t.amount, t.rate, t.currency, t.reconciled,
                  t.check, t.memo, RecordIds::Next(db(), RecordIds::Table::Transactions)});
    return db().lastInsertRowId();
}
