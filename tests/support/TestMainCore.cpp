#include "support/LoudRules.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The main of test binaries that need no window: Qt Gui on the offscreen
// platform (fonts, images and painting still work), never the real home
// folder. Tests that need the application object's windows use the main in
// support/ui/ instead.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    makeRefusedEndsFailTests();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
