#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Dependencies point down: db/ uses nothing of ours, base/ only db/, and
// every other core file uses base/, db/ and the other core folders, never
// app/ and never a ui/ header. app/ and the ui/ folders sit on top.
namespace {

QString folderOf(const QString& relative) {
    return relative.section(QLatin1Char('/'), 0, 0);
}

bool isUiFile(const QString& relative) {
    return relative.split(QLatin1Char('/')).contains(QStringLiteral("ui"));
}

// What a core file of `folder` may not include, or an empty text when the
// include is allowed.
QString breach(const QString& folder, const QString& included) {
    const QString target = folderOf(included);
    if (isUiFile(included)) return QStringLiteral("a ui/ header");
    if (folder == QLatin1String("db") && target != QLatin1String("db"))
        return QStringLiteral("db/ uses nothing of ours");
    if (folder == QLatin1String("base") && target != QLatin1String("base") && target != QLatin1String("db"))
        return QStringLiteral("base/ uses only base/ and db/");
    if (target == QLatin1String("app")) return QStringLiteral("the core never includes app/");
    return {};
}

// Every breach under `sourceRoot` (the src/ folder), one line each.
QStringList breaches(const QString& sourceRoot) {
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QStringList found;
    const QDir root(sourceRoot);
    QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString folder = folderOf(relative);
        if (!relative.contains(QLatin1Char('/')) || folder == QLatin1String("app") || isUiFile(relative)) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const auto match = includeLine.match(line);
            if (!match.hasMatch()) continue;
            const QString why = breach(folder, match.captured(1));
            if (!why.isEmpty())
                found << QStringLiteral("%1:%2 includes %3 (%4)").arg(relative).arg(number).arg(match.captured(1), why);
        }
    }
    found.sort();
    return found;
}

void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

TEST(IncludeRulesTest, TheSourcesKeepDependenciesPointingDown) {
    const QString root = QStringLiteral(TALLYMOOR_SOURCE_DIR "/src");
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/data")).isDir()) << root.toStdString();
    const QStringList found = breaches(root);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeRulesTest, ACoreFileThatReachesUpIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/data/Fine.cpp"), "#include \"data/Other.h\"\n#include \"base/Clock.h\"\n");
    writeFile(root + QStringLiteral("/data/Bad.cpp"), "#include \"db/Database.h\"\n#include \"app/AppCore.h\"\n");
    writeFile(root + QStringLiteral("/format/Widgets.h"), "#include \"controls/ui/moneyfield.h\"\n");
    writeFile(root + QStringLiteral("/base/Up.cpp"), "#include \"data/AccountInfo.h\"\n#include \"db/Database.h\"\n");
    writeFile(root + QStringLiteral("/db/Up.cpp"), "#include \"base/Clock.h\"\n");
    // The top layers may include anything.
    writeFile(root + QStringLiteral("/app/AppCore.cpp"), "#include \"app/ui/App.h\"\n");
    writeFile(root + QStringLiteral("/data/ui/Picker.cpp"), "#include \"app/AppCore.h\"\n");

    const QStringList found = breaches(root);
    ASSERT_EQ(found.size(), 4) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("base/Up.cpp:1 includes data/AccountInfo.h")));
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("data/Bad.cpp:2 includes app/AppCore.h")));
    EXPECT_TRUE(found[2].startsWith(QStringLiteral("db/Up.cpp:1 includes base/Clock.h")));
    EXPECT_TRUE(found[3].startsWith(QStringLiteral("format/Widgets.h:1 includes controls/ui/moneyfield.h")));
}
