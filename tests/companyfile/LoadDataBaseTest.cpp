#include "OpeningFixture.h"

#include "companyfile/CompanyPassword.h"
#include "format/ModCurrency.h"
#include "support/LedgerBuilder.h"

#include <QFileInfo>

namespace {

using Choice = AppCore::WhatNowChoice;

class LoadDataBaseTest : public OpeningFixture {};

TEST_F(LoadDataBaseTest, NoUsableLastFileRunsTheNewCompanyFlow) {
    for (const QString& last : {QStringLiteral("-1"), path(QStringLiteral("deleted.rudo"))}) {
        ModPrefs::LastLoadedFilePath = last;
        ui.shown.clear();
        EXPECT_FALSE(core().LoadDataBase({}, true, true));
        // The flow asked where to save (no default file in Documents); the
        // scripted dialog cancelled, so nothing was connected or created.
        ASSERT_EQ(ui.shown.size(), 2) << last.toStdString();
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("Welcome to Tallymoor!\r\rPlease select where you would like to "
                                                    "save your new company file."));
        EXPECT_EQ(ui.shown[1].kind, QStringLiteral("save"));
        EXPECT_EQ(ui.shown[1].explanation, QStringLiteral("New Tallymoor Company.rudo"));
        EXPECT_TRUE(ui.shown[1].text.isEmpty());
        EXPECT_EQ(ui.shown[1].typeName, QStringLiteral("Tallymoor Data File"));
        EXPECT_FALSE(core().hasOpenCompany());
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("deleted.rudo"))));
        EXPECT_EQ(ModPrefs::LastLoadedFilePath, last);
    }
}

TEST_F(LoadDataBaseTest, NewFileIsCreatedUpgradedStampedRememberedAndShown) {
    const QString file = path(QStringLiteral("Fresh.rudo"));
    core().HASOPENEDMAINWIN = false;
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    EXPECT_TRUE(core().hasOpenCompany());
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, file);
    EXPECT_TRUE(core().db().columnNames(QStringLiteral("Dorivori")).contains(QStringLiteral("Currency")));
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT dbVers FROM DatabaseVersion")).toInt(), 2);
    ASSERT_EQ(ModCurrency::currencies().size(), 1);
    EXPECT_EQ(ModCurrency::currencies()[0].value(0), QStringLiteral("CU-1111"));
    EXPECT_TRUE(core().HASOPENEDMAINWIN);
    EXPECT_EQ(log, (QStringList{QStringLiteral("loadDorivori"), QStringLiteral("updateCompanyName")}));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(LoadDataBaseTest, RefreshMainFalseLeavesTheMainWindowAlone) {
    core().HASOPENEDMAINWIN = false;
    ASSERT_TRUE(core().LoadDataBase(path(QStringLiteral("A.rudo")), false, false));
    EXPECT_FALSE(core().HASOPENEDMAINWIN);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(LoadDataBaseTest, LastFileOpensWhenNoneIsGiven) {
    const QString file = makeCompany(QStringLiteral("Last.rudo"));
    ModPrefs::LastLoadedFilePath = file;
    EXPECT_TRUE(core().LoadDataBase({}, true, true));
    EXPECT_EQ(core().db().path(), file);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(LoadDataBaseTest, EmptyStoredPasswordOpensWithoutPrompt) {
    const QString file = makeCompany(QStringLiteral("Empty.rudo"), {});
    {
        db::Database db;
        ASSERT_TRUE(db.open(file));
        db.execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES ('')"));
        ASSERT_TRUE(db.commit());
    }
    EXPECT_TRUE(core().LoadDataBase(file, true, false));
    EXPECT_FALSE(log.contains(QStringLiteral("prompt")));
}

TEST_F(LoadDataBaseTest, CancelledPasswordClosesAndAsksWhatNow) {
    const QString file = makeCompany(QStringLiteral("Locked.rudo"), CompanyPassword::hash(QStringLiteral("pw"), 1000));
    ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
    passwordAnswers.enqueue(false);
    EXPECT_FALSE(core().LoadDataBase(file, true, false));
    EXPECT_EQ(log, (QStringList{QStringLiteral("prompt"), QStringLiteral("whatNow 1"), QStringLiteral("quit")}));
    EXPECT_FALSE(core().hasOpenCompany());
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
    EXPECT_FALSE(core().HASOPENEDMAINWIN);
}

TEST_F(LoadDataBaseTest, UnreadableFileShowsTheDatabaseErrorThenWhatNow) {
    const QString file = path(QStringLiteral("NotADatabase.rudo"));
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(core().LoadDataBase(file, true, false));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 3"), QStringLiteral("quit")}));
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, QStringLiteral("-1"));
    // The user's file is left as it was.
    EXPECT_EQ(QFileInfo(file).size(), 4096);
}

TEST_F(LoadDataBaseTest, WhatNowChoicesThatFailAgainAskAgainInOneLoop) {
    const QString file = makeCompany(QStringLiteral("Locked.rudo"), QStringLiteral("pw"));
    passwordAnswers << false << false;
    // Cancel the prompt, open another file (the same one), cancel again,
    // then open another file but choose nothing, then quit.
    choices << Choice::OpenAnotherFile << Choice::OpenAnotherFile << Choice::Quit;
    ui.files << file << QString();
    EXPECT_FALSE(core().LoadDataBase(file, true, false));
    EXPECT_EQ(log, (QStringList{QStringLiteral("prompt"), QStringLiteral("whatNow 1"), QStringLiteral("closeAll"),
                                QStringLiteral("prompt"), QStringLiteral("whatNow 1"), QStringLiteral("whatNow 2"),
                                QStringLiteral("quit")}));
}

TEST_F(LoadDataBaseTest, SelectFileToOpen) {
    const QString file = makeCompany(QStringLiteral("Books.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    LedgerBuilder(core().db()).account({.name = "Pending"});
    log.clear();

    // Cancelled without the report flag: nothing changes.
    core().SelectFileToOpen(false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(core().db().inTransaction());
    EXPECT_EQ(ui.shown.last().kind, QStringLiteral("open"));
    // The platform's own title; the filter offers the company file type.
    EXPECT_TRUE(ui.shown.last().text.isEmpty());
    EXPECT_EQ(ui.shown.last().typeName, QStringLiteral("Tallymoor Data"));

    // With the flag: the what-now dialog of kind 2.
    core().SelectFileToOpen(true);
    EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 2"), QStringLiteral("quit")}));
    EXPECT_TRUE(core().hasOpenCompany());

    // Choosing the open file again commits, closes every window and reopens.
    log.clear();
    ui.files << file;
    core().SelectFileToOpen(false);
    EXPECT_EQ(log, (QStringList{QStringLiteral("closeAll"), QStringLiteral("loadDorivori"),
                                QStringLiteral("updateCompanyName")}));
    EXPECT_EQ(readFrom(file, QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Pending'")).toInt(), 1);
    EXPECT_TRUE(core().hasOpenCompany());
}

TEST_F(LoadDataBaseTest, ShowDataFileInFinder) {
    core().ShowDataFileInFinder();
    EXPECT_TRUE(platform.calls.isEmpty());
    ModPrefs::LastLoadedFilePath = path(QStringLiteral("Gone.rudo"));
    core().ShowDataFileInFinder();
    EXPECT_EQ(platform.calls, QStringList{QStringLiteral("reveal ") + path(QStringLiteral("Gone.rudo"))});
}

}  // namespace
