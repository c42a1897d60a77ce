#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The rows of a list box: cell texts, cell tags, row tags and headings, in
// the order the user sees them. Rows are addressed by their shown position,
// as the list's owners expect; sorting reorders the rows themselves.
// Indexes outside the list throw OutOfBoundsException.
//
// Rows added one by one are announced to the views together, when control
// returns to the event loop or as soon as anything else asks the model or
// changes it, so a list of 100,000 rows fills at once.
class ListBoxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListBoxModel(QObject* parent = nullptr);

    // Roles the view reads besides the display text.
    enum Roles { CellTagRole = Qt::UserRole + 1, RowTagRole, CellBoldRole };

    int ColumnCount() const { return columns_; }
    void setColumnCount(int count);
    QString Heading(int column) const;
    void setHeading(int column, const QString& text);
    bool HasHeading() const { return hasHeading_; }
    void setHasHeading(bool on);

    int ListCount() const { return static_cast<int>(rows_.size()); }
    // The row most recently added or inserted; -1 before the first.
    int LastIndex() const { return lastIndex_; }

    // Appends a row; the first text goes to column 0 and so on. Texts beyond
    // the column count are kept for when the list is widened.
    void AddRow(const QStringList& cells);
    void AddRow(const QString& firstCell) { AddRow(QStringList{firstCell}); }
    // Appends a row with its cell tags, row tag and check marks at once, as
    // a loader that has them all in hand does; empty lists set nothing.
    void AddRow(QStringList cells, QVector<QVariant> cellTags, QVariant rowTag, QVector<bool> checks);
    // Appends many rows at once (one notification to the views).
    void AddRows(const QVector<QStringList>& rows);
    // A register of a hundred thousand rows holds a million cells: freeing
    // them on the main thread took it about 40 ms on every reload. A list
    // whose tags hold only plain values (numbers, texts; Qt counts their
    // sharing atomically, and nothing of the GUI) may have the rows it
    // empties freed on another thread.
    void setFreesRowsBehind(bool behind) { freesRowsBehind_ = behind; }
    // Makes room for this many rows at once: a list growing by doubling
    // moved all its rows, and touched twice their memory, in one step.
    void reserveRows(int count);
    void InsertRow(int row, const QStringList& cells);
    void RemoveRow(int row);
    void DeleteAllRows();

    QString Cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // Writes many cells of one column, told to the views as one change: for
    // a column recomputed over the whole list.
    void setCells(int column, const std::vector<std::pair<int, QString>>& rowTexts);
    QVariant CellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    QVariant RowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);

    // Cell types: a cell of TypeDefault takes its column's type; a cell or
    // column of TypeCheckBox shows a check box the user can toggle.
    enum CellType { TypeDefault = 0, TypeNormal = 1, TypeCheckBox = 2 };
    int ColumnType(int column) const;
    void setColumnType(int column, int type);
    int CellType(int row, int column) const;
    void setCellType(int row, int column, int type);
    // Whether the cell shows a check box (its own type, else its column's).
    bool IsCheckable(int row, int column) const;
    bool CellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    // A cell's bold flag; the list draws its text bold.
    bool CellBold(int row, int column) const;
    void setCellBold(int row, int column, bool bold);

    // Answers true with result (-1 before, 0 equal, 1 after) when it decides
    // the order of two rows; false leaves it to the text comparison.
    using RowComparator = std::function<bool(int row1, int row2, int column, int& result)>;
    // Reorders the rows by one column; ties keep their order. Views keep
    // their selection on the same rows.
    void sortRows(int column, bool ascending, const RowComparator& compare);

    // Announces rows added since the last announcement to the views.
    void flushPendingRows();

    // QAbstractTableModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The user toggled a check box (setCellCheck from code raises nothing).
    void cellCheckToggled(int row, int column);

private:
    // Tags live apart from the texts, made on the first tag of a row, so
    // that rows without tags stay small.
    struct Tags {
        QVector<QVariant> cells;
        QVariant row;
        QVector<qint8> types;
        QVector<bool> checks;
        QVector<bool> bolds;
    };
    struct Row {
        QStringList cells;
        std::unique_ptr<Tags> tags;
    };
    Tags& tagsOf(int row);
    void checkRow(int row) const;
    void checkCell(int row, int column) const;
    void cellChanged(int row, int column, int role);
    void rowsAppended();

    std::vector<Row> rows_;
    QStringList headings_;
    QVector<int> columnTypes_;
    int columns_ = 1;
    int lastIndex_ = -1;
    int reported_ = 0;  // rows the views know of
    bool flushScheduled_ = false;
    bool announcing_ = false;
    bool hasHeading_ = false;
    bool freesRowsBehind_ = false;
};
