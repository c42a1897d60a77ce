/*
 * Loads, checks and saves account rows of the Dorivori table, and supplies the parent and currency
 * choices, picker prompts and help texts that go with editing them. A save first checks the typed
 * entries, then writes the row inside one LedgerAction, and after the commit recomputes the
 * balances if something they rest on has changed. The opening date and balance travel as an
 * Opening, which also says whether the account's type shows them at all; both the change test and
 * the SQL depend on that. Reads that only fill choices swallow database errors and offer less,
 * while load() reports them.
 */
#include "editors/AccountEditing.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/AccountType.h"
#include "data/CheckNumbers.h"
#include "data/LedgerAction.h"
#include "data/NamedRecords.h"
#include "data/ModYearSplit.h"
#include "data/NameLookups.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <QStringList>

namespace AccountEditing {

namespace {

using localizations::getlocalstring;

// Serves only the choice of default totals: types 3 and 4 get kIncomeExpenseTotals, any other
// number kBalanceTotals. layoutForType asks AccountTypes instead, so a change to the type numbers
// concerns both.
bool isIncomeOrExpense(qint64 type) { return type == 3 || type == 4; }

// The opening date a text gives, or an invalid one when it is no date.
QDateTime openingDate(const QString& text) {
    QDateTime date;
    if (!ModDataDoers::parsedateb(text, date, false))
        return {};
    return date;
}

// What the opening fields give the row. A type that does not show them has
// them neither read nor written: the stored values stay as they are, count
// for nothing, and come back when the type is switched back.
struct Opening {
    // When false, an insert stores NULL as the balance and an update leaves StartingBalance out of
    // its SQL, so the 0 in `balance` is never written.
    bool shown = false;
    QDateTime start;  // invalid: none typed (an update keeps the stored one)
    double balance = 0;
};

// The opening date and balance the window shows for the type read, or the
// user told which one is refused and what it takes: a typed value that
// decides the account's figures is never dropped or stored as another. An
// empty date is none.
std::optional<Opening> openingFieldsRead(const Entries& e, RefusedEntry& refused) {
    // Dereferences e.type, so save() must have turned down entries without a type before calling
    // this. Hidden fields give a default Opening, not nullopt, because nullopt means refused and
    // ends the save.
    if (!layoutForType(int(*e.type)).openingFields)
        return Opening{};
    UiService& ui = Ui::service();
    const QDateTime start = openingDate(e.openingDate);
    // Blank text, spaces included, passes with an invalid start, which stands for no date. Only
    // text that has content and does not parse is refused.
    if (!e.openingDate.trimmed().isEmpty() && !start.isValid()) {
        Ui::refuse(getlocalstring(QStringLiteral("The opening date \"%1\" cannot be read as a date."))
                       .arg(e.openingDate.trimmed()),
                   getlocalstring(QStringLiteral("The opening date takes a date such as %1."))
                       .arg(DateHelper::shortDateText(Clock::today())));
        refused = RefusedEntry::OpeningDate;
        return std::nullopt;
    }
    if (!Globals::TypedAmountTaken(e.openingBalance, getlocalstring(QStringLiteral("The opening balance")))) {
        refused = RefusedEntry::OpeningBalance;
        return std::nullopt;
    }
    // The amount is read only after TypedAmountTaken has accepted the text, so its value is taken
    // here with no further test.
    return Opening{true, start, LocaleNumber::readBounded(e.openingBalance, LocaleNumber::kLargestAmount).value};
}

// An invalid date becomes a null QVariant, so a new account with no date typed gets no StartDate.
QVariant sqlDate(const QDateTime& date) {
    return date.isValid() ? QVariant(DateHelper::toSqlText(date)) : QVariant();
}

// The columns both writes set from the entries, in the order of the
// statements below.
QVariantList sharedValues(const Entries& e) {
    // Ten values bound by position, from Type to Currency. A column added here needs the same
    // place in both the INSERT and the UPDATE, before the values each of them appends.
    return {*e.type, e.name, e.association, e.parent, e.description, e.notes,
            e.bankNo, int(e.taxable), int(e.taxAccount), e.currency};
}

qint64 insertAccount(db::Database& db, const Entries& e, const Opening& opening) {
    QVariantList values = sharedValues(e);
    // Four more values follow the ten shared ones. Inactive is a literal 0 in the SQL and takes no
    // value, so the ID, though the fifteenth column, is the fourteenth value bound.
    values << (opening.shown ? QVariant(opening.balance) : QVariant()) << sqlDate(opening.start)
           << defaultTotalsFields(int(*e.type)) << RecordIds::Next(db, RecordIds::Table::Accounts);
    db.execute(QStringLiteral("INSERT INTO Dorivori (Type, Name, Association, AccountAttachedTo, Description, Notes, "
                              "BankNo, Taxable, TaxAccount, Currency, StartingBalance, StartDate, TotalsFields, "
                              "Inactive, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
               values);
    // save() uses this row id as the account's ID, both for the figures it owes and for the
    // recalculation.
    return db.lastInsertRowId();
}

// What the stored row held before the update; the balance caches follow
// the opening date, the opening balance, the type and the currency (the
// stored figures are in the account's currency).
struct Stored {
    QDateTime start;
    double balance = 0;
    qint64 type = -1;
    qint64 parent = -1;
    QString currency;
};

// Gives false only when no row has this ID; a database error leaves as an exception. It has to run
// before updateAccount, which overwrites the values being compared.
bool readStored(db::Database& db, qint64 id, Stored& out) {
    auto st = db.prepare(
        QStringLiteral("SELECT StartDate, StartingBalance, Type, AccountAttachedTo, Currency FROM Dorivori WHERE ID = ?"));
    st.bindInt(1, id);
    if (!st.step())
        return false;
    // A NULL date leaves `start` invalid, which balanceInputsChanged takes as no date stored.
    if (!st.isNull(0))
        out.start = DateHelper::fromSqlText(st.textValue(0));
    // NULL counts as 0, so typing 0 for an account that has no stored balance is no change.
    out.balance = st.isNull(1) ? 0.0 : st.doubleValue(1);
    out.type = st.intValue(2);
    // NULL becomes -1, the value that marks an account without a parent, so it compares equal to
    // an entry that has none either.
    out.parent = st.isNull(3) ? -1 : st.textValue(3).toLongLong();
    out.currency = st.textValue(4);
    return true;
}

// Decides whether the cached balances are stale after an update. Name, notes, parent and the other
// entries are left out on purpose of the test: changing them alone causes no recalculation.
bool balanceInputsChanged(const Stored& stored, const Entries& e, const Opening& opening) {
    if (opening.shown && opening.balance != stored.balance)
        return true;
    // A blank date is no change, because the update then keeps the stored one. A typed date counts
    // when none was stored or when it falls on another day.
    if (opening.start.isValid() &&
        (!stored.start.isValid() || !ModDataDoers::IsSameDayAs(stored.start, opening.start)))
        return true;
    // The comparison is case-sensitive, so going from "usd" to "USD" counts as a change and costs
    // a recalculation.
    if (stored.currency != e.currency)
        return true;
    // A type that shows the opening fields counts the opening balance, one
    // that does not counts none.
    return stored.type != *e.type;
}

// The SQL text and the value list grow in step: each optional clause adds its placeholder and its
// value together, and the ID comes last for the WHERE. With the opening fields shown and no date
// typed, that makes twelve values: the ten shared, the balance and the ID. TotalsFields is not set
// here, so a change of type keeps the stored ones.
void updateAccount(db::Database& db, qint64 id, const Entries& e, const Opening& opening) {
    QVariantList values = sharedValues(e);
    QString sql = QStringLiteral("UPDATE Dorivori SET Type = ?, Name = ?, Association = ?, AccountAttachedTo = ?, "
                                 "Description = ?, Notes = ?, BankNo = ?, Taxable = ?, TaxAccount = ?, Currency = ?");
    if (opening.shown) {
        sql += QStringLiteral(", StartingBalance = ?");
        values << opening.balance;
    }
    // No date typed leaves the stored opening date alone.
    if (opening.start.isValid()) {
        sql += QStringLiteral(", StartDate = ?");
        values << sqlDate(opening.start);
    }
    sql += QStringLiteral(" WHERE ID = ?");
    values << id;
    db.execute(sql, values);
}

// Works from a new AccountInfo that carries nothing but the number. save() calls it once
// LedgerAction::Run has returned and committed, which is the recomputation promised there by
// recomputedByCaller().
void recalculate(qint64 id) {
    AccountInfo account;
    account.AccountNumber = id;
    account.CalculateMyBalance(0, {}, {}, {}, false, QString(), ModYearSplit::EveryYear);
}

}  // namespace

QString defaultTotalsFields(int type) {
    return QString::fromLatin1(isIncomeOrExpense(type) ? kIncomeExpenseTotals : kBalanceTotals);
}

// The two flags fill TypeLayout by position, so reordering its members would swap their meaning
// without a compile error.
TypeLayout layoutForType(int typeRow) {
    return {AccountTypes::showsOpeningFields(typeRow), AccountTypes::isIncomeOrExpense(typeRow)};
}

// Offers only accounts of the same type that have no parent themselves (AccountAttachedTo = -1).
// `self` is skipped so that an account cannot be picked as its own parent.
QVector<Choice> parentChoices(int type, qint64 self) {
    QVector<Choice> out;
    try {
        auto st = OpenCompany::instance().db().prepare(
            QStringLiteral("SELECT ID, Name FROM Dorivori WHERE Type = ? AND AccountAttachedTo = -1 ORDER BY ID"));
        st.bindInt(1, type);
        while (st.step())
            if (st.intValue(0) != self)
                out.append({st.textValue(1), st.intValue(0)});
    } catch (const db::DatabaseError& e) {
        // "None" alone is offered.
        FailureLog::swallowed(lcData(), "AccountEditing::parentChoices", e);
        // Rows read before the failure are dropped too, so a partial list is not taken for the
        // whole one.
        out.clear();
    }
    return out;
}

// An ID without a row and a failed read both give nullopt; only the failed read reaches the
// FailureLog.
std::optional<Choice> accountChoice(qint64 id) {
    try {
        auto st = OpenCompany::instance().db().prepare(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, id);
        if (st.step())
            return Choice{st.textValue(0), id};
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "AccountEditing::accountChoice", e);
    }
    return std::nullopt;
}

QVector<CurrencyRow> currencyRows() {
    QVector<CurrencyRow> out;
    const QString defaultID = ModCurrency::defaultcurrency();
    const QList<QStringList> table = ModCurrency::currencies();
    for (int spot = 0; spot < table.size(); ++spot) {
        // value(0) gives an empty string for a row without columns, where indexing would be out of
        // bounds. Rows keep the order of the currency table, and the default is marked in its
        // label only.
        const QString id = table[spot].value(0);
        QString text = CurrencyTable::popupLabel(table, spot);
        if (id.compare(defaultID, Qt::CaseInsensitive) == 0)
            text += QLatin1Char(' ') + getlocalstring(QStringLiteral("DEFAULT"));
        out.append({text, id});
    }
    return out;
}

// Ignores case and gives -1 when nothing matches. The loop runs to the end, so the last match
// wins: for the ids "USD", "EUR", "usd", asking for "usd" gives 2.
int currencyMatch(const QVector<CurrencyRow>& rows, const QString& id) {
    int chosen = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id.compare(id, Qt::CaseInsensitive) == 0)
            chosen = i;
    return chosen;
}

