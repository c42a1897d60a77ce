#include "bills/PayBills.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "bills/BillEntry.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "data/AfterChange.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "data/NamedRecords.h"
#include "data/PayeeInfo.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <QHash>

#include <optional>

#include <cmath>
#include <cstdlib>

namespace PayBills {

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// A name read once per load: many rows share an account or a person.
QString cachedName(QHash<qint64, QString>& cache, qint64 id, QString (*read)(qint64)) {
    auto found = cache.constFind(id);
    if (found != cache.constEnd())
        return *found;
    const QString name = read(id);
    cache.insert(id, name);
    return name;
}

QString listedDate(const QVariant& stored) {
    if (stored.isNull())
        return {};
    return ModDataDoers::FRMDate(DateHelper::fromSqlText(stored.toString()));
}

// A check number typed; one too large for the column is refused where it is
// typed (cellAfterEdit), so none reaches here.
qint64 wholeNumber(const QString& text) { return LocaleNumber::whole(BillEntry::readNumber(text)).value_or(0); }

// TransactionAttachedTo of a split's head.
constexpr qint64 kSplitHead = -2;

// A listed item as the user knows it: its date, person, account and amount.
QString itemText(const TickedRow& row) {
    QStringList parts;
    for (const QString& part : {row.date, row.payee, row.otherAccount, row.amount})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

}  // namespace

TypeTexts textsFor(int type) {
    if (type == BillEntry::Payable)
        return {lookup("Pay Bills"),
                lookup("In this window you can \"pay\" bills you've already created in Tallymoor using the New "
                       "Payable Bill window. Paid bills are associated with your Dorivori Payable, but when the item "
                       "is \"paid,\" a bank/cash/credit Account will become associated with the item in place of "
                       "your Dorivori Payable account."),
                lookup("From Account:"), lookup("Expense Acct.")};
    if (type == BillEntry::Receivable)
        return {lookup("Receive Payments"),
                lookup("In this window you can \"receive\" payments you've already created in Tallymoor using the "
                       "New Receivable Payment window. Received payments are associated with your Dorivori "
                       "Receivable, but when the item is \"received,\" a bank/cash/credit Account will become "
                       "associated with the item in place of your Dorivori Receivable account."),
                lookup("To Account:"), lookup("Income Acct.")};
    return {};
}

double shownAmount(int type, bool aparOnToSide, double amount) {
    const bool negate = type == BillEntry::Payable ? aparOnToSide : !aparOnToSide;
    return negate ? -amount : amount;
}

QString moneyText(double value) {
    return Formatters::formatmoney(ModDataDoers::cstb(value, false), false, false, QString());
}

QStringList OpenItem::cells() const {
    return {QStringLiteral(" "), date, payee, otherAccount, num, memo, amount, currency};
}

QVector<OpenItem> IRFloadtransactions(int type) {
    QVector<OpenItem> list;
    db::Database& db = OpenCompany::instance().db();
    std::vector<db::Row> accounts;
    try {
        accounts = db.query(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ?"), {type});
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "PayBills::IRFloadtransactions", e);
        return list;
    }
    QHash<qint64, QString> accountNames;
    QHash<qint64, QString> personNames;
    // The names come from look-ups that answer empty when they fail; the
    // watch still sees a file that could not be read behind them.
    const db::ReadWatch watch(db);
    for (const db::Row& accountRow : accounts) {
        const qint64 account = accountRow.value(QStringLiteral("ID")).toLongLong();
        std::vector<db::Row> rows;
        try {
            rows = db.query(QStringLiteral("SELECT ID, TransactionAttachedTo, AccountFrom, AccountTo, Payee, "
                                           "DateCreated, Amount, Currency, CheckNumber, Memo FROM Transactions "
                                           "WHERE AccountTo = ? OR AccountFrom = ? ORDER BY DateCreated, ID"),
                            {account, account});
        } catch (const db::DatabaseError& e) {
            // Some of the open items are not the list to pay from: none is.
            FailureLog::swallowed(lcData(), "PayBills::IRFloadtransactions", e);
            return {};
        }
        for (const db::Row& r : rows) {
            OpenItem item;
            item.id = r.value(QStringLiteral("ID")).toLongLong();
            const qint64 attachedTo = r.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
            item.part = attachedTo != 0 && attachedTo != -2;
            item.groupKey = item.part ? attachedTo : item.id;
            const bool aparOnTo = r.value(QStringLiteral("AccountTo")).toLongLong() == account;
            item.otherID = r.value(aparOnTo ? QStringLiteral("AccountFrom") : QStringLiteral("AccountTo")).toLongLong();
            item.otherAccount = cachedName(accountNames, item.otherID, Globals::GetAccountName);
            item.date = listedDate(r.value(QStringLiteral("DateCreated")));
            const qint64 payee = r.value(QStringLiteral("Payee")).toLongLong();
            if (payee > 0)
                item.payee = cachedName(personNames, payee, Globals::GetPersonName);
            const qint64 check = r.value(QStringLiteral("CheckNumber")).toLongLong();
            if (check != 0)
                item.num = QString::number(check);
            item.memo = r.value(QStringLiteral("Memo")).toString();
            item.amount = moneyText(shownAmount(type, aparOnTo, r.value(QStringLiteral("Amount")).toDouble()));
            item.currency = ModCurrency::getcurrencydescriptivestring(r.value(QStringLiteral("Currency")).toString());

            int at = list.size();
            if (item.part)
                for (int i = 0; i < list.size(); ++i)
                    if (list.at(i).id == attachedTo) {
                        at = i + 1;
                        break;
                    }
            list.insert(at, item);
        }
    }
    if (watch.failed())
        return {};
    return list;
}

QVector<int> linkedRows(const QVector<qint64>& groupKeys, int row) {
    QVector<int> linked;
    if (row < 0 || row >= groupKeys.size())
        return linked;
    for (int i = 0; i < groupKeys.size(); ++i)
        if (i != row && groupKeys.at(i) == groupKeys.at(row))
            linked << i;
    return linked;
}

QString cellAfterEdit(int column, const QString& typed, const QString& before) {
    switch (column) {
    case 1: {
        QDateTime date;
        return ModDataDoers::parsedateb(typed, date, false) ? ModDataDoers::FRMDate(date) : before;
    }
    case 4: {
        if (!LocaleNumber::whole(BillEntry::readNumber(typed))) {
            Ui::service().message(LocaleNumber::tooLargeMessage(typed));
            return before;
        }
        const qint64 number = wholeNumber(typed);
        return number != 0 ? QString::number(number) : before;
    }
    case 6: {
        const double amount = BillEntry::readNumber(typed);
        return amount != 0 ? moneyText(amount) : before;
    }
    default:
        return typed;
    }
}

BalanceLine balanceLine(int type, int payingType, double balance, const QStringList& tickedAmounts) {
    BalanceLine line;
    line.visible = true;
    line.balance = balance;
    bool adds = type == BillEntry::Receivable;
    if (AccountTypes::is(payingType, AccountType::CreditCard))  // its balance is what is owed on it
        adds = !adds;
    for (const QString& text : tickedAmounts) {
        const double amount = BillEntry::readNumber(text);
        line.total += amount;
        line.balance += adds ? amount : -amount;
    }
    line.text = lookup("Total") + QStringLiteral(": ") + moneyText(line.total) + QLatin1Char('\n') +
                lookup("Resulting Balance") + QStringLiteral(": ") + moneyText(line.balance);
    return line;
}

BalanceLine CalcBalanceFromPayments(int type, qint64 payingAccount, const QStringList& tickedAmounts) {
    if (payingAccount < 1)
        return {};
    AccountInfo account;
    account.AccountNumber = payingAccount;
    const double balance = BillEntry::readNumber(account.GetMyBalance(QDateTime(), QString()));
    return balanceLine(type, account.GetMyType(), balance, tickedAmounts);
}

double restOwed(double billed, double paid) {
    const qint64 billedCents = std::llround(billed * 100);
    const qint64 paidCents = std::llround(paid * 100);
    const bool sameSide = (billedCents > 0 && paidCents > 0) || (billedCents < 0 && paidCents < 0);
    return sameSide && std::llabs(paidCents) < std::llabs(billedCents) ? billed - paid : 0;
}

bool PayItems(int type, qint64 payingAccount, const QString& payingName, const QString& paymentMethod,
              const QVector<TickedRow>& rows, QVector<qint64>* touched) {
    QVector<qint64> accounts;
    QVector<qint64> written;
    QVector<qint64> rests;
    NamedRecords::Answer named;
    std::optional<TickedRow> gone;
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        named = NamedRecords::inFile(db, {{NamedRecords::Kind::Account, payingAccount, payingName}});
        if (!named.present())
            return false;
        for (const TickedRow& row : rows) {
            if (written.contains(row.id))
                continue;
            const std::vector<db::Row> found = db.query(
                QStringLiteral("SELECT AccountFrom, AccountTo, Amount, TransactionAttachedTo, FiscalYear, DateCreated, "
                               "Currency, ExchangeRate FROM Transactions WHERE ID = ? LIMIT 1"),
                {row.id});
            if (found.empty()) {
                // Paying the others would report as paid what the user
                // chose together with a bill that is not there.
                gone = row;
                return false;
            }
            const db::Row& bill = found.front();
            const qint64 from = bill.value(QStringLiteral("AccountFrom")).toLongLong();
            const qint64 to = bill.value(QStringLiteral("AccountTo")).toLongLong();
            const bool replaceFrom = to == row.otherID;
            const qint64 replaced = replaceFrom ? from : to;
            const qint64 kept = replaceFrom ? to : from;
            // A row changed since it was listed, or one already on the paying
            // account, would become a move from an account to itself.
            if (kept == payingAccount)
                continue;
            const QVariant replacedType =
                db.scalar(QStringLiteral("SELECT Type FROM Dorivori WHERE ID = ?"), {replaced});
            if (!replacedType.isValid() || replacedType.toInt() != type)
                continue;
            const bool aparOnTo = !replaceFrom;
            const double billed = bill.value(QStringLiteral("Amount")).toDouble();
            const double paid = shownAmount(type, aparOnTo, BillEntry::readNumber(row.amount));
            const double rest = restOwed(billed, paid);
            if (rest != 0) {
                // The rest stays owed as a bill of its own, written while the
                // row still holds the bill as entered; a split keeps it.
                const qint64 attachedTo = bill.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
                const QDateTime due = DateHelper::fromSqlText(bill.value(QStringLiteral("DateCreated")).toString());
                const QString currency = bill.value(QStringLiteral("Currency")).toString();
                db.execute(
                    QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, "
                                   "Payee, DateCreated, Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo, "
                                   "PaymentMethod, ExtraNotes, ImageData, ID) SELECT ?, ?, AccountFrom, AccountTo, "
                                   "Payee, DateCreated, ?, ?, ?, 0, CheckNumber, Memo, PaymentMethod, ExtraNotes, "
                                   "ImageData, ? FROM Transactions WHERE ID = ?"),
                    {attachedTo == kSplitHead ? row.id : attachedTo,
                     due.isValid() ? QVariant(ModYearSplit::GetFiscalYearForDate(due))
                                   : bill.value(QStringLiteral("FiscalYear")),
                     rest,
                     currency.isEmpty() ? QVariant(1.0) : bill.value(QStringLiteral("ExchangeRate")),
                     currency.isEmpty() ? ModCurrency::defaultcurrency() : currency,
                     RecordIds::Next(db, RecordIds::Table::Transactions), row.id});
                rests << db.lastInsertRowId();
            }
            QDateTime date;
            if (!ModDataDoers::parsedateb(row.date, date, false))
                date = Clock::now();
            db.execute(QStringLiteral("UPDATE Transactions SET AccountFrom = ?, AccountTo = ?, Amount = ?, "
                                      "CheckNumber = ?, DateCreated = ?, FiscalYear = ?, Memo = ?, PaymentMethod = ? "
                                      "WHERE ID = ?"),
                       {replaceFrom ? payingAccount : from, replaceFrom ? to : payingAccount, paid,
                        wholeNumber(row.num), DateHelper::toSqlText(date), ModYearSplit::GetFiscalYearForDate(date),
                        row.memo, paymentMethod, row.id});
            LedgerAction::AddOnce(accounts, replaced);
            LedgerAction::AddOnce(accounts, kept);
            LedgerAction::AddOnce(accounts, payingAccount);
            written << row.id;
        }
        owed.add(accounts, ModYearSplit::EveryYear);
        return true;
    });
    if (!committed) {
        if (gone)
            Ui::service().message(
                lookup(type == BillEntry::Receivable ? "The expected payment " : "The bill ") + QLatin1Char('"') +
                itemText(*gone) + QLatin1Char('"') +
                lookup(" no longer exists; it may have been deleted in another window.") + QStringLiteral("\r\r") +
                NamedRecords::nothingSaved());
        else
            NamedRecords::tell(named, NamedRecords::nothingSaved());
        return false;
    }
    for (qint64 id : written)
        Globals::BroadCastTransaction(id);
    for (qint64 id : rests)
        Globals::BroadCastTransaction(id);
    if (touched)
        *touched = accounts;
    return true;
}

}  // namespace PayBills
