#pragma once

#include "reports/CanvChartsCore.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class WinCharts;

// The chart canvas of the chart window: paints the chart, follows the mouse
// over its points and prints it. What it decides and draws is
// CanvChartsCore; this widget adds the repaint, the host's progress wheel
// and the remembered mouse position.
class CanvCharts : public QWidget, public CanvChartsCore {
    Q_OBJECT
public:
    explicit CanvCharts(QWidget* parent = nullptr);
    ~CanvCharts() override;

    // The host window; it links itself when the canvas is open.
    QPointer<WinCharts> mychartswindow;

    // The print dialog for the shared page setup, then one draw on the page
    // with no point under the mouse. A cancelled dialog prints nothing.
    void doprint();

    // The mouse position the canvas paints with: the last one its move and
    // leave events told it.
    QPoint mousePosition() const { return mouse_; }
    // Paints done so far (tests count the repaints a request makes).
    int paints() const { return paints_; }

    void hideProgressWheel() override;
    void refreshNow() override;

protected:
    void showProgressWheel() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setWheelVisible(bool visible);
    QPoint mouse_{-1, -1};
    int paints_ = 0;
};
