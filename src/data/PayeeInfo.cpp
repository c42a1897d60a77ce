/*
 * Turns one row of People into the texts shown for a person: list name, check name, phone and
 * mailing address. The handle's getters go through readColumns, which logs a failure and hands
 * back empty texts, and then shape the result with string rules that touch no database. ReadName
 * and GetPersonName use the same name query and rule but have no catch of their own, so a caller
 * can tell a failed read from a person without a name.
 */
#include "data/PayeeInfo.h"

#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "data/RecordQuery.h"

#include <QStringList>

namespace {

// The line end of every multi-line text the program builds.
const QString kLineEnd = QStringLiteral("\n");

// The named columns of the person's row as texts; all empty when the query
// is refused, the row is missing or anything else fails.
QStringList readColumns(const QString& sql, qint64 id, const QStringList& columns) {
    QStringList values;
    // One empty text per column is put in before the read, so callers can index the result by
    // position even when the read fails.
    for (int i = 0; i < columns.size(); ++i) values << QString();
    try {
        RecordQuery::firstRow(sql, {id}, [&](const db::Statement& st) {
            for (int i = 0; i < columns.size(); ++i) values[i] = st.textValue(columns[i]);
        });
    } catch (const TallymoorException& e) {
        FailureLog::swallowed(lcData(), "PayeeInfo::readColumns", e);
    }
    return values;
}

// ReadName and GetPersonName take these columns by position, so their order must stay first name,
// last name, company.
const QString kNameQuery = QStringLiteral("SELECT FirstName, LastName, Company FROM People WHERE ID = ?");

using NameRule = QString (*)(const QString& first, const QString& last, const QString& company);

QString myName(qint64 id, NameRule rule) {
    const QStringList v =
        readColumns(kNameQuery, id, {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("Company")});
    return rule(v[0], v[1], v[2]);
}

}  // namespace

// The company counts only when both names are empty: "Ann", "" and "Acme" give "Ann".
QString PayeeInfo::GetPrintedNameFrom(const QString& first, const QString& last, const QString& company) {
    if (!first.isEmpty() && !last.isEmpty())
        return first + QLatin1Char(' ') + last;
    const QString name = first.isEmpty() ? last : first;
    return name.isEmpty() ? company : name;
}

QString PayeeInfo::GetNameFrom(const QString& first, const QString& last, const QString& company) {
    // The marker goes exactly with a name taken from the company.
    if (first.isEmpty() && last.isEmpty() && !company.isEmpty()) return company + QStringLiteral(" (*)");
    return GetPrintedNameFrom(first, last, company);
}

QString PayeeInfo::ReadName(db::Database& db, qint64 id) {
    auto st = db.prepare(kNameQuery);
    // Parameters count from 1, while the columns read below count from 0.
    st.bindInt(1, id);
    return st.step() ? GetNameFrom(st.textValue(0), st.textValue(1), st.textValue(2)) : QString();
}

QString PayeeInfo::GetMyName() const { return myName(PayeeNumber, &GetNameFrom); }

QString PayeeInfo::GetMyPrintedName() const { return myName(PayeeNumber, &GetPrintedNameFrom); }

QString PayeeInfo::GetMyDefaultPhone() const {
    const QStringList phones = readColumns(
        QStringLiteral("SELECT Phone1, Phone2, Mobile, Fax FROM People WHERE ID = ?"), PayeeNumber,
        {QStringLiteral("Phone1"), QStringLiteral("Phone2"), QStringLiteral("Mobile"), QStringLiteral("Fax")});
    // The order of the column list above is the order of preference.
    for (const QString& phone : phones)
        if (!phone.isEmpty()) return phone;
    return {};
}

QString PayeeInfo::GetMyFormattedAddress() const {
    const QStringList v = readColumns(
        QStringLiteral("SELECT Address1, Address2, City, Country, State, Zip FROM People WHERE ID = ?"), PayeeNumber,
        {QStringLiteral("Address1"), QStringLiteral("Address2"), QStringLiteral("City"), QStringLiteral("Country"),
         QStringLiteral("State"), QStringLiteral("Zip")});
    // These positions follow the column list above, where Country comes before State; change both
    // together.
    const QString &address1 = v[0], &address2 = v[1], &city = v[2], &country = v[3], &state = v[4], &zip = v[5];

    QString text;
    if (!address1.isEmpty()) text += address1 + kLineEnd;
    if (!address2.isEmpty()) text += address2 + kLineEnd;

    // With city or state empty, joining them adds no stray comma: "Austin", "" and zip "78701" end
    // as "Austin 78701".
    QString place = (!city.isEmpty() && !state.isEmpty()) ? city + QStringLiteral(", ") + state : city + state;
    if (!zip.isEmpty()) {
        if (!place.isEmpty()) place += QLatin1Char(' ');
        place += zip;
    }
    if (!place.isEmpty()) text += place + kLineEnd;
    // With no country, the text keeps the line end of the line before it.
    return text + country;
}

namespace Globals {

QString GetPersonName(qint64 id) {
    QString name;
    // A missing row reads as empty names, which give the empty text.
    RecordQuery::firstRow(kNameQuery, {id}, [&](const db::Statement& st) {
        name = PayeeInfo::GetNameFrom(st.textValue(0), st.textValue(1), st.textValue(2));
    });
    return name;
}

}  // namespace Globals
