#pragma once

#include "data/AccountInfo.h"

#include <QString>
#include <QVector>

namespace db {
class Database;
}

// The accounts and people a save names, found in the company file itself.
// A window's pickers are filled once: an account or a person deleted since,
// in another window, still stands in them, and a picker whose read failed
// is empty though the names are on file. Neither is an answer a save may
// write by, or offer to create a name on.
namespace NamedRecords {

enum class Kind { Account, Person };
using Found = AccountInfo::Presence;

// One account or person a save names: `id` below 1 names nothing and is not
// looked for; `name` is how the window shows it, for the message.
struct Named {
    Kind kind = Kind::Account;
    qint64 id = 0;
    QString name;
};

// The first of the named that is not Present, with the database's error
// when it is Unread; Present when every one is in the file.
struct Answer {
    Found found = Found::Present;
    Named which;
    QString error;
    bool present() const { return found == Found::Present; }
};

// Read on `db`, the connection of the action that writes the rows, so that
// nothing is deleted between the look and the write. A read the file refuses
// is Unread and throws nothing; the action then gives up its writes.
Answer inFile(db::Database& db, const QVector<Named>& named);
// The same on the open company's connection, for a check before any write.
Answer inFile(const QVector<Named>& named);

// The account or person a typed name stands for, as the pickers list them:
// the first in their order whose text equals the name, case ignored. Gone
// when none does; Unread when the names could not be read (`error` holds
// why), which is no answer that the name is new.
struct Lookup {
    Found found = Found::Gone;
    qint64 id = 0;
    QString error;
};
Lookup named(Kind kind, const QString& name);
// `named` for a typed name that no picker row held: `id` becomes the ID the
// file holds for it, and stays as it was when the file has no such name.
// False when the names could not be read: that was told, ending with
// `notDone`, and nothing may be offered to create on it.
bool findTyped(Kind kind, const QString& name, qint64& id, const QString& notDone);

// Tells why the save stopped: that `which` no longer exists, or could not be
// read from the company file (with the database's error), then `notDone`.
// Nothing is told for an answer that is Present.
void tell(const Answer& answer, const QString& notDone);
// The same for a name that could not be looked up.
void tellUnread(Kind kind, const QString& name, const QString& error, const QString& notDone);

// "The transaction was not saved; it stays as typed.", looked up.
QString transactionNotSaved();
// "Nothing was saved; the window stays as it is.", looked up.
QString nothingSaved();

}  // namespace NamedRecords
