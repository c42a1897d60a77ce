/*
 * Gives window tests a known world to run in: a styling double that logs what it is asked to do,
 * and a googletest fixture that replaces process-wide hooks and preferences before a test and puts
 * them back afterwards. SetUp saves the two WinMain hooks before it swaps one of them, and
 * TearDown closes the window before it takes the fakes away. A test that renders pictures can ask
 * picturesFolder for an output folder.
 */
#pragma once

#include "app/AppCommands.h"
#include "app/AppCore.h"
#include "base/AppServices.h"
#include "data/ModYearSplit.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/ToolbarMenus.h"
#include "mainwindow/ui/WinMain.h"
#include "platform/NativeStyling.h"
#include "data/ModPrefs.h"

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Where a test saves the pictures it renders: $TALLYMOOR_PICTURES_DIR when
// set, else the fallback folder.
inline QString picturesFolder(const QString& fallback) {
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : fallback;
    QDir().mkpath(folder);
    return folder;
}

// Native styling with a pinned system version; records the styling calls.
class FakeStyling : public NativeStyling {
public:
    std::optional<int> version = 10;
    // Mutable because the version query is const and is logged as well, which lets a test check at
    // which point it was asked.
    mutable QStringList calls;
    std::optional<int> systemMinorVersion() const override {
        calls << "version";
        return version;
    }
    void addFullSizeContentFlag(QObject*) override { calls << "fullSizeContent"; }
    void addTranslucentBackdrop(QObject*, int w, int h) override {
        calls << QStringLiteral("backdrop %1x%2").arg(w).arg(h);
    }
    void setTitlebarTransparent(QObject*) override { calls << "transparentTitlebar"; }
    void hideNativeToolbar(QObject*) override { calls << "hideToolbar"; }
};

// A main window on one faked 1440 x 900 screen, preferences in a
// temporary folder and every seam of other subsystems empty.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefsDir.isValid());
        savedPopUp = WinMain::popUpMenu;
        savedScreens = WinMain::screenGeometries;
        // A window left from an earlier test goes first. The preferences reset comes before the
        // folder and the frame are set, so that it cannot undo them.
        WinMain::destroyInstance();
        ModPrefs::resetForTests();
        ModPrefs::setPreferencesFolder(prefsDir.path());
        ModPrefs::MainWinLocation = QStringLiteral("200,200,800,530");
        MainWindowSeams::reset();
        ToolbarMenus::resetCommands();
        Platform::installStyling(&styling);
        WinMain::screenGeometries = [] { return QList<QRect>{QRect(0, 0, 1440, 900)}; };
        Globals::WantToAlertAfterUpdateCheck = false;
        AppCore::instance().APPSTOREBUILD = false;
    }
    void TearDown() override {
        WinMain::destroyInstance();
        WinMain::popUpMenu = savedPopUp;
        WinMain::screenGeometries = savedScreens;
        // The fake is a member of this fixture, so the pointer is withdrawn before the object
        // dies.
        Platform::installStyling(nullptr);
        MainWindowSeams::reset();
        ToolbarMenus::resetCommands();
        ModPrefs::resetForTests();
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
        Globals::WantToAlertAfterUpdateCheck = false;
    }

    QTemporaryDir prefsDir;
    std::function<QAction*(QMenu&, const QPoint&)> savedPopUp;
    std::function<QList<QRect>()> savedScreens;
    FakeStyling styling;
};
