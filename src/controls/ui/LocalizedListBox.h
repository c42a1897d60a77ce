#pragma once

#include "controls/ListBoxModel.h"
#include "controls/ui/OpensOnce.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <vector>

class QLineEdit;
class QPainter;
class QStyleOptionViewItem;

// Where a cell's background is painted: the painter's origin is the cell's
// top left and it is clipped to the cell.
struct ListCellGraphics {
    QPainter* painter = nullptr;
    int Width = 0;
    int Height = 0;
};

// The program's list box: rows of text cells with cell tags and row tags
// (a ListBoxModel) shown in a table view that paints only the visible rows.
// At open it raises Open first and then passes its headings through the
// text lookup (unless domanual), so headings set in Open are looked up too.
//
// The list's events reach the instance through the protected Event_*
// functions; by default they raise the owner's callbacks of the same names
// (answering false when none is set).
class LocalizedListBox : public QTableView, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedListBox(QWidget* parent = nullptr);

    bool domanual = false;  // true: the headings are not looked up at open

    ListBoxModel& rows() { return model_; }
    const ListBoxModel& rows() const { return model_; }

    // ---- columns and headings
    int ColumnCount() const { return model_.ColumnCount(); }
    void setColumnCount(int count) { model_.setColumnCount(count); }
    QString Heading(int column) const { return model_.Heading(column); }
    void setHeading(int column, const QString& text) { model_.setHeading(column, text); }
    bool HasHeading() const;
    void setHasHeading(bool on);
    // The layout's widths, one per column: pixels, -1 for "*", 0 for none.
    // The "*" columns, and those past the end of the layout, share what the
    // others leave. The list keeps every column as wide as its heading and
    // the cells it has shown need, taking the room from columns with some to
    // spare, and scrolls sideways only when the texts need more than its
    // width, or when the layout was wider than the list to begin with.
    void setColumnWidths(const QList<int>& widths);
    // Whether the layout is wider than the list it was given for: such a
    // list scrolls sideways by design.
    bool ScrollsByLayout() const;
    int ColumnAlignmentOffset(int column) const;
    void setColumnAlignmentOffset(int column, int offset);
    // How a column's texts sit in their cells: left unless set.
    Qt::Alignment ColumnAlignment(int column) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);

    // ---- rows
    void AddRow(const QStringList& cells) { model_.AddRow(cells); }
    void AddRow(const QString& firstCell) { model_.AddRow(firstCell); }
    void InsertRow(int row, const QStringList& cells) { model_.InsertRow(row, cells); }
    void RemoveRow(int row) { model_.RemoveRow(row); }
    void DeleteAllRows() { model_.DeleteAllRows(); }
    int ListCount() const { return model_.ListCount(); }
    int LastIndex() const { return model_.LastIndex(); }
    QString Cell(int row, int column) const { return model_.Cell(row, column); }
    void setCell(int row, int column, const QString& text) { model_.setCell(row, column, text); }
    QVariant CellTag(int row, int column) const { return model_.CellTag(row, column); }
    void setCellTag(int row, int column, const QVariant& tag) { model_.setCellTag(row, column, tag); }
    QVariant RowTag(int row) const { return model_.RowTag(row); }
    void setRowTag(int row, const QVariant& tag) { model_.setRowTag(row, tag); }

    // ---- selection: the selected row, -1 for none
    int ListIndex() const;
    void setListIndex(int row);
    bool Selected(int row) const;

    // ---- look
    // Whether a cell's text is drawn bold: its bold flag, unless the list
    // draws some cells bold by its own rule. The columns are fitted to it.
    virtual bool isCellBold(int row, int column) const;
    // Where a cell's text starts, from the cell's left edge: after the
    // delegate's margin and the column's alignment offset, unless the list
    // draws some cells further in by its own rule (an indent, an icon). The
    // columns are fitted to it.
    virtual int cellTextLeft(int row, int column) const;
    // The row height setting; -1 means automatic (the text size plus 2).
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);
    // The text size in pixels; 0 means the font's own size.
    double TextSize() const;
    void setTextSize(double pixels);
    // Repaints one cell, or every visible cell.
    void InvalidateCell(int row, int column);
    void Refresh();

    // ---- sorting: the list sorts by a header click unless HeaderPressed
    // answers true; CompareRows decides columns it answers true for.
    int SortedColumn() const { return sortedColumn_; }
    void setSortedColumn(int column) { sortedColumn_ = column; }
    bool SortAscending() const { return ascending_; }
    void setSortAscending(bool ascending) { ascending_ = ascending; }
    void Sort();

    // ---- editing in place: EditCell selects the row and opens an editor on
    // one cell. The typed text goes into the cell and CellAction is raised
    // when the editor is confirmed or loses the focus; Escape drops the edit.
    // Return, Enter, Tab and down confirm the cell and then reach KeyDown as
    // keys of the list, so the owner can open the next cell.
    // The list never leaves a refused cell for another: false, and no other
    // cell opened, when the edit open before was refused (the refused cell
    // is open again).
    bool EditCell(int row, int column);
    // Ends an open edit as confirming it does; nothing without one. False
    // when the edit was refused and its cell is open again.
    bool EndEdit();
    bool isEditingCell() const;
    QLineEdit* cellEditor() const;
    // Called by CellAction when it refuses the text: the editor opens again
    // on the same cell, the cell keeping what it holds then (the value kept)
    // and the editor the refused text, selected, so the next keys replace it
    // and the arrows mend it. The key or click that ended the edit moves
    // nowhere: a click on a cell that took the editor's focus is dropped,
    // in this list or another one (a window's other list, which would show
    // other rows under the refused cell).
    void RefuseEdit();

    // ---- the owner's events
    std::function<void()> Open;
    std::function<void()> Change;
    std::function<void()> DoubleClick;
    std::function<bool(int row1, int row2, int column, int& result)> CompareRows;
    std::function<bool(const QString& key)> KeyDown;
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(int column)> HeaderPressed;
    std::function<bool(int row, int column, int x, int y)> CellClick;
    std::function<void(int x, int y)> MouseMove;
    std::function<bool(ListCellGraphics& g, int row, int column)> CellBackgroundPaint;
    // The user set or cleared a cell's check box (not raised for checks set
    // from code), or ended an edit of the cell.
    std::function<void(int row, int column)> CellAction;
    // Draws a cell's text instead of the list; x is where the list would
    // start the text and y its baseline. The painter comes with the cell's
    // font and text colour; answering true means the text is drawn.
    std::function<bool(ListCellGraphics& g, int row, int column, int x, int y)> CellTextPaint;

    // Paints one cell's background through the events; the delegate calls it.
    bool paintCellBackground(ListCellGraphics& g, int row, int column);
    // Offers one cell's text to the events; the delegate calls it.
    bool paintCellText(ListCellGraphics& g, int row, int column, int x, int y);
    // Draws the check box of a check-box cell; false for any other cell.
    static bool paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                              const QWidget* widget);

