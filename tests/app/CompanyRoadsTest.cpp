#include "AppFakes.h"

#include "app/WhatNowDialog.h"
#include "app/ui/App.h"
#include "app/ui/WindowRegistry.h"
#include "companyfile/CompanyPassword.h"
#include "companyfile/ui/WinPasswordEntry.h"
#include "controls/ui/AppMenuBar.h"
#include "data/AccountType.h"
#include "data/ModPrefs.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "mainwindow/ui/WinMain.h"
#include "reports/ui/WinReport.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/Waits.h"
#include "support/LedgerBuilder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

namespace {

// Every road from one company to another, with the application's own wiring
// and the real main window: only quitting records instead of ending the test
// binary, and the preferences name the file remembered.
class CompanyRoadsTest : public AppHomeTest {
protected:
    void SetUp() override {
        // The application's own window list (a fake one of another test
        // may have replaced it); the one in place comes back afterwards.
        previousWindows = &Windows::service();
        Windows::install(&registry);
        AppHomeTest::SetUp();
        core().LoadAccountTypes();
    }
    void TearDown() override {
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
        deleteTopLevels([](QWidget* w) { return qobject_cast<WinReport*>(w) != nullptr; });
        WinMain::destroyInstance();
        AppHomeTest::TearDown();
        Windows::install(previousWindows);
    }
    // A company file made by the program's own opening, with one bank
    // account named after it, then closed.
    QString makeCompany(const QString& name) {
        const QString file = path(name + QStringLiteral(".rudo"));
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder(core().db()).account({.type = AccountType::Bank, .name = name + QStringLiteral(" Bank")});
        core().db().commit();
        core().OrdersDB.reset();
        return file;
    }
    // What the scripted seam was shown, for a failure's report.
    QString shownTexts() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown)
            out << s.kind + QStringLiteral(": ") + s.text + QStringLiteral(" / ") + s.explanation;
        return out.join(QLatin1Char('\n'));
    }
    // A file of four kilobytes that is no database: a damaged company file.
    QString makeDamaged(const QString& name) {
        const QString file = path(name);
        QFile made(file);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(QByteArray(4096, 'x'));
        return file;
    }
    // `file` open in the main window, which is shown and active.
    WinMain* openInMainWindow(const QString& file) {
        EXPECT_TRUE(core().LoadDataBase(file, true, false));
        WinMain* w = WinMain::existing();
        EXPECT_TRUE(w && w->isVisible());
        if (w) {
            QApplication::setActiveWindow(w);
            EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        }
        return w;
    }
    QString openPath() { return core().hasOpenCompany() ? core().OrdersDB->path() : QString(); }
    static bool mainWindowShown() { return WinMain::existing() && WinMain::existing()->isVisible(); }
    static QStringList mainAccounts() {
        QStringList out;
        if (!WinMain::existing())
            return out;
        LBmainwinCanv* list = WinMain::existing()->ListDorivori;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, 0);
        return out;
    }
    QStringList whatNowKinds() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown)
            if (s.text == WhatNowDialog::message()) {
                // A failed opening's question says why it failed.
                int kind = 3;
                for (int known : {1, 2})
                    if (s.explanation == WhatNowDialog::explanation(known))
                        kind = known;
                out << QString::number(kind);
            }
        return out;
    }
    // The setup assistant of a new company is left as soon as it shows.
    static void leaveTheAssistantWhenItShows() {
        whenReady(
            [] {
                const WinCompanySettings* w = WinCompanySettings::existing();
                return w && w->isVisible();
            },
            [] {
                WinCompanySettings* w = WinCompanySettings::existing();
                w->IsFinished = true;
                w->close();
            });
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    WindowRegistry registry;
    WindowService* previousWindows = nullptr;
};

