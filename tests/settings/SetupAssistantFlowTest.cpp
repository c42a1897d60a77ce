/*
 * Drives the creation of a company from the scripted file choice, through the modal assistant, to
 * the main window, all inside the test process. runFlow() queues a file name and a waiting
 * callback, then enters DoNewCompany(), and the callback runs while that call is showing the
 * assistant. The callback presses buttons and takes notes; the test compares the notes and the
 * main window's account list once the call has returned. SetUp() and TearDown() swap process-wide
 * state such as HOME, the services and the hooks, and the tests also call them by hand to start
 * afresh between runs.
 */
#include "app/AppCore.h"
#include "base/AppServices.h"
#include "base/CompanySetupLists.h"
#include "companyfile/SampleData.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "mainwindow/ui/WinMain.h"
#include "data/ModPrefs.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/Waits.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The new-company flow as the program runs it: a new file, the assistant
// shown modally on it, then the main window. A timer drives the modal
// window; whatever happens, it closes the window so the test never hangs.
class SetupAssistantFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        core().resetForTests();
        core().LoadAccountTypes();
        core().LoadCompanySettingDefaults();
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        // Copied before Quit is replaced below, so that TearDown() puts the earlier callback back.
        saved = AppServices::instance();
        WinMain::installHooks();
        // The application's own quit would end every later nested loop of
        // this test program at once.
        AppServices::instance().Quit = [this] { ++quits; };
        WinCompanySettings::hooks() = {};
        WinCompanySettings::installAssistant();
        AppCore::OpeningHooks& h = core().opening;
        h.closeAllWindows = [](bool) {};
        h.setCompanySettingsIsCreation = [](bool on) { WinCompanySettings::instance()->IsCreation = on; };
        h.loadDorivori = [] { WinMain::instance()->IRFLoadDorivori(); };
    }
    void TearDown() override {
        SampleData::setShowChartWindow({});
        delete chart;
        // Cleared because the tests call TearDown() themselves and gtest calls it again at the
        // end; a stale pointer would be deleted twice.
        chart = nullptr;
        WinMain::destroyInstance();
        WinCompanySettings::hooks() = {};
        CompanySetupSeams::instance().reset();
        AppServices::instance() = saved;
        core().resetForTests();
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        qputenv("HOME", oldHome);
    }
    static AppCore& core() { return AppCore::instance(); }

    // Runs the flow with `drive` called on the modal assistant.
    void runFlow(const std::function<void(WinCompanySettings&)>& drive) {
        reached = false;
        // The counter is not reset by SetUp(), so a second run on the same fixture asks for "New
        // 2.rudo" and does not meet the first run's file in the same home directory.
        ui.files << QDir(home.path()).filePath(QStringLiteral("New %1.rudo").arg(++files));
        // The opening may take its events before the assistant shows (its
        // long work runs aside while a waiting window answers).
        whenReady(
            [] {
                const WinCompanySettings* w = WinCompanySettings::existing();
                return w && w->isVisible();
            },
            [this, drive] {
                // A QPointer turns null if `drive` gets the window destroyed, which the check
                // after it relies on.
                QPointer<WinCompanySettings> w = WinCompanySettings::existing();
                drive(*w);
                reached = true;
                if (w && w->isVisible()) {
                    // Set before close(), since a plain close() can be cancelled, as the "close
                    // box" case below shows.
                    w->IsFinished = true;
                    w->close();
                }
            });
        // Comes last because it does not return until the assistant is done; the callback has to
        // be waiting by then.
        core().DoNewCompany(false, false);
    }

    QStringList mainAccounts() const {
        QStringList out;
        // Without a main window the list comes back empty, so a check for a name fails instead of
        // following a null pointer.
        LBmainwinCanv* list = WinMain::existing() ? WinMain::existing()->ListDorivori : nullptr;
        if (!list)
            return out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, 0);
        return out;
    }

    QTemporaryDir home;
    QByteArray oldHome;
    AppServices saved;
    ScriptedUi ui;
    bool reached = false;
    int quits = 0;
    int files = 0;
    QWidget* chart = nullptr;
};

