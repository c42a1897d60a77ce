#pragma once

#include "mainwindow/OverviewDrawing.h"

#include <QWidget>

#include <functional>

// The company overview page: draws the figures it was handed (the overview
// worker's hand-over fills them) and labels the bar under the pointer.
class CanvasOverviewClass : public QWidget {
    Q_OBJECT
public:
    explicit CanvasOverviewClass(QWidget* parent = nullptr);

    // Where the pointer is now, in the canvas's coordinates; tests set it.
    static std::function<QPoint(const QWidget&)>& pointerPosition();

    OverviewCanvasData data;
    // The opening of the company the figures were computed for: the figures
    // of a company closed since are never drawn under another's title.
    quint64 dataOpening = 0;
    QVector<ChartRegion> MyRegions;
    QString WithinRegionID;

    void Event_MouseMove(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
