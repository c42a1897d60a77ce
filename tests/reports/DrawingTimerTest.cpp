// The drawing timer's hand-over with a stand-in for the worker: it acts once,
// on its own drawing's result only, and then stays off.

#include "reports/CanvReportsThreadTimer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Writes down each call the timer makes on the canvas as a short entry in one list, so a test can
// compare which calls came and in what order. The tests call Event_Action by hand instead of
// running an event loop, so a tick falls exactly where it is written. A timer and a finish each
// carry a number, and a result is handed over only when the two agree.
class FakeReportCanvas : public ReportCanvasTarget {
public:
    void showDrawing(ReportRunResult&& result, bool repaint) override {
        calls << QStringLiteral("show %1%2").arg(result.extent.mypictheight).arg(repaint ? " repaint" : "");
    }
    void drawingFailed(const std::exception_ptr&) override { calls << QStringLiteral("failed"); }
    void hideLoading() override { calls << QStringLiteral("hide"); }
    void updatemyscrollbar() override { calls << QStringLiteral("bars"); }
    void scrolltoCurrent() override { calls << QStringLiteral("scroll"); }
    QStringList calls;
};

ReportRunResult drawnTo(int height) {
    ReportRunResult r;
    r.extent.mypictheight = height;
    return r;
}

TEST(DrawingTimer, ActsOnceWhenItsDrawingHasFinished) {
    FakeReportCanvas canvas;
    THRprocreport worker;
    // With this flag set the picture is expected with a repaint, "show 300 repaint"; the restart
    // test leaves it alone and expects plain "show 200".
    worker.putimageon = true;
    CanvReportsThreadTimer timer(&canvas, &worker, 1);
    timer.start();
    EXPECT_EQ(timer.isActive(), true);

    timer.Event_Action();  // still drawing
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_TRUE(timer.isActive());

    worker.finish(1, drawnTo(300));
    timer.Event_Action();
    EXPECT_EQ(canvas.calls, (QStringList{"show 300 repaint", "hide", "bars", "scroll"}));
    EXPECT_FALSE(timer.isActive());
    // The tick that takes the result also clears the worker's flag, so the same result cannot be
    // picked up again.
    EXPECT_FALSE(worker.HasFinishedLoading);

    timer.Event_Action();  // nothing left to do
    EXPECT_EQ(canvas.calls.size(), 4);
}

TEST(DrawingTimer, ARestartedDrawingIsShownOnlyWhenItFinishes) {
    FakeReportCanvas canvas;
    THRprocreport worker;
    CanvReportsThreadTimer first(&canvas, &worker, 1);
    first.start();
    // The first drawing finishes just as a second one is asked for: its
    // timer is replaced, and the new timer must not take the old finish.
    worker.finish(1, drawnTo(100));
    first.stop();
    CanvReportsThreadTimer second(&canvas, &worker, 2);
    second.start();
    // The worker holds finish 1 while this timer waits for 2, so the tick must neither draw nor
    // stop the timer.
    second.Event_Action();
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_TRUE(second.isActive());

    worker.finish(2, drawnTo(200));
    second.Event_Action();
    EXPECT_EQ(canvas.calls.value(0), "show 200");
    // A single "hide" over both ticks shows that the old finish did not take the loading
    // indicators away early.
    EXPECT_EQ(canvas.calls.count(QStringLiteral("hide")), 1);
    EXPECT_FALSE(second.isActive());
}

TEST(DrawingTimer, AFailedDrawingHidesTheIndicatorsAndKeepsThePicture) {
    FakeReportCanvas canvas;
    THRprocreport worker;
    CanvReportsThreadTimer timer(&canvas, &worker, 3);
    timer.start();
    ReportRunResult failed;
    failed.failure = std::make_exception_ptr(std::runtime_error("no such table"));
    worker.finish(3, std::move(failed));
    timer.Event_Action();
    // A failure skips "show", "bars" and "scroll", and the indicators go before the failure is
    // reported.
    EXPECT_EQ(canvas.calls, (QStringList{"hide", "failed"}));
    EXPECT_FALSE(timer.isActive());
}

TEST(DrawingTimer, WithoutCanvasOrWorkerATickWaits) {
    FakeReportCanvas canvas;
    THRprocreport worker;
    worker.finish(1, drawnTo(10));
    for (CanvReportsThreadTimer* timer : {new CanvReportsThreadTimer(nullptr, &worker, 1),
                                          new CanvReportsThreadTimer(&canvas, nullptr, 1)}) {
        timer->start();
        timer->Event_Action();
        EXPECT_TRUE(timer->isActive());
        // EXPECT macros carry on after a failed check, so this delete is still reached then.
        delete timer;
    }
    EXPECT_TRUE(worker.HasFinishedLoading);
    EXPECT_TRUE(canvas.calls.isEmpty());
}

}  // namespace
