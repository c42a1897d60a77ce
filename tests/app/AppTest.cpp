/*
 * Runs the application with its own service wiring on real company files in a temporary home
 * folder, where the core tests use fakes throughout. The tests start the program or hand it a
 * document, then look at which file is open, what the user was told and what was written to disk.
 * Timers act from inside modal loops, where the test body itself is blocked. Preferences are read
 * from `remembered` at each start, so a test sets that before it calls Event_Open or runStartUp.
 */
#include "AppFakes.h"

#include "app/WhatNowDialog.h"
#include "app/ui/App.h"
#include "controls/ui/AppMenuBar.h"
#include "companyfile/CompanyPassword.h"
#include "companyfile/ui/WinPasswordEntry.h"
#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The application's own wiring of the services and the opening's seams, with
// only the ends a test cannot run replaced: quitting records instead of
// ending the test binary, and the preferences name the file to open.
class AppWiringTest : public AppHomeTest {
protected:
    // A company file made by the program's own opening, then closed.
    QString makeCompany(const QString& name) {
        // Loading a path that does not exist yet creates the company there. Dropping OrdersDB
        // closes it again, so a later opening starts with no company open.
        const QString file = path(name);
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        core().OrdersDB.reset();
        return file;
    }
    // The main window's ends record instead of making the window.
    void stubMainWindow() {
        // The wiring done in SetUp is overwritten here, so this must be called from the test body
        // and before the opening it should affect. The counter then tells how many openings
        // reached the main window.
        services().ShowMainWindow = [this] { ++mainWindowShows; };
        services().IRFLoadDorivori = [] {};
        core().opening.updateCompanyName = [] {};
    }
    QString openPath() { return core().hasOpenCompany() ? core().OrdersDB->path() : QString(); }

    int mainWindowShows = 0;
};

TEST_F(AppWiringTest, AFailedOpeningAtStartUpAsksWhatNowAndQuitEndsTheProgram) {
    remembered = path(QStringLiteral("Broken.rudo"));
    QFile broken(remembered);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 4096 bytes of x make a file that exists but is no database, so the failure comes from
    // opening it and not from a missing path.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    ui.answers << 1;  // "Quit Tallymoor"

    App::instance()->Event_Open();

    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("Database Error: ")));
    EXPECT_EQ(ui.shown[1].text, WhatNowDialog::message());
    EXPECT_EQ(ui.shown[1].explanation, QStringLiteral("The file could not be opened: it is damaged, or it is not a "
                                                      "database. What would you like to do now?"));
    // The Quit choice runs through the wired seams down to the recorded service, which is why both
    // the counter and the core's quit flag are set.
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
    const QString handed = makeCompany(QStringLiteral("Handed.RUDO"));
    const QString old = path(QStringLiteral("Old.rudo"));
    ASSERT_TRUE(core().LoadDataBase(old, false, false));
    // The new person is left uncommitted on purpose: the switch to the other file has to save it
    // before the old database closes.
    LedgerBuilder(core().db()).person({.first = "Ada"});

    App::instance()->Event_OpenDocument(handed);

    // The list is front to back, so the windows are closed from the back: b first, then a.
    EXPECT_EQ(windows.log, (QStringList{"close b", "close a"}));
    EXPECT_EQ(core().OrdersDB->path(), handed);
    // The two direct loads above pass refresh as false and do not count, so the single load of the
    // account list belongs to the handover.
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
    // The password must be committed and the file closed first, so that the start below opens it
    // from disk and meets the lock.
    core().OrdersDB.reset();

    AppMenuBar& menus = App::instance()->menus();
    FakeWindows windows;
    FakeWindow other(QStringLiteral("other"), FrameKind::Document);
    windows.order = {&other};
    QStringList enabledWhileLocked;
    // The value -1 tells a timer that never ran apart from one that ran without a beep.
    int beepsFromGuarded = -1;
    // Event_Open blocks in the password prompt's own event loop, so the timer is set beforehand
    // and fires while the prompt is up. It tries the commands there and then presses Cancel, which
    // lets the start go on.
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
    // The fake window began at 10, 10, so its new place shows that the restore command really ran
    // under the prompt and was not just enabled.
    EXPECT_EQ(other.topLeft, QPoint(200, 200));
    EXPECT_EQ(beepsFromGuarded, 1);
    EXPECT_FALSE(core().ISLOCKED);
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.last().explanation, WhatNowDialog::explanation(1));
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(core().hasOpenCompany());
}

TEST_F(AppWiringTest, AHandOverDuringTheUpgradeWaitsUntilTheOpeningEnds) {
    const QString upgraded = makeCompany(QStringLiteral("Upgraded.rudo"));
    const QString handed = makeCompany(QStringLiteral("Handed.rudo"));
    {
        db::Database old;  // an older file: the version pass runs on opening
        ASSERT_TRUE(old.open(upgraded));
        // Without its version row the file counts as an older one. The inner block closes this
        // connection before the start opens the same file.
        old.execute(QStringLiteral("DELETE FROM DatabaseVersion"));
        ASSERT_TRUE(old.commit());
    }
    remembered = upgraded;
    FakeWindows windows;
    stubMainWindow();
    QString openDuringPass;
    core().fiscalYearPass = [&] {
        // The pass reports a failure, and a later start hands a file over
        // while the message is up.
        Ui::service().message(QStringLiteral("The fiscal years could not be split."));
        App::instance()->Event_OpenDocument(handed);
        // If the pass also ran for the handed file, this would be overwritten with that path and
        // the check below would fail.
        openDuringPass = openPath();
    };

    App::instance()->Event_Open();

    EXPECT_EQ(openDuringPass, upgraded);
    EXPECT_EQ(openPath(), handed);
    EXPECT_EQ(mainWindowShows, 2) << "the remembered company, then the handed one";
    EXPECT_TRUE(core().pendingDocuments().isEmpty());
    db::Database check;  // the upgrade finished on its own file
    ASSERT_TRUE(check.open(upgraded, db::Database::Mode::ReadOnly));
    // One row again shows that the pass wrote its version to the file it had started on, although
    // another was waiting.
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT COUNT(*) FROM DatabaseVersion")).toInt(), 1);
}

