#include "AppFakes.h"

#include "app/ui/App.h"
#include "app/Backups.h"
#include "app/FileTypes.h"
#include "app/ui/QtUiService.h"
#include "base/OpenCompany.h"
#include "data/ModPrefs.h"
#include "import/AccountExport.h"
#include "import/ImportText.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/WinMain.h"
#include "platform/VCardContactSource.h"
#include "register/RegisterLoad.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A company file opened the way the program opens one, in a folder of its
// own, with the main window's ends recorded instead of made.
class CompanyFileSafetyTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
    }
};

// Whether another process finds a lock on the file. A child process sees its
// parent's POSIX locks as another process's, so F_GETLK asked there answers
// what a second opener of the file would meet.
bool lockedForOthers(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock ask {};
        ask.l_type = F_WRLCK;
        ask.l_whence = SEEK_SET;
        ask.l_start = 0;
        ask.l_len = 0;  // the whole file
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &ask) == 0 && ask.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lets the running file dialog list `folder` whole, as a user looking at it
// would see it (every row's icon and type), then cancels it. Fails the test
// when no dialog or no listing came.
struct Listing {
    bool listed = false;
    QString shownType;   // the Type column of the file looked for
    QStringList cut;     // the columns narrower than their texts
};

void listThenCancel(const QString& folder, const QString& shownFile, Listing& seen) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QElapsedTimer t;
    t.start();
    auto loaded = [&] {
        const QModelIndex file = model->index(shownFile);
        return model->rowCount(model->index(folder)) > 0 &&
               (shownFile.isEmpty() || (file.isValid() && !model->type(file).isEmpty()));
    };
    while (!loaded() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QModelIndex root = model->index(folder);
    for (int row = 0; row < model->rowCount(root); ++row)
        for (int column = 0; column < model->columnCount(root); ++column) {
            const QModelIndex cell = model->index(row, column, root);
            model->data(cell, Qt::DisplayRole);
            model->data(cell, Qt::DecorationRole);
        }
    // The listing thread's last answers reach the model as events.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    seen.listed = loaded();
    if (!shownFile.isEmpty())
        seen.shownType = model->type(model->index(shownFile));
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column = 1; column < model->columnCount(root); ++column) {
            // What the column needs is what Qt gives it when fitted to its texts.
            const int shown = details->header()->sectionSize(column);
            details->resizeColumnToContents(column);
            if (details->header()->sectionSize(column) > shown)
                seen.cut << model->headerData(column, Qt::Horizontal).toString();
        }
    dialog->reject();
}

