/*
 * Checks the toolbar strip's shades, button bounds and menu, and the looks and clicks of an image
 * button. The ToolbarStrip helpers are tried on fixed numbers, then one of them supplies the
 * expected pixels for a strip inside a live WinMain. The image button is tried alone in a plain
 * widget. A grab renders the widget on the spot, so a state set just before it shows without an
 * update call.
 */
#include "MainWindowFixture.h"
#include "mainwindow/ToolbarStrip.h"
#include "controls/ui/CANVimagebutton.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "support/Waits.h"

#include <QPainter>
#include <QTest>

namespace {

TEST(CanvasToolbarBackgroundClassTest, ShadesAndButtonBounds) {
    EXPECT_EQ(ToolbarStrip::activeRowGrey(1, 77), 223);
    EXPECT_EQ(ToolbarStrip::activeRowGrey(77, 77), 197);
    EXPECT_EQ(ToolbarStrip::popupTop(true), 34);
    EXPECT_EQ(ToolbarStrip::popupTop(false), 10);
    // Half the given size, rounded down, is added to the left and top: 291 + 263 / 2 = 422 and 34
    // + 41 / 2 = 54.
    const auto b = ToolbarStrip::popupBounds(true, QSize(263, 41));
    EXPECT_EQ(b.right, 291 + 131);
    EXPECT_EQ(b.bottom, 34 + 20);
    // The edges belong to the button: (291, 34) and (422, 54) hit, while x = 290 and y = 55 miss.
    EXPECT_TRUE(ToolbarStrip::hits(b, 291, 34));
    EXPECT_TRUE(ToolbarStrip::hits(b, b.right, b.bottom));
    EXPECT_FALSE(ToolbarStrip::hits(b, 290, 40));
    EXPECT_FALSE(ToolbarStrip::hits(b, 300, b.bottom + 1));
}

using StripWindowTest = MainWindowFixture;

TEST_F(StripWindowTest, PaintsByFocusAndOpensTheMenuOnlyOnTheButton) {
    WinMain window;
    window.openSteps();
    CanvasToolbarBackgroundClass& strip = *window.CanvToolbarBackground;
    EXPECT_EQ(strip.MyWindow, &window);
    EXPECT_FALSE(strip.IsOnYosemiteOrNewer) << "the strip has its own row under the menu bar";
    ASSERT_EQ(strip.size(), QSize(854, 41));
    window.HasFocus = false;
    QImage inactive = strip.grab().toImage();
    EXPECT_EQ(inactive.pixelColor(600, 20), QColor(244, 244, 244));
    window.HasFocus = true;
    QImage active = strip.grab().toImage();
    // The helper takes the height, so it gets the 41 asserted above; a new strip height must be
    // changed here too.
    const int g1 = ToolbarStrip::activeRowGrey(1, 41), g40 = ToolbarStrip::activeRowGrey(40, 41);
    EXPECT_EQ(active.pixelColor(600, 1), QColor(g1, g1, g1));
    EXPECT_EQ(active.pixelColor(600, 40), QColor(g40, g40, g40));
    EXPECT_EQ(strip.PopupLeft, 291);
    EXPECT_EQ(strip.PopupTop, 10);
    EXPECT_LT(strip.PopupBottom, strip.height()) << "the whole button lies in the strip";

    int popups = 0;
    // Returns at once with no action chosen, so mouseClick comes back and IsPushed can be checked
    // after the menu has closed.
    WinMain::popUpMenu = [&](QMenu&, const QPoint&) -> QAction* {
        ++popups;
        EXPECT_TRUE(strip.IsPushed) << "drawn pressed while the menu is open";
        return nullptr;
    };
    // x = 290 lies one pixel left of the button, so the count stays 0.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(int(strip.PopupLeft) - 1, int(strip.PopupTop) + 5));
    EXPECT_EQ(popups, 0);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(int(strip.PopupRight), int(strip.PopupBottom)));
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(strip.IsPushed);
}

TEST(CANVimagebuttonTest, LooksAndClicks) {
    QWidget owner;
    CANVminusbutton button(&owner);
    int clicks = 0, downs = 0;
    button.Clicked = [&] { ++clicks; };
    button.MouseDown = [&](int, int) { ++downs; };
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kWorkDeadlineMs));
    EXPECT_EQ(button.size(), QSize(32, 24));

    // On the 32 by 24 button the last pixel is (31, 23), yet a release one past it, at x = 32 or y
    // = 24, still clicks; -1 and 25 do not.
    struct Case {
        QPoint release;
        int clicks;
    } cases[] = {{{32, 10}, 1}, {{10, 24}, 1}, {{-1, 10}, 0}, {{10, 25}, 0}};
    for (const Case& c : cases) {
        clicks = 0;
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(button.look(), CANVimagebutton::Look::Pressed);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(button.look(), CANVimagebutton::Look::Normal);
    }
    // Unlike clicks, downs is not reset per case: four presses give 4, wherever the release fell.
    EXPECT_EQ(downs, 4);

    // A leave during the press shows the normal picture; a release inside
    // still clicks.
    clicks = 0;
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.look(), CANVimagebutton::Look::Normal);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    // Disabled beats pressed; a disabled listener gives the disabled look.
    button.medown = true;
    button.setEnabled(false);
    EXPECT_EQ(button.look(), CANVimagebutton::Look::Disabled);
    button.setEnabled(true);
    QWidget listener;
    listener.setEnabled(false);
    button.enablelistener = &listener;
    EXPECT_EQ(button.look(), CANVimagebutton::Look::Disabled);
    // Cleared so that the enabled pass below is not drawn disabled, and because listener is
    // destroyed before button.
    button.enablelistener = nullptr;
    button.medown = false;

    // The grey bottom line spans the whole width in every look.
    for (bool enabled : {true, false}) {
        button.setEnabled(enabled);
        const QImage image = button.grab().toImage();
        // First, middle and last columns of the 32, on the bottom row, 23.
        for (int x : {0, 15, 31})
            EXPECT_EQ(image.pixelColor(x, 23), CANVimagebutton::kBottomLine) << x;
    }
}

}  // namespace
