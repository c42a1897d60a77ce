#include "bills/PayBills.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "bills/BillEntry.h"
#include "bills/PaymentChanges.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "data/AfterChange.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NamedRecords.h"
#include "data/PartPayments.h"
#include "data/PayeeInfo.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <QHash>
#include <QSet>

#include <algorithm>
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

// The word refusing a typed amount that is no cent once stored.
QString noCentRefusal(const QString& typed) {
    if (typed.trimmed().isEmpty())
        return lookup("A payment takes an amount of at least %1.").arg(moneyText(0.01));
    return lookup("The amount %1 is less than a cent: a payment takes at least %2.").arg(typed, moneyText(0.01));
}

// TransactionAttachedTo of a split's head.
constexpr qint64 kSplitHead = -2;

// The columns an open item is listed from.
const QString kItemColumns = QStringLiteral(
    "ID, TransactionAttachedTo, AccountFrom, AccountTo, Payee, DateCreated, Amount, Currency, ExchangeRate, "
    "CheckNumber, Memo");

// The names one listing reads: many rows share an account or a person.
struct NameCache {
    QHash<qint64, QString> accounts;
    QHash<qint64, QString> people;
};

// The item a row stands for when listed under the account of the type
// `account` (0: under none, its To side taken for the other account).
OpenItem itemOf(int type, const db::Row& r, qint64 account, NameCache& names) {
    OpenItem item;
    item.id = r.value(QStringLiteral("ID")).toLongLong();
    const qint64 attachedTo = r.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
    item.part = attachedTo != 0 && attachedTo != kSplitHead;
    item.groupKey = item.part ? attachedTo : item.id;
    Listed& listed = item.listed;
    listed.group = item.groupKey;
    const qint64 from = r.value(QStringLiteral("AccountFrom")).toLongLong();
    const qint64 to = r.value(QStringLiteral("AccountTo")).toLongLong();
    const bool aparOnTo = account != 0 && to == account;
    listed.apar = account;
    listed.other = aparOnTo ? from : to;
    listed.shown = shownAmount(type, aparOnTo, r.value(QStringLiteral("Amount")).toDouble());
    listed.payee = r.value(QStringLiteral("Payee")).toLongLong();
    listed.currency = r.value(QStringLiteral("Currency")).toString();
    listed.rate = r.value(QStringLiteral("ExchangeRate")).toDouble();
    listed.date = r.value(QStringLiteral("DateCreated")).toString();
    item.otherID = listed.other;
    item.otherAccount = cachedName(names.accounts, item.otherID, Globals::GetAccountName);
    item.date = listedDate(r.value(QStringLiteral("DateCreated")));
    if (listed.payee > 0) item.payee = cachedName(names.people, listed.payee, Globals::GetPersonName);
    const qint64 check = r.value(QStringLiteral("CheckNumber")).toLongLong();
    if (check != 0) item.num = QString::number(check);
    item.memo = r.value(QStringLiteral("Memo")).toString();
    listed.day = item.date;
    item.amount = moneyText(listed.shown);
    item.currency = ModCurrency::getcurrencydescriptivestring(listed.currency);
    QStringList parts;
    for (const QString& part : {item.date, item.payee, item.otherAccount, item.amount})
        if (!part.isEmpty())
            parts << part;
    listed.text = parts.join(QStringLiteral(", "));
    return item;
}

ItemLine lineOf(const db::Row& r) {
    return {r.value(QStringLiteral("ID")).toLongLong(),          r.value(QStringLiteral("AccountFrom")).toLongLong(),
            r.value(QStringLiteral("AccountTo")).toLongLong(),   r.value(QStringLiteral("Payee")).toLongLong(),
            r.value(QStringLiteral("Amount")).toDouble(),        r.value(QStringLiteral("Currency")).toString(),
            r.value(QStringLiteral("DateCreated")).toString(),   r.value(QStringLiteral("ExchangeRate")).toDouble()};
}

// The columns of a line of an item.
const QString kLineColumns =
    QStringLiteral("ID, AccountFrom, AccountTo, Payee, Amount, Currency, DateCreated, ExchangeRate");

