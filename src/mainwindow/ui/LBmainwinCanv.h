#pragma once

#include "base/EditorOpeners.h"
#include "mainwindow/AccountListRows.h"

#include <QWidget>

// The main window's drawn account list (WinMain.ListDorivori). The rows, the
// selection, the geometry and the input rules are AccountListRows'; this
// canvas paints the rows that meet it and passes its input in. Its events
// (Change, WasDoubleClick, MakeContextualMenu, WantsRecurAmount) are the
// callbacks of AccountListRows.
class LBmainwinCanv : public QWidget, public AccountListRows {
    Q_OBJECT
public:
    explicit LBmainwinCanv(QWidget* parent = nullptr);

    int canvasWidth() const override { return width(); }
    int canvasHeight() const override { return height(); }
    // Globals.ScalingFactor for this canvas.
    double scalingFactor() const { return devicePixelRatioF(); }
    // Repaints at once.
    void Refresh() { repaint(); }

    // The selection as other windows read it.
    class Selection : public EditorOpeners::AccountListSelection {
    public:
        explicit Selection(const AccountListRows& rows) : rows_(rows) {}
        int ListIndex() const override { return int(rows_.ListIndex()); }
        QVariant CellTag(int row, int column) const override { return rows_.CellTag(row, column); }

    private:
        const AccountListRows& rows_;
    };
    Selection selection{*this};

protected:
    void repaintNow() override { repaint(); }
    void balancesArrived() override { update(); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int CellTextPaint(QPainter& g, qint64 index, int y);
    void DrawScrollBar(QPainter& g);
    int wheelRest_ = 0;  // eighths of a degree not yet a whole notch
    quint64 lastClickPresses_ = 0;  // the presses read at the last release
};
