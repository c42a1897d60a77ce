#pragma once

#include <QList>
#include <QString>

// Folding several people into one: the others' transactions and recurring
// items go to the one that remains, then the others are removed.
namespace PeopleMerging {

// The display name of each person, in order.
QList<QString> names(const QList<qint64>& people);

// One action: for every person but the target, the payee moves and the
// removal; one commit at the end. False after a failure, which was shown and
// rolled back whole, or when the target (shown as `targetName`) is no longer
// on file or could not be read, which is told.
bool merge(qint64 target, const QList<qint64>& others, const QString& targetName);

QString successMessage();     // through the text lookup
QString noTargetMessage();    // "Please select a person to merge into."
QString noTargetIDMessage();  // the selected row carries no ID

}  // namespace PeopleMerging
