/*
 * Drives the update offer, the nightly-build notice and the About window as live widgets, along
 * with the functions that build their version lines and addresses. The fixture points the site
 * address at a local HTTP server and a fake platform collects the addresses handed to the browser,
 * so a click is checked by what it asked to open. Each window is one shared instance that is
 * refilled while it stays open. A test that needs a fresh one therefore closes it and runs
 * settle() first, and TearDown does the same before the replaced services are put back.
 */
#include "app/VersionPages.h"
#include "app/ui/AppPictures.h"
#include "app/ui/GoInternet.h"
#include "app/ui/ReleaseNotesView.h"
#include "app/ui/VersionWindowServices.h"
#include "app/ui/WinAbout.h"
#include "app/ui/WinNightlyBuild.h"
#include "app/ui/winupdate.h"
#include "base/AppServices.h"
#include "controls/ui/LocalizedControls.h"
#include "support/LocalHttpServer.h"
#include "mainwindow/MainWindowSeams.h"
#include "data/ModPrefs.h"
#include "support/FakePlatform.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Closed windows are gone once their deferred deletion has run.
void settle() {
    QCoreApplication::processEvents();
    // processEvents() does not deliver deferred deletions posted outside a running event loop, so
    // they are sent by hand; the null receiver covers all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without the environment variable the picture goes to the test's temporary folder and disappears
// with it. A picture that cannot be written fails the test.
void savePicture(QWidget* window, const QString& name, const QTemporaryDir& fallback) {
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR") ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                                                                                : fallback.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().toImage().save(QDir(folder).filePath(name)));
}

// One exactly equal pixel is enough. Alpha is left out of the comparison, and a blended edge pixel
// of nearly the same color does not count.
bool hasColor(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

class VersionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModPrefs::resetForTests();
        ModPrefs::setPreferencesFolder(prefs.path());
        // The lambda holds this fixture while the services object outlives it, so TearDown has to
        // clear it.
        AppServices::instance().SiteBaseAddress = [this] { return server.base(); };
        VersionWindowServices::install();
    }
    void TearDown() override {
        // shared() is null for a window the test did not open or has already closed. The casts
        // give the list one element type.
        for (QWidget* w : {static_cast<QWidget*>(winupdate::shared()), static_cast<QWidget*>(WinNightlyBuild::shared()),
                           static_cast<QWidget*>(WinAbout::shared())})
            if (w)
                w->close();
        // The windows are deleted here, while the local server and the preferences folder still
        // exist.
        settle();
        AppServices::instance().SiteBaseAddress = nullptr;
        MainWindowSeams::seams().LongVersion = [] { return VersionPages::longVersion(); };
        ModPrefs::resetForTests();
    }
    // Gets an announcement the way a server reply would give it: the version travels inside an
    // HTML comment and is read against a running version of 4.1.1. A version that is not announced
    // is reported as a failure, but the call still returns.
    UpdateCheck::Announcement offer(const QString& version) {
        bool alert = false;
        const UpdateCheck::Outcome out =
            UpdateCheck::read({false, 200, "<html><!--" + version + "--></html>"}, "4.1.1", alert);
        EXPECT_EQ(out.kind, UpdateCheck::Outcome::Announce) << version.toStdString();
        return out.announcement;
    }
    QTemporaryDir prefs;
    LocalHttpServer server;
    FakePlatform platform;
};

