#pragma once

#include "bills/PayBills.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the check on OK of the payment window found of the ticked items
// against the file, told to the user once for each item.
namespace PaymentChanges {

// "The bill " or "The expected payment ", looked up.
QString itemWord(int type);

// What of a line the file now holds otherwise than when it was listed, in
// the user's words; each word names a stored field that changed. A line
// written back the other way round (its sides swapped, its amount negated)
// is the same line.
QStringList lineChanges(const PayBills::ItemLine& before, const PayBills::ItemLine& now);

// A ticked row as the check found it at OK.
struct Found {
    PayBills::TickedRow row;
    bool present = false;      // still on file
    PayBills::OpenItem now{};  // as it now stands, every line of its item read (present only)
    bool stillOpen = false;    // still standing in an account of the type
};

// What is told of the items found otherwise than listed.
struct Report {
    QStringList told;         // one entry for each item
    bool onlyDeleted = true;  // every item told no longer exists
    QVector<qint64> changed;  // the ticked rows of the items told
    QVector<qint64> amountsDropped;
    QVector<qint64> untickedGroups;
};
// Each item with a ticked row, in the order first met, compared line by
// line with the item as listed and told once: a deleted item as no longer
// existing; otherwise what changed in it (for a split, each line changed,
// removed or added). A ticked row whose typed amount is more than the item
// now owes shows what it owes, its item left unticked, and the entry says
// so.
Report compare(int type, const QVector<Found>& found);

}  // namespace PaymentChanges
