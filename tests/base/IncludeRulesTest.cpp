#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Dependencies point down: db/ uses nothing of ours, base/ only db/, and
// every other core file uses base/, db/ and the other core folders, never
// app/ and never a ui/ header. The windows stand on the core and the shared
// layers; app/ sits on top of everything and nothing else includes it.
namespace {

// The folders of src/ from the bottom up. A folder (with its ui/ counted as
// one) includes only folders at or below its own place; every folder has a
// place, so no two folders can include each other.
const QStringList& layers() {
    static const QStringList order{
        QStringLiteral("db"),       QStringLiteral("base"),      QStringLiteral("format"),
        QStringLiteral("platform"), QStringLiteral("data"),      QStringLiteral("controls"),
        QStringLiteral("register"), QStringLiteral("checks"),    QStringLiteral("companyfile"),
        QStringLiteral("import"),   QStringLiteral("settings"),  QStringLiteral("companion"),
        QStringLiteral("bills"),    QStringLiteral("mainwindow"), QStringLiteral("reports"),
        QStringLiteral("editors"),  QStringLiteral("app")};
    return order;
}

// The shared controls stand only on these (and on themselves): they know no
// feature, so every window may use them.
const QStringList& controlsStandOn() {
    static const QStringList below{QStringLiteral("db"), QStringLiteral("base"), QStringLiteral("format"),
                                   QStringLiteral("data")};
    return below;
}

// The components whose windows other features' windows may include, from
// the bottom up: a window of one includes the windows of those before it.
// The main window shows the register component (its list, cell editors and
// totals bar).
const QStringList& components() {
    static const QStringList order{QStringLiteral("register"), QStringLiteral("mainwindow")};
    return order;
}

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

// Folders every window may build on: the layers up to the shared controls;
// their ui/ parts are shared controls, not a feature's windows.
bool isSharedLayer(const QString& folder) {
    const qsizetype place = layers().indexOf(folder);
    return place >= 0 && place <= layers().indexOf(QStringLiteral("controls"));
}

// Whether a window of `folder` may include the windows of `target`: both
// are components and `target` comes first.
bool alongComponents(const QString& folder, const QString& target) {
    const qsizetype from = components().indexOf(folder);
    const qsizetype to = components().indexOf(target);
    return from >= 0 && to >= 0 && to < from;
}

// What a file of `folder` outside app/ may not include for the layers above
// the core, or an empty text when the include is allowed.
QString windowBreach(const QString& folder, bool uiFile, const QString& included) {
    const QString target = folderOf(included);
    if (target == QLatin1String("app")) return QStringLiteral("only app/ includes app/");
    if (uiFile && isUiFile(included) && target != folder && !isSharedLayer(target) && !alongComponents(folder, target))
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

// Every include of a file of controls/ (its ui/ too) into a folder the shared
// controls may not stand on.
QStringList controlsBreaches(const QString& sourceRoot) {
    return scan(
        sourceRoot, [](const QString& relative) { return folderOf(relative) == QLatin1String("controls"); },
        [](const QString& relative, const QString& included) {
            const QString target = folderOf(included);
            if (!included.contains(QLatin1Char('/')) || target == folderOf(relative) ||
                controlsStandOn().contains(target))
                return QString();
            return QStringLiteral("controls/ includes only db/, base/, format/ and data/");
        });
}

// The includes between folders, a folder with its ui/ counted as one.
struct FolderGraph {
    QStringList backReaches;      // an include from a lower folder into a higher one
    QList<QStringList> circles;   // folders that reach each other, each sorted
    QStringList unplaced;         // folders with no place in the layers
};

// Strongly connected folders (Tarjan's algorithm) of more than one folder.
QList<QStringList> circlesOf(const QHash<QString, QSet<QString>>& edges) {
    QHash<QString, int> index;
    QHash<QString, int> low;
    QStringList stack;
    QSet<QString> onStack;
    QList<QStringList> found;
    int next = 0;
    std::function<void(const QString&)> visit = [&](const QString& folder) {
        index[folder] = low[folder] = next++;
        stack << folder;
        onStack << folder;
        for (const QString& target : edges.value(folder)) {
            if (!index.contains(target)) {
                visit(target);
                low[folder] = std::min(low[folder], low[target]);
            } else if (onStack.contains(target)) {
                low[folder] = std::min(low[folder], index[target]);
            }
        }
        if (low[folder] != index[folder]) return;
        QStringList component;
        QString member;
        do {
            member = stack.takeLast();
            onStack.remove(member);
            component << member;
        } while (member != folder);
        if (component.size() > 1) {
            component.sort();
            found << component;
        }
    };
    QStringList folders = edges.keys();
    folders.sort();
    for (const QString& folder : folders)
        if (!index.contains(folder)) visit(folder);
    std::sort(found.begin(), found.end());
    return found;
}

FolderGraph folderGraph(const QString& sourceRoot) {
    FolderGraph graph;
    QHash<QString, QSet<QString>> edges;
    QSet<QString> unplaced;
    scan(
        sourceRoot, [](const QString&) { return true; },
        [&](const QString& relative, const QString& included) {
            const QString folder = folderOf(relative);
            if (!layers().contains(folder)) unplaced << folder;
            const QString target = folderOf(included);
            if (!included.contains(QLatin1Char('/')) || target == folder ||
                !QFileInfo(sourceRoot + QLatin1Char('/') + target).isDir())
                return QString();
            edges[folder] << target;
            if (!layers().contains(target)) unplaced << target;
            if (layers().contains(folder) && layers().indexOf(target) > layers().indexOf(folder))
                graph.backReaches << QStringLiteral("%1 includes %2 (%3/ sits below %4/)")
                                         .arg(relative, included, folder, target);
            return QString();
        });
    graph.backReaches.sort();
    graph.circles = circlesOf(edges);
    graph.unplaced = QStringList(unplaced.begin(), unplaced.end());
    graph.unplaced.sort();
    return graph;
}

QString describe(const FolderGraph& graph) {
    QStringList lines;
    for (const QStringList& circle : graph.circles) lines << QStringLiteral("circle: ") + circle.join(QLatin1Char(' '));
    for (const QString& reach : graph.backReaches) lines << QStringLiteral("back-reach: ") + reach;
    for (const QString& folder : graph.unplaced) lines << QStringLiteral("no place in the layers: ") + folder;
    return lines.join(QLatin1Char('\n'));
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

TEST(IncludeRulesTest, AWindowIncludesOtherWindowsOnlyDownTheOrderOfComponents) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // Down the order, and onto the shared controls: allowed.
    writeFile(root + QStringLiteral("/mainwindow/ui/WinMain.h"),
              "#include \"register/ui/LBTransactionViewer.h\"\n#include \"controls/ui/LBmainwin.h\"\n");
    writeFile(root + QStringLiteral("/settings/ui/WinCompanySettings.cpp"), "#include \"controls/ui/LBmainwin.h\"\n");
    // Up the order, and from a feature that is no component.
    writeFile(root + QStringLiteral("/register/ui/WinViewDorivorIeparate.cpp"),
              "#include \"register/ui/CANVtotalsbar.h\"\n#include \"mainwindow/ui/WinMain.h\"\n");
    writeFile(root + QStringLiteral("/reports/ui/WinReport.cpp"), "#include \"register/ui/CANVtotalsbar.h\"\n");

    const QStringList found = windowBreaches(root);
    ASSERT_EQ(found.size(), 2) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].startsWith(
        QStringLiteral("register/ui/WinViewDorivorIeparate.cpp:2 includes mainwindow/ui/WinMain.h (a window reaches")));
    EXPECT_TRUE(found[1].startsWith(
        QStringLiteral("reports/ui/WinReport.cpp:1 includes register/ui/CANVtotalsbar.h (a window reaches")));
}

