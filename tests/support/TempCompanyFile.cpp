/*
 * Builds a company inside the one AppCore instance in a fixed order: reset, defaults, open
 * connection, file creation, upgrade, commit. A checked step that fails reports a test failure and
 * ends the constructor early. Since AppCore is shared, two of these alive at once would replace
 * and close each other's connection.
 */
#include "support/TempCompanyFile.h"

#include "app/AppCore.h"

#include <gtest/gtest.h>

#include <memory>

TempCompanyFile::TempCompanyFile() {
    AppCore& app = AppCore::instance();
    app.resetForTests();
    app.LoadAccountTypes();
    app.LoadCompanySettingDefaults();
    if (!dir_.isValid()) {
        ADD_FAILURE() << "no temporary folder for the company file";
        return;
    }
    path_ = dir_.filePath(QStringLiteral("Test Company.rudo"));
    auto connection = std::make_unique<db::Database>();
    if (!connection->open(path_) || !connection->enableWal()) {
        ADD_FAILURE() << "cannot open " << path_.toStdString() << ": " << connection->errorMessage().toStdString();
        return;
    }
    app.OrdersDB = std::move(connection);
    if (!app.CreateDatabaseFile()) {
        ADD_FAILURE() << "the company file was not created";
        return;
    }
    app.UpdateDataBaseFile();
    app.OrdersDB->commit();
}

TempCompanyFile::~TempCompanyFile() {
    AppCore& app = AppCore::instance();
    // May be null when the constructor returned before handing its connection over.
    if (app.OrdersDB) app.OrdersDB->close();
    app.resetForTests();
}

db::Database& TempCompanyFile::db() const {
    return AppCore::instance().db();
}