TEST_F(AppWiringTest, AHandOverDuringAModalMessageIsHandledAfterItCloses) {
    const QString open = makeCompany(QStringLiteral("Open.rudo"));
    const QString handed = makeCompany(QStringLiteral("Handed.rudo"));
    FakeWindows windows;
    stubMainWindow();
    ASSERT_TRUE(core().LoadDataBase(open, true, false));
    // The load above has already shown the main window once, so the counter starts again for the
    // handover.
    mainWindowShows = 0;

    QMessageBox box;
    QString openWhileUp;
    QTimer::singleShot(0, &box, [&] {
        App::instance()->Event_OpenDocument(handed);
        openWhileUp = openPath();
        box.accept();
    });
    box.exec();

    EXPECT_EQ(openWhileUp, open);
    // The waiting file is opened from the event loop after the box has closed, not inside exec, so
    // the test has to keep events running until it is there.
    EXPECT_TRUE(waitFor([&] { return openPath() == handed; }));
    EXPECT_EQ(mainWindowShows, 1);
}

// A path handed over that names no file opens nothing and makes nothing;
// one named as a company file or a backup is told, as the user meant a
// company by it.
TEST_F(AppWiringTest, MissingHandedOverPathsOpenNothingAndACompanyFileIsTold) {
    const QString open = makeCompany(QStringLiteral("Open.rudo"));
    FakeWindows windows;
    stubMainWindow();
    ASSERT_TRUE(core().LoadDataBase(open, true, false));
    mainWindowShows = 0;
    int imports = 0;
    services().importQuickBooksFile = [&](const QString&, const QString&) { ++imports; };
    QDir(home.path()).mkdir(QStringLiteral("Folder.rudo"));
    // The listing is taken after Folder.rudo is made, so any difference later comes from the
    // handovers.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ui.shown.clear();

    // The endings take turns: 0 is a rudo, 1 a tymb, 2 an iif and so on. That gives 17, 17 and 16
    // files, so 34 messages are due here; the missing iif files pass in silence.
    for (int i = 0; i < 50; ++i) {
        const QString ending = QStringList{"rudo", "tymb", "iif"}[i % 3];
        App::instance()->Event_OpenDocument(path(QStringLiteral("Missing %1.%2").arg(i).arg(ending)));
    }
    // A folder with a company ending is treated like a missing file: it is told and not opened,
    // which brings the messages to 35.
    App::instance()->Event_OpenDocument(path(QStringLiteral("Folder.rudo")));

    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(openPath(), open);
    QStringList told;
    for (int i = 0; i < 50; ++i)
        if (i % 3 != 2)
            told << QStringLiteral("The company file \"Missing %1.%2\" could not be opened.")
                        .arg(i)
                        .arg(i % 3 == 0 ? "rudo" : "tymb");
    told << QStringLiteral("The company file \"Folder.rudo\" could not be opened.");
    EXPECT_EQ(ui.messages(), told);
    EXPECT_EQ(imports, 0);
    EXPECT_EQ(mainWindowShows, 0);
    EXPECT_TRUE(core().pendingDocuments().isEmpty());
}

TEST_F(AppWiringTest, ACompanyFileOnTheCommandLineOpensInPlaceOfTheRememberedOne) {
    const QString locked = makeCompany(QStringLiteral("Remembered.rudo"));
    {
        db::Database db;
        ASSERT_TRUE(db.open(locked));
        db.execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES (?)"),
                   {CompanyPassword::hash(QStringLiteral("pw"), 1000)});
        ASSERT_TRUE(db.commit());
    }
    const QString named = makeCompany(QStringLiteral("Named.rudo"));
    struct Case {
        const char* what;
        QString remembered;
    };
    const QList<Case> cases{{"a remembered file with a password", locked},
                            {"no remembered file", QStringLiteral("-1")}};
    FakeWindows windows;
    stubMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The company of the round before is closed first; otherwise the check for the open file
        // could pass without a new opening.
        core().OrdersDB.reset();
        ui.shown.clear();
        remembered = c.remembered;
        mainWindowShows = 0;
        int prompts = 0, creations = 0;
        // Both counters belong to this round, so the seams are set anew each time and do not keep
        // references to the last round's. A prompt would mean that the locked remembered file had
        // been tried.
        core().opening.passwordPrompt = [&](const QString&) { ++prompts; return false; };
        core().opening.setCompanySettingsIsCreation = [&](bool) { ++creations; };

        // The missing file stands first, so the start has to pass over it to reach the one that
        // exists.
        App::instance()->runStartUp({path(QStringLiteral("Gone.rudo")), named});

        EXPECT_EQ(openPath(), named);
        EXPECT_EQ(prompts, 0);
        EXPECT_EQ(creations, 0);
        // The one not there is told, never passed over without a word.
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The company file \"Gone.rudo\" could not be opened.")});
        EXPECT_EQ(mainWindowShows, 1);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Gone.rudo"))));
        EXPECT_FALSE(core().quitRequested());
    }
}

}  // namespace
