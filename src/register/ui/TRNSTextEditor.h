#pragma once

#include "controls/ui/SelectAllEditField.h"

#include <QPointer>

class LBTransactionViewer;

// The register's text cell editor (Date, Num and the amounts). It hands its
// keys, typed text and double clicks to its register; the register places
// and fills it.
class TRNSTextEditor : public SelectAllEditField {
    Q_OBJECT
public:
    explicit TRNSTextEditor(QWidget* parent = nullptr);

    QPointer<LBTransactionViewer> mylisttrns;
    bool loadingme = false;  // the register is filling it: no typing reported
    bool Editable = true;    // false on a row of a split transaction
    qint64 lastClickTicks = 0;
    quint64 lastClickPresses = 0;  // the presses read by then
    int column = -1;         // the cell it was last opened for: it writes there only

    void DoubleClick();
    void TellDeleteTransaction();

    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;
    void enableMenuItems(MenuBar1& bar) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A press, or the second press of a double click as Qt delivers it:
    // answers whether it completed a double click (the transaction opens).
    bool countClick();
};