protected:
    void openEvent() override;
    virtual void Event_Open();
    virtual bool Event_CompareRows(int row1, int row2, int column, int& result);
    virtual bool Event_KeyDown(const QString& key);
    virtual bool Event_MouseDown(int x, int y, bool contextual);
    virtual bool Event_HeaderPressed(int column);
    virtual bool Event_CellClick(int row, int column, int x, int y);
    virtual void Event_MouseMove(int x, int y);
    virtual bool Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column);
    virtual bool Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y);
    virtual void raiseChange();
    virtual void raiseDoubleClick();

    // Positions from the list control's top left (the heading included),
    // as the list's events report them.
    QPoint toControl(const QPoint& viewportPos) const;

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void keysFromClickedCell(const QPoint& viewportPos);
    void fitColumnWidths();
    void fitColumnWidthsLater();
    // The width a column's heading and its measured cells need.
    int columnNeed(int column);
    int headingNeed(int column) const;
    // Measures the rows a user sees first and those in sight that were not
    // measured yet; true when a column now needs more than before.
    bool measureInSight();
    class CellMeasure;
    bool measureRow(int row, CellMeasure& measure);
    // Drops what was measured (rows stay unmeasured until they are in sight
    // or among the first ones again).
    void forgetMeasures();
    void cellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void rowsGone(int first, int last);
    // False when CellAction refused the text and the cell is open again.
    bool finishEdit(bool keep);
    void headerClicked(int column);
    void applyRowHeight();

    ListBoxModel model_;
    QList<int> designWidths_;  // as setColumnWidths gave them
    int designRoom_ = -1;      // the list's width when they were given; -1 until it has one
    bool fitPending_ = false;  // a fit is queued for the rows just changed
    // What each measured cell needs, by row (empty for a row not measured
    // yet), and the most of each column's measured cells; a column whose
    // widest cell narrowed is counted again when next asked.
    std::vector<QVector<int>> cellNeeds_;
    QVector<int> widestCell_;
    QVector<bool> widestStale_;
    mutable QVector<int> headingNeeds_;  // -1: not measured
    QHash<int, int> alignmentOffsets_;
    QHash<int, Qt::Alignment> alignments_;
    QPointer<QLineEdit> cellEditor_;
    QPersistentModelIndex editedCell_;
    bool editRefused_ = false;  // set by RefuseEdit while CellAction runs
    int defaultRowHeight_ = -1;
    double textSize_ = 0;
    int sortedColumn_ = -1;
    bool ascending_ = true;
};