LoadStatus load(qint64 accountID, Loaded& out) {
    // Cleared first, so nothing from an earlier account is left when the row is missing. After
    // Failed, some fields may already be filled; callers go by the status.
    out = Loaded{};
    db::Database& db = OpenCompany::instance().db();
    try {
        auto st = db.prepare(QStringLiteral("SELECT * FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, accountID);
        if (!st.step())
            return LoadStatus::Missing;
        out.name = st.textValue(QStringLiteral("Name"));
        out.type = st.intValue(QStringLiteral("Type"));
        out.association = st.textValue(QStringLiteral("Association"));
        // A table without this column loads as an account without a parent, -1.
        out.parent = st.columnIndex(QStringLiteral("AccountAttachedTo")) < 0
                         ? -1
                         : st.intValue(QStringLiteral("AccountAttachedTo"));
        out.description = st.textValue(QStringLiteral("Description"));
        out.notes = st.textValue(QStringLiteral("Notes"));
        out.bankNo = st.textValue(QStringLiteral("BankNo"));
        const QDateTime start = DateHelper::fromSqlText(st.textValue(QStringLiteral("StartDate")));
        // A missing or unreadable date leaves the text at its default instead of showing an
        // invalid date.
        if (start.isValid())
            out.openingDate = DateHelper::shortDateText(start.date());
        out.taxable = st.intValue(QStringLiteral("Taxable")) != 0;
        out.taxAccount = st.intValue(QStringLiteral("TaxAccount")) != 0;
        out.openingBalance = Formatters::formatmoney(
            ModDataDoers::cstb(st.doubleValue(QStringLiteral("StartingBalance")), false), false, false, QString());
        out.currency = st.textValue(QStringLiteral("Currency"));
        return LoadStatus::Loaded;
    } catch (const db::DatabaseError&) {
        OpenCompany::instance().DisplayDatabaseError(false);
        return LoadStatus::Failed;
    }
}

// An accountID of -1 inserts a new account; any other updates that row. Entries are checked before
// the LedgerAction starts, so a refusal writes nothing. `refused` names the field at fault where
// one is known, and `result` is set only at the end, to Saved or Failed; the other exits leave it
// at its default.
SaveOutcome save(qint64 accountID, const Entries& entries) {
    UiService& ui = Ui::service();
    SaveOutcome outcome;
    // The localized "Account..." counts as no name, whatever its case.
    if (entries.name.compare(getlocalstring(QStringLiteral("Account...")), Qt::CaseInsensitive) == 0 ||
        !entries.type) {
        ui.beep();
        // Without a type no field is named in the outcome, even if the name is the placeholder as
        // well.
        if (entries.type)
            outcome.refused = RefusedEntry::Name;
        return outcome;
    }
    const std::optional<Opening> opening = openingFieldsRead(entries, outcome.refused);
    if (!opening)
        return outcome;
    if (!Globals::CheckSaveAccount(entries.name, accountID, true)) {
        outcome.refused = RefusedEntry::Name;
        return outcome;
    }

    // Filled inside the action and read after it, to tell why nothing was committed and what has
    // to be recomputed. `found` starts true because only the update path looks for an existing
    // row.
    qint64 inserted = -1;
    bool changed = false;
    bool parentChanged = false;
    bool found = true;
    NamedRecords::Answer parent;
    const bool committed = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        // A parent deleted since the window listed it would leave the account
        // under nothing, shown in no list.
        parent = NamedRecords::inFile(db, {{NamedRecords::Kind::Account, entries.parent, entries.parentName}});
        if (!parent.present())
            return false;
        // The figures are recomputed here at once after the commit; until
        // then the account stays owed.
        owed.recomputedByCaller();
        // A new account is always owed its figures, as it has none yet.
        if (accountID == -1) {
            inserted = insertAccount(db, entries, *opening);
            owed.add(inserted, ModYearSplit::EveryYear);
            return true;
        }
        Stored stored;
        if (!readStored(db, accountID, stored)) {
            found = false;
            return false;
        }
        // Compared before updateAccount runs, while the old values are at hand. The debt is
        // recorded in the same action as the write that makes the figures stale.
        changed = balanceInputsChanged(stored, entries, *opening);
        if (changed)
            owed.add(accountID, ModYearSplit::EveryYear);
        parentChanged = stored.parent != entries.parent;
        updateAccount(db, accountID, entries, *opening);
        AccountInfo account;
        account.AccountNumber = accountID;
        // Runs inside the action with the same connection, so the nested accounts' associations
        // belong to the same commit as the row itself.
        account.UpdateNestedAssociations(db, entries.association);
        return true;
    });
    // The specific causes are tested before `committed`, since a false from the lambda also leaves
    // the action uncommitted. Testing `committed` first would report a vanished account or parent
    // as a failed save.
    if (!found) {
        // The account went away while its window was open: nothing to save.
        ui.beep();
        return outcome;
    }
    if (!parent.present()) {
        NamedRecords::tell(parent, NamedRecords::nothingSaved());
        return outcome;
    }
    if (!committed) {
        outcome.result = SaveResult::Failed;
        return outcome;
    }
    outcome.result = SaveResult::Saved;
    // Nothing was compared for a new account, so `changed` is set here to have its balances
    // computed below.
    if (accountID == -1) {
        outcome.newID = inserted;
        changed = true;
    }
    if (changed) {
        recalculate(accountID == -1 ? inserted : accountID);
        outcome.recalculated = true;
    }
    // Stays false for a new account although `changed` is true. For an existing one a new parent
    // is enough: moving it from -1 to 12 with all else equal gives registerChanged true and
    // recalculated false.
    outcome.registerChanged = accountID != -1 && (changed || parentChanged);
    return outcome;
}

