/*
 * Checks how a localized window behaves while it opens, takes keys and is placed on the screen.
 * Opening translates the title and the child controls before the window's Open handler runs, and a
 * sheet closes floating windows before that point as well. Escape closes a sheet by itself but
 * goes to the KeyDown handler in the other frames tested. The windows are really shown, so the
 * events arrive by way of show, open and simulated key presses.
 */
#include "support/Trace.h"
#include "ControlsTestPrinters.h"
#include "app/AppCore.h"
#include "base/localizations.h"
#include "controls/Localizing.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/LocalizedWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LocalizedWindowTest, TitleAndControlsAreLookedUpBeforeOpen) {
    localizations::setlocalstrings({{"Preferences", "PREFERENCES"}, {"Save", "SAVE"}});
    LocalizedWindow window;
    window.setWindowTitle("Preferences");
    auto* button = new LocalizedPushButton("Save", &window);
    button->hide();  // a hidden control opens with its window too
    QString titleInOpen;
    QString captionInOpen;
    // Must be attached before show(), which raises Open before it returns.
    window.Open = [&] {
        titleInOpen = window.windowTitle();
        captionInOpen = button->text();
    };
    window.show();
    EXPECT_EQ(titleInOpen, "PREFERENCES");
    EXPECT_EQ(captionInOpen, "SAVE");
    // No fixture looks after the table here, so the test has to clear it for the tests that
    // follow.
    localizations::clearlocalstrings();
}

TEST(LocalizedWindowTest, EscapeClosesASheetWithoutKeyDown) {
    QWidget owner;
    owner.show();
    LocalizedWindow sheet(&owner, LocalizedWindow::Sheet);
    int keyDowns = 0;
    // The comma expression counts the call and then returns false.
    sheet.KeyDown = [&](const QString&) { return ++keyDowns, false; };
    sheet.open();
    ASSERT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(keyDowns, 0);
}

TEST(LocalizedWindowTest, EscapeReachesKeyDownInOtherWindows) {
    for (auto frame : {LocalizedWindow::Document, LocalizedWindow::MovableModal}) {
        LocalizedWindow window(nullptr, frame);
        QStringList keys;
        window.KeyDown = [&](const QString& key) { return keys << key, false; };
        window.show();
        // Cleared after show() so that only the trace of the key press is compared.
        AppCore::instance().clearTraceTrail();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible()) << frame;
        // The handler receives the key as a one-character string, here character 27 for Escape.
        EXPECT_EQ(keys, QStringList{QString(QChar(27))});
        EXPECT_EQ(recordedTrace(), QStringList{"0001195"});
        window.close();
    }
}

TEST(LocalizedWindowTest, OpeningASheetClosesFloatingWindowsFirst) {
    QWidget owner;
    owner.show();
    auto* calendar = new QWidget(nullptr, Qt::Tool);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // The calendar deletes itself on closing; the QPointer then turns null instead of dangling, so
    // it can be tested at any time.
    QPointer<QWidget> watch = calendar;
    calendar->show();

    LocalizedWindow document;
    document.show();
    ASSERT_TRUE(watch && watch->isVisible()) << "a document window leaves the calendar open";

    LocalizedWindow sheet(&owner, LocalizedWindow::Sheet);
    bool calendarOpenInOpen = true;
    // Samples the calendar at the moment of Open, which proves that it was closed earlier and not
    // merely by the time open() returns.
    sheet.Open = [&] { calendarOpenInOpen = watch && watch->isVisible(); };
    sheet.open();
    EXPECT_FALSE(calendarOpenInOpen);
    // Closing only schedules the deletion. No event loop runs here, so the pending delete has to
    // be delivered by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(LocalizedWindowTest, CentreIsHalfTheDifferenceTruncatedTowardZero) {
    EXPECT_EQ(Localizing::centeredStart(1000, 899), 50);    // 50.5
    // Rounding down would give -51; truncation keeps the offsets of windows smaller and larger
    // than the screen symmetric.
    EXPECT_EQ(Localizing::centeredStart(1000, 1101), -50);  // -50.5
    EXPECT_EQ(Localizing::centeredStart(800, 600), 100);

    LocalizedWindow window;
    // Odd sizes leave half a pixel on a screen with even sides: a width of 800 gives (800 - 301) /
    // 2 = 249.5, so 249.
    window.resize(301, 201);
    window.centerme();
    // The full screen size counts, not the area left free by panels.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.geometry().left(), Localizing::centeredStart(screen.width(), 301));
    EXPECT_EQ(window.geometry().top(), Localizing::centeredStart(screen.height(), 201));
}

}  // namespace