// Every line of the item `r` (read with kItemColumns) belongs to, as the
// file now holds them: its split's head and parts, or the row alone.
QVector<ItemLine> wholeItem(db::Database& db, const db::Row& r) {
    const qint64 attachedTo = r.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
    if (attachedTo == 0) return {lineOf(r)};
    const qint64 head = attachedTo == kSplitHead ? r.value(QStringLiteral("ID")).toLongLong() : attachedTo;
    QVector<ItemLine> lines;
    for (const db::Row& line : db.query(QStringLiteral("SELECT ") + kLineColumns +
                                            QStringLiteral(" FROM Transactions WHERE ID = ?1 UNION ALL SELECT ") +
                                            kLineColumns +
                                            QStringLiteral(" FROM Transactions WHERE TransactionAttachedTo = ?1 AND "
                                                           "ID <> ?1 ORDER BY ID"),
                                        {head}))
        lines << lineOf(line);
    return lines;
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
    NameCache names;
    // The names come from look-ups that answer empty when they fail; the
    // watch still sees a file that could not be read behind them.
    const db::ReadWatch watch(db);
    for (const db::Row& accountRow : accounts) {
        const qint64 account = accountRow.value(QStringLiteral("ID")).toLongLong();
        std::vector<db::Row> rows;
        // Each item's lines, read once for all its listed rows.
        QHash<qint64, QVector<ItemLine>> wholes;
        QVector<OpenItem> items;
        try {
            rows = db.query(QStringLiteral("SELECT ") + kItemColumns +
                                QStringLiteral(" FROM Transactions WHERE AccountTo = ? OR AccountFrom = ? "
                                               "ORDER BY DateCreated, ID"),
                            {account, account});
            for (const db::Row& r : rows) {
                OpenItem item = itemOf(type, r, account, names);
                auto whole = wholes.find(item.groupKey);
                if (whole == wholes.end()) whole = wholes.insert(item.groupKey, wholeItem(db, r));
                item.listed.whole = *whole;
                items << item;
            }
        } catch (const db::DatabaseError& e) {
            // Some of the open items are not the list to pay from: none is.
            FailureLog::swallowed(lcData(), "PayBills::IRFloadtransactions", e);
            return {};
        }
        for (const OpenItem& item : items) {
            int at = list.size();
            if (item.part)
                for (int i = 0; i < list.size(); ++i)
                    if (list.at(i).id == item.groupKey) {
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

bool isEditable(int column) { return column == 1 || column == 4 || column == 5 || column == 6; }

CellSpot nextEditableCell(int row, int column, int rowCount, bool backwards) {
    if (rowCount <= 0) return {};
    constexpr int kFirst = 1;
    constexpr int kLast = 6;
    const int step = backwards ? -1 : 1;
    do {
        column += step;
        if (column > kLast) {
            column = kFirst;
            row = row + 1 < rowCount ? row + 1 : 0;
        } else if (column < kFirst) {
            column = kLast;
            row = row > 0 ? row - 1 : rowCount - 1;
        }
    } while (!isEditable(column));
    return {std::clamp(row, 0, rowCount - 1), column};
}

CellEdit cellAfterEdit(int column, const QString& typed) {
    switch (column) {
    case 1: {
        QDateTime date;
        if (ModDataDoers::parsedateb(typed, date, false))
            return {CellEdit::Taken, ModDataDoers::FRMDate(date), date};
        // Paid on a date the user never saw is worse than a word now.
        Ui::refuse(lookup("\"%1\" cannot be read as a date.").arg(typed),
                   lookup("The payment date takes a date such as %1.").arg(ModDataDoers::FRMDate(Clock::now())));
        return {CellEdit::Refused};
    }
    case 4: {
        const LocaleNumber::WholeReading reading = Globals::ReadCheckNumber(typed);
        if (!reading.ok()) {
            Globals::TellCheckNumberRefused(reading, typed);
            return {CellEdit::Refused};
        }
        // Empty, the cell keeps its number; 0 typed is no number at all.
        if (typed.trimmed().isEmpty()) return {CellEdit::Unchanged};
        if (reading.value == 0) {
            Ui::refuse(lookup("0 is no check number."),
                       lookup("Leave the Num cell as it is to keep the number it shows."));
            return {CellEdit::Refused};
        }
        return {CellEdit::Taken, QString::number(reading.value), reading.value};
    }
    case 6: {
        if (!Globals::TypedAmountTaken(typed, lookup("The amount")))
            return {CellEdit::Refused};
        // Taken only as what will be stored: an amount of no cent would pay
        // the item away for nothing.
        const double amount = LedgerMoney::toCents(LocaleNumber::readBounded(typed, LocaleNumber::kLargestAmount).value);
        if (amount == 0) {
            Ui::refuse(noCentRefusal(typed),
                       LocaleNumber::amountFieldTakes(lookup("The amount"), LocaleNumber::kLargestAmount));
            return {CellEdit::Refused};
        }
        return {CellEdit::Taken, moneyText(amount), amount};
    }
    default:
        return {CellEdit::Taken, typed, typed};
    }
}

ItemCurrency itemCurrency(const QString& storedCurrency, double storedRate) {
    // The one place a settled item's currency and rate are decided.
    if (storedCurrency.isEmpty()) return {ModCurrency::defaultcurrency(), 1.0};
    return {storedCurrency, storedRate};
}

BalanceLine balanceLine(int type, int payingType, double balance, const QVector<double>& ticked) {
    BalanceLine line;
    line.visible = true;
    line.balance = balance;
    bool adds = type == BillEntry::Receivable;
    if (AccountTypes::is(payingType, AccountType::CreditCard))  // its balance is what is owed on it
        adds = !adds;
    for (const double amount : ticked) {
        line.total += amount;
        line.balance += adds ? amount : -amount;
    }
    line.text = lookup("Total") + QStringLiteral(": ") + moneyText(line.total) + QLatin1Char('\n') +
                lookup("Resulting Balance") + QStringLiteral(": ") + moneyText(line.balance);
    return line;
}

BalanceLine CalcBalanceFromPayments(int type, qint64 payingAccount, const QVector<TickedAmount>& ticked) {
    if (payingAccount < 1)
        return {};
    AccountInfo account;
    account.AccountNumber = payingAccount;
    const double balance = LedgerMoney::readMoneyText(account.GetMyBalance(QDateTime(), QString()));
    // Each amount as the account's figures will count the paid row: in the
    // account's own currency, to the cent.
    LedgerMoney::RowConverter inAccountCurrency(account.GetMyCurrencyID());
    QVector<double> amounts;
    for (const TickedAmount& t : ticked)
        amounts << inAccountCurrency(t.in.currency, LedgerMoney::readMoneyText(t.amount), t.in.rate);
    return balanceLine(type, account.GetMyType(), balance, amounts);
}

double payAmount(const TickedRow& row) {
    return row.typed.amount ? LedgerMoney::toCents(*row.typed.amount) : LedgerMoney::toCents(row.listed.shown);
}

OpenItem withTyped(OpenItem now, const TypedCells& typed, bool amountKept) {
    if (typed.date) now.date = ModDataDoers::FRMDate(*typed.date);
    if (typed.num) now.num = QString::number(*typed.num);
    if (typed.memo) now.memo = *typed.memo;
    if (amountKept && typed.amount) now.amount = moneyText(*typed.amount);
    return now;
}

double restOwed(double billed, double paid) {
    // In cents only where a cent count fits: a stored amount beyond the
    // program's range (written before it was bounded) is compared as it is.
    if (!(std::fabs(billed) <= LocaleNumber::kLargestAmount && std::fabs(paid) <= LocaleNumber::kLargestAmount)) {
        const bool sameSide = (billed > 0 && paid > 0) || (billed < 0 && paid < 0);
        return sameSide && std::fabs(paid) < std::fabs(billed) ? billed - paid : 0;
    }
    const qint64 billedCents = std::llround(billed * 100);
    const qint64 paidCents = std::llround(paid * 100);
    const bool sameSide = (billedCents > 0 && paidCents > 0) || (billedCents < 0 && paidCents < 0);
    // Stored to the cent: a bill of 10.006 paid 10.00 leaves the 0.01 it was
    // listed with, never a fraction no list can show.
    return sameSide && std::llabs(paidCents) < std::llabs(billedCents) ? double(billedCents - paidCents) / 100.0 : 0;
}

Paid PayItems(int type, qint64 payingAccount, const QString& payingName, const QString& paymentMethod,
              const QVector<TickedRow>& rows) {
    Paid result;
    QVector<qint64> accounts;
    QVector<qint64> written;
    QVector<qint64> restIDs;
    NamedRecords::Answer named;
    PaymentChanges::Report changes;
    // Splits a payment would have shared with a line still owed: the rows
    // ticked in each.
    QHash<qint64, QVector<qint64>> stillOwedIn;
    // Rows whose amount is refused, told; lines dated anew with their split.
    QStringList refusedAmounts;
    QVector<qint64> movedLines;
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        named = NamedRecords::inFile(db, {{NamedRecords::Kind::Account, payingAccount, payingName}});
        if (!named.present())
            return false;
        // Every ticked item is looked at before any is written: paying the
        // others would report as paid what the user chose together with an
        // item that is not there, or not as it was shown.
        QHash<qint64, db::Row> bills;
        NameCache names;
        QSet<qint64> looked;
        QVector<PaymentChanges::Found> found;
        for (const TickedRow& row : rows) {
            if (looked.contains(row.id)) continue;
            looked.insert(row.id);
            const std::vector<db::Row> stored =
                db.query(QStringLiteral("SELECT ") + kItemColumns +
                             QStringLiteral(", FiscalYear FROM Transactions WHERE ID = ? LIMIT 1"),
                         {row.id});
            if (stored.empty()) {
                found.append({row});
                continue;
            }
            const db::Row& bill = stored.front();
            bills.insert(row.id, bill);
            const auto isOfType = [&db, type](qint64 account) {
                const QVariant stored = db.scalar(QStringLiteral("SELECT Type FROM Dorivori WHERE ID = ?"), {account});
                return stored.isValid() && stored.toInt() == type;
            };
            const qint64 from = bill.value(QStringLiteral("AccountFrom")).toLongLong();
            const qint64 to = bill.value(QStringLiteral("AccountTo")).toLongLong();
            // Under the account it was listed under while it still stands there.
            const qint64 listedUnder = row.listed.apar;
            const qint64 apar = (listedUnder == from || listedUnder == to) && isOfType(listedUnder) ? listedUnder
                                : isOfType(from)                                                    ? from
                                : isOfType(to)                                                      ? to
                                                                                                    : 0;
            OpenItem now = itemOf(type, bill, apar, names);
            now.listed.whole = wholeItem(db, bill);
            found.append({row, true, now, apar != 0});
        }
        changes = PaymentChanges::compare(type, found);
        if (!changes.told.isEmpty()) return false;

        // An amount is paid only as what it stores: none that is no cent or
        // of the other sign than the item, which would leave the item's lines
        // summing to less than it with no rest owed.
        for (const TickedRow& row : rows) {
            const double paid = payAmount(row);
            const double listed = LedgerMoney::toCents(row.listed.shown);
            if (listed == 0 || (paid != 0 && (paid > 0) == (listed > 0))) continue;
            refusedAmounts << PaymentChanges::itemWord(type) + QLatin1Char('"') + row.listed.text +
                                  QLatin1Char('"') +
                                  lookup(" cannot be paid %1: a payment takes at least %2 of the item's sign.")
                                      .arg(moneyText(paid), moneyText(listed > 0 ? 0.01 : -0.01));
        }
        if (!refusedAmounts.isEmpty()) return false;

        // The date each item is paid on, for every line of it: typed on any
        // of its lines, else listed on its head, else on its first line.
        const auto itemOfRow = [&bills](qint64 id) {
            const qint64 attachedTo = bills[id].value(QStringLiteral("TransactionAttachedTo")).toLongLong();
            return attachedTo == 0 || attachedTo == kSplitHead ? id : attachedTo;
        };
        QHash<qint64, QDateTime> paidOn;
        for (const TickedRow& row : rows)
            if (row.typed.date && !paidOn.contains(itemOfRow(row.id))) paidOn.insert(itemOfRow(row.id), *row.typed.date);
        for (int pass = 0; pass < 2; ++pass)
            for (const TickedRow& row : rows) {
                const qint64 item = itemOfRow(row.id);
                if (paidOn.contains(item) || (pass == 0 && row.id != item)) continue;
                QDateTime date;
                if (!ModDataDoers::parsedateb(row.listed.day, date, false)) date = Clock::now();
                paidOn.insert(item, date);
            }

        // Rests of one split (or of one bill) become one item of their own.
        QVector<std::pair<qint64, QVector<PartPayments::Rest>>> restsBySplit;
        for (const TickedRow& row : rows) {
            if (written.contains(row.id)) continue;
            const db::Row& bill = bills[row.id];
            const qint64 from = bill.value(QStringLiteral("AccountFrom")).toLongLong();
            const qint64 to = bill.value(QStringLiteral("AccountTo")).toLongLong();
            const bool replaceFrom = to == row.otherID;
            const qint64 replaced = replaceFrom ? from : to;
            const qint64 kept = replaceFrom ? to : from;
            // A row already on the paying account would become a move from
            // an account to itself.
            if (kept == payingAccount) continue;
            const bool aparOnTo = !replaceFrom;
            const double billed = bill.value(QStringLiteral("Amount")).toDouble();
            const double paid = shownAmount(type, aparOnTo, payAmount(row));
            const double rest = restOwed(billed, paid);
            if (rest != 0) {
                // Written while the row still holds the bill as entered.
                const qint64 attachedTo = bill.value(QStringLiteral("TransactionAttachedTo")).toLongLong();
                const qint64 split = attachedTo == kSplitHead ? row.id : attachedTo;
                const QDateTime due = DateHelper::fromSqlText(bill.value(QStringLiteral("DateCreated")).toString());
                // The bill's currency and rate, or, for a bill that kept no
                // rate, today's where rates are kept per item.
                const double billRate = bill.value(QStringLiteral("ExchangeRate")).toDouble();
                const ItemCurrency in = itemCurrency(bill.value(QStringLiteral("Currency")).toString(), billRate);
                db.execute(QStringLiteral(
                               "INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, "
                               "Payee, DateCreated, Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo, "
                               "PaymentMethod, ExtraNotes, ImageData, ID) SELECT 0, ?, AccountFrom, AccountTo, "
                               "Payee, DateCreated, ?, ?, ?, 0, CheckNumber, Memo, PaymentMethod, ExtraNotes, "
                               "ImageData, ? FROM Transactions WHERE ID = ?"),
                           {due.isValid() ? QVariant(ModYearSplit::GetFiscalYearForDate(due))
                                          : bill.value(QStringLiteral("FiscalYear")),
                            rest, LedgerMoney::entryRate(in.currency, billRate), in.currency,
                            RecordIds::Next(db, RecordIds::Table::Transactions), row.id});
                const PartPayments::Rest made{db.lastInsertRowId(), row.id};
                restIDs << made.id;
                // A split's rests are one item, made once all are written.
                const auto group = std::find_if(restsBySplit.begin(), restsBySplit.end(),
                                                [split](const auto& g) { return g.first == split; });
                if (split != 0 && group == restsBySplit.end())
                    restsBySplit.append({split, {made}});
                else if (split != 0)
                    group->second << made;
            }
            const QDateTime date = paidOn.value(itemOfRow(row.id));
            // The paying account takes the place of the payable or
            // receivable one; the Num and Memo typed elsewhere since the
            // list was read stay unless the user set them here, and a
            // payment method stored with the item stays unless one is given.
            db.execute(QStringLiteral("UPDATE Transactions SET "
                                      "AccountFrom = CASE WHEN ?1 THEN ?2 ELSE AccountFrom END, "
                                      "AccountTo = CASE WHEN ?1 THEN AccountTo ELSE ?2 END, Amount = ?3, "
                                      "DateCreated = ?4, FiscalYear = ?5, "
                                      "CheckNumber = CASE WHEN ?6 THEN ?7 ELSE CheckNumber END, "
                                      "Memo = CASE WHEN ?8 THEN ?9 ELSE Memo END, "
                                      "PaymentMethod = CASE WHEN ?10 THEN ?11 ELSE PaymentMethod END WHERE ID = ?12"),
                       {replaceFrom, payingAccount, paid, DateHelper::toSqlText(date),
                        ModYearSplit::GetFiscalYearForDate(date), row.typed.num.has_value(),
                        row.typed.num.value_or(0), row.typed.memo.has_value(), row.typed.memo.value_or(QString()),
                        !paymentMethod.isEmpty(), paymentMethod, row.id});
            LedgerAction::AddOnce(accounts, replaced);
            LedgerAction::AddOnce(accounts, kept);
            LedgerAction::AddOnce(accounts, payingAccount);
            written << row.id;
        }
        for (const auto& [split, rests] : restsBySplit) PartPayments::GroupRests(db, split, rests);
        // Every other line of a split paid moves to the payment's date with
        // it: a line left on its old date would hold money in an account on
        // a day the register shows none there.
        QSet<qint64> splitsDated;
        for (const qint64 id : std::as_const(written)) {
            const qint64 split = itemOfRow(id);
            if (split == id && bills[id].value(QStringLiteral("TransactionAttachedTo")).toLongLong() != kSplitHead)
                continue;
            if (splitsDated.contains(split)) continue;
            splitsDated.insert(split);
            const QDateTime date = paidOn.value(split);
            for (const db::Row& line :
                 db.query(QStringLiteral("SELECT ID, AccountFrom, AccountTo FROM Transactions WHERE (ID = ?1 OR "
                                         "TransactionAttachedTo = ?1) AND DateCreated IS NOT ?2"),
                          {split, DateHelper::toSqlText(date)})) {
                LedgerAction::AddOnce(accounts, line.value(QStringLiteral("AccountFrom")).toLongLong());
                LedgerAction::AddOnce(accounts, line.value(QStringLiteral("AccountTo")).toLongLong());
                movedLines << line.value(QStringLiteral("ID")).toLongLong();
            }
            db.execute(QStringLiteral("UPDATE Transactions SET DateCreated = ?2, FiscalYear = ?3 WHERE ID = ?1 OR "
                                      "TransactionAttachedTo = ?1"),
                       {split, DateHelper::toSqlText(date), ModYearSplit::GetFiscalYearForDate(date)});
        }
        // Whatever was ticked and whenever, a split paid holds no line still
        // owed: deleting that line would undo the payment with it.
        QHash<qint64, bool> holdsOwed;
        for (const qint64 id : written) {
            const qint64 attachedTo = bills[id].value(QStringLiteral("TransactionAttachedTo")).toLongLong();
            if (attachedTo == 0) continue;
            const qint64 split = attachedTo == kSplitHead ? id : attachedTo;
            auto found = holdsOwed.find(split);
            if (found == holdsOwed.end()) {
                const QVariant owedLine = db.scalar(
                    QStringLiteral("SELECT 1 FROM (SELECT AccountFrom, AccountTo FROM Transactions WHERE ID = ?1 "
                                   "UNION ALL SELECT AccountFrom, AccountTo FROM Transactions WHERE "
                                   "TransactionAttachedTo = ?1) t JOIN Dorivori d ON d.ID IN (t.AccountFrom, "
                                   "t.AccountTo) WHERE d.Type = ?2 LIMIT 1"),
                    {split, type});
                found = holdsOwed.insert(split, owedLine.isValid() && !owedLine.isNull());
                if (*found) stillOwedIn.insert(split, {});
            }
            if (*found) stillOwedIn[split] << id;
        }
        if (!stillOwedIn.isEmpty()) return false;
        owed.add(accounts, ModYearSplit::EveryYear);
        return true;
    });
    if (!committed) {
        if (!refusedAmounts.isEmpty()) {
            refusedAmounts << lookup("Nothing was saved.");
            Ui::refuse(refusedAmounts.join(QStringLiteral("\r\r")));
        } else if (!changes.told.isEmpty() || !stillOwedIn.isEmpty()) {
            QStringList told = changes.told;
            result.changed = changes.changed;
            result.amountsDropped = changes.amountsDropped;
            result.untickedGroups = changes.untickedGroups;
            for (const QVector<qint64>& ids : std::as_const(stillOwedIn)) {
                const auto first = std::find_if(rows.begin(), rows.end(),
                                                [&ids](const TickedRow& r) { return r.id == ids.first(); });
                told << PaymentChanges::itemWord(type) + QLatin1Char('"') + first->listed.text + QLatin1Char('"') +
                            lookup(" is a line of a split that holds a line still owed and not ticked with it; paid, "
                                   "that line would stay owed inside the payment.");
                result.changed << ids;
            }
            told << (changes.onlyDeleted && stillOwedIn.isEmpty()
                         ? lookup("Nothing was saved. The list no longer shows what was deleted: check it, then "
                                  "click OK again.")
                     : changes.untickedGroups.isEmpty()
                         ? lookup("Nothing was saved. The list now shows each changed item as it is, still ticked: "
                                  "check it, then click OK again.")
                         : lookup("Nothing was saved. The list now shows each changed item as it is: check it, then "
                                  "click OK again."));
            Ui::service().message(told.join(QStringLiteral("\r\r")));
        } else {
            NamedRecords::tell(named, NamedRecords::nothingSaved());
        }
        return result;
    }
    for (qint64 id : written)
        Globals::BroadCastTransaction(id);
    for (qint64 id : restIDs) Globals::BroadCastTransaction(id);
    for (qint64 id : movedLines)
        if (!written.contains(id)) Globals::BroadCastTransaction(id);
    result.ok = true;
    result.touched = accounts;
    return result;
}

}  // namespace PayBills
