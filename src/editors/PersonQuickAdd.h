#pragma once

#include <QString>
#include <QStringList>

// Adding a person in one step from a payee name typed elsewhere.
namespace PersonQuickAdd {

struct Name {
    QString first;
    QString last;
};
// Splits at the first space (character 32 only): the text before it is the
// first name, everything after it the last name; nothing is trimmed.
Name splitName(const QString& typed);

// The type rows and the description shown for each.
QStringList typeRows();
QString typeDescription(int row);  // through the text lookup; empty outside 0-3

// Inserts one People row with these four columns (an empty company stays
// empty) and commits. The new ID, or -1 after a failure that was shown and
// rolled back.
qint64 create(int type, const QString& first, const QString& last, const QString& company);

}  // namespace PersonQuickAdd
