#include "editors/RecurredItems.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "data/PayeeInfo.h"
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

bool accountExists(db::Database& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT 1 FROM Dorivori WHERE ID = ? LIMIT 1"), {id}).isValid();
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

QString amountCell(const QString& text) { return Formatters::formatmoney(text, false, false, QString()); }

bool create(const QVector<Row>& rows) {
    QVector<qint64> entered;
    QVector<qint64> years;
    QVector<qint64> accounts;
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        try {
            auto item = db.prepare(QStringLiteral(
                "SELECT Memo, AccountFrom, AccountTo, Payee, LastRecur FROM RecurringTransactions WHERE ID = ? LIMIT 1"));
            auto insert = db.prepare(QStringLiteral(
                "INSERT INTO Transactions (Memo, AccountFrom, AccountTo, Payee, Amount, DateCreated, FiscalYear) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)"));
            auto move = db.prepare(QStringLiteral("UPDATE RecurringTransactions SET LastRecur = ? WHERE ID = ?"));
            for (const Row& row : rows) {
                QDateTime parsed;
                if (!ModDataDoers::parsedateb(row.date, parsed, false))
                    continue;
                const QDateTime day(parsed.date(), QTime(0, 0));
                item.reset();
                item.bindInt(1, row.recurringID);
                if (!item.step())
                    continue;
                const QString memo = item.textValue(0);
                const qint64 from = item.intValue(1);
                const qint64 to = item.intValue(2);
                const qint64 payee = item.intValue(3);
                const QDateTime last = DateHelper::fromSqlText(item.textValue(4));
                item.reset();
                if (!accountExists(db, from) || !accountExists(db, to))
                    continue;
                const qint64 fiscalYear = ModYearSplit::GetFiscalYearForDate(day);
                insert.reset();
                insert.bindText(1, memo)
                    .bindInt(2, from)
                    .bindInt(3, to)
                    .bindInt(4, payee)
                    .bindDouble(5, LocaleNumber::read(row.amount))
                    .bindText(6, DateHelper::toSqlText(day))
                    .bindInt(7, fiscalYear);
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
    if (!committed)
        return false;
    for (qint64 id : entered)
        Globals::BroadCastTransaction(id);
    return true;
}

}  // namespace RecurredItems
