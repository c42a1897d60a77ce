#pragma once

#include "controls/AlternateListRules.h"
#include "controls/ui/LocalizedListBox.h"

#include <QColor>

// The program's standard multi-column list: striped rows, optional column
// shading and a highlighted column, sorting of date, number and numeric-tag
// columns by value, filler rows and a cell hit test. It handles the list's
// events and raises its own of the same names through the raise* functions,
// which subclasses replace and which default to the owner's callbacks.
class alternatelistbox : public LocalizedListBox {
    Q_OBJECT
public:
    explicit alternatelistbox(QWidget* parent = nullptr);

    static constexpr QColor StripeColor{246, 247, 249};
    static constexpr QColor ShadeColor{230, 230, 230};
    static constexpr QColor SeparatorColor{210, 210, 210};
    static constexpr QColor HighlightColor{245, 210, 210};

    // Sort rules per column (datearray, numberarray, celltagnumsort).
    AlternateListRules sorting;

    bool alternatecolumncolors = false;
    bool docolumnhighlighting = false;
    qint64 highlightedcolumn = 0;
    bool dofillall = false;
    qint64 bottomline = 0;
    bool setasfull = false;
    // Kept for owners; the list itself does not read them.
    QList<QColor> rowcolors;
    bool dobackgroundline = false;
    bool doallbackgroundlines = false;
    bool DoGrayBG = false;
    qint64 lastrowedit = 0;
    qint64 lastcolumnedit = 0;

    void opensequence();
    void setleftoffsets(int offset);
    void updateallcells();
    void filltobottom();
    int ActualRowHeight();
    void forcefullnesscheck(bool full);

    // Owner events this list adds to those of the list box.
    std::function<void(int row, int column)> MouseOverCell;
    std::function<void(int column)> ColumnSelectionChanged;
    std::function<void()> ForceFulleness;

protected:
    void Event_Open() final;
    bool Event_CompareRows(int row1, int row2, int column, int& result) final;
    bool Event_KeyDown(const QString& key) final;
    bool Event_MouseDown(int x, int y, bool contextual) final;
    bool Event_HeaderPressed(int column) final;
    bool Event_CellClick(int row, int column, int x, int y) final;
    void Event_MouseMove(int x, int y) final;
    bool Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column) final;

    virtual void raiseOpen();
    virtual bool raiseKeyDown(const QString& key);
    virtual bool raiseMouseDown(int x, int y);
    virtual bool raiseHeaderPressed(int column);
    virtual bool raiseCellClick(int row, int column, int x, int y);
    virtual void raiseMouseMove(int x, int y);
    virtual void raiseMouseOverCell(int row, int column);
    virtual void raiseColumnSelectionChanged(int column);
    virtual bool raiseCellBackgroundPaint(ListCellGraphics& g, int row, int column);
    virtual void raiseForceFulleness();

private:
    void highlightColumn(int column);
};
