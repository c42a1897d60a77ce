/*
 * Checks that the accounts and people a save names still have rows in the company file, finds the
 * row behind a typed name, and words the messages for a save that stops. A database error during
 * either look becomes an Unread answer carrying its text, so callers branch on the Found value
 * instead of catching it. An answer from inFile is meant for tell, whereas findTyped reports its
 * own unreadable lookup through tellUnread. The code only reads, and keeps nothing between calls.
 */
#include "data/NamedRecords.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/PayeeInfo.h"
#include "data/PickerFillers.h"
#include "db/Database.h"

namespace NamedRecords {

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The error of the read that just failed on the open company's connection,
// as the database's messages give it.
QString lastError(const db::DatabaseError& e) {
    // This asks the open company's connection, whichever one inFile was given; when it has no
    // text, the exception's own code and message are used.
    const QString text = OpenCompany::instance().DatabaseErrorText();
    return text.isEmpty() ? QStringLiteral("Database Error: %1\n\n%2").arg(e.code()).arg(e.message()) : text;
}

}  // namespace

Answer inFile(db::Database& db, const QVector<Named>& named) {
    Answer answer;
    for (const Named& one : named) {
        // With IDs 0, 7 and 9 where 7 was deleted, 0 is skipped, 7 counts no rows and is returned
        // as Gone, and 9 is never queried.
        if (one.id < 1)
            continue;
        try {
            const qint64 count =
                db.scalar(one.kind == Kind::Account ? QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE ID = ?")
                                                    : QStringLiteral("SELECT COUNT(*) FROM People WHERE ID = ?"),
                          {one.id})
                    .toLongLong();
            if (count > 0)
                continue;
            answer.found = Found::Gone;
        } catch (const db::DatabaseError& e) {
            // A failed read ends the loop just as a missing row does, so `which` names the entry
            // being looked up at that moment.
            FailureLog::swallowed(lcData(), "NamedRecords::inFile", e);
            answer.found = Found::Unread;
            answer.error = lastError(e);
        }
        answer.which = one;
        return answer;
    }
    return answer;
}

Answer inFile(const QVector<Named>& named) { return inFile(OpenCompany::instance().db(), named); }

Lookup named(Kind kind, const QString& name) {
    Lookup lookup;
    try {
        const bool accounts = kind == Kind::Account;
        auto st = OpenCompany::instance().db().prepare(accounts ? Globals::PickerAccountsQuery()
                                                                : Globals::PickerPeopleQuery());
        // Every row is read, even past a match: a list the file could not
        // give whole is no list to have found the name in first.
        while (st.step()) {
            const QString text =
                accounts ? st.textValue(0) : PayeeInfo::GetNameFrom(st.textValue(0), st.textValue(1), st.textValue(2));
            // The first match keeps its place: if "Rent" (ID 4) is listed before "rent" (ID 9),
            // typing "RENT" gives 4.
            if (lookup.found != Found::Present && text.compare(name, Qt::CaseInsensitive) == 0) {
                lookup.found = Found::Present;
                // The ID follows the text columns: one for an account, three name parts for a
                // person.
                lookup.id = st.intValue(accounts ? 1 : 3);
            }
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "NamedRecords::named", e);
        // A fresh Lookup drops any match made before the read failed.
        return {Found::Unread, 0, lastError(e)};
    }
    return lookup;
}

bool findTyped(Kind kind, const QString& name, qint64& id, const QString& notDone) {
    const Lookup found = named(kind, name);
    switch (found.found) {
    case Found::Unread: tellUnread(kind, name, found.error, notDone); return false;
    case Found::Present: id = found.id; return true;
    // True covers this case too, so only an unchanged `id` tells the caller that the name is new.
    case Found::Gone: return true;
    }
    return true;
}

void tellUnread(Kind kind, const QString& name, const QString& error, const QString& notDone) {
    // The name may be what could not be read: never shown as "".
    const QString which = name.isEmpty()
                              ? tr(kind == Kind::Account ? "An account it names" : "A person it names")
                              : tr(kind == Kind::Account ? "The account " : "The person ") + quoted(name);
    Ui::service().message(which + tr(" could not be read from the company file.") + QStringLiteral("\r\r") + notDone,
                          error);
}

void tell(const Answer& answer, const QString& notDone) {
    switch (answer.found) {
    case Found::Present: return;
    case Found::Unread: tellUnread(answer.which.kind, answer.which.name, answer.error, notDone); return;
    case Found::Gone: break;
    }
    Ui::service().message(tr(answer.which.kind == Kind::Account ? "The account " : "The person ") +
                          quoted(answer.which.name) +
                          tr(" no longer exists; it may have been deleted in another window.") +
                          QStringLiteral("\r\r") + notDone);
}

QString transactionNotSaved() { return tr("The transaction was not saved; it stays as typed."); }

QString nothingSaved() { return tr("Nothing was saved; the window stays as it is."); }

}  // namespace NamedRecords
