#include "data/NameLookups.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/NamedRecords.h"
#include "data/RecordIds.h"

#include <QStringList>

#include <utility>

namespace {

Globals::AccountPromptPicker& promptPicker() {
    static Globals::AccountPromptPicker picker;
    return picker;
}

// The ID of the first row, or 0 when there is none or the query is refused.
qint64 firstId(db::Database& db, const QString& sql, const QString& name) {
    try {
        return db.scalar(sql, {name}).toLongLong();
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "Globals::FindAccountFromName", e);
        return 0;
    }
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

namespace Globals {

AccountPromptPicker setSelectAccountByNamePrompt(AccountPromptPicker picker) {
    std::swap(promptPicker(), picker);
    return picker;
}

qint64 SelectAccountByName(const QString& name, int modein) {
    if (promptPicker())
        return promptPicker()(name, modein);
    return -1;
}

qint64 FindAccountFromName(const QString& name, bool ask) {
    try {
        db::Database& db = OpenCompany::instance().db();
        // The name is bound, so a quote, "%" or "_" in it is just a character.
        if (const qint64 id = firstId(db, QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ? ORDER BY ID"), name))
            return id;
        if (const qint64 id =
                firstId(db, QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ? COLLATE NOCASE ORDER BY ID"), name))
            return id;
        if (!ask) return 0;
        return SelectAccountByName(name, -1);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::FindAccountFromName", e);
        return 0;
    }
}

QString SplitNameFromString(const QString& name, const QString& part) {
    QString first = name;
    QString last;
    const QStringList commaFields = name.split(QStringLiteral(", "));
    const QStringList spaceFields = name.split(QLatin1Char(' '));
    if (commaFields.size() == 2) {
        first = commaFields[0];
        last = commaFields[1];
    } else if (spaceFields.size() == 2) {
        first = spaceFields[0];
        last = spaceFields[1];
    }
    return sameText(part, QStringLiteral("first")) ? first : last;
}

qint64 FindPayeeFromName(const QString& name) {
    if (name.trimmed().isEmpty())
        return 0;
    try {
        PayeeFinder finder(OpenCompany::instance().db());
        return finder.find(name);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::FindPayeeFromName", e);
        return 0;
    }
}

namespace {

// First and last name together as one key; no name holds a line break.
QString bothKey(const QString& first, const QString& last) {
    return first.toCaseFolded() + QLatin1Char('\n') + last.toCaseFolded();
}

}  // namespace

void PayeeFinder::remember(qint64 id, const QString& first, const QString& last) {
    // The rows come in ID order: the first person a key meets keeps it.
    const auto keep = [id](QHash<QString, qint64>& keys, const QString& key) {
        if (!keys.contains(key))
            keys.insert(key, id);
    };
    keep(byFirst_, first.toCaseFolded());
    keep(byLast_, last.toCaseFolded());
    keep(byFull_, (first + QLatin1Char(' ') + last).toCaseFolded());
    keep(byBoth_, bothKey(first, last));
}

void PayeeFinder::load() {
    auto st = db_.prepare(QStringLiteral("SELECT ID, FirstName, LastName FROM People ORDER BY ID"));
    while (st.step())
        remember(st.intValue(0), st.textValue(1), st.textValue(2));
    loaded_ = true;
}

qint64 PayeeFinder::find(const QString& name) {
    // No name is no person: an empty name would otherwise match the first
    // person with an empty first or last name, or add a nameless one.
    if (name.trimmed().isEmpty())
        return 0;
    const QString key = name.toCaseFolded();
    if (const auto done = answered_.constFind(key); done != answered_.constEnd())
        return *done;
    try {
        if (!loaded_)
            load();
        const QString first = SplitNameFromString(name, QStringLiteral("first"));
        const QString last = SplitNameFromString(name, QStringLiteral("last"));
        // The person found is the first in ID order that any test matches.
        // The last test finds again a person this lookup inserted from a name
        // such as "A, B", so importing a name twice adds one person, not two.
        qint64 id = 0;
        for (const qint64 candidate : {byFirst_.value(key), byLast_.value(key), byFull_.value(key),
                                       byBoth_.value(bothKey(first, last))})
            if (candidate > 0 && (id == 0 || candidate < id))
                id = candidate;
        if (id == 0) {
            db_.execute(QStringLiteral("INSERT INTO People (Type, FirstName, LastName, ID) VALUES (?, ?, ?, ?)"),
                        {3, first, last, RecordIds::Next(db_, RecordIds::Table::People)});
            id = db_.lastInsertRowId();
            remember(id, first, last);
        }
        answered_.insert(key, id);
        return id;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::FindPayeeFromName", e);
        return 0;
    }
}

bool CheckSaveAccount(const QString& name, qint64 id, bool showMessage) {
    qint64 owner = 0;
    try {
        const QVariant found = OpenCompany::instance().db().scalar(
            QStringLiteral("SELECT ID, Name FROM Dorivori WHERE Name = ? ORDER BY ID"), {name});
        if (!found.isValid()) return true;
        owner = found.toLongLong();
    } catch (const db::DatabaseError& e) {
        // Names that could not be read are no answer that the name is free:
        // taken for one, a second account of the name would be made.
        if (!showMessage) throw;
        FailureLog::swallowed(lcData(), "Globals::CheckSaveAccount", e);
        NamedRecords::tellUnread(NamedRecords::Kind::Account, name, OpenCompany::instance().DatabaseErrorText(),
                                 NamedRecords::nothingSaved());
        return false;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "Globals::CheckSaveAccount", e);
        return true;
    }
    if (owner == id) return true;
    if (showMessage) {
        const QString cr = QStringLiteral("\r");
        Ui::refuse(
            localizations::getlocalstring(QStringLiteral("That name is already in use!")) + cr + cr +
            localizations::getlocalstring(QStringLiteral("Another Account in this file already has the name ")) +
            QLatin1Char('"') + name + QStringLiteral(".\"") +
            localizations::getlocalstring(QStringLiteral(" Please choose a different name for this Account.")));
    }
    return false;
}

bool checkAccountMatchTypeFilter(int type, const QString& filter) {
    if (filter.isEmpty()) return true;
    const bool bank = sameText(filter, QStringLiteral("bank"));
    const bool expense = sameText(filter, QStringLiteral("expense"));
    const bool bankinc = sameText(filter, QStringLiteral("bankinc"));
    using AccountTypes::code;
    switch (type) {
        case code(AccountType::Bank):
        case code(AccountType::Cash):
        case code(AccountType::CreditCard):
            return bank || bankinc;
        case code(AccountType::Income):
            return expense || bankinc;
        case code(AccountType::Expense):
            return expense;
        default:
            return false;
    }
}

}  // namespace Globals