TEST(IncludeRulesTest, TheSharedControlsKnowNoFeature) {
    const QString root = QStringLiteral(TALLYMOOR_SOURCE_DIR "/src");
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/controls")).isDir()) << root.toStdString();
    const QStringList found = controlsBreaches(root);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeRulesTest, AControlThatIncludesAFeatureIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/controls/ui/LBmainwin.cpp"),
              "#include \"controls/ui/LBmainwin.h\"\n#include \"controls/AccountTreeRows.h\"\n"
              "#include \"data/ModPrefs.h\"\n#include \"format/Formatters.h\"\n#include \"base/Clock.h\"\n"
              "#include \"db/Database.h\"\n#include \"register/ui/CANVtotalsbar.h\"\n");
    writeFile(root + QStringLiteral("/controls/Rows.cpp"),
              "#include \"Rows.h\"\n#include \"platform/PlatformServices.h\"\n#include \"settings/ModPrefs.h\"\n");
    // The rule is the shared controls'; a feature may include them.
    writeFile(root + QStringLiteral("/register/ui/List.cpp"), "#include \"controls/ui/LBmainwin.h\"\n");

    const QStringList found = controlsBreaches(root);
    ASSERT_EQ(found.size(), 3) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("controls/Rows.cpp:2 includes platform/PlatformServices.h")));
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("controls/Rows.cpp:3 includes settings/ModPrefs.h")));
    EXPECT_TRUE(found[2].startsWith(QStringLiteral("controls/ui/LBmainwin.cpp:7 includes register/ui/CANVtotalsbar.h")));
}

