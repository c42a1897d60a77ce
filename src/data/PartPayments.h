#pragma once

#include <QString>
#include <QVector>

namespace db {
class Database;
}

// What stays owed of a bill paid in part is an item of its own, never a line
// of the payment's split: deleted, it writes off only the rest; the payment
// deleted leaves the rest owed, and opens and saves alone in the editor.
namespace PartPayments {

// A rest just written, and the bill row it was left of (0: not known).
struct Rest {
    qint64 id = 0;
    qint64 of = 0;
};

// Makes the rests of one split bill (headed by `billHead`) one item: a lone
// rest a plain row, several a split of their own, headed by the rest of the
// bill's own head when there is one (else the first), which carries the
// bill's picture. Statements of the caller's action; failures pass on.
void GroupRests(db::Database& db, qint64 billHead, const QVector<Rest>& rests);

// The company setting that says the step below is done.
extern const QString kSeparatedName;

// Once per file, at its opening: rests an earlier version's Pay Bills kept
// as lines of the payment's split (a line still owed on a payable or
// receivable account, written as a copy of the paid line beside it) are made
// items of their own, split by split, in one action with the setting. A
// split the user wrote, or one that cannot be told from it, is left exactly
// as it is. Amounts and accounts are unchanged, so no balance is. True when
// nothing was left to do or the action was committed.
bool SeparateRestsInPayments();

}  // namespace PartPayments
