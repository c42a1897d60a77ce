/*
 * Checks that the image window keeps its default layout when handed a null picture, and that a
 * real one sets both window and canvas size and stays unstretched at the top left when the window
 * grows.
 */
#include "ControlsTestPrinters.h"
#include "controls/ui/winviewImage.h"
#include "support/Waits.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 60));
    // One red pixel in the far corner, (799, 299) for an 800 by 300 picture, tells an unscaled
    // drawing from a stretched or cropped one.
    image.setPixel(w - 1, h - 1, qRgb(250, 10, 10));
    return image;
}

TEST(winviewImageTest, WithoutAPictureTheLayoutStays) {
    winviewImage window;
    window.ViewImage(QImage());
    EXPECT_EQ(window.size(), QSize(600, 400));
    EXPECT_TRUE(window.Canvas1()->backdrop().isNull());
    EXPECT_EQ(window.windowTitle(), "View Image");
    EXPECT_EQ(window.minimumSize(), QSize(64, 64));
    EXPECT_EQ(window.maximumSize(), QSize(32000, 32000));
    EXPECT_TRUE(window.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(winviewImageTest, ThePictureSizesTheWindowAndStaysTopLeft) {
    QPointer<winviewImage> window = new winviewImage;
    window->ViewImage(picture(800, 300));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWorkDeadlineMs));
    EXPECT_EQ(window->size(), QSize(800, 300));
    EXPECT_EQ(window->Canvas1()->geometry(), QRect(0, 0, 800, 300));
    QImage shown = window->Canvas1()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(20, 120, 60));
    EXPECT_EQ(QColor(shown.pixel(799, 299)), QColor(250, 10, 10));

    window->resize(1000, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Canvas1()->geometry(), QRect(0, 0, 1000, 500));
    shown = window->Canvas1()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(799, 299)), QColor(250, 10, 10));
    // (900, 400) lies outside the 800 by 300 picture, so green there would mean it was scaled or
    // tiled.
    EXPECT_NE(QColor(shown.pixel(900, 400)), QColor(20, 120, 60));

    window->close();
    // Delete-on-close goes through a posted event, which has to be delivered here before the
    // QPointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

}  // namespace
