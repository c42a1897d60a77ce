#include "editors/RecurredItems.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NamedRecords.h"
#include "data/PayeeInfo.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

namespace RecurredItems {

namespace {

QString moneyText(double amount) {
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QString());
}

// Whether the item's accounts and payee are on file; a payee deleted since
// the item was saved becomes none (`payee` 0) rather than a refusal, as
// deleting a person leaves no transaction naming it.
NamedRecords::Answer namedOnFile(db::Database& db, const Row& row, qint64 from, qint64 to, qint64& payee) {
    using NamedRecords::Kind;
    NamedRecords::Answer answer;
    // An item saved without an account names none, which no row may.
    if (from < 1 || to < 1) {
        answer.found = NamedRecords::Found::Gone;
        answer.which = {Kind::Account, from < 1 ? from : to, from < 1 ? row.from : row.to};
        return answer;
    }
    answer = NamedRecords::inFile(db, {{Kind::Account, from, row.from}, {Kind::Account, to, row.to}});
    if (!answer.present())
        return answer;
    answer = NamedRecords::inFile(db, {{Kind::Person, payee, row.payee}});
    if (answer.found == NamedRecords::Found::Gone) {
        payee = 0;
        return {};
    }
    return answer;
}

// A failure that is not the database's still ends the whole Create: the
// action undoes everything it wrote once its statements give up.
void failOther(const std::exception& e) {
    FailureLog::swallowed(lcData(), "RecurredItems::create", e);
    OpenCompany& company = OpenCompany::instance();
    if (company.unhandledFailure)
        company.unhandledFailure(&e);
    else
        Ui::service().message(QString::fromUtf8(e.what()));
}

}  // namespace

std::optional<Occurrence> describe(const QDateTime& date, qint64 recurringID) {
    if (!date.isValid())
        return std::nullopt;
    try {
        auto st = OpenCompany::instance().db().prepare(
            QStringLiteral("SELECT AccountTo, AccountFrom, Payee, Amount FROM RecurringTransactions WHERE ID = ? LIMIT 1"));
        st.bindInt(1, recurringID);
        if (!st.step())
            return std::nullopt;
        Occurrence o;
        o.date = DateHelper::shortDateText(date.date());
        AccountInfo account;
        account.AccountNumber = st.intValue(1);
        o.from = account.GetMyName();
        account.AccountNumber = st.intValue(0);
        o.to = account.GetMyName();
        PayeeInfo payee;
        payee.PayeeNumber = st.intValue(2);
        o.payee = payee.GetMyName();
        o.amount = moneyText(st.doubleValue(3));
        return o;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "RecurredItems::describe", e);
        return std::nullopt;
    }
}

bool Listed::contains(const QDateTime& date, qint64 recurringID) const {
    return pairs_.contains({date.date().toJulianDay(), recurringID});
}

void Listed::add(const QDateTime& date, qint64 recurringID) { pairs_.insert({date.date().toJulianDay(), recurringID}); }

QString amountCell(const QString& text) {
    return LocaleNumber::readBounded(text, LocaleNumber::kLargestAmount).ok()
               ? Formatters::formatmoney(text, false, false, QString())
               : text;
}

