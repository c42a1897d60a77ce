#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

// The due occurrences of recurring items that the reminder sheet lists, and
// entering them as transactions.
namespace RecurredItems {

// The texts of one listed occurrence.
struct Occurrence {
    QString date;  // short date
    QString from;
    QString to;
    QString payee;
    QString amount;  // money text
};
// Reads the item; none when it no longer exists or cannot be read.
std::optional<Occurrence> describe(const QDateTime& date, qint64 recurringID);

// The occurrences listed so far, each a computed day and an item. A row whose
// date the user has changed still stands for its occurrence, so a later check
// does not list that occurrence a second time.
class Listed {
public:
    bool contains(const QDateTime& date, qint64 recurringID) const;
    void add(const QDateTime& date, qint64 recurringID);
    void clear() { pairs_.clear(); }
    int size() const { return int(pairs_.size()); }

private:
    QSet<QPair<qint64, qint64>> pairs_;  // (Julian day, item)
};

// The amount cell's text after an edit: its number as money text, or the
// text as typed when it reads as no amount the program takes (create()
// refuses it then).
QString amountCell(const QString& text);

// One row of the sheet as Create reads it.
struct Row {
    QString date;    // the Date cell as the user left it
    qint64 recurringID = 0;
    QString amount;  // the Amount cell
    // The From, To and Payee cells, for a message that one is gone.
    QString from{};
    QString to{};
    QString payee{};
};

// Enters every row as a transaction and moves each item's LastRecur to its
// latest entered date, all as one action. Rows whose item is gone are
// passed over. An item whose account is gone (or
// could not be read), or whose payee could not be read, enters nothing at
// all: the user is told which and of which item, and false returned. A payee
// deleted since is entered as none, as deleting a person leaves its
// transactions. On any failure everything is rolled back, the error shown
// and false returned; after the commit the registers are told of each new
// row and the touched accounts recalculated (the one fiscal year, or all of
// them). A date that does not read, or an amount that reads as none the
// program takes, is told (the first, in row order) and nothing written.
// `refused`, when given, is set to the cell told of: its row and whether it
// is the date (else the amount); row -1 when no cell was.
struct RefusedCell {
    int row = -1;
    bool date = false;
};
bool create(const QVector<Row>& rows, RefusedCell* refused = nullptr);

}  // namespace RecurredItems