// NOCASE folds ASCII letters only: "personal" also renames "Personal", while accented letters must
// match exactly. One statement changes all matching accounts together, and no figures are owed
// because balances do not depend on the association.
bool renameAssociation(const QString& oldName, const QString& newName) {
    return LedgerAction::Run([&](db::Database& db) {
        db.execute(QStringLiteral("UPDATE Dorivori SET Association = ? WHERE Association = ? COLLATE NOCASE"),
                   {newName, oldName});
        return true;
    });
}

// `name` is used only for mode -1, where it stands in quotes between two separately localized
// halves. A mode without a prompt gives nullopt, which the caller must tell from an empty text.
std::optional<QString> pickerPrompt(int modein, const QString& name) {
    switch (modein) {
    case -1:
        return getlocalstring(QStringLiteral("The Account named")) + QStringLiteral(" \"") + name +
               QStringLiteral("\" ") +
               getlocalstring(QStringLiteral("could not be found. Which Account would you like to use instead?"));
    case 1:
        return getlocalstring(QStringLiteral("Please select an Account From for this import."));
    case 2:
        return getlocalstring(QStringLiteral("Please select an Account To for this import."));
    case 3:
        return getlocalstring(QStringLiteral("Please select the default Account for this import."));
    default:
        return std::nullopt;
    }
}

