/*
 * Turns a typed payee name into a stored person: splitName() proposes the two names, the type list
 * comes from PersonEditing, and create() inserts the row in one ledger action.
 */
#include "editors/PersonQuickAdd.h"

#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/RecordIds.h"
#include "db/Database.h"
#include "editors/PersonEditing.h"

namespace PersonQuickAdd {

// "Anna Maria Smith" gives "Anna" and "Maria Smith"; " Smith" gives an empty first name. Without a
// space the whole text is the first name.
Name splitName(const QString& typed) {
    const qsizetype space = typed.indexOf(QLatin1Char(' '));
    if (space < 0) return {typed, QString()};
    return {typed.left(space), typed.mid(space + 1)};
}

QStringList typeRows() {
    return PersonEditing::typeNames();
}

// The texts follow the order of PersonEditing::typeNames(), so a change to one needs the same
// change in the other.
QString typeDescription(int row) {
    static const char* const texts[] = {
        "A person or company from whom you generally purchase goods or services.",
        "A person who works for your company.",
        "A person or company who generally purchases goods or services from you.",
        "Any other person that doesn't quite fit the other available options.",
    };
    if (row < 0 || row > 3) return QString();
    return localizations::getlocalstring(QString::fromLatin1(texts[row]));
}

qint64 create(int type, const QString& first, const QString& last, const QString& company) {
    qint64 id = -1;
    // The ID is read right after the insert, before anything else can insert.
    const bool created = LedgerAction::Run([&](db::Database& db) {
        db.execute(QStringLiteral("INSERT INTO People (Type, FirstName, LastName, Company, ID) VALUES (?, ?, ?, ?, ?)"),
                   {qint64(type), first, last, company, RecordIds::Next(db, RecordIds::Table::People)});
        id = db.lastInsertRowId();
        return true;
    });
    // The action can still fail after the lambda has set id, so its result decides.
    return created ? id : -1;
}

}  // namespace PersonQuickAdd
