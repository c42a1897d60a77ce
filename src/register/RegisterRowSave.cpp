#include "register/RegisterRowSave.h"

#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "format/NumberMask.h"
#include "data/AccountInfo.h"
#include "data/AccountPairing.h"
#include "data/AfterChange.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NamedRecords.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "register/RegisterEditRules.h"
#include "data/ModPrefs.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace RegisterRowSave {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

bool isPrompt(const QString& text, const char* prompt) {
    return text.isEmpty() || text.compare(tr(prompt), Qt::CaseInsensitive) == 0;
}

// The currency and rate a new row takes from the register's account. An
// account kept in no currency, in whichever form it says so ("none" from
// the account editor, or empty), gives the default currency, stored by its
// ID as every other writer stores it: a row stored as "none" would be read
// in whatever currency is the default later, not in the one it was typed in.
void currencyOf(qint64 account, QString& currency, std::optional<double>& rate) {
    AccountInfo info;
    info.AccountNumber = account;
    currency = info.GetMyCurrencyID();
    const QString fallback = ModCurrency::defaultcurrency();
    if (LedgerMoney::sameCurrency(currency, fallback)) {
        currency = fallback;
        rate = 1.0;
        return;
    }
    const QList<QStringList> table = ModCurrency::currencies();
    if (table.isEmpty())
        return;
    const int spot = ModCurrency::findcurrencyspot(currency);
    if (spot >= 0 && spot < ModCurrency::currencies().size())
        rate = ModDataDoers::FRMtodoublefromstdbl(ModCurrency::currencies().at(spot).value(3));
}

// The currency a stored row is written in after its edit: the register's
// account and the one chosen in the row are what it is between now.
QVariant editedCurrency(db::Database& db, const Row& row, const QString& was, const db::Row& stored) {
    return LedgerMoney::editedRowCurrency(db, was,
                                          {stored.value(QStringLiteral("AccountFrom")).toLongLong(),
                                           stored.value(QStringLiteral("AccountTo")).toLongLong()},
                                          {row.accountTag, row.account});
}

}  // namespace

QString currencyOfTypedRow(const Row& row, const QString& shown) {
    if (row.id == -1) {
        QString currency;
        std::optional<double> rate;
        currencyOf(row.account, currency, rate);
        return currency;
    }
    if (!OpenCompany::instance().hasOpenCompany())
        return shown;
    try {
        db::Database& db = OpenCompany::instance().db();
        const auto stored = db.query(QStringLiteral("SELECT AccountFrom, AccountTo FROM Transactions WHERE ID = ?"),
                                     {row.id});
        if (stored.empty())
            return shown;
        const QString edited = editedCurrency(db, row, shown, stored.front()).toString();
        return edited.isEmpty() ? shown : edited;
    } catch (const db::DatabaseError&) {
        return shown;  // the save reads it again and tells
    }
}

