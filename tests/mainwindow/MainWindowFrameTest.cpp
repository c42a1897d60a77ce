/*
 * Checks how the main window's stored frame travels from text to screen and back, and how the
 * toolbar strip and panes sit under the menu bar. The plain tests feed parseFrameText and
 * placeOnScreen with tables of cases. The fixture tests then run the same rules through a real
 * WinMain, where openSteps applies the stored frame and later moves write it to the preferences.
 * The order matters: a test stores its frame before openSteps, because frame changes are saved
 * only once that call has finished.
 */
#include "MainWindowFixture.h"
#include "mainwindow/MainWindowFrame.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "support/Waits.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace {

using MainWindowFrame::frameText;
using MainWindowFrame::parseFrameText;
using MainWindowFrame::placeOnScreen;

// Parsing is lenient: a field gives its leading number cut towards zero, so "12.9" reads as 12,
// "-7.9" as -7 and "12abc" as 12, while a field without a number or a missing one reads as 0. Only
// the empty text yields no frame. "abc" therefore still gives a frame, though one of zero size.
TEST(MainWindowFrameTest, FrameTextsAreReadAndPulledBackWhenOffTheScreen) {
    const QList<QRect> screen{{0, 0, 1440, 900}};
    struct Case {
        QString text;
        QRect parsed;  // before the screen check
        QRect placed;
    } cases[] = {
        {"5000,100,900,600", {5000, 100, 900, 600}, {200, 100, 900, 600}},
        {"100,5000,900,600", {100, 5000, 900, 600}, {100, 200, 900, 600}},
        {"1440,900,900,600", {1440, 900, 900, 600}, {200, 200, 900, 600}},  // just past the last pixel
        {"1441,901,900,600", {1441, 901, 900, 600}, {200, 200, 900, 600}},
        {"-300,50,900,600", {-300, 50, 900, 600}, {-300, 50, 900, 600}},
        {"abc", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"300,120", {300, 120, 0, 0}, {300, 120, 0, 0}},
        {"12.9,-7.9,900x,12abc", {12, -7, 900, 12}, {12, -7, 900, 12}},
        {"200,200,854,530", {200, 200, 854, 530}, {200, 200, 854, 530}},
    };
    // In the first case x 5000 lies beyond the 1440 wide screen and becomes 200, while y 100 is
    // within it and stays, so the two axes are corrected independently. The size is left alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = parseFrameText(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.parsed);
        EXPECT_EQ(placeOnScreen(*parsed, screen), c.placed);
    }
    EXPECT_FALSE(parseFrameText("").has_value());
    EXPECT_EQ(frameText(QRect(-300, 50, 900, 600)), "-300,50,900,600");
}

// A frame that shares even one pixel with a screen stays put: at x -899 a 900 wide frame still
// covers column 0, at -900 it covers nothing. Otherwise the axis that misses is set to 200 from
// the origin of the first usable screen in the list, which counts as the primary. With the screen
// at 1440 listed first, x -1200 becomes 1440 + 200 = 1640. With no screens there is nothing to
// measure against, and the frame is returned as it came.
TEST(MainWindowFrameTest, AFrameOffEveryScreenComesBackOntoThePrimary) {
    const QRect primary(0, 0, 1440, 900);
    const QRect right(1440, 0, 1920, 1080);
    const QRect left(-1920, -200, 1920, 1080);
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect frame;
        QRect placed;
    } cases[] = {
        {"off to the left", {primary}, {-1200, 100, 900, 600}, {200, 100, 900, 600}},
        {"off to the top", {primary}, {100, -700, 900, 600}, {100, 200, 900, 600}},
        {"off to the top left", {primary}, {-3000, -3000, 900, 600}, {200, 200, 900, 600}},
        {"ends just left of the screen", {primary}, {-900, 100, 900, 600}, {200, 100, 900, 600}},
        {"off to the right", {primary}, {1500, 100, 900, 600}, {200, 100, 900, 600}},
        {"off to the bottom", {primary}, {100, 950, 900, 600}, {100, 200, 900, 600}},
        {"partly off to the left", {primary}, {-899, 100, 900, 600}, {-899, 100, 900, 600}},
        {"partly off to the top", {primary}, {100, -599, 900, 600}, {100, -599, 900, 600}},
        {"partly off to the bottom right", {primary}, {1439, 899, 900, 600}, {1439, 899, 900, 600}},
        {"on a screen to the right", {primary, right}, {2000, 300, 900, 600}, {2000, 300, 900, 600}},
        {"on a screen to the left", {primary, left}, {-1500, -100, 900, 600}, {-1500, -100, 900, 600}},
        {"across two screens", {primary, right}, {1000, 100, 900, 600}, {1000, 100, 900, 600}},
        {"below the shorter screen", {primary, right}, {100, 950, 900, 600}, {100, 200, 900, 600}},
        {"off both screens", {primary, left}, {-1500, 1000, 900, 600}, {200, 200, 900, 600}},
        {"primary not at the origin", {right, primary}, {-1200, 100, 900, 600}, {1640, 100, 900, 600}},
        {"a screen without a size is not known", {QRect(), primary}, {-1200, 100, 900, 600}, {200, 100, 900, 600}},
        {"no screens known", {}, {-5000, 9000, 900, 600}, {-5000, 9000, 900, 600}},
        {"no size, corner on the screen", {primary}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"no size, corner off the screen", {primary}, {-10, 5, 0, 0}, {200, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeOnScreen(c.frame, c.screens), c.placed);
    }
}