TEST_F(SetupAssistantFlowTest, EachWayOutEndsOnTheMainWindowListingTheAccounts) {
    struct Case {
        const char* how;
        std::function<void(WinCompanySettings&)> leave;
    };
    const Case cases[] = {
        {"leave", [](WinCompanySettings& w) { w.PushButton3->click(); }},
        {"close box", [](WinCompanySettings& w) { w.close(); }},
        {"quit", [](WinCompanySettings&) { AppCore::instance().requestQuit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QStringList seen;
        runFlow([&](WinCompanySettings& w) {
            seen << w.windowTitle() << w.PushButton1->text();
            w.PushButton1->click();
            // Two presses of PushButton1 and one of PushButton2 must end on the Company page, one
            // step past Welcome.
            w.PushButton1->click();
            w.PushButton2->click();
            seen << w.windowTitle();
            w.ListBox8->setListIndex(7);
            seen << w.PushButton1->text();
            // The answer is queued before the way out is tried, because the question is asked
            // inside that call. Cancel has to leave the window open on the same page with no quit
            // pending; the Yes queued afterwards lets the same way out succeed.
            ui.answers << "Cancel";
            c.leave(w);
            seen << (w.isVisible() ? "still open" : "closed") << w.windowTitle();
            EXPECT_FALSE(core().quitRequested());
            ui.answers << "Yes";
            c.leave(w);
        });
        EXPECT_TRUE(reached);
        EXPECT_EQ(seen, QStringList({"Company Settings - Welcome", "Next", "Company Settings - Company", "Finish",
                                     "still open", "Company Settings - Tutorial"}));
        EXPECT_EQ(core().quitRequested(), c.how == QLatin1String("quit"));
        // `quits` carries over from case to case, so the quit case has to stay last for the others
        // to find 0.
        EXPECT_EQ(quits, c.how == QLatin1String("quit") ? 1 : 0);
        EXPECT_TRUE(core().HASOPENEDMAINWIN);
        for (const char* name : {"Default Bank Account", "Default Income Account", "Default Expense Account",
                                 "Capital Stock", "Opening Balance Equity"})
            EXPECT_TRUE(mainAccounts().contains(name)) << name << ": " << mainAccounts().join(", ").toStdString();
        // gtest prepares the fixture once per test, so the loop renews it by hand; the SetUp()
        // after the last case is matched by gtest's own TearDown().
        TearDown();
        SetUp();
    }
}

TEST_F(SetupAssistantFlowTest, FinishingAddsTheDefaultsAndSampleDataBringsItsChartToTheFront) {
    runFlow([](WinCompanySettings& w) {
        w.ListBox8->setListIndex(7);
        w.PushButton1->click();
    });
    EXPECT_TRUE(reached);
    EXPECT_TRUE(mainAccounts().contains("Default Bank Account"));

    TearDown();
    SetUp();
    // Installed after the renewal above, because TearDown() replaces this callback with an empty
    // one.
    SampleData::setShowChartWindow([this] {
        chart = new QWidget;
        chart->setWindowTitle(QStringLiteral("Charts"));
        chart->show();
    });
    runFlow([this](WinCompanySettings& w) {
        ui.answers << "OK";
        w.PushButton18->click();
    });
    // Stops here if no chart was made: with no active window either, the last comparison would be
    // null against null and pass.
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(WinMain::existing() && WinMain::existing()->isVisible());
    // The sample data path must not get the default accounts that finishing adds, while the equity
    // accounts are there on both paths.
    EXPECT_FALSE(mainAccounts().contains("Default Bank Account"));
    EXPECT_TRUE(mainAccounts().contains("Capital Stock"));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), chart);
}

}  // namespace
