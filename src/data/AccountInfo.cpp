/*
 * Answers questions about one account from its Dorivori row, and copies an association down to the
 * accounts attached to it. The getters read with a one-row query bound to AccountNumber, and the
 * row is read again on the next call because nothing is kept. Column widths and headings take a
 * longer path: the stored type number is read first, a table turns it into a layout with two
 * heading keys, and the chosen key is then localized.
 */
#include "data/AccountInfo.h"

#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/LedgerAction.h"
#include "data/RecordQuery.h"

namespace {

// One entry per register column, counted from 0. The two lists differ in columns 6, 7 and 9, which
// the one-amount layout sets to 0.
const QString kWideColumns = QStringLiteral("0,80,50,*,*,80,28,80,40,100");
const QString kOneAmountColumn = QStringLiteral("0,80,50,*,*,80,0,0,40,0");

// The names are localization keys, not display text. They number the columns from 0, so fiveName
// and sevenName belong to the sixth and eighth widths.
struct TypeColumns {
    QString widths;
    const char* fiveName;
    const char* sevenName;
};

// Type 2 (CreditCard), for example, gives the wide layout with "Charge" and "Payment". A type with
// the one-amount layout has an empty sevenName, matching the 0 width of that column.
TypeColumns columnsForType(int type) {
    using AccountTypes::code;
    switch (type) {
        case code(AccountType::Bank):
        case code(AccountType::Cash):
            return {kWideColumns, "Payment", "Deposit"};
        case code(AccountType::CreditCard):
            return {kWideColumns, "Charge", "Payment"};
        case code(AccountType::Income):
            return {kOneAmountColumn, "Income", ""};
        case code(AccountType::Expense):
            return {kOneAmountColumn, "Expense", ""};
        case code(AccountType::DorivoriReceivable):
            return {kOneAmountColumn, "You're Owed", ""};
        case code(AccountType::DorivoriPayable):
            return {kOneAmountColumn, "You Owe", ""};
        case code(AccountType::Asset):
        case code(AccountType::Liability):
        case code(AccountType::Equity):
            return {kWideColumns, "Decrease", "Increase"};
        // A number outside the ten known types gives empty widths and headings rather than some
        // other type's layout.
        default:
            return {QString(), "", ""};
    }
}

QString heading(const char* text) {
    const QString literal = QString::fromLatin1(text);
    // An empty key is returned as it is, so the localization lookup is only asked for real keys.
    return literal.isEmpty() ? literal : localizations::getlocalstring(literal);
}

// Reads one text column of the account's row; "" when the query is refused.
QString readText(const QString& sql, qint64 id) {
    // Stays empty when the query is refused, because the reader that fills it does not get a row.
    QString value;
    RecordQuery::firstRow(sql, {id}, [&](const db::Statement& st) { value = st.textValue(0); });
    return value;
}

// The account's type; false when the query is refused.
bool readType(qint64 id, int& type) {
    // Cleared before the query, so a refusal leaves 0. That is also the code of Bank, which is why
    // callers that must tell the two apart check the returned bool.
    type = 0;
    return RecordQuery::firstRow(QStringLiteral("SELECT Type FROM Dorivori WHERE ID = ?"), {id},
                                 [&](const db::Statement& st) { type = int(st.intValue(0)); });
}

}  // namespace

AccountInfo::Presence AccountInfo::Exists() const {
    // A missing row reads as empty columns: the count tells it apart.
    qint64 count = 0;
    // COUNT(*) yields a row even when no account matches, so a refused query is the one case that
    // ends as Unread.
    if (!RecordQuery::firstRow(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE ID = ?"), {AccountNumber},
                               [&](const db::Statement& st) { count = st.intValue(0); }))
        return Presence::Unread;
    return count > 0 ? Presence::Present : Presence::Gone;
}

QString AccountInfo::GetAssociation() const {
    return readText(QStringLiteral("SELECT Association FROM Dorivori WHERE ID = ?"), AccountNumber);
}

void AccountInfo::UpdateNestedAssociations(const QString& association) const {
    // Wraps the overload below in an action of its own. A caller already inside an action uses
    // that overload directly, so that the copy is committed or undone with its other writes.
    LedgerAction::Run([&](db::Database& db) {
        UpdateNestedAssociations(db, association);
        return true;
    });
}

void AccountInfo::UpdateNestedAssociations(db::Database& db, const QString& association) const {
    // Matches one level only: accounts attached to a sub-account keep the association they have.
    db.execute(QStringLiteral("UPDATE Dorivori SET Association = ? WHERE AccountAttachedTo = ?"),
               {association, AccountNumber});
}

QString AccountInfo::GetColumnWidths() const {
    int type = 0;
    // Without this check a refused query would give the layout of type 0, a bank account.
    if (!readType(AccountNumber, type)) return {};
    return columnsForType(type).widths;
}

QString AccountInfo::GetMyName() const {
    return readText(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), AccountNumber);
}

int AccountInfo::GetMyType() const {
    int type = 0;
    // The result is ignored on purpose of the int return: a refused query gives 0, the same value
    // as a bank account.
    readType(AccountNumber, type);
    return type;
}

QString AccountInfo::GetColumnFiveName() const {
    int type = 0;
    if (!readType(AccountNumber, type)) return {};
    return heading(columnsForType(type).fiveName);
}

int AccountInfo::GetMyAccountType() const {
    // GetMyType already turns a refused query into 0; the catch adds the exceptions it lets
    // through, which are logged and also give 0.
    try {
        return GetMyType();
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "AccountInfo::GetMyAccountType", e);
        return 0;
    }
}

QString AccountInfo::GetColumnSevenName() const {
    int type = 0;
    if (!readType(AccountNumber, type)) return {};
    return heading(columnsForType(type).sevenName);
}

QString AccountInfo::GetMyCurrencyID() const {
    return readText(QStringLiteral("SELECT Currency FROM Dorivori WHERE ID = ?"), AccountNumber);
}

QDateTime AccountInfo::GetStartDate() const {
    try {
        QString stored;
        // Trimmed because the exact formats below would reject surrounding spaces.
        if (!RecordQuery::firstRow(QStringLiteral("SELECT StartDate FROM Dorivori WHERE ID = ?"), {AccountNumber},
                                   [&](const db::Statement& st) { stored = st.textValue(0).trimmed(); }))
            return {};
        QDateTime date = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Text without a time fails the first format and is read as midnight: "2024-03-05" becomes
        // 2024-03-05 00:00:00.
        if (!date.isValid()) date = QDateTime(QDate::fromString(stored, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        // Text that fits neither format, including an empty column, gives a null date.
        return date.isValid() ? date : QDateTime();
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "AccountInfo::GetStartDate", e);
        return {};
    }
}

namespace Globals {

QString GetAccountName(qint64 id) {
    return readText(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), id);
}

}  // namespace Globals
