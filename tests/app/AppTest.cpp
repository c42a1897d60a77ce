#include "AppFakes.h"

#include "app/WhatNowDialog.h"
#include "app/ui/App.h"
#include "app/ui/AppMenuBar.h"
#include "companyfile/CompanyPassword.h"
#include "companyfile/ui/WinPasswordEntry.h"
#include "settings/ModPrefs.h"
#include "support/LedgerBuilder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The application's own wiring of the services and the opening's seams, with
// only the ends a test cannot run replaced: quitting records instead of
// ending the test binary, and the preferences name the file to open.
class AppWiringTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        App::instance()->wireServices();
        services().Quit = [this] { ++quits; };
        services().LoadPreferences = [this] { ModPrefs::LastLoadedFilePath = remembered; };
        core().LoadCompanySettingDefaults();
    }
    void TearDown() override {
        core().resetForTests();  // closes the company before its folder goes
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        qputenv("HOME", oldHome);
        AppShellTest::TearDown();
    }
    QString path(const QString& name) const { return home.filePath(name); }

    QTemporaryDir home;
    QByteArray oldHome;
    QString remembered = QStringLiteral("-1");
    int quits = 0;
};

TEST_F(AppWiringTest, AFailedOpeningAtStartUpAsksWhatNowAndQuitEndsTheProgram) {
    remembered = path(QStringLiteral("Broken.rudo"));
    QFile broken(remembered);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    ui.answers << 1;  // "Quit Tallymoor"

    App::instance()->Event_Open();

    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("Database Error: ")));
    EXPECT_EQ(ui.shown[1].text, WhatNowDialog::message());
    EXPECT_EQ(ui.shown[1].explanation, WhatNowDialog::explanation(3));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(core().quitRequested());
    EXPECT_FALSE(core().hasOpenCompany());
}

TEST_F(AppWiringTest, AHandedOverCompanyFileReplacesTheOpenOneThroughTheOpening) {
    int accountListLoads = 0;
    services().IRFLoadDorivori = [&] { ++accountListLoads; };
    FakeWindows windows;
    FakeWindow a(QStringLiteral("a"), FrameKind::Document), b(QStringLiteral("b"), FrameKind::Document);
    windows.order = {&a, &b};
    const QString old = path(QStringLiteral("Old.rudo"));
    ASSERT_TRUE(core().LoadDataBase(old, false, false));
    LedgerBuilder(core().db()).person({.first = "Ada"});

    const QString handed = path(QStringLiteral("Handed.RUDO"));
    App::instance()->Event_OpenDocument(handed);

    EXPECT_EQ(windows.log, (QStringList{"close b", "close a"}));
    EXPECT_EQ(core().OrdersDB->path(), handed);
    EXPECT_EQ(accountListLoads, 1);
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, handed);
    db::Database check;  // the old file's pending write was committed first
    ASSERT_TRUE(check.open(old, db::Database::Mode::ReadOnly));
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Ada'")).toInt(), 1);
}

TEST_F(AppWiringTest, ThePasswordPromptCarriesTheMenusAndOnlyFourCommandsRunWhileItIsOpen) {
    remembered = path(QStringLiteral("Locked.rudo"));
    ASSERT_TRUE(core().LoadDataBase(remembered, false, false));
    core().db().execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES (?)"),
                        {CompanyPassword::hash(QStringLiteral("pw"), 1000)});
    ASSERT_TRUE(core().db().commit());
    core().OrdersDB.reset();

    AppMenuBar& menus = App::instance()->menus();
    FakeWindows windows;
    FakeWindow other(QStringLiteral("other"), FrameKind::Document);
    windows.order = {&other};
    QStringList enabledWhileLocked;
    int beepsFromGuarded = -1;
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<WinPasswordEntry*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(prompt->findChild<QMenuBar*>(), nullptr);
        ASSERT_TRUE(core().ISLOCKED);
        menus.refresh(true);
        for (const char* name : {"CompanySetPassword", "FileShowDataFileinFinder", "WindowRestoreWindowPositions"})
            if (menus.action(QLatin1String(name))->isEnabled())
                enabledWhileLocked << QLatin1String(name);
        menus.action(QStringLiteral("WindowRestoreWindowPositions"))->trigger();
        menus.action(QStringLiteral("FileNewCompany"))->trigger();  // guarded: a beep, no save dialog
        beepsFromGuarded = ui.beeps();
        prompt->PushButton2()->click();  // Cancel
    });
    ui.answers << 1;  // the what-now question: "Quit Tallymoor"

    App::instance()->Event_Open();

    EXPECT_EQ(enabledWhileLocked,
              (QStringList{"CompanySetPassword", "FileShowDataFileinFinder", "WindowRestoreWindowPositions"}));
    EXPECT_EQ(other.topLeft, QPoint(200, 200));
    EXPECT_EQ(beepsFromGuarded, 1);
    EXPECT_FALSE(core().ISLOCKED);
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.last().explanation, WhatNowDialog::explanation(1));
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(core().hasOpenCompany());
}

}  // namespace
