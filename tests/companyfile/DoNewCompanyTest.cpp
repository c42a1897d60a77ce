/*
 * Drives DoNewCompany through a scripted user interface and checks three things: which file ends
 * up connected, what the files on disk contain, and the ordered log of program events. Paths
 * queued in ui.files answer the file dialogs, and a test that queues none gets a cancelled dialog.
 * Most exact comparisons of the log rely on it being cleared once the starting company is set up,
 * so that only the call under test is recorded. The last two tests cover the paths that pick a
 * free file name without a dialog.
 */
#include "OpeningFixture.h"

#include "companyfile/CompanyOpener.h"
#include "support/LedgerBuilder.h"

#include <QFileInfo>

namespace {

class DoNewCompanyTest : public OpeningFixture {
protected:
    // An open company with an uncommitted row, as the program has while the
    // user works.
    QString openWithPendingRow() {
        // The row is added after loading and deliberately not committed, so a test can tell
        // whether DoNewCompany kept the transaction open or committed it.
        const QString file = makeCompany(QStringLiteral("Old.rudo"));
        EXPECT_TRUE(core().LoadDataBase(file, true, false));
        LedgerBuilder(core().db()).account({.name = "Pending"});
        core().HASOPENEDMAINWIN = true;
        log.clear();
        return file;
    }
    // Messages and file dialogs shown (progress windows aside).
    QStringList asked() const {
        QStringList out;
        for (const auto& s : ui.shown)
            if (s.kind != QLatin1String("progress"))
                out << s.kind + QLatin1Char(' ') + s.text;
        return out;
    }
};

TEST_F(DoNewCompanyTest, CancelledSaveDialogLeavesTheOpenCompanyUntouched) {
    const QString old = openWithPendingRow();
    core().DoNewCompany(false, false);
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.shown.last().kind, QStringLiteral("save"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(core().hasOpenCompany());
    // The transaction is still open, so the pending row was neither committed nor rolled back by
    // the cancelled dialog.
    EXPECT_TRUE(core().db().inTransaction());
    EXPECT_EQ(core().db().path(), old);
    EXPECT_TRUE(core().HASOPENEDMAINWIN);

    core().DoNewCompany(false, true);  // reporting the cancel asks what now
    // The whole log can be compared without clearing it first, because the first call was just
    // shown to add nothing.
    EXPECT_EQ(log, (QStringList{QStringLiteral("whatNow 2"), QStringLiteral("quit")}));
}

TEST_F(DoNewCompanyTest, NewFileRunsTheAssistantAfterClosingTheOldCompany) {
    const QString old = openWithPendingRow();
    const QString place = path(QStringLiteral("New.rudo"));
    ui.files << place;
    core().DoNewCompany(false, false);
    // The main window is retitled for the new company (the old one's name
    // would stay in its title otherwise).
    EXPECT_EQ(log, (QStringList{QStringLiteral("closeAll"), QStringLiteral("isCreation 1"), QStringLiteral("assistant"),
                                QStringLiteral("loadDorivori"), QStringLiteral("updateCompanyName")}));
    // The old company's row was uncommitted when the call began, so finding it in the file shows
    // that the switch committed it.
    EXPECT_EQ(readFrom(old, QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Pending'")).toInt(), 1);
    EXPECT_EQ(core().db().path(), place);
    EXPECT_EQ(ModPrefs::LastLoadedFilePath, place);
    EXPECT_TRUE(core().HASOPENEDMAINWIN);
}

TEST_F(DoNewCompanyTest, FailedOpeningNeverRunsTheAssistant) {
    openWithPendingRow();
    const QString junkPath = path(QStringLiteral("Junk.rudo"));
    QFile junk(junkPath);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes lack the header of an SQLite file, so the path can be chosen but the opening
    // must fail.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    ui.files << junkPath;
    core().DoNewCompany(false, false);
    // The old company's windows are closed before the new file is tried, so a failed opening ends
    // at the what-now question and not back in the old company.
    EXPECT_EQ(log, (QStringList{QStringLiteral("closeAll"), QStringLiteral("isCreation 1"), QStringLiteral("whatNow 3"),
                                QStringLiteral("quit")}));
    EXPECT_FALSE(core().HASOPENEDMAINWIN);
}

TEST_F(DoNewCompanyTest, ExistingFileIsOpenedUnchanged) {
    const QString file = makeCompany(QStringLiteral("Kept.rudo"));
    {
        // The connection ends with this block, so the row is committed and the file released
        // before DoNewCompany opens it.
        db::Database db;
        ASSERT_TRUE(db.open(file));
        LedgerBuilder(db).account({.name = "Cash"});
        ASSERT_TRUE(db.commit());
    }
    ui.files << file;
    core().DoNewCompany(false, false);
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT Name FROM Dorivori")).toString(), QStringLiteral("Cash"));
}

TEST_F(DoNewCompanyTest, TheDefaultInDocumentsIsTakenWithoutAskingAndNeverAnExistingFile) {
    const QDir folder(documents());
    const QString name = QStringLiteral("New Tallymoor Company.rudo");
    const QString kept = makeCompany(QStringLiteral("Kept.rudo"));
    struct Case {
        const char* what;
        QStringList present;  // made first, each an empty file but the first (a company with a row)
        QString expected;
    };
    const QList<Case> cases{
        {"nothing of that name", {}, name},
        {"a company of that name", {name}, QStringLiteral("New Tallymoor Company2.rudo")},
        {"the name and the next taken", {name, QStringLiteral("New Tallymoor Company2.rudo")},
         QStringLiteral("New Tallymoor Company3.rudo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The company opened by the previous case is among the files removed next, and some
        // platforms refuse to remove a file that is still open.
        core().OrdersDB.reset();
        for (const QString& f : folder.entryList(QDir::Files))
            QFile::remove(folder.filePath(f));
        for (int i = 0; i < c.present.size(); ++i) {
            if (i == 0) {
                ASSERT_TRUE(QFile::copy(kept, folder.filePath(c.present[i])));
                db::Database db;
                ASSERT_TRUE(db.open(folder.filePath(c.present[i])));
                db.execute(QStringLiteral("INSERT INTO Dorivori (Name) VALUES ('Cash')"));
                ASSERT_TRUE(db.commit());
            } else {
                // Opening for writing creates the file, and the temporary closes it at once with a
                // size of zero.
                QFile(folder.filePath(c.present[i])).open(QIODevice::WriteOnly);
            }
        }
        ui.shown.clear();
        log.clear();

        core().DoNewCompany(true, false);

        EXPECT_TRUE(asked().isEmpty()) << asked().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(core().db().path(), folder.filePath(c.expected));
        EXPECT_EQ(core().db().tableNames().size(), 12);
        EXPECT_TRUE(log.contains(QStringLiteral("assistant")));
        if (!c.present.isEmpty()) {
            const QVariant kept = readFrom(folder.filePath(name), QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE Name = 'Cash'"));
            EXPECT_EQ(kept.toInt(), 1);
        }
        // Still zero bytes: the taken name was skipped, not opened and filled with tables. In the
        // third case this is Company2, while Company3 becomes the new file.
        for (int i = 1; i < c.present.size(); ++i)
            EXPECT_EQ(QFileInfo(folder.filePath(c.present[i])).size(), 0);
    }
}

TEST_F(DoNewCompanyTest, SandboxedEditionNumbersNewFilesInTheDataFolder) {
    core().APPSTOREBUILD = true;
    const QDir folder(core().DataFolderPath());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const auto touch = [&](int n) {
        QFile(folder.filePath(QStringLiteral("New Tallymoor Company-%1.rudo").arg(n))).open(QIODevice::WriteOnly);
    };
    touch(1);
    touch(3);
    // The lowest free number is taken, not the one after the highest: with 1 and 3 present the
    // answer is 2. Once 2 exists as well, the call below gets 4.
    EXPECT_EQ(CompanyOpener::newCompanyNameInFolder(folder.path()), QStringLiteral("New Tallymoor Company-2.rudo"));
    touch(2);
    core().DoNewCompany(false, false);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(core().db().path(), folder.filePath(QStringLiteral("New Tallymoor Company-4.rudo")));
}

}  // namespace
