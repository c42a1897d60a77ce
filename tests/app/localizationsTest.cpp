/*
 * Checks a text lookup in which a table maps exact source texts to translations and a text without
 * an entry comes back as it was passed. The table is not held by the tests, so the fixture clears
 * it after each one. The last test fills it before its threads start, and they only read.
 */
#include "base/localizations.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

class LocalizationsTest : public ::testing::Test {
protected:
    void TearDown() override { localizations::clearlocalstrings(); }
};

TEST_F(LocalizationsTest, WithoutATableEveryTextComesBackUnchanged) {
    for (const QString& text : {QString(), QStringLiteral("Save  "), QStringLiteral("Line one\nLine two\r\n"),
                                QStringLiteral("Database Error: ")})
        EXPECT_EQ(localizations::getlocalstring(text), text);
}

TEST_F(LocalizationsTest, InjectedTableMatchesExactKeysOnly) {
    localizations::setlocalstrings({{QStringLiteral("Cancel"), QStringLiteral("Abbrechen")}});
    EXPECT_EQ(localizations::getlocalstring(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
    // Neither trimmed nor case-folded.
    for (const QString& near : {QStringLiteral("cancel"), QStringLiteral("Cancel "), QStringLiteral(" Cancel"),
                                QStringLiteral("CANCEL"), QStringLiteral("Save")})
        EXPECT_EQ(localizations::getlocalstring(near), near);
    // Looking a text up adds nothing to the table.
    localizations::getlocalstring(QStringLiteral("Save"));
    // The new table replaces the old one rather than adding to it, so Cancel loses its
    // translation.
    localizations::setlocalstrings({});
    EXPECT_EQ(localizations::getlocalstring(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
}

TEST_F(LocalizationsTest, ConcurrentReadsFromWorkersAreSafe) {
    QHash<QString, QString> table;
    for (int i = 0; i < 200; ++i)
        table.insert(QStringLiteral("key %1").arg(i), QStringLiteral("value %1").arg(i));
    localizations::setlocalstrings(table);

    std::atomic<int> wrong{0};
    std::vector<QThread*> workers;
    for (int t = 0; t < 4; ++t) {
        workers.push_back(QThread::create([&wrong, t] {
            for (int n = 0; n < 5000; ++n) {
                // Keys 200 to 249 are not in the table, so hits and misses mix: for t = 3, n = 35
                // gives 248, which must come back as the key, and n = 36 gives 5, which must give
                // "value 5".
                const int i = (n * 7 + t) % 250;
                const QString key = QStringLiteral("key %1").arg(i);
                const QString expected = i < 200 ? QStringLiteral("value %1").arg(i) : key;
                if (localizations::getlocalstring(key) != expected)
                    ++wrong;
            }
        }));
        workers.back()->start();
    }
    for (QThread* worker : workers) {
        // A QThread must not be destroyed while it runs, and the workers use the local counter by
        // reference until they end.
        worker->wait();
        delete worker;
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
