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
#include "support/LedgerBuilder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Every road from one company to another, with the application's own wiring
// and the real main window: only quitting records instead of ending the test
// binary, and the preferences name the file remembered.
class CompanyRoadsTest : public AppHomeTest {
protected:
    void SetUp() override {
        // The application's own window list (a fake one of another test
        // may have replaced it).
        Windows::install(&registry);
        AppHomeTest::SetUp();
        core().LoadAccountTypes();
    }
    void TearDown() override {
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinReport*>(w))
                delete w;
        WinMain::destroyInstance();
        AppHomeTest::TearDown();
        Windows::install(nullptr);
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
    // `file` open in the main window, which is shown and active.
    WinMain* openInMainWindow(const QString& file) {
        EXPECT_TRUE(core().LoadDataBase(file, true, false));
        WinMain* w = WinMain::existing();
        EXPECT_TRUE(w && w->isVisible());
        if (w) {
            QApplication::setActiveWindow(w);
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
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
            if (s.text == WhatNowDialog::message())
                for (int kind : {1, 2, 3})
                    if (s.explanation == WhatNowDialog::explanation(kind))
                        out << QString::number(kind);
        return out;
    }
    // The setup assistant of a new company is left as soon as it shows.
    static void leaveTheAssistantWhenItShows() {
        QTimer::singleShot(0, [] {
            if (WinCompanySettings* w = WinCompanySettings::existing(); w && w->isVisible()) {
                w->IsFinished = true;
                w->close();
            }
        });
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    WindowRegistry registry;
};

TEST_F(CompanyRoadsTest, EveryRoadToAnotherCompanyEndsOnItsMainWindowShownAndInFront) {
    struct Road {
        const char* name;
        QString opened;  // the company the road ends in
        std::function<void(WinMain& main, const QString& other)> take;
    };
    const QString a = makeCompany(QStringLiteral("Alder"));
    const QString b = makeCompany(QStringLiteral("Birch"));
    const QString damaged = path(QStringLiteral("Damaged.rudo"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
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
    const QString damaged = path(QStringLiteral("Damaged.rudo"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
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
            ASSERT_TRUE(QTest::qWaitForWindowActive(main));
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