namespace {

// Holds plain literals; title and text are localized only when helpFor is asked, so the table
// itself does not depend on the language in use.
struct HelpEntry {
    const char* control;
    const char* title;
    const char* text;
};

// The texts are lookup keys as they stand, spelling included.
const HelpEntry kHelp[] = {
    {"EDAccountName", "Account Name",
     "The name of the Account. This will be used to access the Account, and also as a reference when importing "
     "items."},
    {"POPAccountType", "Account Type",
     "The type of the Account determines several characteristics of the Account. Bank, Cash, and Credit Card "
     "Dorivori maintain a balance and can make transactions to and from any other account. Expense and income "
     "accounts do not have a balance, and are used to signify money coming into or going out of your company. "
     "Dorivori payable and receivable can be used if you have the option turned on in your company settings. More "
     "information is available in the help files."},
    {"CombAssociation", "Association",
     "Associations are used to sort your Dorivori. You can use different names such as \"Personal\" or "
     "\"Business.\" This feature also allows you to manage multiple companies or individualals separately yet "
     "simultaneously. If an association is entered, this Account will appear underneath the association in all "
     "Account lists."},
    {"POPSubAccountOf", "Sub-Account Of...",
     "The Account underneath which this Account will appear in lists. Transactions can be made between an Account "
     "and their Sub-Dorivori as long as they are compatible account types (Bank, Credit Card, Cash, etc). "
     "Sub-Dorivori must be the same type as their parent account."},
    {"EDDescription", "Description", "The description of this Account. This field is for personal use."},
    {"EDNotes", "Notes", "The notes of this Account. This field is for personal use."},
    {"EDBankNumber", "Bank / Account Number",
     "The Account number of this Account. This field is for personal use as well as use when printing some items "
     "throughout the program. If you'd like to print checks from this Account, enter your Routing number then your "
     "Account number, separated by a space."},
    {"CHtaxaccount", "Tax Account",
     "This Account can be used to track taxes associated with your Transactions on other Dorivori."},
    {"CHtaxable", "Show in \"Taxable\" Reports",
     "This Account will be included when generating reports for tax purposes."},
    {"EDOpeningDate", "Opening Date",
     "The opening date of this Account. This coincides with the opening balance, and is only used for Dorivori that "
     "maintain a balance."},
    {"EDOpeningBalance", "Opening Balance",
     "The opening balance of this Account. This coincides with the opening date, and is only used for Dorivori "
     "that maintain a balance."},
    {"PopCurrency", "Currency",
     "The currency of this Account. This is what balances will appear in and most new items will default to this "
     "currency."},
};

}  // namespace

// Control names must match exactly, case included, and the first entry that matches is used. An
// unknown control gives nullopt.
std::optional<Help> helpFor(const QString& control) {
    for (const HelpEntry& entry : kHelp)
        if (control == QLatin1String(entry.control))
            return Help{getlocalstring(QString::fromUtf8(entry.title)), getlocalstring(QString::fromUtf8(entry.text))};
    return std::nullopt;
}

// Lists the controls in table order. helpFor reads the same table, so each name given here has a
// help entry.
QStringList helpControls() {
    QStringList out;
    for (const HelpEntry& entry : kHelp)
        out << QString::fromLatin1(entry.control);
    return out;
}

}  // namespace AccountEditing
