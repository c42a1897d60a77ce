#include "XServer.h"

#include "app/ui/App.h"
#include "settings/CompanySettingsPages.h"

#include "support/LoudRules.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// The window-system tests run the program's windows on Qt's X platform over
// an X server of their own, with the window manager their environment asks
// for. Listing the tests needs no server.
int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    std::unique_ptr<XServer> server;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        server = std::make_unique<XServer>(XServer::fromEnvironment());
        if (!server->ok()) {
            std::fprintf(stderr, "No X server for the window-system tests: %s\n", server->failure().constData());
            return 1;
        }
        qputenv("DISPLAY", server->display());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
        // No session bus: without an address the bus library starts one
        // itself, forking while other threads allocate, and a sanitizer's
        // allocator is not made safe for that child: it can hang before it
        // runs the launcher, and the program's first wait on the bus with it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tallymoor-test-bus");
    }
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    makeRefusedEndsFailTests();
    int result = 0;
    {
        App app(argc, argv);
        CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
        result = RUN_ALL_TESTS();
    }
    // The program's windows and its connection go before the server does.
    server.reset();
    return result;
}
