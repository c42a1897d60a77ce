/*
 * Turns a filled-in bill form into one ledger row, and supplies the window texts for the two kinds
 * of bill. DoSave is the path from the window: it stops at the first check that fails, then packs
 * the form and the chosen rows into a Bill for ActuallySave. ActuallySave reads the typed date and
 * amount again, because the form carries them as text, and writes inside a single ledger action.
 * Open registers hear of the row only after that action has committed.
 */
#include "bills/BillEntry.h"

#include "base/Clock.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "bills/BillChecks.h"
#include "data/AfterChange.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/NamedRecords.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <optional>

namespace BillEntry {

namespace {
// The English text is itself the key, so rewording a literal below also changes which translation
// is asked for.
QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }
}  // namespace

// The braces fill TypeTexts by position: title, explanation, then the date, account and amount
// captions. All five are QStrings, so two swapped entries would still compile.
TypeTexts textsFor(int type) {
    if (type == Payable)
        return {lookup("New Payable Bill"),
                lookup("Payable Bills are transactions that will remain in your Dorivori Payable until you actually "
                       "pay the bill. Once this item is created it can be modified like any other transaction, or "
                       "\"paid\" using the Pay Bills window. When the item is \"paid,\" a bank/cash/credit Account "
                       "will become associated with the item in place of your Dorivori Payable account."),
                lookup("Date Due:"), lookup("To Account:"), lookup("Amount You Owe:")};
    if (type == Receivable)
        return {lookup("New Receivable Payment"),
                lookup("Receivable Payments are transactions that will remain in your Dorivori Receivable until you "
                       "actually receive the payment. Once this item is created it can be modified like any other "
                       "transaction, or \"received\" using the Receive Payments window. When the item is "
                       "\"received,\" a bank/cash/credit Account will become associated with the item in place of "
                       "your Dorivori Receivable account."),
                lookup("Date Expected:"), lookup("From Account:"), lookup("Amount You Are Owed:")};
    return {};
}

namespace {

// The typed amount, or nothing when it is refused (the user has been told).
std::optional<double> typedAmount(const QString& typed) {
    if (!Globals::TypedAmountTaken(typed, lookup("The amount")))
        return std::nullopt;
    // The value is taken without a look at the reading's status, which relies on the check above
    // having accepted the same text.
    return LocaleNumber::readBounded(typed, LocaleNumber::kLargestAmount).value;
}

}  // namespace

qint64 ActuallySave(const Bill& bill) {
    const Form& f = bill.form;
    // A date that cannot be read is refused: stored as today, the bill fell
    // due on a day the user never typed.
    QDateTime date;
    if (!ModDataDoers::parsedateb(f.date, date, false) || !date.isValid()) {
        Ui::refuse(lookup(ModDataDoers::UnreadableDateMessage));
        return 0;
    }
    const std::optional<double> typed = typedAmount(f.amount);
    if (!typed)
        return 0;
    const double amount = *typed;
    qint64 id = 0;
    // Declared outside the action so that the message after a rollback can still say which record
    // was not found.
    NamedRecords::Answer named;
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        // A bill is owed in its own account's currency unless one is chosen.
        const QVariant currency = f.currencySelected ? QVariant(f.currencyID)
                                                     : LedgerMoney::rowCurrency(db, bill.account, f.aparAccount);
        // The rate field's, else today's where rates are kept per item; 0
        // for none, as the field stores an empty rate.
        const QVariant rate = LedgerMoney::entryRate(currency, LedgerMoney::readMoneyText(f.rate));
        named = NamedRecords::inFile(db, {{NamedRecords::Kind::Account, bill.account, bill.accountName},
                                          {NamedRecords::Kind::Account, f.aparAccount, QString()},
                                          {NamedRecords::Kind::Person, bill.payee, bill.payeeName}});
        // Returning false here ends the action before the insert, so id stays 0.
        if (!named.present())
            return false;
        // The chosen account goes on the To side and the payable or receivable one on the From
        // side for both types; only the sign differs. 250 typed is stored as 250 for a payable and
        // -250 for a receivable, and PayBills::shownAmount turns the latter back into 250 for its
        // list. TransactionAttachedTo is 0 because the row belongs to no split.
        db.execute(QStringLiteral("INSERT INTO Transactions (DateCreated, FiscalYear, Amount, Currency, ExchangeRate, "
                                  "AccountTo, AccountFrom, Memo, Payee, TransactionAttachedTo, ID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                   {DateHelper::toSqlText(date), ModYearSplit::GetFiscalYearForDate(date),
                    f.type == Receivable ? -amount : amount,
                    currency, rate.isNull() ? QVariant(0.0) : rate, bill.account, f.aparAccount, f.memo, bill.payee,
                    RecordIds::Next(db, RecordIds::Table::Transactions)});
        id = db.lastInsertRowId();
        owed.add(bill.account, ModYearSplit::EveryYear);
        owed.add(f.aparAccount, ModYearSplit::EveryYear);
        return true;
    });
    if (!committed) {
        NamedRecords::tell(named, NamedRecords::nothingSaved());
        return 0;
    }
    Globals::BroadCastTransaction(id);
    return id;
}

bool DoSave(const Form& form, CheckedBox& account, CheckedBox& payee, const std::function<void()>& focusAmount,
            const std::function<void()>& focusDate) {
    QDateTime date;
    if (!ModDataDoers::parsedateb(form.date, date, false) || !date.isValid()) {
        Ui::refuse(lookup(ModDataDoers::UnreadableDateMessage));
        if (focusDate)
            focusDate();
        return false;
    }
    const std::optional<double> amount = typedAmount(form.amount);
    // A refused amount is an empty optional, which does not equal 0.0, so this message appears
    // only for a real zero; the refusal has already been told. The next test takes both cases
    // together to move the focus.
    if (amount == 0.0)
        Ui::refuse(lookup("Please enter an Amount."));
    if (amount.value_or(0) == 0) {
        if (focusAmount)
            focusAmount();
        return false;
    }
    if (!BillChecks::CheckNewBillAccount(account, form.aparAccount))
        return false;
    if (!BillChecks::CheckNewBillPayee(payee))
        return false;
    // The account's selected row is read without a guard, so this must stay below the account
    // check. The payee may be left out: with no row selected it keeps -1.
    Bill bill{form, account.rowTag(account.selectedRow()), -1, account.text(), payee.text()};
    if (payee.selectedRow() >= 0)
        bill.payee = payee.rowTag(payee.selectedRow());
    return ActuallySave(bill) != 0;
}

}  // namespace BillEntry
