#pragma once

#include "mainwindow/THROverview.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class CanvasOverviewClass;
class WinMain;

// Polls one overview run every 250 ms and, once it was delivered, hands its
// figures to the canvas, hides the wheel and stops. A new run brings a new
// timer.
class TIMEROverview : public QTimer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 250;
    explicit TIMEROverview(QObject* parent = nullptr);

    THROverview* MyThread = nullptr;
    QPointer<QWidget> MyProgressWheel;
    QPointer<CanvasOverviewClass> MyCanvas;
    // The company the run was started for.
    quint64 opening = 0;

    void Event_Action();
};

// Page 4 of the main window's page panel, the company overview: starts the
// worker and hands its figures to the canvas. Lives as long as the window.
class OverviewPage : public QObject {
    Q_OBJECT
public:
    explicit OverviewPage(WinMain& window);
    ~OverviewPage() override;

    static OverviewPage* of(const WinMain& window);

    std::unique_ptr<THROverview> MyOverviewThread;
    QPointer<TIMEROverview> MyOverviewTimer;

    // Starts the computation afresh; a run going is cancelled first.
    void IRFLoadOverview();

private:
    WinMain& w_;
};
