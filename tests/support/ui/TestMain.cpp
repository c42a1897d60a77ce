#include "app/ui/App.h"
#include "settings/CompanySettingsPages.h"

#include "support/LoudRules.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs on Qt's offscreen platform with its own App, and
// never touches the real home folder.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    makeRefusedEndsFailTests();
    App app(argc, argv);
    // No test reaches the real currency service: a test that wants its
    // pages puts the real sender back and points the site at its own server.
    CurrencyService::send() = [](HTTPSocket&, const QUrl&) {};
    return RUN_ALL_TESTS();
}