TEST_F(CompanyRoadsTest, EveryRoadToAnotherCompanyEndsOnItsMainWindowShownAndInFront) {
    struct Road {
        const char* name;
        QString opened;  // the company the road ends in
        std::function<void(WinMain& main, const QString& other)> take;
    };
    const QString a = makeCompany(QStringLiteral("Alder"));
    const QString b = makeCompany(QStringLiteral("Birch"));
    const QString damaged = makeDamaged(QStringLiteral("Damaged.rudo"));
    const QString made = path(QStringLiteral("Cedar.rudo"));
    const QList<Road> roads{
        {"File > Open (Ctrl+O)", b,
         [this](WinMain& main, const QString& other) {
             ui.files << other;
             QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
         }},
        {"a file handed over by a later start", b,
         [](WinMain&, const QString& other) { App::instance()->Event_OpenDocument(other); }},
        {"a damaged file handed over, then Open Another File...", b,
         [this, damaged](WinMain&, const QString& other) {
             ui.answers << "Open Another File...";
             ui.files << other;
             App::instance()->Event_OpenDocument(damaged);
         }},
        {"File > New Company", made,
         [this, made](WinMain&, const QString&) {
             ui.files << made;
             leaveTheAssistantWhenItShows();
             App::instance()->menus().action(QStringLiteral("FileNewCompany"))->trigger();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui.shown.clear();
        WinMain* main = openInMainWindow(a);
        ASSERT_TRUE(main);
        ASSERT_TRUE(mainAccounts().contains("Alder Bank"));

        road.take(*main, b);
        settle();

        EXPECT_EQ(openPath(), road.opened);
        EXPECT_TRUE(mainWindowShown());
        EXPECT_EQ(QGuiApplication::focusWindow(), WinMain::existing()->windowHandle()) << "in front, taking the keys";
        EXPECT_FALSE(mainAccounts().contains("Alder Bank")) << mainAccounts().join(", ").toStdString();
        if (road.opened == b) {
            EXPECT_TRUE(mainAccounts().contains("Birch Bank"));
        }
        EXPECT_TRUE(core().HASOPENEDMAINWIN);
        EXPECT_EQ(quits, 0);
        core().OrdersDB.reset();
    }
}

TEST_F(CompanyRoadsTest, AFailedOrCancelledOpeningAsksWhatNowAgainAndNeverShowsTheClosedCompany) {
    const QString a = makeCompany(QStringLiteral("Alder"));
    const QString locked = makeCompany(QStringLiteral("Locked"));
    {
        db::Database db;
        ASSERT_TRUE(db.open(locked));
        db.execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES (?)"),
                   {CompanyPassword::hash(QStringLiteral("pw"), 1000)});
        ASSERT_TRUE(db.commit());
    }
    const QString damaged = makeDamaged(QStringLiteral("Damaged.rudo"));
    // No Documents folder: a new company's place is asked for, and the save
    // dialog is cancelled (no file queued).
    struct Road {
        const char* name;
        bool fromAnOpenCompany;
        std::function<void()> take;
        QStringList kinds;  // the what-now questions asked, in order
    };
    const QList<Road> roads{
        {"a damaged file handed over, Create New File, the save dialog cancelled", true,
         [&] {
             ui.answers << "Create New File" << "Quit Tallymoor";
             App::instance()->Event_OpenDocument(damaged);
         },
         {"3", "2"}},
        {"the password prompt cancelled after File > Open", true,
         [&] {
             ui.files << locked;
             ui.answers << "Quit Tallymoor";
             QTimer::singleShot(0, [] {
                 if (auto* prompt = qobject_cast<WinPasswordEntry*>(QApplication::activeModalWidget()))
                     QTest::mouseClick(prompt->PushButton2(), Qt::LeftButton);  // Cancel
             });
             QTest::keyClick(WinMain::existing(), Qt::Key_O, Qt::ControlModifier);
         },
         {"1"}},
        {"start-up with the remembered file gone, the save dialog cancelled", false,
         [&] {
             remembered = path(QStringLiteral("Gone.rudo"));
             ui.answers << "Quit Tallymoor";
             App::instance()->Event_Open();
         },
         {"2"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui.shown.clear();
        quits = 0;
        core().resetForTests();
        App::instance()->wireServices();
        services().Quit = [this] { ++quits; };
        services().LoadPreferences = [this] { ModPrefs::LastLoadedFilePath = remembered; };
        if (road.fromAnOpenCompany) {
            ASSERT_TRUE(openInMainWindow(a));
        }

        road.take();
        settle();

        EXPECT_EQ(whatNowKinds(), road.kinds);
        EXPECT_EQ(quits, 1) << "the last question was answered Quit";
        EXPECT_FALSE(core().hasOpenCompany());
        EXPECT_FALSE(mainWindowShown());
        // A later start asks the running program to show itself: the main
        // window of the company that was closed does not come back.
        App::instance()->Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp"));
        EXPECT_FALSE(mainWindowShown());
    }
}

// Whether `file` begins as an SQLite database does: a company made there.
bool isDatabase(const QString& file) {
    QFile read(file);
    return read.open(QIODevice::ReadOnly) && read.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The open company's write-ahead log and shared-memory index lie beside its
// file while it is open. Chosen in File > Open, or handed over by a later
// start by another name, they are refused before anything is closed: the company stays open
// with its rows (also those not yet committed), no company is made under
// their names, and the preferences keep naming the company's file. The
// company's file itself is already open: its main window comes forward,
// and nothing is closed or said.
TEST_F(CompanyRoadsTest, TheOpenCompanysOwnFilesNeverReplaceIt) {
    const QString a = makeCompany(QStringLiteral("Alder"));
    const QString wal = a + QStringLiteral("-wal");
    const QString shm = a + QStringLiteral("-shm");
    ASSERT_TRUE(QFile::link(wal, path(QStringLiteral("Linked.rudo"))));
    struct Road {
        const char* name;
        QString chosen;
        bool byFileOpen;  // else handed over by a later start
        bool refused;
    };
    const Road roads[] = {
        {"File > Open of the -wal", wal, true, true},
        {"File > Open of the -shm", shm, true, true},
        {"File > Open of the -journal", a + QStringLiteral("-journal"), true, true},
        {"the -wal handed over under a company file's name (a link)", path(QStringLiteral("Linked.rudo")), false,
         true},
        {"File > Open of the company's file", a, true, false},
        {"the company's file handed over", a, false, false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui.shown.clear();
        WinMain* main = openInMainWindow(a);
        ASSERT_TRUE(main);
        LedgerBuilder(core().db()).account({.type = AccountType::Bank, .name = QStringLiteral("Typed Bank")});
        ASSERT_TRUE(core().db().inTransaction());
        ASSERT_TRUE(QFileInfo::exists(wal));
        ASSERT_TRUE(QFileInfo::exists(shm));
        ASSERT_EQ(ModPrefs::LastLoadedFilePath, a);
        // Another window in front of the company handed over: the main
        // window is brought forward.
        if (!road.byFileOpen && !road.refused) {
            App::instance()->menus().action(QStringLiteral("ReportsBalanceSheet"))->trigger();
            settle();
        }

        if (road.byFileOpen) {
            ui.files << road.chosen;
            QApplication::setActiveWindow(main);
            QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
        } else {
            App::instance()->Event_OpenDocument(road.chosen);
        }
        settle();

        EXPECT_EQ(openPath().toStdString(), a.toStdString());
        ASSERT_TRUE(core().hasOpenCompany());
        EXPECT_TRUE(core().db().inTransaction()) << "nothing was closed";
        EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name IN "
                                                    "('Alder Bank', 'Typed Bank')")).toInt(), 2);
        EXPECT_EQ(WinMain::existing(), main);
        EXPECT_TRUE(mainAccounts().contains("Alder Bank"));
        EXPECT_TRUE(mainWindowShown());
        if (!road.refused) {
            EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle()) << "in front, taking the keys";
        }
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, a);
        EXPECT_FALSE(isDatabase(road.chosen) && road.chosen != a) << "no company made under its name";
        EXPECT_FALSE(QFileInfo::exists(road.chosen + QStringLiteral("-wal")) && road.chosen != a);
        EXPECT_EQ(ui.messages().join(u'|').toStdString(),
                  road.refused ? "This file is not a Tallymoor company file, so it cannot be opened." : "");
        if (road.refused) {
            EXPECT_TRUE(ui.shown.last().explanation.contains(QStringLiteral("Alder.rudo")))
                << ui.shown.last().explanation.toStdString();
        }
        EXPECT_EQ(quits, 0);
        deleteTopLevels([](QWidget* w) { return qobject_cast<WinReport*>(w) != nullptr; });
        core().db().rollback();
        core().OrdersDB.reset();
    }
}