// The content flag is set before the version is asked, so it appears in all three lists. Version
// 10 then gets the backdrop and the transparent title bar, 9 hides the toolbar instead, and an
// unknown version ends the sequence. The null window is fine here because the fake ignores its
// object argument.
TEST(MainWindowFrameTest, StylingStopsAfterTheFlagWhenTheVersionIsUnknown) {
    struct Case {
        std::optional<int> version;
        QStringList calls;
    } cases[] = {
        {10, {"fullSizeContent", "version", "backdrop 854x530", "transparentTitlebar"}},
        {9, {"fullSizeContent", "version", "hideToolbar"}},
        {std::nullopt, {"fullSizeContent", "version"}},
    };
    for (const Case& c : cases) {
        FakeStyling styling;
        styling.version = c.version;
        MainWindowFrame::MakeCocoaTransparent(styling, nullptr, 854, 530);
        EXPECT_EQ(styling.calls, c.calls);
    }
}

using WinMainFrameTest = MainWindowFixture;

// The last two cases are off the screen although their size reaches back towards it: -1000 + 900
// ends at -100, and -650 + 600 ends at -50. Each pass builds a new window, so no placement carries
// over from the case before.
TEST_F(WinMainFrameTest, TheOpenAppliesTheStoredFrameOnTheFakedScreen) {
    struct Case {
        QString stored;
        QRect expected;
    } cases[] = {
        {"5000,100,900,600", {200, 100, 900, 600}},
        {"-300,50,900,600", {-300, 50, 900, 600}},
        {"1440,120,900,600", {200, 120, 900, 600}},
        {"-1000,50,900,600", {200, 50, 900, 600}},
        {"100,-650,900,600", {100, 200, 900, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ModPrefs::MainWinLocation = c.stored;
        WinMain window;
        window.openSteps();
        EXPECT_EQ(window.frame(), c.expected);
        EXPECT_EQ(ModPrefs::MainWinLocation, c.stored) << "the open's own placement is not written back";
    }
    // With the text cleared there is no frame to parse, so the position the window had before the
    // open must survive it.
    ModPrefs::MainWinLocation.clear();
    WinMain window;
    const QPoint defaultPlace = window.frame().topLeft();
    window.openSteps();
    EXPECT_EQ(window.content->size(), QSize(854, 530)) << "an empty frame keeps the design size";
    EXPECT_EQ(window.frame().topLeft(), defaultPlace);
}

TEST_F(WinMainFrameTest, FrameIsSavedOnlyAfterTheOpenAndNeverInFullScreen) {
    ModPrefs::MainWinLocation = "100,100,900,600";
    WinMain window;
    // A move at this stage stands for the geometry changes of construction, which would overwrite
    // the user's stored frame if they were saved.
    window.setGeometry(150, 150, 900, 600);  // before the open has finished
    EXPECT_EQ(ModPrefs::MainWinLocation, "100,100,900,600");
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));

    window.setGeometry(120, 130, 950, 640);
    QCoreApplication::processEvents();
    EXPECT_EQ(ModPrefs::MainWinLocation, "120,130,950,640");
    // The file must exist too, since a frame held only in memory would be lost at exit.
    EXPECT_TRUE(QFile::exists(ModPrefs::PreferencesFilePath()));

    window.setWindowState(Qt::WindowFullScreen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ModPrefs::WasFullScreen);
    // Shows that full screen really changed the frame. Without this the next check could pass
    // simply because there was no new frame to store.
    EXPECT_NE(window.frame(), QRect(120, 130, 950, 640));
    EXPECT_EQ(ModPrefs::MainWinLocation, "120,130,950,640") << "the full-screen frame is never stored";

    window.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // Setting the frame again makes the expected text independent of where leaving full screen
    // puts the window.
    window.setGeometry(120, 130, 950, 640);
    QCoreApplication::processEvents();

    EXPECT_FALSE(ModPrefs::WasFullScreen);
    EXPECT_EQ(ModPrefs::MainWinLocation, "120,130,950,640");
}

