#pragma once

#include <QString>

namespace db {
class Database;
}

// The record handle of one person (a row of People). It holds nothing but
// the row's ID and reads the row afresh on every call. The handle's
// operations swallow every failure and give the empty text.
class PayeeInfo {
public:
    qint64 PayeeNumber = 0;

    // The display name (GetNameFrom of the row's names and company).
    QString GetMyName() const;
    // The name a check is made out to (GetPrintedNameFrom of the row).
    QString GetMyPrintedName() const;
    // The first non-empty of Phone1, Phone2, Mobile and Fax.
    QString GetMyDefaultPhone() const;
    // Street lines, "City, State Zip", then Country without a line end.
    QString GetMyFormattedAddress() const;

    // How the program names a person in its lists, pickers and registers:
    // "first last", else the one that is set, else company + " (*)", else "".
    // Nothing is trimmed.
    static QString GetNameFrom(const QString& first, const QString& last, const QString& company);
    // How a check names its payee: the display name without the lists'
    // marker, so a person entered as a company only is named by the company
    // alone. The marker tells one kind of entry from another in a list; on a
    // check's pay-to line it would make the check out to someone else.
    static QString GetPrintedNameFrom(const QString& first, const QString& last, const QString& company);
    // The display name of person `id` read on the given connection, for
    // workers and loops that keep their own; "" for a missing row. Throws
    // db::DatabaseError when the query is refused.
    static QString ReadName(db::Database& db, qint64 id);
};

namespace Globals {
// The person's display name; "" for a missing row or a refused query.
// NilObjectException passes on when no company file is open.
QString GetPersonName(qint64 id);
}  // namespace Globals
