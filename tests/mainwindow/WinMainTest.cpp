/*
 * Checks the main window's display rules and its life cycle. The rules for title, filter button
 * and nightly notice are first called directly, without a window. The other tests either build a
 * WinMain on the stack and call openSteps themselves, or use WinMain::instance where the one
 * shared window matters. Preferences, seams and services are shared by the whole process, so they
 * are set before the step that reads them.
 */
#include "MainWindowFixture.h"
#include "controls/ui/LocalizedControls.h"
#include "mainwindow/WinMainRules.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"
#include "data/CompanySettings.h"

#include <QTest>
#include <QTimer>

namespace {

TEST(WinMainRulesTest, TitleFilterAndNightlyNotice) {
    EXPECT_EQ(WinMainRules::title("Harbour Books"), "Tallymoor (Harbour Books)");
    EXPECT_EQ(WinMainRules::title(""), "Tallymoor");
    // A stored mode outside the buttons' range falls back to button 0: 7 and -1 both press 0,
    // while 2 and 3 press their own.
    for (auto [mode, pressed] : {std::pair{0, 0}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}})
        EXPECT_EQ(WinMainRules::pressedFilterButton(mode), pressed) << mode;
    // The "nb" mark is matched in either case, and a true second argument suppresses the notice
    // even for a marked version.
    EXPECT_TRUE(WinMainRules::showsNightlyNotice("4.1.1nb2182", false));
    EXPECT_TRUE(WinMainRules::showsNightlyNotice("4.1.1 NB", false));
    EXPECT_FALSE(WinMainRules::showsNightlyNotice("4.1.1nb2182", true));
    EXPECT_FALSE(WinMainRules::showsNightlyNotice("4.1.1", false));
}

using WinMainTest = MainWindowFixture;

TEST_F(WinMainTest, TheOpenPressesTheStoredFilterAndLoadsNoData) {
    for (auto [mode, pressed] : {std::pair{2, 2}, {7, 0}, {-1, 0}}) {
        ModPrefs::AccountFilterMode = mode;
        WinMain window;
        window.openSteps();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window.AccountFilter(i)->isChecked(), i == pressed) << mode << " " << i;
        // The fallback affects only which button is pressed: a stored 7 shows button 0 but stays 7
        // in the preferences.
        EXPECT_EQ(ModPrefs::AccountFilterMode, mode) << "kept until the user chooses a filter";
        EXPECT_EQ(window.windowTitle(), "");
        EXPECT_TRUE(window.HasFinishedInitialOpen);
    }
}

TEST_F(WinMainTest, TitleFollowsTheCompanyName) {
    // Declared before the window, so it is destroyed after it.
    TempCompanyFile file;
    WinMain window;
    window.updatecompanyname();
    EXPECT_EQ(window.windowTitle(), "Tallymoor");
    Globals::SaveCompanySetting("CompanyName", "Harbour & Sons");
    window.updatecompanyname();
    EXPECT_EQ(window.windowTitle(), "Tallymoor (Harbour & Sons)");
}

TEST_F(WinMainTest, NightlyNoticeShowsForPreReleaseBuildsOnly) {
    int notices = 0;
    MainWindowSeams::seams().ShowNightlyBuild = [&] { ++notices; };
    MainWindowSeams::seams().LongVersion = [] { return QStringLiteral("4.1.1NB2182"); };
    { WinMain w; w.openSteps(); }
    EXPECT_EQ(notices, 1);
    AppCore::instance().APPSTOREBUILD = true;
    { WinMain w; w.openSteps(); }
    // Still 1: the second window opened with the same marked version, but as a store build it
    // added no notice.
    EXPECT_EQ(notices, 1);
    AppCore::instance().APPSTOREBUILD = false;
}

TEST_F(WinMainTest, TheAccessorKeepsOneInstanceAndClosingHidesIt) {
    // The whole set of hooks is copied, because the test replaces and clears several of them and
    // puts them all back at the end.
    const AppServices saved = AppServices::instance();
    WinMain* first = WinMain::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first, kWorkDeadlineMs));
    // The user's close is the application's to decide: hide or quit.
    int decisions = 0;
    AppServices::instance().CloseMainWindow = [&] { ++decisions; };
    first->close();
    EXPECT_EQ(decisions, 1);
    EXPECT_TRUE(first->isVisible());
    // Without that decision, as while every window closes for a switch of
    // company files, it hides.
    AppServices::instance().CloseMainWindow = nullptr;
    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(WinMain::existing(), first) << "closing hides, it does not destroy";
    EXPECT_TRUE(first->TMrecurringtrans->isActive()) << "timers keep running while hidden";
    EXPECT_EQ(WinMain::instance(), first);
    EXPECT_FALSE(first->isVisible()) << "the accessor never shows a hidden window";
    // Emptied first, so that the call below can succeed only if installHooks has filled the hook
    // in.
    AppServices::instance().ShowMainWindow = nullptr;
    WinMain::installHooks();
    AppServices::instance().ShowMainWindow();
    EXPECT_TRUE(first->isVisible());

    // A document handed over brings the window forward even from the dock.
    first->hide();
    first->setWindowState(Qt::WindowMinimized);
    AppServices::instance().ShowMainWindow();
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isMinimized());
    AppServices::instance() = saved;
}

TEST_F(WinMainTest, ActivationDrivesTheStripLook) {
    WinMain window;
    window.openSteps();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWorkDeadlineMs));
    window.activateWindow();
    // Activation is granted by the window system and arrives as a later event, so HasFocus is read
    // only after the window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWorkDeadlineMs));
    EXPECT_TRUE(window.HasFocus);
}

}  // namespace