TEST_F(WinMainFrameTest, StoredFullScreenReopensInFullScreenAndKeepsTheFrame) {
    ModPrefs::MainWinLocation = "100,100,900,600";
    // Set before the open, which has to read the flag. The frame must come through unchanged, or
    // leaving full screen later would have no normal size to return to.
    ModPrefs::WasFullScreen = true;
    WinMain window;
    window.openSteps();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isInFullScreen());
    EXPECT_TRUE(ModPrefs::WasFullScreen);
    EXPECT_EQ(ModPrefs::MainWinLocation, "100,100,900,600");
}

// The strip is 41 high while the panes start at 40, so they share one pixel row. This layout must
// not depend on the reported version, including an unknown one, which the trace prints as -1.
TEST_F(WinMainFrameTest, EveryVersionPutsTheStripAndPanesUnderTheMenuBarOnceAtOpen) {
    for (const std::optional<int>& version : {std::optional<int>(10), std::optional<int>(9), std::optional<int>()}) {
        SCOPED_TRACE(version ? *version : -1);
        styling.version = version;
        WinMain window;
        window.openSteps();
        EXPECT_TRUE(window.findChildren<QToolBar*>().isEmpty()) << "no native toolbar band";
        EXPECT_EQ(window.CanvToolbarBackground->IsOnYosemiteOrNewer, false) << "the pop-up sits in the short strip";
        const QSize size = window.content->size();
        auto place = [&](const char* name) { return window.content->place(name); };
        EXPECT_EQ(place("CanvToolbarBackground"), QRect(0, 0, size.width(), 41));
        EXPECT_EQ(place("ListDorivori"), QRect(0, 40, 288, size.height() - 40));
        EXPECT_EQ(place("PagePanel1").top(), 40);
        // QRect::bottom is the last row inside the rectangle, hence the + 1 before it is compared
        // with a height.
        EXPECT_EQ(place("PagePanel1").bottom() + 1, size.height());
        for (const char* name : {"POPYear", "EDSearchField", "NSSearchFieldControlMBS1"})
            EXPECT_EQ(place(name).top(), 10) << name;
        EXPECT_EQ(place("BTNNew").top(), 15);
        EXPECT_EQ(place("BTNOther").top(), 15);
        // The pages' controls go up with the panel: no gap above the register.
        EXPECT_EQ(place("ListTransactions").top(), 40);
        EXPECT_EQ(window.ListTransactions->geometry().topLeft(), QPoint(0, 0));
        // The register's last row is the first row of the totals bar, an overlap of one pixel like
        // the one under the strip.
        EXPECT_EQ(place("ListTransactions").bottom(), place("CanvTotals").top()) << "the register meets the totals";

        // The controls are lifted once, at the open. If SetupControlsForWindow lifted them again
        // after this resize, the tops would leave 40 and 15.
        window.resize(window.width() + 100, window.height() + 50);
        window.SetupControlsForWindow(true);
        EXPECT_EQ(place("ListDorivori").top(), 40) << "later resizes follow the locks only";
        EXPECT_EQ(place("BTNNew").top(), 15);
        EXPECT_EQ(place("CanvToolbarBackground").height(), 41);
    }
}

// The other geometry checks use content coordinates. This one maps the widgets into the window, so
// a band inserted between the menu bar and the content would show up as an offset.
TEST_F(WinMainFrameTest, TheShownStripSitsRightUnderTheMenuBar) {
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    ASSERT_NE(window.menuWidget(), nullptr);
    const int menuBottom = window.menuWidget()->geometry().bottom();
    EXPECT_EQ(window.CanvToolbarBackground->mapTo(&window, QPoint(0, 0)).y(), menuBottom + 1);
    EXPECT_EQ(window.CanvToolbarBackground->height(), 41);
    // The list begins 40 below the strip's top rather than 41, on the strip's last row.
    EXPECT_EQ(window.ListDorivori->mapTo(&window, QPoint(0, 0)).y(), menuBottom + 1 + 40);
    EXPECT_EQ(window.content->height(), window.height() - (menuBottom + 1)) << "nothing between menu bar and content";

    WinMain::installHooks();
    EXPECT_FALSE(AppServices::instance().MainToolbarVisible) << "no toolbar to show or hide";
    EXPECT_FALSE(AppServices::instance().SetMainToolbarVisible);
}

}  // namespace
