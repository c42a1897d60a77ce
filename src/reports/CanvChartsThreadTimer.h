#pragma once

#include "reports/ChartFigures.h"

class ThrLoadChart;

// What the chart loader's hand-off needs of the chart canvas. The canvas
// implements it; the hand-off writes the canvas's figures and flags through
// it and never draws.
class ChartCanvasTarget {
public:
    virtual ~ChartCanvasTarget() = default;
    // The canvas's own figures, which a hand-off replaces whole.
    virtual ChartFigures& chartFigures() = 0;
    // The host window's progress wheel, when the canvas is linked to one.
    virtual void hideProgressWheel() = 0;
    // HasLoaded: True once a load's figures are in.
    virtual void setHasLoaded(bool loaded) = 0;
    // Repaints the whole canvas at once.
    virtual void refreshNow() = 0;
    // A load ended without figures: the canvas keeps what it had, the wheel
    // has been hidden, and it should stop showing that it is loading.
    virtual void chartLoadFailed() = 0;
};

// The hand-off of one load: the canvas makes a new one for every load and
// calls Event_Action on the main thread when the loader's run has landed
// (ThrLoadChart::Start's `landed`). It hands a finished run over once;
// a later call finds the loader's flag lowered and does nothing.
class CanvChartsThreadTimer {
public:
    CanvChartsThreadTimer(ChartCanvasTarget* canv, ThrLoadChart* thr) : MyCanv(canv), MyThr(thr) {}

    ChartCanvasTarget* MyCanv = nullptr;  // not owned
    ThrLoadChart* MyThr = nullptr;        // not owned

    void Event_Action();
};
