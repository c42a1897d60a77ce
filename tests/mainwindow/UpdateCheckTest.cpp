/*
 * Exercises the update check at two levels. The first test hands canned replies to
 * UpdateCheck::read and compares the outcome and the alert flag, which read changes by reference.
 * The fixture tests run the real window: hooks are installed, WinMain::instance opens it, and its
 * timers or a direct call start a check. Requests go to a local HTTP server, whose status and body
 * each test sets beforehand, while announcements and timer work come back through seams that
 * append to string lists. Tests that expect silence still wait a while, so that a late request
 * would be caught.
 */
#include "support/LocalHttpServer.h"
#include "MainWindowFixture.h"
#include "base/HTTPSocket.h"
#include "mainwindow/UpdateCheck.h"
#include "mainwindow/WinMainRules.h"
#include "support/ScriptedUi.h"
#include "support/Trace.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

using UpdateCheck::Outcome;

TEST(UpdateCheckTest, RepliesAreReadDefensively) {
    struct Case {
        const char* name;
        // In order: a flag set only in the row where no page came back, the HTTP status, and the
        // body. The status outranks the body: a 500 that carries <!--4.2--> still counts as a
        // failed check.
        UpdateCheck::Reply reply;
        QString running;
        // True when the user asked for the check. An answer of "none" or a failure clears it, but
        // the beta and same-version rows give Nothing and leave it set, so alertAfter has to be
        // compared separately from the kind.
        bool alert;
        Outcome::Kind kind;
        bool alertAfter;
    } cases[] = {
        {"none, asked", {false, 200, "none"}, "4.1.1", true, Outcome::UpToDate, false},
        {"NONE, asked", {false, 200, "NONE\n"}, "4.1.1", true, Outcome::UpToDate, false},
        {"none, automatic", {false, 200, "none"}, "4.1.1", false, Outcome::Nothing, false},
        {"beta build", {false, 200, "<!--9.0-->"}, "4.1b2", true, Outcome::Nothing, true},
        {"same version", {false, 200, "<html><!--4.1.1--></html>"}, "4.1.1", true, Outcome::Nothing, true},
        {"newer", {false, 200, "<!--4.2-->"}, "4.1.1", false, Outcome::Announce, false},
        {"no markers, asked", {false, 200, "<html>Oops</html>"}, "4.1.1", true, Outcome::CheckFailed, false},
        {"no markers", {false, 200, "<html>Oops</html>"}, "4.1.1", false, Outcome::Nothing, false},
        {"only the opening marker", {false, 200, "<!--4.2"}, "4.1.1", true, Outcome::CheckFailed, false},
        {"markup as the version", {false, 200, "<!--<b>5</b>-->"}, "4.1.1", true, Outcome::CheckFailed, false},
        {"status 500", {false, 500, "<!--4.2-->"}, "4.1.1", true, Outcome::CheckFailed, false},
        {"no page", {true, 0, ""}, "4.1.1", false, Outcome::Nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each row, because read writes to the flag and the table entry is const.
        bool alert = c.alert;
        const Outcome out = UpdateCheck::read(c.reply, c.running, alert);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(alert, c.alertAfter);
    }
    bool alert = false;
    Outcome out = UpdateCheck::read({false, 200, "<!--4.2-->"}, "4.1.1", alert);
    EXPECT_EQ(out.announcement.label, "Tallymoor 4.2");
    EXPECT_EQ(out.announcement.version, "4.2");
    EXPECT_FALSE(out.announcement.newMajor);
    const QUrlQuery notes(out.announcement.releaseNotes);
    EXPECT_TRUE(out.announcement.releaseNotes.path().endsWith("tyupdate.php"));
    EXPECT_EQ(notes.queryItemValue("myvn"), "4.1.1");
    EXPECT_EQ(notes.queryItemValue("viewstyle"), "1");
    EXPECT_EQ(out.announcement.releaseNotes.scheme(), "https");
    // newMajor depends on the leading number: 4.1.1 to 4.2 left it false above, 4.1.1 to 5.0 sets
    // it.
    out = UpdateCheck::read({false, 200, "<!--5.0-->"}, "4.1.1", alert);
    EXPECT_TRUE(out.announcement.newMajor);
}

class WinMainUpdateTest : public MainWindowFixture {
protected:
    // The base set-up runs first and the hooks are filled in after it. The lambdas capture the
    // fixture, so they write to this test's own lists and read this test's own server.
    void SetUp() override {
        MainWindowFixture::SetUp();
        AppServices::instance().SiteBaseAddress = [this] { return server.base(); };
        auto& s = MainWindowSeams::seams();
        s.ShowUpdateWindow = [this](const UpdateCheck::Announcement& a) { announced << a.label; };
        s.CheckForRecurred = [this](bool alerts, bool force) {
            // The two booleans are written as digits, so alerts on and force off gives "recurring
            // 1 0".
            ticks << QStringLiteral("recurring %1 %2").arg(alerts).arg(force);
        };
        s.CheckDoBackup = [this] { ticks << "backup"; };
    }
    void TearDown() override {
        // Cleared before the base tear-down because the lambda reads the server, which is
        // destroyed together with the fixture.
        AppServices::instance().SiteBaseAddress = nullptr;
        MainWindowFixture::TearDown();
    }
    LocalHttpServer server;
    ScriptedUi ui;
    QStringList announced;
    QStringList ticks;
};

TEST_F(WinMainUpdateTest, TheStartupCheckAsksOnceOneSecondAfterOpening) {
    ASSERT_TRUE(server.isListening());
    ModPrefs::AutoCheckForUpdates = true;
    server.body = "<!--4.2-->";
    WinMain::installHooks();
    // Started before the window's timer, this clock has run at least as long
    // as the timer when the request arrives, however slow the machine.
    ASSERT_EQ(WinMain::existing(), nullptr);
    QElapsedTimer sinceOpening;
    sinceOpening.start();
    WinMain* window = WinMain::instance();
    // The window's own opening leaves codes too; only the timer's count here.
    AppCore::instance().clearTraceTrail();
    EXPECT_TRUE(window->Timer2->isActive());
    // Opening the window must not send anything by itself; the request may come only once the
    // timer has fired.
    EXPECT_TRUE(server.requests.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, kWorkDeadlineMs));
    // A coarse timer may fire up to a twentieth of its interval early.
    EXPECT_GE(sinceOpening.elapsed(), 950) << "not before a second has passed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, kWorkDeadlineMs));
    ASSERT_EQ(server.requests.size(), 1);
    const QUrl asked(QString::fromLatin1(server.requests.first()));
    EXPECT_EQ(asked.path(), "/tyupdate.php");
    EXPECT_EQ(QUrlQuery(asked).queryItemValue("os"), "Mac");
    EXPECT_EQ(QUrlQuery(asked).queryItemValue("myvn"), AppCore::shortVersion());
    EXPECT_EQ(announced, QStringList{"Tallymoor 4.2"});
    EXPECT_EQ(recordedTrace(), QStringList{"0000608"});
    EXPECT_TRUE(window->OpenedBefore);

    window->Timer2_Action();  // a second tick does nothing
    // Leaves the event loop running long enough for a stray second request to arrive before the
    // count is compared.
    QTest::qWait(200);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(WinMainUpdateTest, WithoutThePreferenceNoRequestIsSent) {
    ModPrefs::AutoCheckForUpdates = false;
    WinMain::installHooks();
    WinMain* window = WinMain::instance();
    // The startup tick comes a second after opening; a request it sent would
    // reach the server soon after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->OpenedBefore; }, kWorkDeadlineMs));
    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(WinMainUpdateTest, TheUsersOwnCheckSaysUpToDateOrFailed) {
    WinMain::installHooks();
    WinMain* window = WinMain::instance();
    // Stops the startup tick, which could otherwise add a request of its own and upset the counts
    // below.
    window->Timer2->stop();
    struct Case {
        int status;
        QByteArray body;
        QStringList messages;
    } cases[] = {
        {200, "none", {"Tallymoor is up to date."}},
        {500, "<!--4.2-->", {QString::fromLatin1(UpdateCheck::kFailedMessage)}},
        {200, "<html>no version here</html>", {QString::fromLatin1(UpdateCheck::kFailedMessage)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // The wait below ends at the first message, so one left over from the previous row would
        // end it at once.
        ui.shown.clear();
        server.status = c.status;
        server.body = c.body;
        // The server's list grows from row to row, so each check is measured as one more than the
        // count before it.
        const qsizetype before = server.requests.size();
        // Set again for every row, since a finished check leaves it false, as the expectation
        // below confirms.
        Globals::WantToAlertAfterUpdateCheck = true;  // the menu command
        AppServices::instance().checkforupdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages().isEmpty(); }, kWorkDeadlineMs));
        EXPECT_EQ(server.requests.size(), before + 1);
        EXPECT_EQ(ui.messages(), c.messages);
        EXPECT_FALSE(Globals::WantToAlertAfterUpdateCheck);
        EXPECT_TRUE(announced.isEmpty());
    }
}

TEST_F(WinMainUpdateTest, TheTenMinuteTickChecksRecurringItemsThenBackupsAndNeverUpdates) {
    ModPrefs::AutoCheckForUpdates = true;
    WinMain::installHooks();
    WinMain* window = WinMain::instance();
    window->Timer2->stop();
    EXPECT_EQ(window->TMrecurringtrans->interval(), 10 * 60 * 1000);
    // Changing the interval of a running QTimer restarts it with the new value, so ticks now come
    // every 20 ms.
    window->TMrecurringtrans->setInterval(20);  // ten minutes, shortened
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 4; }, kWorkDeadlineMs));
    // Each tick adds two entries, so four entries cover two whole ticks and show the order within
    // each. Further ticks may already have been added, hence only the first four are compared.
    EXPECT_EQ(ticks.mid(0, 4), (QStringList{"recurring 1 0", "backup", "recurring 1 0", "backup"}));
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(WinMainUpdateTest, StoreBuildSendsNothing) {
    AppCore::instance().APPSTOREBUILD = true;
    WinMain::installHooks();
    // With the startup timer stopped, the direct call below is what is being tested.
    WinMain::instance()->Timer2->stop();
    Globals::checkforupdates();
    QTest::qWait(200);
    EXPECT_TRUE(server.requests.isEmpty());
    // The flag lives in the shared AppCore and would carry over into later tests. EXPECT does not
    // leave the function on failure, so this line is still reached.
    AppCore::instance().APPSTOREBUILD = false;
}

}  // namespace