bool create(const QVector<Row>& rows, RefusedCell* refused) {
    // An amount that reads as none the program takes is refused before
    // anything is written, never entered as another number.
    // So is a date that does not read: passed over, its occurrence would be
    // gone for good once a later one of the item moved LastRecur past it.
    for (int at = 0; at < rows.size(); ++at) {
        const Row& row = rows.at(at);
        QDateTime parsed;
        if (!ModDataDoers::parsedateb(row.date, parsed, false)) {
            if (refused)
                *refused = RefusedCell{at, true};
            Ui::refuse(
                localizations::getlocalstring(QStringLiteral("The date \"%1\" cannot be read as a date.")).arg(row.date),
                localizations::getlocalstring(QStringLiteral("No transaction was entered. Change the date of the "
                                                  "recurring transaction from %1 to %2, or choose Later."))
                    .arg(row.from, row.to));
            return false;
        }
        if (!Globals::TypedAmountTaken(row.amount, localizations::getlocalstring(QStringLiteral("The amount")))) {
            if (refused)
                *refused = RefusedCell{at, false};
            return false;
        }
    }
    QVector<qint64> entered;
    QVector<qint64> years;
    QVector<qint64> accounts;
    NamedRecords::Answer named;
    QString namedBy;  // the date of the row whose item named it
    QString noAccount;  // the heading of the account it was saved without
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        try {
            auto item = db.prepare(QStringLiteral(
                "SELECT Memo, AccountFrom, AccountTo, Payee, LastRecur FROM RecurringTransactions WHERE ID = ? LIMIT 1"));
            auto insert = db.prepare(QStringLiteral(
                "INSERT INTO Transactions (Memo, AccountFrom, AccountTo, Payee, Amount, DateCreated, FiscalYear, "
                "Currency, ID, ExchangeRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            auto move = db.prepare(QStringLiteral("UPDATE RecurringTransactions SET LastRecur = ? WHERE ID = ?"));
            for (const Row& row : rows) {
                QDateTime parsed;
                ModDataDoers::parsedateb(row.date, parsed, false);  // read above
                const QDateTime day(parsed.date(), QTime(0, 0));
                item.reset();
                item.bindInt(1, row.recurringID);
                if (!item.step())
                    continue;
                const QString memo = item.textValue(0);
                const qint64 from = item.intValue(1);
                const qint64 to = item.intValue(2);
                qint64 payee = item.intValue(3);
                const QDateTime last = DateHelper::fromSqlText(item.textValue(4));
                item.reset();
                named = namedOnFile(db, row, from, to, payee);
                if (!named.present()) {
                    namedBy = row.date;
                    if (from < 1 || to < 1)
                        noAccount = localizations::getlocalstring(
                            from < 1 ? QStringLiteral("Account From") : QStringLiteral("Account To"));
                    return false;
                }
                const qint64 fiscalYear = ModYearSplit::GetFiscalYearForDate(day);
                // The item's amount is given for its From account, in that
                // account's currency.
                const QVariant currency = LedgerMoney::rowCurrency(db, from, to);
                insert.reset();
                insert.bindText(1, memo)
                    .bindInt(2, from)
                    .bindInt(3, to)
                    .bindInt(4, payee)
                    // Stored as the cents the sheet shows, never a fraction
                    // of one that no list shows.
                    .bindDouble(5, LedgerMoney::toCents(
                                       LocaleNumber::readBounded(row.amount, LocaleNumber::kLargestAmount).value))
                    .bindText(6, DateHelper::toSqlText(day))
                    .bindInt(7, fiscalYear)
                    .bind(8, currency)
                    .bindInt(9, RecordIds::Next(db, RecordIds::Table::Transactions))
                    .bind(10, LedgerMoney::entryRate(currency));
                insert.run();
                entered << db.lastInsertRowId();
                if (!last.isValid() || day > last) {
                    move.reset();
                    move.bindText(1, DateHelper::toSqlText(day)).bindInt(2, row.recurringID);
                    move.run();
                }
                if (!years.contains(fiscalYear))
                    years << fiscalYear;
                LedgerAction::AddOnce(accounts, from);
                LedgerAction::AddOnce(accounts, to);
            }
            owed.add(accounts, years.size() == 1 ? years.first() : ModYearSplit::EveryYear);
            return true;
        } catch (const db::DatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            failOther(e);
            return false;
        }
    });
    if (!committed) {
        const QString notDone = localizations::getlocalstring(QStringLiteral(
                                    "No transaction was entered. Change the recurring transaction due %1, or "
                                    "choose Later."))
                                    .arg(namedBy);
        // An item saved with no account has no name to give as gone.
        if (!noAccount.isEmpty())
            Ui::service().message(
                localizations::getlocalstring(QStringLiteral("The recurring transaction due %1 has no %2."))
                    .arg(namedBy, noAccount) +
                QStringLiteral("\r\r") + notDone);
        else
            NamedRecords::tell(named, notDone);
        return false;
    }
    for (qint64 id : entered)
        Globals::BroadCastTransaction(id);
    return true;
}

}  // namespace RecurredItems
