/*
 * Sends made-up enter and leave events to a small canvas and checks the cursor shape after each,
 * then the two trace codes they left, in order.
 */
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "controls/ui/CursorCanvas.h"

#include <QApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

namespace {

TEST(CursorCanvasTest, PointingHandWhileTheMouseIsOver) {
    CursorCanvas canvas;
    canvas.resize(16, 16);
    // The trail belongs to the shared AppCore instance, so older entries must go before the exact
    // comparison below.
    AppCore::instance().clearTraceTrail();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&canvas, &enter);
    EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(AppCore::instance().traceTrail(), (QStringList{"0001206", "0001207"}));
}

}  // namespace
