/*
 * Stores a table of text rows for Qt views, with optional tags, types, checks and bold flags, and
 * announces appended rows in batches. rows_ holds the rows, while reported_ counts those the views
 * have been told of; rows from reported_ on are pending. AddRow leaves the announcement to a
 * queued flushPendingRows, whereas AddRows, inserting, removing, sorting and changing the column
 * count call it at once. The cell setters store first and signal only for cells the views know.
 * The counts the views read must change between the matching begin and end calls.
 */
#include "controls/ListBoxModel.h"

#include "base/Exceptions.h"
#include "base/FreeBehind.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <numeric>

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListBoxModel::setColumnCount(int count) {
    // Announced first, since a listener asking for a pending row during the column change would
    // otherwise start a row insertion inside it.
    flushPendingRows();
    count = std::max(count, 0);
    if (count == columns_)
        return;
    if (count > columns_) {
        beginInsertColumns({}, columns_, count - 1);
        columns_ = count;
        endInsertColumns();
    } else {
        // Only the count shrinks: headings and cells of the removed columns stay stored and show
        // again if the count grows back.
        beginRemoveColumns({}, count, columns_ - 1);
        columns_ = count;
        endRemoveColumns();
    }
}

QString ListBoxModel::Heading(int column) const {
    if (column < 0 || column >= columns_)
        throw OutOfBoundsException(QStringLiteral("No column %1").arg(column));
    // headings_ grows only as headings are set, so a valid column can lie past its end and reads
    // as empty.
    return column < headings_.size() ? headings_.at(column) : QString();
}

