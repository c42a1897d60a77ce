#pragma once

#include <QList>
#include <QString>

// The rows of a split as the split-part chooser lists them: the head first,
// then its parts in ID order.
namespace SplitPartRows {

struct Row {
    QString date;     // short date; empty when the stored date is not one
    QString number;   // CheckNumber as stored
    QString account;  // the row's other account than the head's To account
    QString amount;   // money text of the amount without its sign
    qint64 id = 0;
};

// `fields` is the select list the rows are read through. A refused head
// query leaves out the head; parts that cannot all be read, or a read that
// could not read the file, give no rows (the error is logged).
QList<Row> read(qint64 headID, const QString& fields);

}  // namespace SplitPartRows