TEST(IncludeRulesTest, NoFoldersIncludeEachOtherAndNoneReachesUp) {
    const QString root = QStringLiteral(TALLYMOOR_SOURCE_DIR "/src");
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/register")).isDir()) << root.toStdString();
    const FolderGraph graph = folderGraph(root);
    EXPECT_EQ(graph.circles.size(), 0) << describe(graph).toStdString();
    EXPECT_EQ(graph.backReaches.size(), 0) << describe(graph).toStdString();
    EXPECT_TRUE(graph.unplaced.isEmpty()) << describe(graph).toStdString();
}

TEST(IncludeRulesTest, CirclesAndBackReachesBetweenFoldersAreCounted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // data and settings include each other.
    writeFile(root + QStringLiteral("/data/AccountBalances.cpp"), "#include \"settings/ModPrefs.h\"\n");
    writeFile(root + QStringLiteral("/settings/ModPrefs.cpp"),
              "#include \"settings/ModPrefs.h\"\n#include \"data/AccountType.h\"\n");
    // checks, import and companion go round; only checks reaches up.
    writeFile(root + QStringLiteral("/import/ui/WinImport.cpp"), "#include \"checks/CheckLayout.h\"\n");
    writeFile(root + QStringLiteral("/checks/CheckLayout.cpp"), "#include \"companion/CompanionSeams.h\"\n");
    writeFile(root + QStringLiteral("/companion/CompanionSeams.cpp"), "#include \"import/ImportRun.h\"\n");
    // A folder with its ui/ is one, and downward includes are fine.
    writeFile(root + QStringLiteral("/register/ui/List.cpp"),
              "#include \"register/RegisterRows.h\"\n#include \"controls/ui/LBmainwin.h\"\n#include \"Local.h\"\n");
    writeFile(root + QStringLiteral("/register/RegisterRows.cpp"), "#include \"data/AccountType.h\"\n");
    writeFile(root + QStringLiteral("/controls/ui/LBmainwin.h"), "#include \"base/Clock.h\"\n");
    // A folder missing from the order has no place to be judged by.
    writeFile(root + QStringLiteral("/accounts/Tree.cpp"), "#include \"data/AccountType.h\"\n");

    const FolderGraph graph = folderGraph(root);
    ASSERT_EQ(graph.circles.size(), 2) << describe(graph).toStdString();
    EXPECT_EQ(graph.circles[0], QStringList({"checks", "companion", "import"}));
    EXPECT_EQ(graph.circles[1], QStringList({"data", "settings"}));
    ASSERT_EQ(graph.backReaches.size(), 2) << describe(graph).toStdString();
    EXPECT_TRUE(graph.backReaches[0].startsWith(QStringLiteral("checks/CheckLayout.cpp includes companion/")));
    EXPECT_TRUE(graph.backReaches[1].startsWith(QStringLiteral("data/AccountBalances.cpp includes settings/")));
    EXPECT_EQ(graph.unplaced, QStringList({"accounts"}));
}
