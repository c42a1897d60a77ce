/*
 * Polls the drawing worker and hands one finished drawing to the canvas. Until the worker reports
 * this timer's own generation, ticks return early and the timer keeps running.
 */
#include "reports/CanvReportsThreadTimer.h"

CanvReportsThreadTimer::CanvReportsThreadTimer(ReportCanvasTarget* canv, THRprocreport* thr, quint64 generation,
                                               QObject* parent)
    : QObject(parent), MyCanv(canv), MyThr(thr), generation(generation) {
    timer_.setInterval(kPeriodMs);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &CanvReportsThreadTimer::Event_Action);
}

void CanvReportsThreadTimer::start() { timer_.start(); }

void CanvReportsThreadTimer::stop() { timer_.stop(); }

void CanvReportsThreadTimer::Event_Action() {
    if (!MyCanv || !MyThr || !MyThr->HasFinishedLoading || MyThr->finishedGeneration != generation)
        return;
    ReportRunResult result = MyThr->takeFinished();
    // Stopped before any canvas call: drawingFailed may wait on the user, and an event loop run
    // meanwhile could deliver further ticks.
    stop();
    if (result.failure) {
        // The indicators go before the failure is reported, which may wait
        // on the user.
        MyCanv->hideLoading();
        MyCanv->drawingFailed(result.failure);
        return;
    }
    MyCanv->showDrawing(std::move(result), MyThr->putimageon);
    MyCanv->hideLoading();
    // Follows showDrawing, which gives the canvas the new drawing's extent.
    MyCanv->updatemyscrollbar();
    MyCanv->scrolltoCurrent();
}
