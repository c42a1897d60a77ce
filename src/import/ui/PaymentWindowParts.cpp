/*
 * Reads a preview list out as rows of text and deletes the rows selected in it.
 */
#include "import/ui/PaymentWindowParts.h"

#include "controls/ui/alternatelistbox.h"

#include <QWidget>

namespace PaymentWindowParts {

QVector<QStringList> rowsOf(const alternatelistbox& list) {
    QVector<QStringList> rows;
    rows.reserve(list.ListCount());
    for (int row = 0; row < list.ListCount(); ++row) {
        QStringList cells;
        cells.reserve(list.ColumnCount());
        for (int column = 0; column < list.ColumnCount(); ++column)
            cells << list.Cell(row, column);
        rows << cells;
    }
    return rows;
}

void removeSelected(alternatelistbox& list) {
    if (list.ListIndex() == -1)
        return;
    // Goes from the bottom up because a removal shifts the rows below it. With rows 1 and 2
    // selected, going down would remove row 1 and then step past the old row 2, now at 1.
    for (int row = list.ListCount() - 1; row >= 0; --row)
        if (list.Selected(row))
            list.RemoveRow(row);
}

}  // namespace PaymentWindowParts
