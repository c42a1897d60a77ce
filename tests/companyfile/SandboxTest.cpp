/*
 * Checks how the program treats company files outside its data folder in the standard and the
 * sandboxed edition, which the tests switch between with APPSTOREBUILD. TryMoveToSandbox reports
 * through its argument: the path comes back unchanged, replaced by the new place, or empty when
 * there is nothing to open. Answers are queued in ui before a call, and what was shown or asked of
 * the platform is read from the fixture's records afterwards.
 */
#include "OpeningFixture.h"

#include "companyfile/CompanyOpener.h"

#include <QFileInfo>

namespace {

class SandboxTest : public OpeningFixture {
protected:
    // Creates the folder first, as QFile does not make missing ones. The file is closed, and its
    // data flushed, when f goes out of scope.
    QString makeFile(const QString& where, const QString& name) {
        QDir().mkpath(where);
        const QString file = QDir(where).filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return file;
    }
};

TEST_F(SandboxTest, FreeNamesInTheDataFolder) {
    const QString folder = path(QStringLiteral("box"));
    struct Case {
        QStringList present;
        QString name;
        QString expected;
    };
    // Numbering starts at 2 and goes up past taken names. The .rudo ending is recognised in
    // capitals too and comes back in small letters, while another ending counts as part of the
    // name: Books.tymb becomes Books.tymb2.rudo.
    const Case cases[] = {
        {{}, QStringLiteral("Books.rudo"), QStringLiteral("Books.rudo")},
        {{QStringLiteral("Books.rudo")}, QStringLiteral("Books.rudo"), QStringLiteral("Books2.rudo")},
        {{QStringLiteral("Books.rudo"), QStringLiteral("Books2.rudo")}, QStringLiteral("Books.rudo"),
         QStringLiteral("Books3.rudo")},
        {{QStringLiteral("BOOKS.RUDO")}, QStringLiteral("BOOKS.RUDO"), QStringLiteral("BOOKS2.rudo")},
        {{QStringLiteral("Books.tymb")}, QStringLiteral("Books.tymb"), QStringLiteral("Books.tymb2.rudo")},
    };
    for (const Case& c : cases) {
        // Files from the case before would count as taken names, so the folder goes first; in the
        // first case it does not exist at all.
        QDir(folder).removeRecursively();
        for (const QString& p : c.present)
            makeFile(folder, p);
        EXPECT_EQ(CompanyOpener::freeNameInFolder(folder, c.name), c.expected) << c.name.toStdString();
    }
}

TEST_F(SandboxTest, StandardEditionAcceptsEveryFileAndMovesNothing) {
    // An empty path is refused even in the edition that accepts any other.
    EXPECT_FALSE(core().ConfirmFileIsWithinSandbox({}));
    EXPECT_TRUE(core().ConfirmFileIsWithinSandbox(QStringLiteral("/anywhere/x.rudo")));
    QString file = QStringLiteral("/anywhere/x.rudo");
    core().TryMoveToSandbox(file);
    core().OpenDataFolder();
    EXPECT_EQ(file, QStringLiteral("/anywhere/x.rudo"));
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(platform.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(core().DataFolderPath()));
}

TEST_F(SandboxTest, SandboxedEditionTestsThePathIgnoringCase) {
    core().APPSTOREBUILD = true;
    EXPECT_FALSE(core().ConfirmFileIsWithinSandbox({}));
    EXPECT_TRUE(core().ConfirmFileIsWithinSandbox(QStringLiteral("/x/COM.CorvaneSoftware.Tallymoor/a.rudo")));
    EXPECT_FALSE(core().ConfirmFileIsWithinSandbox(path(QStringLiteral("a.rudo"))));
}

// Answers are button positions: 0 moves, 1 cancels, 2 opens a web page.
TEST_F(SandboxTest, MoveOffer) {
    core().APPSTOREBUILD = true;
    const QString outside = makeFile(path(QStringLiteral("elsewhere")), QStringLiteral("Books.rudo"));
    // Takes the name in the data folder, so the move at the end has to settle for Books2.rudo.
    makeFile(core().DataFolderPath(), QStringLiteral("Books.rudo"));

    QString file = outside;
    ui.answers << 1;  // Cancel
    core().TryMoveToSandbox(file);
    EXPECT_TRUE(file.isEmpty());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Tallymoor cannot access files outside of its Sandbox."));
    EXPECT_EQ(ui.shown[0].buttons,
              (QStringList{QStringLiteral("Move To Sandbox"), QStringLiteral("Cancel"), QStringLiteral("More Info")}));

    // Cancelling emptied the path, so it is set again. More Info leaves it as it was, which is why
    // the last round can go on without this.
    file = outside;
    ui.answers << 2;  // More Info
    core().TryMoveToSandbox(file);
    EXPECT_EQ(file, outside);
    ASSERT_EQ(platform.calls.size(), 1);
    EXPECT_TRUE(platform.calls[0].startsWith(QStringLiteral("url https://")));

    ui.answers << 0;  // Move
    core().TryMoveToSandbox(file);
    EXPECT_EQ(file, QDir(core().DataFolderPath()).filePath(QStringLiteral("Books2.rudo")));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(SandboxTest, FailedMoveHandsBackNothing) {
    core().APPSTOREBUILD = true;
    // This file is never created, so the move fails although the user agreed to it.
    QString file = path(QStringLiteral("vanished.rudo"));
    ui.answers << 0;
    core().TryMoveToSandbox(file);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Tallymoor could not move the file into its Sandbox.")});
    EXPECT_FALSE(QFileInfo::exists(QDir(core().DataFolderPath()).filePath(QStringLiteral("vanished.rudo"))));
}

TEST_F(SandboxTest, OpenDataFolderCreatesTheFolder) {
    core().APPSTOREBUILD = true;
    core().OpenDataFolder();
    EXPECT_TRUE(QFileInfo(core().DataFolderPath()).isDir());
    EXPECT_EQ(platform.calls, QStringList{QStringLiteral("folder ") + core().DataFolderPath()});
    EXPECT_TRUE(core().DataFolderPath().startsWith(home.path()));
}

TEST_F(SandboxTest, RevealOpensTheFolderInTheSandboxedEdition) {
    Globals::RevealInFinder({});
    Globals::RevealInFinder(QStringLiteral("/a/b.rudo"));
    core().APPSTOREBUILD = true;
    Globals::RevealInFinder(QStringLiteral("/a/b.rudo"));
    // Two entries for three calls: the empty path asks nothing of the platform. The standard
    // edition reveals the file itself, the sandboxed one opens the folder holding it.
    EXPECT_EQ(platform.calls, (QStringList{QStringLiteral("reveal /a/b.rudo"), QStringLiteral("folder /a")}));
}

}  // namespace
