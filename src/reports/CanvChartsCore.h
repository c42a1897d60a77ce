#pragma once

#include "reports/CanvChartsThreadTimer.h"
#include "reports/ChartFigures.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class ChartGraphics;
class QRandomGenerator;
class ThrLoadChart;

// Everything the chart canvas decides and draws, without the widget: the
// chart choice and when it needs a load, the loader and its hand-off, the
// drawing of the figures held, and the hit regions the mouse is tested
// against. The canvas widget (CanvCharts) derives from it and supplies the
// repaint and the host window's progress wheel.
class CanvChartsCore : public ChartFigures, public ChartCanvasTarget {
public:
    static constexpr int ColorCount = 41;

    CanvChartsCore();
    ~CanvChartsCore() override;
    CanvChartsCore(const CanvChartsCore&) = delete;
    CanvChartsCore& operator=(const CanvChartsCore&) = delete;

    // ---- fields of the canvas beyond the figures -----------------------
    QStringList Zones;   // "left,right,top,bottom,key" per point of the last full draw
    QString InZone;      // the period key under the mouse at the last draw
    QList<QColor> colorloop;
    bool HasLoaded = false;
    // The last load, or the chart choices, could not be read from the
    // company file: the canvas says so instead of "Loading" or "no data".
    bool CouldNotBeRead = false;
    std::unique_ptr<ThrLoadChart> myprocthread;
    std::unique_ptr<CanvChartsThreadTimer> MyTimer;
    // Loads started by this canvas so far.
    int loadsStarted = 0;

    // ---- operations --------------------------------------------------------
    // The host's one entry for a chart choice: an unchanged choice without
    // force only repaints; anything else records it and starts a load.
    void loadchart(int charttype, const QVariant& accountvar, bool force);
    // reload false repaints the figures held (nothing while a load runs);
    // reload true starts a load of the current choice, cancelling a running one.
    void redraw(bool reload, int x, int y);
    // Cancels the running load.
    void StopLoading();
    // The host could not read the chart choices whole: no load is asked
    // for, and the canvas says the chart could not be read.
    void choicesCouldNotBeRead();
    // The hit test of a mouse move: repaints when the point under the mouse
    // changes, or when it leaves every point.
    void Event_MouseMove(int x, int y);
    // Draws the whole chart into g with (x, y) as the mouse position.
    void dodraw(ChartGraphics& g, int x, int y);

    // ---- the rules behind them --------------------------------------------
    // The chart account type of a chart key: 4 and 3 for the expense and
    // income groups, -2 for "expensevsincome", else the type of the account
    // the key names (0 for an account that is not there).
    static int accountTypeFor(const QVariant& key);
    // Whether two chart keys are the same choice: as text, ignoring case,
    // account IDs as decimal text; an empty key matches nothing.
    static bool sameKey(const QVariant& a, const QVariant& b);
    // The first hit region that holds the point, edges included: its key.
    static std::optional<QString> zoneAt(const QStringList& zones, int x, int y);
    // The 41 colours: twelve fixed ones, then 29 drawn from `random`.
    static QList<QColor> makeColorLoop(QRandomGenerator& random);

    // ---- ChartCanvasTarget -------------------------------------------------
    ChartFigures& chartFigures() override { return *this; }
    void hideProgressWheel() override {}
    void setHasLoaded(bool loaded) override { HasLoaded = loaded; }
    void refreshNow() override {}
    void chartLoadFailed() override;

protected:
    virtual void showProgressWheel() {}
};
