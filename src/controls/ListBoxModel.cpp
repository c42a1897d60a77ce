#include "controls/ListBoxModel.h"

#include "app/Exceptions.h"

#include <algorithm>
#include <numeric>

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListBoxModel::setColumnCount(int count) {
    count = std::max(count, 0);
    if (count == columns_)
        return;
    if (count > columns_) {
        beginInsertColumns({}, columns_, count - 1);
        columns_ = count;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, count, columns_ - 1);
        columns_ = count;
        endRemoveColumns();
    }
}

QString ListBoxModel::Heading(int column) const {
    if (column < 0 || column >= columns_)
        throw OutOfBoundsException(QStringLiteral("No column %1").arg(column));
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
    const int row = ListCount();
    beginInsertRows({}, row, row);
    rows_.append(Row{cells, {}, {}});
    lastIndex_ = row;
    endInsertRows();
}

void ListBoxModel::AddRows(const QVector<QStringList>& rows) {
    if (rows.isEmpty())
        return;
    const int first = ListCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(first + rows.size());
    for (const QStringList& cells : rows)
        rows_.append(Row{cells, {}, {}});
    lastIndex_ = ListCount() - 1;
    endInsertRows();
}

void ListBoxModel::InsertRow(int row, const QStringList& cells) {
    row = std::clamp(row, 0, ListCount());
    beginInsertRows({}, row, row);
    rows_.insert(row, Row{cells, {}, {}});
    lastIndex_ = row;
    endInsertRows();
}

void ListBoxModel::RemoveRow(int row) {
    checkRow(row);
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    endRemoveRows();
}

void ListBoxModel::DeleteAllRows() {
    beginResetModel();
    rows_.clear();
    lastIndex_ = -1;
    endResetModel();
}

void ListBoxModel::checkRow(int row) const {
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("No row %1").arg(row));
}

void ListBoxModel::checkCell(int row, int column) const {
    checkRow(row);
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
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    cellChanged(row, column);
}

QVariant ListBoxModel::CellTag(int row, int column) const {
    checkCell(row, column);
    const QVector<QVariant>& tags = rows_.at(row).tags;
    return column < tags.size() ? tags.at(column) : QVariant();
}

void ListBoxModel::setCellTag(int row, int column, const QVariant& tag) {
    checkCell(row, column);
    QVector<QVariant>& tags = rows_[row].tags;
    if (tags.size() <= column)
        tags.resize(column + 1);
    tags[column] = tag;
}

QVariant ListBoxModel::RowTag(int row) const {
    checkRow(row);
    return rows_.at(row).rowTag;
}

void ListBoxModel::setRowTag(int row, const QVariant& tag) {
    checkRow(row);
    rows_[row].rowTag = tag;
}

void ListBoxModel::cellChanged(int row, int column) {
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void ListBoxModel::sortRows(int column, bool ascending, const RowComparator& compare) {
    const int n = ListCount();
    if (n < 2 || column < 0)
        return;
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto text = [this, column](int row) {
        const QStringList& cells = rows_.at(row).cells;
        return column < cells.size() ? cells.at(column) : QString();
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = 0;
        if (!compare || !compare(a, b, column, result))
            result = text(a).compare(text(b), Qt::CaseInsensitive);
        return ascending ? result < 0 : result > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> newPosition(n);
    for (int i = 0; i < n; ++i)
        newPosition[order[i]] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.append(index(newPosition[idx.row()], idx.column()));
    QVector<Row> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i)
        sorted.append(std::move(rows_[order[i]]));
    rows_ = std::move(sorted);
    if (lastIndex_ >= 0 && lastIndex_ < n)
        lastIndex_ = newPosition[lastIndex_];
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ListCount(); }

int ListBoxModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= ListCount() || index.column() >= columns_)
        return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < row.cells.size() ? row.cells.at(index.column()) : QString();
    case CellTagRole:
        return index.column() < row.tags.size() ? row.tags.at(index.column()) : QVariant();
    case RowTagRole:
        return row.rowTag;
    default:
        return {};
    }
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_)
        return {};
    return section < headings_.size() ? headings_.at(section) : QString();
}
