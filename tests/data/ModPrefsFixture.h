#pragma once

#include "data/ModPrefs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// "r,g,b" of a colour, so that failures print readably.
inline std::string rgbText(const QColor& c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// Preferences as start-up leaves them before the file is read: the values
// before loading, the account-type table built (ten black account colours),
// and the file kept in a temporary folder.
class ModPrefsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ModPrefs::resetForTests();
        ModPrefs::setPreferencesFolder(dir.path());
        ModPrefs::AccountColors.resize(10, QColor(0, 0, 0));
    }
    void TearDown() override { ModPrefs::resetForTests(); }

    QString prefsPath() const { return dir.filePath(QStringLiteral("Tallymoor Prefs")); }
    QByteArray fileBytes() const {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const {
        QFile file(prefsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Loads a file holding exactly this text.
    void load(const QByteArray& bytes) {
        writeFile(bytes);
        ModPrefs::LoadPreferences();
    }

    QTemporaryDir dir;
};
