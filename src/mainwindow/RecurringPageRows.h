#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

// What the main window's recurring items page shows: one row per recurring
// item, and the state of its count of occurrences awaiting review.
namespace RecurringPageRows {

struct Row {
    qint64 id = 0;
    // From, To, Payee, Recur Every, Next Recur, Amount.
    QStringList cells;
};

// Hands every stored item to `add`, in the table's own order, once all
// were read. A table that cannot be read whole (or a name of a row that a
// failed read keeps back) gives no rows.
void load(const std::function<void(const Row&)>& add);

struct CountState {
    qint64 count = 0;
    bool reviewEnabled = false;
    QString reviewCaption;  // "Review Recurred Items: n"
    bool explainVisible = false;
    QString explain;
    QColor explainColor;
};
CountState countState(qint64 count);

}  // namespace RecurringPageRows