Outcome SaveRecord(Row& row, bool askConfirmation, bool restoreOnDecline, qint64 previousAccountFrom,
                   qint64 previousFiscalYear, const Register& list) {
    UiService& ui = Ui::service();
    const auto ended = [&] { return list.stillEditing && !list.stillEditing(); };
    using Presence = AccountInfo::Presence;
    const auto presence = [](qint64 account) {
        AccountInfo info;
        info.AccountNumber = account;
        return info.Exists();
    };
    // A row of a deleted account has nowhere to go: written, it would move
    // money out of an account no list shows, and a missing account passes
    // the pairing check as a bank account would. An account the file would
    // not let us read is no deleted one: the row stays typed.
    const auto accountLost = [&]() -> std::optional<Outcome> {
        switch (presence(row.account)) {
        case Presence::Present: return std::nullopt;
        case Presence::Unread: tellAccountUnread(Unread::Save); return Outcome::Failed;
        case Presence::Gone: break;
        }
        ui.message(tr("The account of this register no longer exists; it may have been deleted.") +
                   QStringLiteral("\r\r") + tr("The transaction typed in it was not saved."));
        return Outcome::AccountGone;
    };
    if (const std::optional<Outcome> lost = accountLost())
        return *lost;
    const auto refusedAt = [&list](int column) {
        if (list.refused)
            list.refused(column);
        return Outcome::Refused;
    };
    // An amount typed that does not read, or is too large, is refused before
    // anything is asked: saved, it would be 0 or another number.
    const QString amountField = tr("The amount");
    if (!Globals::TypedAmountTaken(row.column5, amountField))
        return refusedAt(5);
    if (!RegisterEditRules::oneAmountColumn(row.accountType) && !Globals::TypedAmountTaken(row.column7, amountField))
        return refusedAt(7);
    // An other account deleted since it was chosen is a name no account has
    // any more: the row asks about it as about any unknown name. One that
    // could not be read may well be there, and is never offered anew.
    if (row.accountTag > 0) {
        switch (presence(row.accountTag)) {
        case Presence::Present: break;
        case Presence::Gone: row.accountTag = 0; break;
        case Presence::Unread: tellAccountUnread(Unread::OtherAccountSave); return Outcome::Failed;
        }
    }

    // A name typed that the register's list lacks is looked for in the file
    // first: the list may be older than the name, or from a read that failed.
    // A name the file could not give is never offered anew.
    const auto onFile = [](NamedRecords::Kind kind, const QString& name, qint64& tag) {
        return NamedRecords::findTyped(kind, name, tag, NamedRecords::transactionNotSaved());
    };
    // 1. a payee typed that names no person
    if (row.payeeTag <= 0 && !isPrompt(row.payee, "Payee...")) {
        if (!onFile(NamedRecords::Kind::Person, row.payee, row.payeeTag))
            return Outcome::Failed;
        if (row.payeeTag > 0 && list.PutPersonInfoIn)
            list.PutPersonInfoIn(row.payeeTag);
    }
    if (row.payeeTag <= 0 && !isPrompt(row.payee, "Payee...")) {
        const int answer = ui.ask(tr("The Payee named ") + quoted(row.payee) + tr(" does not exist?"),
                                  tr("Would you like to set up this person now?"), {tr("Quick Add"), tr("Cancel")}, 0, 1);
        if (answer != 0)
            return ended() ? Outcome::Ended : refusedAt(3);
        const qint64 person = Globals::QuickAddPerson(row.payee);
        if (ended())
            return Outcome::Ended;
        if (person <= 0)
            return refusedAt(3);
        row.payeeTag = person;
        if (list.PutPersonInfoIn)
            list.PutPersonInfoIn(person);
    }
    // 2. no account chosen
    if (row.accountTag <= 0 && isPrompt(row.accountText, "Account...")) {
        Ui::refuse(tr("You must select an account for this transaction.") + QStringLiteral("\r\r") +
                   tr("A transaction must move money from from one account to another. Please select an account "
                      "for this transaction."));
        return refusedAt(4);
    }
    // 3. an account typed that names no account
    if (row.accountTag <= 0) {
        if (!onFile(NamedRecords::Kind::Account, row.accountText, row.accountTag))
            return Outcome::Failed;
        if (row.accountTag > 0 && list.PutAccountInfoIn)
            list.PutAccountInfoIn(row.accountTag);
    }
    if (row.accountTag <= 0) {
        const int answer = ui.ask(tr("The Account named ") + quoted(row.accountText) + tr(" does not exist?"),
                                  tr("Would you like to set up this account now?"), {tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0)
            return ended() ? Outcome::Ended : refusedAt(4);
        const qint64 account = Globals::CreateAccountNamed(row.accountText);
        if (ended())
            return Outcome::Ended;
        if (account <= 0)
            return refusedAt(4);
        row.accountTag = account;
        if (list.PutAccountInfoIn)
            list.PutAccountInfoIn(account);
    }
    // 4. the two account types must pair
    if (!Globals::CheckAccountToAccount(row.accountTag, row.account, -1)) {
        Ui::refuse(tr("These account types are not compatible!") + QStringLiteral("\r\r") +
                   tr("You cannot create a transaction between these two account types. Check the help "
                      "documentation for more information."));
        return refusedAt(4);
    }
    // 5. a check number the column does not take (below 0, or too large to
    // hold exactly), or one already used out of the paying account
    const LocaleNumber::WholeReading checkRead = Globals::ReadCheckNumber(row.num);
    if (!checkRead.ok()) {
        Globals::TellCheckNumberRefused(checkRead, row.num);
        return refusedAt(2);
    }
    const qint64 check = checkRead.value;
    if (check != 0) {
        const qint64 payer = RegisterEditRules::payingAccount(row.account, row.accountTag, row.column5, row.column7);
        if (payer != 0) {
            const bool confirmed = Globals::ConfirmCheckNumber(check, payer, row.id);
            if (ended())
                return Outcome::Ended;
            if (!confirmed)
                return refusedAt(2);
        }
    }
    // A date that does not read back would store a row no fiscal year shows.
    QDateTime parsed;
    if (!ModDataDoers::parsedateb(row.date, parsed, false)) {
        Ui::refuse(tr(ModDataDoers::UnreadableDateMessage));
        return refusedAt(1);
    }
    // 6. the confirmation the preferences ask for
    if (ModPrefs::ConfirmSavingChanges && askConfirmation) {
        const int answer = ui.ask(tr("Would you like to save the changes to this Transaction?"),
                                  tr("If you would like to always save changes to Transaction lists without "
                                     "confirmation, this notification can be turned off in the Preferences window."),
                                  {tr("Save"), tr("Don't Save"), tr("Cancel")}, 0, 2);
        if (ended())
            return Outcome::Ended;
        if (answer == 1) {
            if (restoreOnDecline && list.restoreRow)
                list.restoreRow();
            return Outcome::Declined;
        }
        // Cancel leaves the user in the cell they were typing, its text
        // selected, whatever road asked (Return, a click on another row or
        // another list): the correction typed next replaces it.
        if (answer != 0)
            return refusedAt(row.typedColumn);
    }
    if (ended())
        return Outcome::Ended;
    if (const std::optional<Outcome> lost = accountLost())
        return *lost;
    if (list.writing)
        list.writing();
    // 7. the write
    return DoActualSave(row, previousAccountFrom, previousFiscalYear, list.stored);
}

void tellAccountUnread(Unread what) {
    const QString text =
        tr(what == Unread::OtherAccountSave
               ? "The account chosen for this transaction could not be read from the company file."
               : "The account of this register could not be read from the company file.") +
        QStringLiteral("\r\r") +
        tr(what == Unread::Reload ? "The register was not reloaded; what is typed in it stays as typed."
                                  : "The transaction was not saved; it stays as typed.");
    const QString explanation = OpenCompany::instance().DatabaseErrorText();
    // A reload may be one of many (a refresh of every window): its message
    // waits until that is done, as the register's other reload messages do.
    if (what == Unread::Reload)
        Ui::tellLater(text, explanation);
    else
        Ui::service().message(text, explanation);
}

Outcome DoActualSave(const Row& row, qint64 previousAccountFrom, qint64 previousFiscalYear,
                     const std::function<void(qint64 id)>& stored) {
    qint64 fiscalYear = 0;
    switch (Write(row, fiscalYear, previousAccountFrom, previousFiscalYear, stored)) {
    case WriteResult::Failed: return Outcome::Failed;
    case WriteResult::Gone:
        Ui::service().message(
            tr("This transaction no longer exists; it may have been deleted in another window.") +
            QStringLiteral("\r\r") + tr("Nothing was saved."));
        return Outcome::Failed;
    case WriteResult::Written: break;
    }
    return Outcome::Written;
}

QVector<BalanceCall> balanceCalls(qint64 previousAccountFrom, qint64 account, qint64 otherAccount,
                                  qint64 previousFiscalYear, qint64 newFiscalYear) {
    const qint64 year =
        previousFiscalYear != 0 && newFiscalYear != previousFiscalYear ? ModYearSplit::EveryYear : newFiscalYear;
    QVector<BalanceCall> calls;
    if (previousAccountFrom > 0 && previousAccountFrom != otherAccount)
        calls.append({previousAccountFrom, year, true});
    calls.append({account, year, true});
    calls.append({otherAccount, year, false});
    return calls;
}

WriteResult Write(const Row& row, qint64& fiscalYear, qint64 previousAccountFrom, qint64 previousFiscalYear,
                  const std::function<void(qint64 id)>& stored) {
    QDateTime date;
    if (!ModDataDoers::parsedateb(row.date, date, false))
        return WriteResult::Failed;
    fiscalYear = ModYearSplit::GetFiscalYearForDate(date);
    const qint64 check = Globals::ReadCheckNumber(row.num).value;
    const double amount = RegisterEditRules::amountToSave(row.accountType, row.column5, row.column7);
    const qint64 payee = std::max<qint64>(row.payeeTag, 0);
    bool gone = false;
    bool split = false;
    NamedRecords::Answer named;
    const bool written = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        // What the row names is looked for again where it is written: the
        // questions on the way leave time for a deletion elsewhere.
        named = NamedRecords::inFile(db, {{NamedRecords::Kind::Account, row.accountTag, row.accountText},
                                          {NamedRecords::Kind::Person, payee, row.payee}});
        if (!named.present())
            return false;
        for (const BalanceCall& call :
             balanceCalls(previousAccountFrom, row.account, row.accountTag, previousFiscalYear, fiscalYear))
            owed.add(call.account, call.fiscalYear);
        if (row.id == -1) {
            QString currency;
            std::optional<double> rate;
            currencyOf(row.account, currency, rate);
            const qint64 id = RecordIds::Next(db, RecordIds::Table::Transactions);
            QVariantList values{row.account, row.accountTag, payee, check, amount, currency, date, fiscalYear, id};
            QString sql = QStringLiteral(
                "INSERT INTO Transactions (AccountFrom, AccountTo, Payee, CheckNumber, Amount, Currency, DateCreated, "
                "FiscalYear, ID");
            if (rate) {
                sql += QStringLiteral(", ExchangeRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                values << *rate;
            } else {
                sql += QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            }
            db.execute(sql, values);
            if (stored)
                stored(id);
            return true;
        }
        if (!db.scalar(QStringLiteral("SELECT ID FROM Transactions WHERE ID = ?"), {row.id}).isValid()) {
            gone = true;
            return false;
        }
        // A register row stands for a split summed; written as one row it
        // would take the total into one part. Splits are written whole, by
        // their editor, whatever brought a change to the row.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ID = ? AND (TransactionAttachedTo > 0 OR "
                                     "(TransactionAttachedTo = -2 AND EXISTS (SELECT 1 FROM Transactions "
                                     "WHERE TransactionAttachedTo = ?)))"),
                      {row.id, row.id})
                .toInt() > 0) {
            split = true;
            return false;
        }
        // The amount is in the currency the row shows, and the row keeps it
        // and its rate unless the edit moved it away from every account
        // kept in that currency (LedgerMoney::editedRowCurrency).
        const db::Row stored =
            db.query(QStringLiteral("SELECT AccountFrom, AccountTo, Currency, ExchangeRate FROM Transactions "
                                    "WHERE ID = ?"),
                     {row.id})
                .front();
        QVariant currency = stored.value(QStringLiteral("Currency"));
        QVariant rate = stored.value(QStringLiteral("ExchangeRate"));
        const QVariant edited = editedCurrency(db, row, currency.toString(), stored);
        if (!LedgerMoney::sameCurrency(edited.toString(), currency.toString())) {
            currency = edited;
            rate = LedgerMoney::entryRate(edited);
        }
        db.execute(QStringLiteral("UPDATE Transactions SET AccountFrom = ?, AccountTo = ?, Payee = ?, CheckNumber = ?, "
                                  "Amount = ?, DateCreated = ?, FiscalYear = ?, Reconciled = ?, Currency = ?, "
                                  "ExchangeRate = ? WHERE ID = ?"),
                   {row.account, row.accountTag, payee, check, amount, date, fiscalYear, row.reconciled, currency,
                    rate, row.id});
        return true;
    });
    if (written)
        return WriteResult::Written;
    if (split) {
        Ui::service().message(RegisterEditRules::splitRowWord());
        return WriteResult::Failed;
    }
    NamedRecords::tell(named, NamedRecords::transactionNotSaved());
    return gone ? WriteResult::Gone : WriteResult::Failed;
}

}  // namespace RegisterRowSave
