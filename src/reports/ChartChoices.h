#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The choices of the chart window: the rows of its "Chart:" pop-up, read
// from the open company file, the groupings of "Display:", and which row a
// refill selects again.
namespace ChartChoices {

struct Row {
    QString text;  // looked up for the fixed rows; an account's name as stored
    QVariant tag;  // a chart key text, or an account ID (qint64); none on a separator
    bool separator = false;
};

struct Rows {
    QList<Row> rows;
    // False when an account query failed: there are no rows then.
    bool complete = true;
};

// The fixed rows and separators with the income and then the expense
// accounts, each by name ignoring case; none at all when either query fails.
Rows chartRows();

// "By Month: Year to Year" ... "By Calendar Year", looked up.
QStringList groupings();

// Whether a refilled row takes the selection back: a fixed row by its tag
// (ignoring case), "allincome" also when there was none; an account row by
// the previous tag read as an ID.
bool selectsAgain(const Row& row, const QVariant& previousTag);

}  // namespace ChartChoices