void ListBoxModel::setHeading(int column, const QString& text) {
    if (column < 0 || column >= columns_)
        throw OutOfBoundsException(QStringLiteral("No column %1").arg(column));
    while (headings_.size() <= column)
        headings_.append(QString());
    headings_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListBoxModel::setHasHeading(bool on) {
    hasHeading_ = on;
    if (columns_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void ListBoxModel::AddRow(const QStringList& cells) {
    rows_.push_back(Row{cells, nullptr});
    // Set at once, though the views hear of the row later.
    lastIndex_ = ListCount() - 1;
    rowsAppended();
}

void ListBoxModel::AddRow(QStringList cells, QVector<QVariant> cellTags, QVariant rowTag, QVector<bool> checks) {
    Row row{std::move(cells), nullptr};
    // Tags are allocated only when there is something to keep. Checks that are all false are
    // dropped, because a missing check reads as false.
    if (!cellTags.isEmpty() || rowTag.isValid() || checks.contains(true)) {
        row.tags = std::make_unique<Tags>();
        row.tags->cells = std::move(cellTags);
        row.tags->row = std::move(rowTag);
        if (checks.contains(true))
            row.tags->checks = std::move(checks);
    }
    rows_.push_back(std::move(row));
    lastIndex_ = ListCount() - 1;
    rowsAppended();
}

// One queued call serves all rows added before the event loop runs it: 500 AddRow calls in a loop
// end in a single insertion of 500 rows.
void ListBoxModel::rowsAppended() {
    if (flushScheduled_)
        return;
    flushScheduled_ = true;
    QMetaObject::invokeMethod(this, &ListBoxModel::flushPendingRows, Qt::QueuedConnection);
}

void ListBoxModel::flushPendingRows() {
    // Cleared on a direct call too. The queued call still arrives later and returns if nothing is
    // pending by then.
    flushScheduled_ = false;
    // A listener of the announcement that asks for one of the rows being
    // announced must not start a second announcement inside the first.
    if (announcing_ || reported_ >= ListCount())
        return;
    const QScopedValueRollback<bool> announcing(announcing_, true);
    // With 3 rows reported and 5 stored, this announces rows 3 to 4.
    beginInsertRows({}, reported_, ListCount() - 1);
    // Raised before endInsertRows, because views read rowCount as soon as they hear of the
    // insertion.
    reported_ = ListCount();
    endInsertRows();
}

void ListBoxModel::AddRows(const QVector<QStringList>& rows) {
    if (rows.isEmpty())
        return;
    rows_.reserve(rows_.size() + static_cast<size_t>(rows.size()));
    for (const QStringList& cells : rows)
        rows_.push_back(Row{cells, nullptr});
    lastIndex_ = ListCount() - 1;
    // Announces without waiting for the event loop, together with rows still pending from AddRow.
    flushPendingRows();
}

void ListBoxModel::InsertRow(int row, const QStringList& cells) {
    flushPendingRows();
    // An index out of range is moved to the nearest end instead of throwing: in a list of 10, -5
    // inserts at 0 and 99 at 10.
    row = std::clamp(row, 0, ListCount());
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, Row{cells, nullptr});
    lastIndex_ = row;
    // The flush above left no row pending, so counting the new one keeps reported_ equal to the
    // number stored.
    ++reported_;
    endInsertRows();
}

void ListBoxModel::RemoveRow(int row) {
    checkRow(row);
    flushPendingRows();
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    reported_ = ListCount();
    endRemoveRows();
}

// Empties the list but keeps columns, headings and column types. The reset is announced even when
// there were no rows.
void ListBoxModel::DeleteAllRows() {
    constexpr size_t kFreedHereUpTo = 2000;
    // Decided here, while rows_ still has its full size. Smaller lists are freed on return, when
    // gone and unheard go out of scope.
    const bool behind = freesRowsBehind_ && rows_.size() > kFreedHereUpTo;
    // Rows the views never heard of go quietly first, so that nobody asking
    // for one while the reset runs can announce it in the middle of it.
    std::vector<Row> unheard(std::make_move_iterator(rows_.begin() + reported_), std::make_move_iterator(rows_.end()));
    rows_.erase(rows_.begin() + reported_, rows_.end());
    beginResetModel();
    // The store itself goes, not row by row: moving a hundred thousand rows
    // out touched megabytes of fresh memory.
    std::vector<Row> gone;
    gone.swap(rows_);
    // Both are reset before endResetModel, since views read the new row count on that signal.
    lastIndex_ = -1;
    reported_ = 0;
    endResetModel();
    if (behind)
        freeBehind(std::pair(std::move(gone), std::move(unheard)));
}

void ListBoxModel::reserveRows(int count) {
    if (count > 0)
        rows_.reserve(size_t(count));
}

void ListBoxModel::checkRow(int row) const {
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("No row %1").arg(row));
}

void ListBoxModel::checkCell(int row, int column) const {
    checkRow(row);
    // A list without columns still accepts column 0, so its first cell can be stored and read.
    if (column < 0 || column >= std::max(columns_, 1))
        throw OutOfBoundsException(QStringLiteral("No column %1").arg(column));
}

QString ListBoxModel::Cell(int row, int column) const {
    checkCell(row, column);
    const QStringList& cells = rows_.at(row).cells;
    return column < cells.size() ? cells.at(column) : QString();
}

void ListBoxModel::setCell(int row, int column, const QString& text) {
    checkCell(row, column);
    QStringList& cells = rows_[row].cells;
    // Rows may hold fewer cells than there are columns. Writing column 3 of a row with one cell
    // first pads it to four.
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    cellChanged(row, column, Qt::DisplayRole);
}

// Writes many cells of one column with a single signal from the lowest to the highest row touched:
// rows 7, 2 and 5 signal 2 to 7, unchanged rows between included.
void ListBoxModel::setCells(int column, const std::vector<std::pair<int, QString>>& rowTexts) {
    if (rowTexts.empty())
        return;
    int first = ListCount();
    int last = -1;
    for (const auto& [row, text] : rowTexts) {
        checkCell(row, column);
        QStringList& cells = rows_[row].cells;
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    // Pending rows are left out of the signal: with 5 rows reported, 2 to 7 becomes 2 to 4. If all
    // the rows are pending, last falls below first and nothing is sent.
    last = std::min(last, reported_ - 1);
    if (first <= last && column < columns_)
        emit dataChanged(index(first, column), index(last, column), {Qt::DisplayRole});
}

// Creates the row's tags on first use, for the setters; getters go through the pointer, so reading
// allocates nothing. The row is not checked here, so callers must call checkCell or checkRow
// first.
ListBoxModel::Tags& ListBoxModel::tagsOf(int row) {
    std::unique_ptr<Tags>& tags = rows_[row].tags;
    if (!tags)
        tags = std::make_unique<Tags>();
    return *tags;
}

QVariant ListBoxModel::CellTag(int row, int column) const {
    checkCell(row, column);
    const Tags* tags = rows_.at(row).tags.get();
    return tags && column < tags->cells.size() ? tags->cells.at(column) : QVariant();
}

void ListBoxModel::setCellTag(int row, int column, const QVariant& tag) {
    checkCell(row, column);
    QVector<QVariant>& tags = tagsOf(row).cells;
    if (tags.size() <= column)
        tags.resize(column + 1);
    tags[column] = tag;
    cellChanged(row, column, CellTagRole);
}

QVariant ListBoxModel::RowTag(int row) const {
    checkRow(row);
    const Tags* tags = rows_.at(row).tags.get();
    return tags ? tags->row : QVariant();
}

void ListBoxModel::setRowTag(int row, const QVariant& tag) {
    checkRow(row);
    tagsOf(row).row = tag;
    // A row tag belongs to no single column, so the whole row is signalled.
    if (row < reported_ && columns_ > 0)
        emit dataChanged(index(row, 0), index(row, columns_ - 1), {RowTagRole});
}

int ListBoxModel::ColumnType(int column) const { return columnTypes_.value(column, TypeDefault); }

void ListBoxModel::setColumnType(int column, int type) {
    if (column < 0)
        return;
    // A column past the current count is accepted and its type kept for later. Columns skipped by
    // the resize hold 0, which must therefore mean TypeDefault.
    if (columnTypes_.size() <= column)
        columnTypes_.resize(column + 1);
    columnTypes_[column] = type;
    if (reported_ > 0 && column < columns_)
        emit dataChanged(index(0, column), index(reported_ - 1, column), {Qt::CheckStateRole});
}

int ListBoxModel::CellType(int row, int column) const {
    checkCell(row, column);
    const Tags* tags = rows_.at(row).tags.get();
    return tags ? int(tags->types.value(column, qint8(TypeDefault))) : int(TypeDefault);
}

void ListBoxModel::setCellType(int row, int column, int type) {
    checkCell(row, column);
    QVector<qint8>& types = tagsOf(row).types;
    if (types.size() <= column)
        types.resize(column + 1);
    // Kept in 8 bits, so a type has to lie between -128 and 127.
    types[column] = qint8(type);
    cellChanged(row, column, Qt::CheckStateRole);
}

bool ListBoxModel::IsCheckable(int row, int column) const {
    const int own = CellType(row, column);
    // The cell's own type wins; the column's counts only while the cell is at TypeDefault. A cell
    // of another type in a checkbox column has no box.
    return own == TypeCheckBox || (own == TypeDefault && ColumnType(column) == TypeCheckBox);
}

bool ListBoxModel::CellCheck(int row, int column) const {
    checkCell(row, column);
    const Tags* tags = rows_.at(row).tags.get();
    return tags && tags->checks.value(column, false);
}

void ListBoxModel::setCellCheck(int row, int column, bool checked) {
    checkCell(row, column);
    QVector<bool>& checks = tagsOf(row).checks;
    if (checks.size() <= column)
        checks.resize(column + 1);
    checks[column] = checked;
    cellChanged(row, column, Qt::CheckStateRole);
}

bool ListBoxModel::CellBold(int row, int column) const {
    checkCell(row, column);
    const Tags* tags = rows_.at(row).tags.get();
    return tags && tags->bolds.value(column, false);
}

void ListBoxModel::setCellBold(int row, int column, bool bold) {
    checkCell(row, column);
    QVector<bool>& bolds = tagsOf(row).bolds;
    if (bolds.size() <= column)
        bolds.resize(column + 1);
    bolds[column] = bold;
    cellChanged(row, column, CellBoldRole);
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.row() < ListCount() && IsCheckable(index.row(), index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ListBoxModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The row test comes before IsCheckable, which throws for a row that no longer exists.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= ListCount() ||
        !IsCheckable(index.row(), index.column()))
        return false;
    setCellCheck(index.row(), index.column(), value.toInt() == Qt::Checked);
    // Sent for ticks made through a view or delegate. setCellCheck called directly changes the box
    // without it.
    emit cellCheckToggled(index.row(), index.column());
    return true;
}

void ListBoxModel::cellChanged(int row, int column, int role) {
    // The views have not been told of the row yet, or show no such column
    // (a list without columns still keeps its first cell).
    if (row >= reported_ || column >= columns_)
        return;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {role});
}

void ListBoxModel::sortRows(int column, bool ascending, const RowComparator& compare) {
    flushPendingRows();
    const int n = ListCount();
    if (n < 2 || column < 0)
        return;
    // Row numbers are sorted while the rows stay put, because compare and text look rows up by
    // their old numbers.
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto text = [this, column](int row) {
        const QStringList& cells = rows_.at(row).cells;
        return column < cells.size() ? cells.at(column) : QString();
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = 0;
        // compare returns true when it has decided and left the order in result; otherwise the
        // texts are compared ignoring case.
        if (!compare || !compare(a, b, column, result))
            result = text(a).compare(text(b), Qt::CaseInsensitive);
        // Descending turns the test round instead of reversing the list, so equal rows keep their
        // order in both directions.
        return ascending ? result < 0 : result > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> newPosition(n);
    // The inverse of order, from old row to new: order 2, 0, 1 gives newPosition 1, 2, 0.
    for (int i = 0; i < n; ++i)
        newPosition[order[i]] = i;
    // Taken after layoutAboutToBeChanged, since listeners may create persistent indexes on that
    // signal to keep their selection.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.append(index(newPosition[idx.row()], idx.column()));
    std::vector<Row> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i)
        sorted.push_back(std::move(rows_[order[i]]));
    rows_ = std::move(sorted);
    // lastIndex_ follows its row to the new place.
    if (lastIndex_ >= 0 && lastIndex_ < n)
        lastIndex_ = newPosition[lastIndex_];
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex ListBoxModel::index(int row, int column, const QModelIndex& parent) const {
    // Views ask only for rows they know of; a caller asking for a newer row
    // gets the pending rows announced first.
    if (row >= reported_ && row < ListCount() && !parent.isValid())
        const_cast<ListBoxModel*>(this)->flushPendingRows();
    return QAbstractTableModel::index(row, column, parent);
}

// Gives the reported rows, not the stored ones, so that views never count a row before its
// insertion is announced.
int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : reported_; }

int ListBoxModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= ListCount() || index.column() >= columns_)
        return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < row.cells.size() ? row.cells.at(index.column()) : QString();
    case CellTagRole:
        return row.tags && index.column() < row.tags->cells.size() ? row.tags->cells.at(index.column()) : QVariant();
    case RowTagRole:
        return row.tags ? row.tags->row : QVariant();
    case CellBoldRole:
        return row.tags && row.tags->bolds.value(index.column(), false);
    case Qt::CheckStateRole:
        // An empty value means no box at all, unlike Unchecked, which shows an empty one.
        if (!IsCheckable(index.row(), index.column()))
            return {};
        return row.tags && row.tags->checks.value(index.column(), false) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_)
        return {};
    return section < headings_.size() ? headings_.at(section) : QString();
}
