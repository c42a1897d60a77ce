/*
 * Exercises a search field made of two widgets: a canvas that draws a rounded frame and an edit
 * field laid inside it. SearchPage builds both in one window and pairs them in both directions,
 * after which the canvas decides the field's place and the two move together when the window is
 * resized. The tests check that layout, the remembered focus, clicks on the frame and the drawn
 * result.
 */
#include "ControlsTestPrinters.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/RoundedEditFieldCanvas.h"
#include "controls/ui/RoundedEditFieldField.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the presses that reach the window itself.
class Owner : public QWidget {
public:
    int presses = 0;

protected:
    // Qt offers a press that a child ignores to its parent, so a press let through by the canvas
    // would be counted here.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The address-book import page's search field.
struct SearchPage {
    SearchPage() : canvas(&window), field(&window) {
        window.resize(620, 300);
        canvas.setGeometry(439, 14, 167, 22);
        // These locks hold the canvas to the top and right edges; the resize in the first test
        // shows the effect.
        EdgeLocks::apply(&canvas, EdgeLocks{false, true, true, false});
        field.setGeometry(503, 16, 43, 19);
        // Each side keeps its own pointer to the other, so both calls are needed.
        canvas.SetEditField(&field);
        field.SetCanvas(&canvas);
        field.UseRoundedFocusRing = false;
    }
    // Declared first because it is the parent of the other two. Members are destroyed in reverse
    // order, so the children are gone before the window would try to delete them.
    Owner window;
    RoundedEditFieldCanvas canvas;
    RoundedEditFieldField field;
};

TEST(RoundedEditFieldCanvasTest, PairingLaysTheFieldInsideTheFrame) {
    SearchPage page;
    // Pairing replaces the geometry set on the page. The field starts 10 to the right of the
    // canvas and 2 below its top, and its width is 167 - 40 = 127, which leaves 30 free at the
    // right end.
    EXPECT_EQ(page.field.geometry(), QRect(449, 16, 127, 17));
    EXPECT_EQ(page.canvas.geometry(), QRect(439, 14, 167, 20));
    EXPECT_EQ(page.field.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_FALSE(page.field.hasFrame());
    EXPECT_EQ(page.canvas.MyEditfield, &page.field);
    EXPECT_EQ(page.field.MyCanvas, &page.canvas);
    // Only the canvas was given locks, so the field has taken them over from it.
    EXPECT_EQ(EdgeLocks::of(&page.field), (EdgeLocks{false, true, true, false}));

    page.window.show();
    // The window grows by 100 across and 40 down: both widgets move right by 100 and stay at the
    // same height.
    page.window.resize(720, 340);
    EXPECT_EQ(page.canvas.geometry(), QRect(539, 14, 167, 20));
    EXPECT_EQ(page.field.geometry(), QRect(549, 16, 127, 17));

    page.canvas.KillEditfield();
    EXPECT_EQ(page.canvas.MyEditfield, nullptr);
}

TEST(RoundedEditFieldCanvasTest, FocusIsRememberedAndChangesNothingDrawn) {
    SearchPage page;
    int ownerLostFocus = 0;
    page.field.LostFocus = [&] { ++ownerLostFocus; };
    page.window.show();
    page.window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the focus checks mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window, kWorkDeadlineMs));
    const QImage unfocused = page.canvas.grab().toImage();
    page.field.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(page.field.hasFocus());
    EXPECT_TRUE(page.field.HasFocus);
    EXPECT_TRUE(page.canvas.grab().toImage() == unfocused);
    page.field.clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(page.field.HasFocus);
    EXPECT_EQ(ownerLostFocus, 0);  // the field keeps its lost focus to itself
}

TEST(RoundedEditFieldCanvasTest, AClickOnTheFrameReachesNeitherFieldNorOwner) {
    SearchPage page;
    page.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window, kWorkDeadlineMs));
    // Showing the window may have focused the field, which would hide whether the click did so.
    page.field.clearFocus();
    // Measured within the canvas, the field covers 10 to 136 across, so 150 hits the frame to its
    // right.
    QTest::mouseClick(&page.canvas, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_FALSE(page.field.hasFocus());
    EXPECT_EQ(page.window.presses, 0);
}

TEST(RoundedEditFieldCanvasTest, TheFrameIsDrawnBeforePairingAndRendersAPicture) {
    RoundedEditFieldCanvas alone;
    alone.resize(167, 22);
    const QImage frame = alone.grab().toImage();
    EXPECT_EQ(QColor(frame.pixel(80, 0)), QColor(150, 150, 150));  // the middle's top line
    EXPECT_EQ(QColor(frame.pixel(80, 10)), QColor(Qt::white));
    bool hasRefreshed = false;
    alone.hasrefreshed = [&] { hasRefreshed = true; };
    alone.repaint();
    EXPECT_FALSE(hasRefreshed);  // the frame's own paint never raises it

    SearchPage page;
    page.field.setText("Smith");
    page.window.setStyleSheet("Owner { background: #e6e6e6; }");
    page.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window, kWorkDeadlineMs));
    QApplication::processEvents();
    // Takes in the frame with a margin of 9 at each side and 6 above and below.
    const QImage picture = page.window.grab(QRect(430, 8, 185, 32)).toImage();
    QTemporaryDir temp;
    // With the variable set, the picture stays in that folder; otherwise it goes away with the
    // temporary one.
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : temp.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(QDir(folder).filePath("RoundedEditField.png")));

    QPixmap focus;
    page.field.DrawFocusInPicture(focus);
    // Compares the size without the device pixel ratio, so the result is the same on a scaled
    // screen.
    EXPECT_EQ(focus.deviceIndependentSize(), QSizeF(147, 22));
}

}  // namespace