// A log left beside a company file that is not open (after a crash, or an
// empty one) is not a company of its own either: remembered as the last
// file, start-up refuses it and asks what now, and nothing is made there.
TEST_F(CompanyRoadsTest, StartUpNeverOpensAWorkingFileLeftBesideACompany) {
    const QString a = makeCompany(QStringLiteral("Alder"));
    const QString leftover = a + QStringLiteral("-wal");
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    remembered = leftover;
    ui.answers << "Quit Tallymoor";
    App::instance()->Event_Open();
    settle();

    EXPECT_FALSE(core().hasOpenCompany());
    EXPECT_FALSE(isDatabase(leftover));
    EXPECT_EQ(QFileInfo(leftover).size(), 0);
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, leftover) << "the preferences are not written";
    EXPECT_EQ(ui.messages().join(u'|').toStdString(),
              "This file is not a Tallymoor company file, so it cannot be opened.");
    EXPECT_EQ(whatNowKinds(), QStringList{"3"});
    EXPECT_EQ(quits, 1);
}

// A link to the rollback journal beside a company that is not open is that
// journal: File > Open of it is refused as the journal itself is, the open
// company stays, and no company is written into the journal (which the next
// opening of its company would take for its own and delete).
TEST_F(CompanyRoadsTest, ALinkToAClosedCompanysWorkingFileIsRefusedAsTheFileItself) {
    const QString a = makeCompany(QStringLiteral("Alder"));
    const QString b = makeCompany(QStringLiteral("Birch"));
    const QString journal = a + QStringLiteral("-journal");
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString link = path(QStringLiteral("Shortcut.rudo"));
    ASSERT_TRUE(QFile::link(journal, link));
    WinMain* main = openInMainWindow(b);
    ASSERT_TRUE(main);
    ui.shown.clear();

    ui.files << link;
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    settle();

    EXPECT_EQ(openPath().toStdString(), b.toStdString());
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    EXPECT_EQ(ui.messages().join(u'|').toStdString(),
              "This file is not a Tallymoor company file, so it cannot be opened.");
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, b);
    EXPECT_EQ(quits, 0);
}

