#include "reports/CanvChartsThreadTimer.h"

#include "reports/ThrLoadChart.h"

void CanvChartsThreadTimer::Event_Action() {
    if (!MyCanv || !MyThr)
        return;
    if (MyThr->LoadFailed) {
        MyThr->LoadFailed = false;
        MyCanv->hideProgressWheel();
        MyCanv->chartLoadFailed();
        return;
    }
    if (!MyThr->HasFinishedLoading)
        return;
    // Lowered before the copy, so one finished run is handed over once.
    MyThr->HasFinishedLoading = false;
    ChartFiguresCopy::copy(*MyThr, MyCanv->chartFigures());
    MyCanv->hideProgressWheel();
    MyCanv->setHasLoaded(true);
    MyCanv->refreshNow();
}
