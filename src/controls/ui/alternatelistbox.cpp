/*
 * Puts the list's own behaviour between the list box's events and the owner. Most Event_ handlers
 * first deal with highlighting, filler rows or stripes and then pass the event on through a raise
 * function; a handler that returns true before raising has used the event up, and the owner's
 * callback of the same name does not run. The handlers depend on shared state: filltobottom
 * records bottomline for the key and mouse handlers, and highlightColumn records the column that
 * the background paint colours.
 */
#include "controls/ui/alternatelistbox.h"

#include "base/OpenCompany.h"
#include "base/Exceptions.h"
#include "controls/ControlKeys.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>

namespace {
void trace(const char* code) { OpenCompany::instance().addcurrentmethod(QString::fromLatin1(code)); }
}  // namespace

alternatelistbox::alternatelistbox(QWidget* parent) : LocalizedListBox(parent) {}

// ---- methods -------------------------------------------------------------------

void alternatelistbox::opensequence() { sorting.opensequence(ColumnCount()); }

void alternatelistbox::setleftoffsets(int offset) {
    trace("0001108");
    for (int c = 0; c <= ColumnCount() - 1; ++c)
        setColumnAlignmentOffset(c, offset);
}

void alternatelistbox::updateallcells() {
    trace("0001109");
    // Repainting the viewport covers every cell that can be seen; hidden rows
    // are painted afresh when they scroll into view.
    viewport()->update();
}

void alternatelistbox::filltobottom() {
    trace("0001105");
    // Must be read before the fillers are added, as it marks the last real row: 10 rows give 9, an
    // empty list gives -1. The real rows therefore have to be loaded before this is called.
    bottomline = ListCount() - 1;
    const int fillers = AlternateListRules::fillerRowCount(ListCount(), ActualRowHeight(), height());
    rows().AddRows(QVector<QStringList>(fillers, QStringList{QStringLiteral(" ")}));
}

int alternatelistbox::ActualRowHeight() { return AlternateListRules::ActualRowHeight(DefaultRowHeight(), TextSize()); }

void alternatelistbox::forcefullnesscheck(bool full) {
    // Stored before the event is raised, so a ForceFulleness handler already reads the new value.
    setasfull = full;
    raiseForceFulleness();
}

void alternatelistbox::highlightColumn(int column) {
    highlightedcolumn = column;
    updateallcells();
}

// ---- handlers of the list's events -------------------------------------------------

void alternatelistbox::Event_Open() {
    trace("0001103");
    // Runs before the owner's Open callback, so sorting already has the column count when that
    // callback runs.
    opensequence();
    raiseOpen();
}

bool alternatelistbox::Event_CompareRows(int row1, int row2, int column, int& result) {
    return sorting.CompareRows(LocalizedListBox::rows(), row1, row2, column, result);
}

bool alternatelistbox::Event_KeyDown(const QString& key) {
    // On the last real row the down arrow is used up here, which keeps the selection from stepping
    // onto a filler row.
    if (dofillall && ControlKeys::code(key) == ControlKeys::DownArrow.unicode() && ListIndex() == bottomline)
        return true;
    return raiseKeyDown(key);
}

bool alternatelistbox::Event_MouseDown(int x, int y, bool contextual) {
    // Only the area below the real rows clears the selection: with bottomline 9 and a row height
    // of 20, that starts at y 201. Contextual clicks skip this and go to the owner.
    if (dofillall && !contextual && y > (bottomline + 1) * ActualRowHeight()) {
        setListIndex(-1);
        return true;
    }
    return raiseMouseDown(x, y);
}

bool alternatelistbox::Event_HeaderPressed(int column) {
    trace("0001102");
    if (docolumnhighlighting) {
        highlightColumn(column);
        raiseColumnSelectionChanged(column);
        return true;
    }
    return raiseHeaderPressed(column);
}

bool alternatelistbox::Event_CellClick(int row, int column, int x, int y) {
    trace("0001100");
    if (docolumnhighlighting) {
        highlightColumn(column);
        // Drops the row selection so that only the column stands out.
        setListIndex(-1);
        raiseColumnSelectionChanged(column);
        return true;
    }
    // Remembered so that an editor already open before the click is not taken for one the owner
    // has just opened.
    const QLineEdit* before = cellEditor();
    const bool handled = raiseCellClick(row, column, x, y);
    // An editor the owner opened keeps the focus the click would take; the
    // row is already selected.
    return handled || (cellEditor() && cellEditor() != before);
}

void alternatelistbox::Event_MouseMove(int x, int y) {
    try {
        QVector<int> widths;
        widths.reserve(ColumnCount());
        for (int c = 0; c < ColumnCount(); ++c)
            widths.append(columnWidth(c));
        const auto hit = AlternateListRules::hitTest(widths, DefaultRowHeight(), LastIndex(), x, y);
        raiseMouseOverCell(hit.row, hit.column);
        raiseMouseMove(x, y);
    } catch (const OutOfBoundsException&) {
        // A pointer over no cell is not worth a report.
    }
}

bool alternatelistbox::Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column) {
    QPainter& p = *g.painter;
    const QRect cell(0, 0, g.Width, g.Height);
    // The stripe wins over the column shade: with shading on, column 2 is shaded in row 1 but
    // striped in row 2.
    if (row % 2 == 0)
        p.fillRect(cell, StripeColor);
    else if (alternatecolumncolors && column % 2 == 0)
        p.fillRect(cell, ShadeColor);
    if (alternatecolumncolors) {
        p.setPen(SeparatorColor);
        p.drawLine(g.Width - 1, 0, g.Width - 1, g.Height);
    }
    // Filled after the stripe and the separator, so it covers both; the owner then paints on top
    // of it.
    if (docolumnhighlighting && column == highlightedcolumn)
        p.fillRect(cell, HighlightColor);
    return raiseCellBackgroundPaint(g, row, column);
}

// ---- events raised to the instance ------------------------------------------------

void alternatelistbox::raiseOpen() {
    if (Open)
        Open();
}
// Without a callback the answer is false, meaning not handled. A subclass that replaces a raise
// function must call this version if the owner's callback is still to run.
bool alternatelistbox::raiseKeyDown(const QString& key) { return KeyDown ? KeyDown(key) : false; }
bool alternatelistbox::raiseMouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
bool alternatelistbox::raiseHeaderPressed(int column) { return HeaderPressed ? HeaderPressed(column) : false; }
bool alternatelistbox::raiseCellClick(int row, int column, int x, int y) {
    return CellClick ? CellClick(row, column, x, y) : false;
}
void alternatelistbox::raiseMouseMove(int x, int y) {
    if (MouseMove)
        MouseMove(x, y);
}
void alternatelistbox::raiseMouseOverCell(int row, int column) {
    if (MouseOverCell)
        MouseOverCell(row, column);
}
void alternatelistbox::raiseColumnSelectionChanged(int column) {
    if (ColumnSelectionChanged)
        ColumnSelectionChanged(column);
}
bool alternatelistbox::raiseCellBackgroundPaint(ListCellGraphics& g, int row, int column) {
    return CellBackgroundPaint ? CellBackgroundPaint(g, row, column) : false;
}
void alternatelistbox::raiseForceFulleness() {
    if (ForceFulleness)
        ForceFulleness();
}