// After an opening that failed, the what-now question says why, as the box
// before it did: never that the program lacks permission when the file was
// damaged, busy or no company file.
TEST_F(CompanyRoadsTest, TheWhatNowQuestionAfterAFailedOpeningNamesTheFailure) {
    const QString busy = makeCompany(QStringLiteral("Busy"));
    const QString damaged = makeDamaged(QStringLiteral("Damaged.rudo"));
    const QString notCompany = path(QStringLiteral("Notes.rudo"));
    {
        db::Database db;
        ASSERT_TRUE(db.open(notCompany, db::Database::Mode::ReadWriteCreate));
        db.execute(QStringLiteral("CREATE TABLE Notes (Text TEXT)"));
        ASSERT_TRUE(db.commit());
    }
    db::Database holder;
    ASSERT_TRUE(holder.open(busy));
    holder.execute(QStringLiteral("BEGIN IMMEDIATE"));
    struct Case {
        QString file;
        QString named;  // what the box and then the question say
    };
    const Case cases[] = {
        {damaged, QStringLiteral("damaged")},
        {busy, QStringLiteral("Another program is using the company file.")},
        {notCompany, QStringLiteral("not a Tallymoor company file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ui.shown.clear();
        quits = 0;
        ui.answers << "Quit Tallymoor";
        App::instance()->Event_OpenDocument(c.file);
        settle();
        ASSERT_EQ(ui.shown.size(), 2) << shownTexts().toStdString();
        EXPECT_TRUE((ui.shown[0].text + ui.shown[0].explanation).contains(c.named))
            << ui.shown[0].explanation.toStdString();
        EXPECT_EQ(ui.shown[1].text, WhatNowDialog::message());
        EXPECT_TRUE(ui.shown[1].explanation.contains(c.named)) << ui.shown[1].explanation.toStdString();
        EXPECT_FALSE(ui.shown[1].explanation.contains(QStringLiteral("permission")));
        EXPECT_EQ(quits, 1);
        core().resetForTests();
        App::instance()->wireServices();
        services().Quit = [this] { ++quits; };
    }
    holder.rollback();
}

// A company in a folder the user may not change (another user's, a share
// mounted read-only) cannot be opened: SQLite keeps its working files beside
// the company's file. The box and the question after it say so in words the
// user can act on. (The superuser may change every folder: nothing to see.)
TEST_F(CompanyRoadsTest, ACompanyInAFolderThatCannotBeWrittenIsToldSo) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write in every folder";
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Shared")));
    const QString made = makeCompany(QStringLiteral("Alder"));
    const QString file = path(QStringLiteral("Shared/Alder.rudo"));
    ASSERT_TRUE(QFile::rename(made, file));
    const QString folder = path(QStringLiteral("Shared"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ui.shown.clear();
    ui.answers << "Quit Tallymoor";
    App::instance()->Event_OpenDocument(file);
    settle();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString told = QStringLiteral("The folder that holds the company file cannot be written.");
    ASSERT_EQ(ui.shown.size(), 2) << shownTexts().toStdString();
    EXPECT_TRUE(ui.shown[0].explanation.contains(told)) << ui.shown[0].explanation.toStdString();
    EXPECT_TRUE(ui.shown[0].explanation.contains(QStringLiteral("Copy the company file to a folder")))
        << ui.shown[0].explanation.toStdString();
    EXPECT_TRUE(ui.shown[1].explanation.contains(told)) << ui.shown[1].explanation.toStdString();
    EXPECT_FALSE(core().hasOpenCompany());
    EXPECT_EQ(quits, 1);
}

TEST_F(CompanyRoadsTest, ClosingTheMainWindowQuitsUnlessAnotherWindowWithTheMenusLeadsBack) {
    const QString a = makeCompany(QStringLiteral("Alder"));
    struct Case {
        const char* name;
        bool reportOpen;  // a report window, which carries the menus
        bool closeButton;  // the window's close button, else Ctrl+W
        bool quits;
    };
    const Case cases[] = {
        {"Ctrl+W, the last window", false, false, true},
        {"the close button, the last window", false, true, true},
        {"Ctrl+W, a report window open", true, false, false},
        {"the close button, a report window open", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quits = 0;
        core().resetForTests();
        App::instance()->wireServices();
        services().Quit = [this] { ++quits; };
        WinMain* main = openInMainWindow(a);
        ASSERT_TRUE(main);
        QPointer<WinReport> report;
        if (c.reportOpen) {
            App::instance()->menus().action(QStringLiteral("ReportsBalanceSheet"))->trigger();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<WinReport*>(w))
                    report = found;
            ASSERT_TRUE(report && report->isVisible());
            QApplication::setActiveWindow(main);
            ASSERT_TRUE(QTest::qWaitForWindowActive(main, kWorkDeadlineMs));
        }

        if (c.closeButton) {
            // As the window manager's close button: through the window system.
            main->windowHandle()->close();
        } else {
            QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier);
        }
        settle();

        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(core().quitRequested(), c.quits);
        if (!c.quits) {
            EXPECT_FALSE(main->isVisible());
            // The report's Window menu brings it back.
            QApplication::setActiveWindow(report);
            report->activateWindow();
            App::instance()->menus().action(QStringLiteral("WindowMainWindow"))->trigger();
            EXPECT_TRUE(main->isVisible());
            // Hidden again, and the report closed last: nothing would lead
            // back into the program, which quits.
            main->hide();
            report->close();
            settle();
            EXPECT_EQ(quits, 1);
        }
        delete report;
        core().OrdersDB.reset();
    }
}

}  // namespace