TEST_F(CompanyFileSafetyTest, TheProgramsFileDialogsListTheCompanyFolderAndTheCompanyFileStaysLocked) {
    const QString file = path(QStringLiteral("Locked.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    QDir(home.path()).mkdir(QStringLiteral("Pictures"));
    ASSERT_TRUE(lockedForOthers(file)) << "the open company's file is locked to begin with";
    ASSERT_TRUE(lockedForOthers(file + QStringLiteral("-shm")));

    FileTypes::_Initialize();
    QtUiService dialogs;
    struct Case {
        const char* name;
        QString shownFile;  // a file the dialog lists; empty for a folder dialog
        std::function<QString()> run;
    };
    const Case cases[] = {
        {"open", file, [&] { return dialogs.chooseOpenFile({}, home.path(), {}, {}); }},
        {"open company", file,
         [&] { return dialogs.chooseOpenFile({}, home.path(), QStringLiteral("Company"), {QStringLiteral("rudo")}); }},
        {"save as", file, [&] { return dialogs.chooseSaveFile({}, home.path(), QStringLiteral("Copy.txt"), {}, {}); }},
        {"folder", {}, [&] { return dialogs.chooseFolder({}, home.path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listing seen;
        QTimer::singleShot(0, [&] { listThenCancel(home.path(), c.shownFile, seen); });
        EXPECT_TRUE(c.run().isEmpty());
        EXPECT_TRUE(seen.listed) << "the dialog listed the company's folder";
        // Named by its extension, as the program's own type, not "unknown".
        if (!c.shownFile.isEmpty()) {
            EXPECT_EQ(seen.shownType, FileTypes::TallymoorData()->Name);
        }
        // Size, type and date whole, as in every list of the program.
        EXPECT_EQ(seen.cut, QStringList()) << seen.cut.join(", ").toStdString();
        EXPECT_TRUE(lockedForOthers(file)) << "the company file is still locked";
        EXPECT_TRUE(lockedForOthers(file + QStringLiteral("-shm"))) << "its shared-memory index is still locked";
    }
}

// A file the user picks to import from, to read an address book or a picture
// from, or to export or copy into, may be the open company's own file (or one
// of SQLite's files beside it, or a link to it). Read or replaced through a
// handle of the program's own, it would lose the locks that keep other
// openers off it, or be swapped from under its connection: each refuses.
TEST_F(CompanyFileSafetyTest, NothingButItsConnectionsOpensTheOpenCompanysFiles) {
    const QString file = path(QStringLiteral("Shop.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("Link to Shop.rudo"))));
    // Its identity, taken without opening it (that alone would drop the locks).
    auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? qint64(info.st_ino) : qint64(-1);
    };
    const qint64 before = inode();
    ASSERT_TRUE(lockedForOthers(file));
    struct Case {
        const char* name;
        std::function<bool(const QString&)> refuses;
    };
    const Case cases[] = {
        {"import", [](const QString& p) {
             QString text;
             ImportText::Problem problem;
             return !ImportText::readFile(p, text, problem) && !problem.what.isEmpty();
         }},
        {"address book", [](const QString& p) {
             try {
                 VCardContactSource(p).people();
                 return false;
             } catch (const VCardFileError&) {
                 return true;
             }
         }},
        {"backup", [&](const QString& p) {
             QString error;
             return !Backups::copyCompanyFile(file, p, &error) && !error.isEmpty();
         }},
        // Last: on a fault it replaces the company's file.
        {"export", [](const QString& p) { return !AccountExport::exporttotext(1, p, QString(), QString()); }},
    };
    for (const Case& c : cases) {
        for (const QString& named : {file, path(QStringLiteral("Link to Shop.rudo")), file + QStringLiteral("-shm")}) {
            SCOPED_TRACE(std::string(c.name) + " " + named.toStdString());
            EXPECT_TRUE(c.refuses(named));
            EXPECT_TRUE(lockedForOthers(file)) << "the company file is still locked";
        }
    }
    EXPECT_EQ(inode(), before) << "the company's file is still the one its connection has open";
    // Another file of the folder is read as before.
    QFile other(path(QStringLiteral("People.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("Name\tCity\r\n");
    other.close();
    QString text;
    ImportText::Problem problem;
    EXPECT_TRUE(ImportText::readFile(other.fileName(), text, problem)) << problem.what.toStdString();
}

// Zeroes a leaf page from the middle of a table's or an index's b-tree, as a
// failing disk or a cut copy leaves one. The file is closed.
void zeroLeafPage(const QString& file, const QString& btree) {
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        db::Database reader;
        ASSERT_TRUE(reader.open(file, db::Database::Mode::ReadOnly));
        pageSize = reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const std::vector<db::Row> leaves = reader.query(
            QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"), {btree});
        ASSERT_GE(leaves.size(), 3u) << "enough rows for several pages of " << btree.toStdString();
        page = leaves[leaves.size() / 2].value(QStringLiteral("pageno")).toLongLong();
    }
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadWrite));
    ASSERT_TRUE(bytes.seek((page - 1) * pageSize));
    ASSERT_EQ(bytes.write(QByteArray(int(pageSize), '\0')), pageSize);
}

TEST_F(CompanyFileSafetyTest, ACompanyWithADamagedPageSaysSoOnceAtOpeningAndShowsNoPartialFigures) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};  // the rows are of this year, the one the register shows
    struct Case {
        const char* name;
        QString btree;  // where the page goes
        const char* bankBalance;  // what the account list may show for the bank: the whole sum, or nothing
    };
    const Case cases[] = {
        // The balances are read from their own index; the register reads the rows.
        {"a page of the transactions", QStringLiteral("Transactions"), "180,300.00"},
        {"a page of the index the balances read", QStringLiteral("TransactionsAccountToDate"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".rudo"));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger;
        const qint64 bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
        const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        // 1 + 2 + ... + 600, times one: 180,300.00 over many pages.
        for (int i = 1; i <= 600; ++i)
            ledger.transaction({.from = sales,
                                .to = bank,
                                .amount = double(i),
                                .date = QStringLiteral("2025-01-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                .memo = QStringLiteral("Deposit number %1").arg(i)});
        ASSERT_TRUE(core().OrdersDB->commit());
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        zeroLeafPage(file, c.btree);
        ui.shown.clear();

        // The program's own opening, with its main window.
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain* window = WinMain::instance();
        LBmainwinCanv& list = *window->ListDorivori;
        const int row = int(AccountListCommands::rowOfAccount(list, bank));
        ASSERT_GE(row, 0);
        list.waitForBalances();
        waitFor([] { return false; }, 200);
        list.setListIndex(row);
        LBTransactionViewer& reg = *window->ListTransactions;
        EXPECT_TRUE(waitFor([&] { return reg.mythr && reg.mythr->HasEnded(); }));
        list.waitForBalances();
        waitFor([] { return false; }, 200);

        const QStringList messages = ui.messages();
        EXPECT_EQ(messages.count(QStringLiteral("The company file is damaged.")), 1) << messages.join(u'|').toStdString();
        for (const ScriptedUi::Shown& shown : ui.shown) {
            if (shown.text != QStringLiteral("The company file is damaged."))
                continue;
            EXPECT_TRUE(shown.explanation.contains(QStringLiteral("SQLite error 11: database disk image is malformed")))
                << shown.explanation.toStdString();
        }
        EXPECT_EQ(list.CachedBalances.value(row), QString::fromLatin1(c.bankBalance));
        EXPECT_EQ(reg.ListCount(), 0) << "a register with rows missing is not shown";
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

}  // namespace
