#pragma once

#include "controls/ui/OpensOnce.h"
#include "reports/CanvReportsThreadTimer.h"
#include "reports/ReportEngine.h"
#include "reports/ReportScroll.h"
#include "reports/ReportSettings.h"
#include "reports/THRprocreport.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <functional>

class ReportSurface;

// The report canvas of a report window: holds what the window chose, starts
// the drawings on the report worker, keeps the finished picture and its
// extent, paints and scrolls it, prints, and sets the window's scroll bars.
// The drawing itself is the core's ReportEngine; each on-screen drawing gets
// its own drawing timer, which puts the result on the screen.
class CanvReports : public QWidget, public OpensOnce, public ReportCanvasTarget {
    Q_OBJECT
public:
    explicit CanvReports(QWidget* parent = nullptr);
    ~CanvReports() override;

    // ---- what the window chose -------------------------------------------
    int reporttype = 0;
    qint64 accountfor = -1;
    QString accountName;  // as the account picker names it
    QDateTime startdate;  // null: open start
    QDateTime stopdate;   // null: open end
    QString DisplayedCurrency;
    int fontadjust = 0;
    QList<qint64> ExcludedDorivori;
    bool DrawEachItem = false;

    // ---- the last finished drawing -----------------------------------------
    QImage mydrawpict;
    int mypictwidth = 0;
    int mypictheight = 0;
    // The last drawing could not read the company file whole: the canvas
    // says so instead of showing a picture.
    bool couldNotBeRead = false;

    THRprocreport myprocthread;
    // The timer of the latest on-screen drawing; each drawing replaces it.
    QPointer<CanvReportsThreadTimer> MyTimer;
    QPointer<QWidget> myreportwin;
    QPointer<QScrollBar> myscrolly;
    QPointer<QScrollBar> myscrollx;
    int currentscrollx = 0;
    int currentscrolly = 0;

    // Raised once when the canvas opens; the window links itself here.
    std::function<void()> Open;

    // Starts a new drawing of the current choices on the worker; a running
    // one is stopped first and its result never shown. The picture on show
    // stays until the new one is finished.
    void redraw();
    void StopLoading();
    // Draws the current choices onto g on the calling thread, through the
    // open company; the canvas's own picture and extent stay as they are.
    ReportExtent StartDraw(ReportSurface& g, bool drawtocanv);
    bool AddAccount(qint64 accountid, ReportSurface& g, int x, int& y, double& runningtotal, bool dosubaccounts,
                    bool issubaccount, bool toscreen);
    QString GetChartDescription() const;
    bool nextpagecheck(bool drawtocanv, ReportSurface& g, int& y);
    // Asks for a printer and prints the current choices on as many pages as
    // they need, on a worker behind a window with Cancel that tells the pages
    // done; pages that could not be read whole are not printed, one saying
    // that the report could not be read is, and a print cancelled leaves
    // nothing of itself.
    void doprint();
    void updatemyscrollbar() override;
    void scrollto(int x, int y);

    // The copy of the choices a drawing works from.
    ReportSettings snapshot() const;

signals:
    // A drawing started ("Loading..." shows) or ended, with a result or a
    // failure (it hides).
    void loadingStarted();
    void loadingEnded();

public:
    // ---- what the drawing timer does to the canvas ----------------------
    void showDrawing(ReportRunResult&& result, bool repaint) override;
    void drawingFailed(const std::exception_ptr& failure) override;
    void hideLoading() override;
    void scrolltoCurrent() override;

protected:
    void openEvent() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ReportWheel wheel_;
};