// The warning belongs to a change of major version against 4.1.1: 5.0 and 5 warn, 4.2 does not.
// 04.2 warns too, though 04 and 4 are equal as numbers. 4.1.0 is lower than the running version
// and is still offered.
TEST_F(VersionWindowsTest, HeadlineAndWarning) {
    struct Case {
        QString offered;
        QString headline;
        bool warning;
    } cases[] = {
        {"5.0", "Tallymoor 5.0", true},  {"4.2", "Tallymoor 4.2", false}, {"4.1.0", "Tallymoor 4.1.0", false},
        {"5", "Tallymoor 5", true},      {"04.2", "Tallymoor 04.2", true},
        // The reader trims the blanks around a version before it is shown.
        {" 4.2", "Tallymoor 4.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        winupdate* w = winupdate::showOffer(offer(c.offered));
        EXPECT_EQ(w->StaticText1->text(), c.headline);
        EXPECT_EQ(w->warningtext->isVisible(), c.warning);
        // The version comes from a downloaded page, so any markup in it must appear as text.
        EXPECT_EQ(w->StaticText1->textFormat(), Qt::PlainText);
        // The notes are requested for the running version, 4.1.1, not for the offered one.
        const QUrlQuery notes(w->HTMLViewer1->page());
        EXPECT_EQ(notes.queryItemValue("myvn"), "4.1.1");
        EXPECT_EQ(notes.queryItemValue("viewstyle"), "1");
        w->close();
        // The window must really be gone before the next case: a refilled one would keep the
        // warning that 5.0 raised and show it for 4.2.
        settle();
        EXPECT_EQ(winupdate::shared(), nullptr);
    }
}

TEST_F(VersionWindowsTest, ASecondOfferRefillsTheOpenWindow) {
    QPointer<winupdate> first = winupdate::showOffer(offer("5.0"));
    EXPECT_TRUE(first->warningtext->isVisible());
    EXPECT_EQ(first->size(), QSize(646, 470));
    EXPECT_EQ(first->minimumSize(), QSize(500, 400));
    EXPECT_EQ(first->windowTitle(), "Tallymoor Update Available");
    winupdate* second = winupdate::showOffer(offer("4.2"));
    EXPECT_EQ(second, first.data());
    EXPECT_EQ(second->StaticText1->text(), "Tallymoor 4.2");
    // A refill leaves a raised warning standing. 4.2 alone raises none, as the fresh window at the
    // end of the test shows.
    EXPECT_TRUE(second->warningtext->isVisible());
    savePicture(second, "winupdate.png", prefs);
    EXPECT_TRUE(hasColor(second->grab().toImage(), QColor(184, 0, 0)));
    second->PushButton2->click();  // Later
    settle();
    EXPECT_TRUE(first.isNull());
    winupdate* fresh = winupdate::showOffer(offer("4.2"));
    EXPECT_FALSE(fresh->warningtext->isVisible());
}

TEST_F(VersionWindowsTest, CheckBoxFollowsThePreferenceAndOnlyAClickWritesIt) {
    ModPrefs::AutoCheckForUpdates = true;
    winupdate* w = winupdate::showOffer(offer("4.2"));
    w->Event_Activate();
    EXPECT_TRUE(w->CheckBox1->isChecked());
    ModPrefs::AutoCheckForUpdates = false;
    w->Event_Activate();
    EXPECT_FALSE(w->CheckBox1->isChecked());
    // Activation copies the preference into the check box; if that counted as a change by the
    // user, the file would exist by now.
    EXPECT_FALSE(QFile::exists(ModPrefs::PreferencesFilePath()));
    w->CheckBox1->click();
    EXPECT_TRUE(ModPrefs::AutoCheckForUpdates);
    QFile file(ModPrefs::PreferencesFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<ModPrefs.AutoCheckForUpdates>"));
}

TEST_F(VersionWindowsTest, DownloadOpensTheInstallerPageAndCloses) {
    QPointer<winupdate> w = winupdate::showOffer(offer("5.0"));
    w->PushButton1->click();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(platform.urls, QStringList{server.base() + "software/download/tallymoor.dmg"});
    // With no override set, the address falls back to the built-in site.
    AppServices::instance().SiteBaseAddress = nullptr;
    EXPECT_EQ(VersionPages::downloadUrl().toString(), "https://www.corvanesoftware.com/software/download/tallymoor.dmg");
}

TEST_F(VersionWindowsTest, NotesComeFromTheSiteAndLoadNothingElse) {
    server.body = "<html><body><h1>What is new</h1><p>Faster reports.</p>"
                  "<img src=\"file:///etc/hostname\"><a href=\"more.html\">More</a></body></html>";
    winupdate* w = winupdate::showOffer(offer("4.2"));
    // The spy is attached after the offer, so this relies on the load finishing later, from the
    // event loop.
    QSignalSpy loaded(w->HTMLViewer1, &ReleaseNotesView::finished);
    ASSERT_TRUE(loaded.wait(kWorkDeadlineMs));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests.at(0).startsWith("/tyupdate.php?"));
    EXPECT_TRUE(server.requests.at(0).contains("myvn=4.1.1"));
    EXPECT_TRUE(w->HTMLViewer1->toPlainText().contains("What is new"));
    EXPECT_TRUE(w->HTMLViewer1->toHtml().contains("<h1"));
    // A link goes to the browser, resolved against the page.
    emit w->HTMLViewer1->anchorClicked(QUrl("more.html"));
    EXPECT_EQ(platform.urls, QStringList{server.base() + "more.html"});
    // Still the single request for the notes: the click did not make the view fetch the link
    // itself.
    EXPECT_EQ(server.requests.size(), 1);

    // A page that does not come leaves the view empty.
    server.status = 500;
    // The open window is refilled, so the same view and spy serve again and this load is the spy's
    // second entry. The earlier notes must not remain under the new headline.
    winupdate::showOffer(offer("4.3"));
    ASSERT_TRUE(loaded.wait(kWorkDeadlineMs));
    EXPECT_FALSE(loaded.at(1).at(0).toBool());
    EXPECT_TRUE(w->HTMLViewer1->toPlainText().isEmpty());
}

// The identifier is the text after the first "nb", up to a second one if there is one:
// 6.1nb0205nb2009 gives 0205. Without "nb", or with nothing after it, it is empty and the address
// ends in "dlid=".
TEST_F(VersionWindowsTest, NightlyBuildIdentifiers) {
    struct Case {
        QString longVersion;
        QString id;
    } cases[] = {
        {"6.1nb02052009", "02052009"}, {"6.1nb0205nb2009", "0205"}, {"6.1nb", ""}, {"4.1.1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longVersion.toStdString());
        EXPECT_EQ(VersionPages::nightlyBuildId(c.longVersion), c.id);
        const QUrl url = VersionPages::nightlyPageUrl(c.longVersion);
        EXPECT_EQ(url.path(), "/tallymoor/nightly.php");
        EXPECT_TRUE(url.toString().endsWith("?moreinfo=NA&dlid=" + c.id));
    }
    // The identifier " a&b" has to be escaped, or its ampersand would begin another query item.
    EXPECT_EQ(VersionPages::nightlyPageUrl("6.1nb a&b").query(QUrl::FullyEncoded), "moreinfo=NA&dlid=%20a%26b");
    // A release build's long version is its short one.
    EXPECT_EQ(MainWindowSeams::longVersion(), "4.1.1");
}

TEST_F(VersionWindowsTest, NightlyNoticeShowsTheLongVersionAndViewStaysOpen) {
    // Replaced before the notice is shown, since the window takes its text from this seam;
    // TearDown restores it.
    MainWindowSeams::seams().LongVersion = [] { return QStringLiteral("6.1nb02052009"); };
    MainWindowSeams::seams().ShowNightlyBuild();
    WinNightlyBuild* w = WinNightlyBuild::shared();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->StaticText3->text(), "6.1nb02052009");
    EXPECT_EQ(w->size(), QSize(516, 183));
    EXPECT_TRUE(w->StaticText1->text().startsWith("This version of Tallymoor is a Nightly Build. "));
    EXPECT_TRUE(w->StaticText1->text().endsWith(" Use Nightly Builds at your own risk."));
    w->PushButton1->click();
    w->PushButton1->click();
    EXPECT_EQ(platform.urls.size(), 2);
    EXPECT_EQ(platform.urls.value(1), server.base() + "tallymoor/nightly.php?moreinfo=NA&dlid=02052009");
    // Had the clicks closed the window, its deletion would run here.
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(WinNightlyBuild::showShared(), w);
    savePicture(w, "WinNightlyBuild.png", prefs);
}

TEST_F(VersionWindowsTest, AboutLinesAndWindow) {
    EXPECT_EQ(VersionPages::aboutVersionLine("4.1.1"), "version 4.1.1 (64-bit)");
    // A nightly version stands bare, without the "version" prefix and the "(64-bit)" suffix.
    EXPECT_EQ(VersionPages::aboutVersionLine("6.1nb02"), "6.1nb02");
    EXPECT_EQ(VersionPages::aboutBuildLine(2182), "\rBuild 2182 (64-bit)");

    AppServices::instance().ShowAbout();
    WinAbout* w = WinAbout::shared();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(350, 316));
    EXPECT_TRUE(w->windowTitle().isEmpty());
    EXPECT_EQ(w->StaticText1->text(), "Tallymoor");
    // Repeated activation must set the lines anew, not append to them.
    for (int i = 0; i < 3; ++i) {
        w->Event_Activate();
        EXPECT_EQ(w->StaticText2->text(), "version 4.1.1 (64-bit)");
        // The carriage return from aboutBuildLine() has become a line feed in the label.
        EXPECT_EQ(w->StaticText9->text(), "\nBuild 2182 (64-bit)");
    }
    EXPECT_EQ(w->Canvas2->toolTip(), "View this website in your default browser");
    // The About command again brings the same window forward.
    const QPoint at = w->pos();
    AppServices::instance().ShowAbout();
    EXPECT_EQ(WinAbout::shared(), w);
    EXPECT_EQ(w->pos(), at);
    savePicture(w, "WinAbout.png", prefs);
}

