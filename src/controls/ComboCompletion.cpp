/*
 * Picks the row a typed text stands for, trying equal rows before rows that merely begin with it.
 */
#include "controls/ComboCompletion.h"

namespace ComboCompletion {

// The current row is tested first: with "Cash" in rows 0 and 2 and row 2 current, the answer is 2,
// not 0.
int equalRow(const QStringList& rows, const QString& text, int currentRow) {
    if (currentRow >= 0 && currentRow < rows.size() && rows.at(currentRow).compare(text, Qt::CaseInsensitive) == 0)
        return currentRow;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int completionRow(const QStringList& rows, const QString& typed, int currentRow) {
    if (typed.isEmpty())
        return -1;
    const int exact = equalRow(rows, typed, currentRow);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    return -1;
}

}  // namespace ComboCompletion
