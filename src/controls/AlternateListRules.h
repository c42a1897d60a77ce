#pragma once

#include <QVector>

class ListBoxModel;

// The deciding parts of the striped list box, reachable without a window:
// its per-column sort rules, the row comparison, the row height, the filler
// rows and the cell hit test.
class AlternateListRules {
public:
    // Per column: sort as dates, as numbers, or by the numeric cell tag.
    QVector<bool> datearray;
    QVector<bool> numberarray;
    QVector<bool> celltagnumsort;

    // Sizes the three flag lists to the column count, keeping the entries
    // already there.
    void opensequence(int columnCount);

    // Compares two rows by one column (-1 row1 first, 0 equal, 1 row2 first,
    // ascending). Answers false when the column has no rule, so the list
    // compares the texts; a column beyond the flag lists has no rule.
    bool CompareRows(const ListBoxModel& rows, int row1, int row2, int column, int& result) const;

    // The row height in use: the list's setting, or the text size plus 2
    // when the setting is -1 (automatic).
    static int ActualRowHeight(int defaultRowHeight, double textSize);

    // How many filler rows fill a list of the given height holding rows of
    // rowHeight: the whole rows that fit below the last one, or one when
    // less than a whole row is left; none when the rows already fill it.
    static int fillerRowCount(int rowCount, int rowHeight, int listHeight);

    struct Hit {
        int row = 0;
        int column = 0;
    };
    // The cell under (x, y) counted from the list's top left: the column
    // strictly between two left edges, the row strictly between two row tops
    // (rows of defaultRowHeight, up to lastAddedRow); 0 where none matches.
    static Hit hitTest(const QVector<int>& columnWidths, int defaultRowHeight, int lastAddedRow, int x, int y);
};
