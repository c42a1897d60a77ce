#pragma once

#include "controls/ui/LocalizedListBox.h"
#include "controls/AccountTreeRows.h"

#include <QPixmap>

// The list-box form of the account tree, placed by the account picker, the
// excluded-accounts dialog, the company settings window and the historical
// data editor as their ListDorivori. The host sets one mode when the list
// opens (setSetupMode or setSelectionMode), then fills it with FillTree (or
// AddAssociation/AddAccount in that order) and reads back the column-0 cell
// tags, and in the selection mode the row tags and CellCheck(row, 0).
class LBmainwin : public LocalizedListBox, public AccountTreeRows {
    Q_OBJECT
public:
    explicit LBmainwin(QWidget* parent = nullptr);

    // Two columns: the name, then the type name.
    void setSetupMode();
    // Two columns: a check box, then the name.
    void setSelectionMode();

    QPixmap GetAccountIcon(qint64 row) const;
    // Paints the name column; false for any other column.
    bool CellTextPaint(QPainter& g, int row, int column, int width);

    // The name column's text starts past the row's indent and icon.
    int cellTextLeft(int row, int column) const override;

protected:
    bool Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column) override;
};
