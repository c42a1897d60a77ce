#include "app/ui/App.h"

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
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
