#pragma once

#include "db/Database.h"

#include <gtest/gtest.h>

// What the program only logs, a test fails on: a commit or rollback of a
// transaction that another action owns.
inline void makeRefusedEndsFailTests() {
    db::Database::setMisuseHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
}