TEST_F(VersionWindowsTest, AboutKeys) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
        {"Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"w alone", Qt::Key_W, Qt::NoModifier, false},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<WinAbout> w = WinAbout::showShared();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // The handler's result tells whether the key closed the window, so it is compared with the
        // same flag as the deletion below.
        EXPECT_EQ(w->Event_KeyDown(press), c.closes);
        settle();
        EXPECT_EQ(w.isNull(), c.closes);
        if (!w)
            continue;
        // Sent as a real key press as well, because a key the handler declines still goes through
        // Qt's own handling, where Escape could close a window.
        QTest::keyClick(w, c.key, c.modifiers);
        EXPECT_TRUE(w->isVisible());
    }
    QPointer<WinAbout> w = WinAbout::showShared();
    // The closing cases above called the handler directly; this one proves that a delivered key
    // reaches it.
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(VersionWindowsTest, AboutIconAtEachScale) {
    // QImage equality also compares the format, so both pictures are brought to the one that
    // paint() uses.
    const QImage small = AppPictures::picture("icon_128x128.png").toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage large = AppPictures::picture("icon_128x128@2x.png").toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(small.size(), QSize(128, 128));
    ASSERT_EQ(large.size(), QSize(256, 256));
    // Paints 128 logical units onto 128 × dpr pixels: a ratio of 2 gives 256 × 256, the size of
    // the large picture. The fill is needed because a new QImage holds undefined pixels.
    auto paint = [](qreal scale, qreal dpr) {
        QImage image(QSize(128, 128) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        WinAbout::drawIcon(p, scale);
        p.end();
        image.setDevicePixelRatio(1);
        return image;
    };
    EXPECT_EQ(paint(1.0, 1), small);
    EXPECT_EQ(paint(2.0, 2), large);
    // At a scale between the two the result is not the small picture, yet it keeps the same place:
    // a clear corner and an unchanged center.
    const QImage between = paint(1.5, 1);
    EXPECT_NE(between, small);
    EXPECT_EQ(between.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(between.pixelColor(64, 64), small.pixelColor(64, 64));
}

TEST_F(VersionWindowsTest, AboutLinkOpensOnlyFromAPressOnIt) {
    WinAbout* w = WinAbout::showShared();
    QTest::mousePress(w->Canvas2, Qt::LeftButton, {}, QPoint(8, 8));
    // The address opens on the press, so where the button is released makes no difference.
    QTest::mouseRelease(w->Canvas2, Qt::LeftButton, {}, QPoint(150, 40));  // released away from it
    EXPECT_EQ(platform.urls, QStringList{server.base()});
    // The reverse: pressed elsewhere and released on the link, which must open nothing more.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(w->Canvas2, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(platform.urls.size(), 1);
}

}  // namespace
