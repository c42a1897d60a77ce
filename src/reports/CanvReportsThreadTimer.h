#pragma once

#include "reports/THRprocreport.h"

#include <QObject>
#include <QTimer>

#include <exception>

// What the drawing timer needs of the report canvas. The canvas implements
// it; a test's fake records the calls.
class ReportCanvasTarget {
public:
    virtual ~ReportCanvasTarget() = default;
    // Takes a finished drawing's picture and extent (and stores what it
    // worked out on the way); repaints when asked.
    virtual void showDrawing(ReportRunResult&& result, bool repaint) = 0;
    // A drawing ended in a failure; the canvas keeps its previous picture.
    virtual void drawingFailed(const std::exception_ptr& failure) = 0;
    // The window's progress wheel and "Loading..." label go.
    virtual void hideLoading() = 0;
    virtual void updatemyscrollbar() = 0;
    // Applies the canvas's own scroll position again and repaints.
    virtual void scrolltoCurrent() = 0;
};

// The drawing timer: made for every on-screen drawing, it polls the worker
// every 500 ms and, once that drawing's result has arrived, puts it on the
// screen and switches itself off. It takes only the result of the drawing
// it was made for, so a timer never acts on an earlier drawing's finish.
class CanvReportsThreadTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 500;

    CanvReportsThreadTimer(ReportCanvasTarget* canv, THRprocreport* thr, quint64 generation,
                           QObject* parent = nullptr);

    ReportCanvasTarget* MyCanv = nullptr;  // not owned
    THRprocreport* MyThr = nullptr;        // not owned
    quint64 generation = 0;                // the drawing it waits for

    // On: ticks every period. Off: never ticks again.
    void start();
    void stop();
    bool isActive() const { return timer_.isActive(); }

    // One tick.
    void Event_Action();

private:
    QTimer timer_;
};
