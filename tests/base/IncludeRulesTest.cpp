#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Dependencies point down: db/ uses nothing of ours, base/ only db/, and
// every other core file uses base/, db/ and the other core folders, never
// app/ and never a ui/ header. The windows stand on the core and the shared
// layers; app/ sits on top of everything and nothing else includes it.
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

// Every include under `sourceRoot` (the src/ folder) that `rule` objects to,
// one line each, in the files `checked` picks (by path below the root).
QStringList scan(const QString& sourceRoot, const std::function<bool(const QString& relative)>& checked,
                 const std::function<QString(const QString& relative, const QString& included)>& rule) {
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QStringList found;
    const QDir root(sourceRoot);
    QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (!relative.contains(QLatin1Char('/')) || !checked(relative)) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const auto match = includeLine.match(line);
            if (!match.hasMatch()) continue;
            const QString why = rule(relative, match.captured(1));
            if (!why.isEmpty())
                found << QStringLiteral("%1:%2 includes %3 (%4)").arg(relative).arg(number).arg(match.captured(1), why);
        }
    }
    found.sort();
    return found;
}

// Every breach of the core's rules.
QStringList breaches(const QString& sourceRoot) {
    return scan(
        sourceRoot,
        [](const QString& relative) { return folderOf(relative) != QLatin1String("app") && !isUiFile(relative); },
        [](const QString& relative, const QString& included) { return breach(folderOf(relative), included); });
}

// Folders every window may build on: their ui/ parts are shared controls,
// not a feature's windows.
bool isSharedLayer(const QString& folder) {
    static const QStringList shared{QStringLiteral("base"), QStringLiteral("db"),       QStringLiteral("format"),
                                    QStringLiteral("data"), QStringLiteral("controls"), QStringLiteral("platform")};
    return shared.contains(folder);
}

// What a file of `folder` outside app/ may not include for the layers above
// the core, or an empty text when the include is allowed.
QString windowBreach(const QString& folder, bool uiFile, const QString& included) {
    const QString target = folderOf(included);
    if (target == QLatin1String("app")) return QStringLiteral("only app/ includes app/");
    if (uiFile && isUiFile(included) && target != folder && !isSharedLayer(target))
        return QStringLiteral("a window reaches another feature's windows; go through a seam in base/");
    return {};
}

// Every include that reaches up into app/ or across into another feature's
// windows; app/ itself and the files at the top (main.cpp) may include
// anything.
QStringList windowBreaches(const QString& sourceRoot) {
    return scan(
        sourceRoot, [](const QString& relative) { return folderOf(relative) != QLatin1String("app"); },
        [](const QString& relative, const QString& included) {
            return windowBreach(folderOf(relative), isUiFile(relative), included);
        });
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
    // The core's rules leave app/ and the windows to the rule of the layers above.
    writeFile(root + QStringLiteral("/app/AppCore.cpp"), "#include \"app/ui/App.h\"\n");
    writeFile(root + QStringLiteral("/data/ui/Picker.cpp"), "#include \"app/AppCore.h\"\n");

    const QStringList found = breaches(root);
    ASSERT_EQ(found.size(), 4) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("base/Up.cpp:1 includes data/AccountInfo.h")));
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("data/Bad.cpp:2 includes app/AppCore.h")));
    EXPECT_TRUE(found[2].startsWith(QStringLiteral("db/Up.cpp:1 includes base/Clock.h")));
    EXPECT_TRUE(found[3].startsWith(QStringLiteral("format/Widgets.h:1 includes controls/ui/moneyfield.h")));
}

TEST(IncludeRulesTest, TheWindowsStandOnTheSharedLayersAndOnlyAppIncludesApp) {
    const QString root = QStringLiteral(TALLYMOOR_SOURCE_DIR "/src");
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/app")).isDir()) << root.toStdString();
    const QStringList found = windowBreaches(root);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeRulesTest, AWindowOrControlThatReachesUpOrAcrossIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/controls/ui/Button.cpp"),
              "#include \"controls/ui/LocalizedWindow.h\"\n#include \"app/AppCore.h\"\n");
    writeFile(root + QStringLiteral("/editors/ui/WinNew.cpp"),
              "#include \"editors/ui/Other.h\"\n#include \"editors/Rules.h\"\n#include \"data/ui/Picker.h\"\n"
              "#include \"controls/ui/alternatelistbox.h\"\n#include \"base/EditorOpeners.h\"\n"
              "#include \"register/ui/LBTransactionViewer.h\"\n");
    writeFile(root + QStringLiteral("/checks/ui/Printing.h"), "#include \"app/ui/App.h\"\n");
    writeFile(root + QStringLiteral("/reports/Page.cpp"), "#include \"app/CommandRouter.h\"\n");
    // The top may include anything.
    writeFile(root + QStringLiteral("/app/ui/App.cpp"),
              "#include \"mainwindow/ui/WinMain.h\"\n#include \"app/AppCore.h\"\n");
    writeFile(root + QStringLiteral("/main.cpp"), "#include \"app/ui/App.h\"\n");

    const QStringList found = windowBreaches(root);
    ASSERT_EQ(found.size(), 4) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("checks/ui/Printing.h:1 includes app/ui/App.h (only app/")));
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("controls/ui/Button.cpp:2 includes app/AppCore.h (only app/")));
    EXPECT_TRUE(found[2].startsWith(
        QStringLiteral("editors/ui/WinNew.cpp:6 includes register/ui/LBTransactionViewer.h (a window reaches")));
    EXPECT_TRUE(found[3].startsWith(QStringLiteral("reports/Page.cpp:1 includes app/CommandRouter.h (only app/")));
}
