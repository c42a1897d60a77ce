/*
 * Decides how a striped list box sorts, sizes and hit-tests its rows, without drawing anything.
 * opensequence sizes the three flag lists, the owner sets flags per column, and CompareRows
 * consults them in a fixed order: date, number, then numeric cell tag. The remaining functions are
 * static and work from their arguments alone.
 */
#include "controls/AlternateListRules.h"

#include "base/OpenCompany.h"
#include "controls/ListBoxModel.h"
#include "format/ModDataDoers.h"
#include "format/NumberMask.h"

#include <QDateTime>

#include <algorithm>

namespace {
int compareValues(double a, double b) {
    if (b > a)
        return -1;
    if (a > b)
        return 1;
    return 0;
}
}  // namespace

void AlternateListRules::opensequence(int columnCount) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001107"));
    columnCount = std::max(columnCount, 0);
    datearray.resize(columnCount);
    numberarray.resize(columnCount);
    celltagnumsort.resize(columnCount);
}

// result is written only when the answer is true; an index out of range leaves it untouched just
// as a column without a rule does.
bool AlternateListRules::CompareRows(const ListBoxModel& rows, int row1, int row2, int column,
                                     int& result) const {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001101"));
    if (column < 0 || column > rows.ColumnCount() - 1)
        return false;
    if (row1 < 0 || row1 > rows.ListCount() - 1 || row2 < 0 || row2 > rows.ListCount() - 1)
        return false;
    auto flag = [column](const QVector<bool>& flags) { return column < flags.size() && flags.at(column); };

    if (flag(datearray)) {
        QDateTime d1;
        QDateTime d2;
        const bool ok1 = ModDataDoers::parsedateb(rows.Cell(row1, column), d1, false);
        const bool ok2 = ModDataDoers::parsedateb(rows.Cell(row2, column), d2, false);
        // An unreadable date sorts before a readable one, and two unreadable ones tie, which keeps
        // the ordering consistent.
        if (ok1 && !ok2)
            result = 1;
        else if (ok2 && !ok1)
            result = -1;
        else if (!ok1 && !ok2)
            result = 0;
        else
            result = compareValues(d1.toSecsSinceEpoch(), d2.toSecsSinceEpoch());
        return true;
    }
    if (flag(numberarray)) {
        result = compareValues(LocaleNumber::readWritten(rows.Cell(row1, column)),
                               LocaleNumber::readWritten(rows.Cell(row2, column)));
        return true;
    }
    if (flag(celltagnumsort)) {
        result = compareValues(LocaleNumber::readWritten(rows.CellTag(row1, column).toString()),
                               LocaleNumber::readWritten(rows.CellTag(row2, column).toString()));
        return true;
    }
    return false;
}

int AlternateListRules::ActualRowHeight(int defaultRowHeight, double textSize) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0001104"));
    // The cast drops the fraction: a text size of 12.5 gives a height of 14.
    if (defaultRowHeight == -1)
        return static_cast<int>(textSize + 2);
    return defaultRowHeight;
}

int AlternateListRules::fillerRowCount(int rowCount, int rowHeight, int listHeight) {
    // The product is taken in 64 bits so that a long list cannot overflow it, and a height of zero
    // is turned away before the division below.
    if (rowHeight <= 0 || static_cast<qint64>(rowCount) * rowHeight >= listHeight)
        return 0;
    // Five rows of 20 in a height of 150 leave 50: k is 1.5, cut to 1, and the answer is 2. With
    // only 10 left k is -0.5, which is cut to 0 and gives 1.
    const double k = static_cast<double>(listHeight - rowHeight * rowCount) / rowHeight - 1;
    return static_cast<int>(k) + 1;
}

// Both comparisons are strict, so a point on an edge belongs to no cell. With widths 50 and 80, x
// = 51 is column 1, while x = 50 matches nothing and leaves the default 0.
AlternateListRules::Hit AlternateListRules::hitTest(const QVector<int>& columnWidths, int defaultRowHeight,
                                                    int lastAddedRow, int x, int y) {
    Hit hit;
    int left = 0;
    for (int c = 0; c < columnWidths.size(); ++c) {
        const int right = left + columnWidths.at(c);
        if (left < x && x < right) {
            hit.column = c;
            break;
        }
        left = right;
    }
    int top = 0;
    for (int m = 0; m <= lastAddedRow; ++m) {
        const int bottom = top + defaultRowHeight;
        if (top < y && y < bottom) {
            hit.row = m;
            break;
        }
        top = bottom;
    }
    return hit;
}
