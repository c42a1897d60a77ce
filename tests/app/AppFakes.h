#pragma once

#include "app/AppCore.h"
#include "app/ui/App.h"
#include "controls/ui/AppMenuBar.h"
#include "data/ModPrefs.h"
#include "base/AppServices.h"
#include "controls/CommandRouter.h"
#include "base/WindowService.h"
#include "support/FakePlatform.h"
#include "support/ScriptedUi.h"
#include "support/Waits.h"
#include "support/ui/TopLevels.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A window as the fake window list sees it.
class FakeWindow : public QObject {
public:
    FakeWindow(const QString& name, FrameKind kind, bool main = false) : kind(kind), main(main) { setObjectName(name); }
    FrameKind kind;
    bool main;
    bool visible = true;
    bool closed = false;
    bool minimized = false;
    bool menus = false;  // carries the menu bar
    QPoint topLeft{10, 10};
    QString title;
    QObject* sheetParent = nullptr;
};

class FakeWindows : public WindowService {
public:
    // The service in place before (the application's own windows) comes
    // back afterwards: tests that run later open real windows.
    FakeWindows() : previous_(&Windows::service()) { Windows::install(this); }
    ~FakeWindows() override { Windows::install(previous_); }
    QList<QObject*> frontToBack() override {
        QList<QObject*> out;
        for (FakeWindow* w : order)
            if (w->visible && !w->closed)
                out << w;
        return out;
    }
    FrameKind frameKind(QObject* w) override { return static_cast<FakeWindow*>(w)->kind; }
    bool isMainWindow(QObject* w) override { return static_cast<FakeWindow*>(w)->main; }
    bool carriesMenus(QObject* w) override { return static_cast<FakeWindow*>(w)->menus; }
    void show(QObject* w) override {
        log << QStringLiteral("show ") + w->objectName();
        auto* fw = dynamic_cast<FakeWindow*>(w);
        if (!fw)
            return;
        fw->visible = true;
        order.removeAll(fw);
        order.prepend(fw);
    }
    void showAsSheet(QObject* w, QObject* parent) override {
        log << QStringLiteral("sheet ") + w->objectName() + QStringLiteral(" on ") +
                   (parent ? parent->objectName() : QStringLiteral("none"));
        if (auto* fw = dynamic_cast<FakeWindow*>(w))
            fw->sheetParent = parent;
    }
    void hide(QObject* w) override { static_cast<FakeWindow*>(w)->visible = false; log << "hide " + w->objectName(); }
    void close(QObject* w) override { static_cast<FakeWindow*>(w)->closed = true; log << "close " + w->objectName(); }
    void minimize(QObject* w) override { static_cast<FakeWindow*>(w)->minimized = true; }
    void moveTopLeft(QObject* w, const QPoint& p) override { static_cast<FakeWindow*>(w)->topLeft = p; }
    void setTitle(QObject* w, const QString& t) override {
        if (auto* fw = dynamic_cast<FakeWindow*>(w))
            fw->title = t;
    }
    QObject* mainWindow() override { return mainWin; }
    QObject* companySettingsWindow() override { return settingsWin; }
    void keepUsableUnderModal(QObject*) override {}

    QList<FakeWindow*> order;  // front to back
    QObject* mainWin = nullptr;
    QObject* settingsWin = nullptr;
    QStringList log;

private:
    WindowService* previous_;
};

// Keeps the application's services and state as they were around each test.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = AppServices::instance();
        AppServices::instance().reset();
        AppCore::instance().resetForTests();
    }
    void TearDown() override {
        AppServices::instance() = saved_;
        AppCore::instance().resetForTests();
    }
    AppServices& services() { return AppServices::instance(); }
    AppCore& core() { return AppCore::instance(); }
    ScriptedUi ui;
    FakePlatform platform;

private:
    AppServices saved_;
};

// The application's own wiring of the services and the opening's seams over a
// home folder of the test's own, with only the ends a test cannot run
// replaced: quitting records instead of ending the test binary, and the
// preferences name `remembered` as the file to open.
class AppHomeTest : public AppShellTest {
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
    // Runs the event loop until `done` holds; false when it never did.
    static bool waitFor(const std::function<bool()>& done, int ms = kWorkDeadlineMs) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // Runs a menu command of the application's menu bar and finds the window
    // of the given kind it showed; none when it showed none. A window the
    // command made comes before one of its kind already up (the list of
    // top-level windows has no order).
    template <class Window>
    static Window* openFromMenu(const QString& command) {
        const auto visible = [] {
            QList<Window*> up;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<Window*>(w); found && found->isVisible())
                    up << found;
            return up;
        };
        const QList<Window*> before = visible();
        AppMenuBar& menus = App::instance()->menus();
        menus.refresh(true);
        menus.action(command)->trigger();
        Window* shown = nullptr;
        for (Window* found : visible()) {
            if (!before.contains(found))
                return found;
            shown = found;
        }
        return shown;
    }

    QTemporaryDir home;
    QByteArray oldHome;
    QString remembered = QStringLiteral("-1");
    int quits = 0;
};
