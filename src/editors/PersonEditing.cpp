/*
 * Carries a person between a People row and the editor's Fields. One table pairs column names with
 * Fields members, and both load() and save() walk it, so a field added there is read and written
 * alike. load() adapts to the columns the file has, while save() names every column and runs as
 * one ledger action. The name check and the company rule are separate steps that save() does not
 * apply itself.
 */
#include "editors/PersonEditing.h"

#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/LedgerAction.h"
#include "data/RecordIds.h"
#include "db/Database.h"

#include <QVariantList>

namespace PersonEditing {

namespace {

// The stored columns in the order a save writes them, each with its field.
struct Column {
    const char* name;
    QString Fields::*field;
};
// Each entry's member pointer lets one loop reach any field: fields.*c.field is fields.company for
// the first entry. Type is missing here because it is a number and is handled apart in load() and
// save().
const Column kTextColumns[] = {
    {"Company", &Fields::company},
    {"FirstName", &Fields::first},
    {"LastName", &Fields::last},
    {"Title", &Fields::title},
    {"Email", &Fields::email},
    {"Address1", &Fields::address1},
    {"Address2", &Fields::address2},
    {"City", &Fields::city},
    {"State", &Fields::state},
    {"Zip", &Fields::zip},
    {"Country", &Fields::country},
    {"Phone1", &Fields::phone1},
    {"Phone2", &Fields::phone2},
    {"Mobile", &Fields::mobile},
    {"Fax", &Fields::fax},
    {"Notes", &Fields::notes},
    {"CreditCard", &Fields::card},
    {"CreditCardExpire", &Fields::cardExpire},
    {"CreditCardType", &Fields::cardType},
    {"Other1", &Fields::other1},
    {"Other2", &Fields::other2},
};
const char kSecurityCode[] = "CreditCardSecurityCode";

// Wraps a column name as an SQL identifier. Nothing inside is escaped, so the name must hold no
// double quote, as the constants above do not.
QString quoted(const QString& column) {
    return QLatin1Char('"') + column + QLatin1Char('"');
}

}  // namespace

QStringList typeNames() {
    return {QStringLiteral("Vendor"), QStringLiteral("Employee"), QStringLiteral("Customer"), QStringLiteral("Other")};
}

// Codes 0 to 3 pass through; 4 or -1 becomes 0, so the result can always index typeNames().
int typeRow(qint64 storedType) {
    return storedType >= 0 && storedType < 4 ? int(storedType) : 0;
}

bool nameCheckPasses(const QString& first, const QString& last, const QString& company) {
    return !first.isEmpty() || !last.isEmpty() || !company.isEmpty();
}

QString nameCheckMessage() {
    return localizations::getlocalstring(
        QStringLiteral("Please enter a first name, last name, or company name for this Person."));
}

// Run nameCheckPasses() on the text before this rule: an empty company fails to count as a name,
// but the "None" returned here would count as one.
QString companyRule(const QString& company) {
    if (company.isEmpty() || company == QLatin1String("-"))
        return localizations::getlocalstring(QStringLiteral("None"));
    return company;
}

QString vanishedMessage() {
    return localizations::getlocalstring(
        QStringLiteral("This person no longer exists. It may have been removed or merged into another person."));
}

Loaded load(qint64 personID) {
    Loaded loaded;
    // The editor's ID for a person not yet stored: the caller gets NotFound and blank fields
    // without a query.
    if (personID == -1) return loaded;
    OpenCompany& company = OpenCompany::instance();
    db::Database& db = company.db();
    // Only the columns the editor shows are read: never the security code.
    const QStringList present = db.columnNames(QStringLiteral("People"));
    // Presence is tested without regard to case, but the table's own spelling goes into the list,
    // so the exact-case contains() tests further down still match. A column the file lacks is left
    // out, and its field stays empty instead of failing the query.
    QStringList wanted;
    if (present.contains(QStringLiteral("Type"), Qt::CaseInsensitive)) wanted << QStringLiteral("Type");
    for (const Column& c : kTextColumns)
        if (present.contains(QLatin1String(c.name), Qt::CaseInsensitive)) wanted << QLatin1String(c.name);
    if (wanted.isEmpty()) return loaded;
    QStringList list;
    for (const QString& name : wanted) list << quoted(name);
    try {
        db::Statement st = db.prepare(QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) +
                                      QStringLiteral(" FROM People WHERE ID = ?"));
        st.bindInt(1, personID);
        if (!st.step()) return loaded;
        loaded.status = Loaded::Stored;
        if (wanted.contains(QStringLiteral("Type"))) loaded.fields.type = typeRow(st.intValue(QStringLiteral("Type")));
        for (const Column& c : kTextColumns) {
            const QString name = QLatin1String(c.name);
            if (wanted.contains(name)) loaded.fields.*c.field = st.textValue(name);
        }
        loaded.hasCompany = wanted.contains(QStringLiteral("Company"));
        loaded.hasCardType = wanted.contains(QStringLiteral("CreditCardType"));
    } catch (const db::DatabaseError&) {
        company.DisplayDatabaseError(false);
        // The failure may come after some fields were filled, so they are dropped and Failed never
        // carries half a person.
        loaded = Loaded();
        loaded.status = Loaded::Failed;
    }
    return loaded;
}

SaveResult save(qint64 personID, const Fields& fields) {
    // Names and values are built in parallel and must stay in step, since the statements bind by
    // position. The type goes through typeRow(), so 7 is written as 0.
    QStringList names{QStringLiteral("Type")};
    QVariantList values{qint64(typeRow(fields.type))};
    for (const Column& c : kTextColumns) {
        names << QLatin1String(c.name);
        values << (fields.*c.field);
    }
    // A security code stored before goes at the next save.
    names << QLatin1String(kSecurityCode);
    values << QVariant();

    // The action answers false both for a failure and for a missing row; this flag tells the two
    // apart afterwards.
    bool vanished = false;
    const bool saved = LedgerAction::Run([&](db::Database& db) {
        if (personID == -1) {
            QStringList marks;
            QStringList columns;
            for (const QString& n : names) {
                columns << quoted(n);
                marks << QStringLiteral("?");
            }
            columns << QStringLiteral("ID");
            marks << QStringLiteral("?");
            // The ID comes last in both lists. It is appended to a copy of the values, which
            // leaves the captured list as it was.
            db.execute(QStringLiteral("INSERT INTO People (") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       QVariantList(values) << RecordIds::Next(db, RecordIds::Table::People));
            return true;
        }
        QStringList sets;
        for (const QString& n : names) sets << quoted(n) + QStringLiteral(" = ?");
        // The 23 column values fill the SET marks, and the ID is the 24th, for the WHERE.
        QVariantList params = values;
        params << personID;
        db.execute(
            QStringLiteral("UPDATE People SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"),
            params);
        // changes() reports on the latest write of this connection, so no other write may come
        // between it and the UPDATE. SQLite counts matched rows even when their values stay the
        // same, so saving an unedited person gives 1, and 0 means the row is gone.
        if (db.scalar(QStringLiteral("SELECT changes()")).toLongLong() == 0) {
            vanished = true;
            return false;
        }
        return true;
    });
    if (saved) return SaveResult::Saved;
    if (vanished) {
        Ui::service().message(vanishedMessage());
        return SaveResult::Vanished;
    }
    return SaveResult::Failed;
}

}  // namespace PersonEditing
