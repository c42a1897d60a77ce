#include "AppFakes.h"
#include "CompanyFileLocks.h"

#include "app/ui/App.h"
#include "app/Backups.h"
#include "app/FileTypes.h"
#include "app/ui/QtUiService.h"
#include "base/AppInfo.h"
#include "base/OpenCompany.h"
#include "controls/RowTags.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/ModPrefs.h"
#include "editors/PersonTransactions.h"
#include "import/AccountExport.h"
#include "import/ImportText.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/OverviewPage.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/ui/WinMain.h"
#include "platform/VCardContactSource.h"
#include "register/RegisterLoad.h"
#include "register/ui/LBTransactionViewer.h"
#include "reports/ui/CanvReports.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTest>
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
    ASSERT_TRUE(QFile::link(home.path(), path(QStringLiteral("Linked folder"))));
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
        // The journal does not exist yet: a file written under its name
        // through the linked folder would be taken for one to roll back.
        for (const QString& named : {file, path(QStringLiteral("Link to Shop.rudo")), file + QStringLiteral("-shm"),
                                     path(QStringLiteral("Linked folder/Shop.rudo-journal"))}) {
            SCOPED_TRACE(std::string(c.name) + " " + named.toStdString());
            EXPECT_TRUE(c.refuses(named));
            EXPECT_TRUE(lockedForOthers(file)) << "the company file is still locked";
        }
    }
    EXPECT_EQ(inode(), before) << "the company's file is still the one its connection has open";
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    db::Database another;
    ASSERT_TRUE(another.open(file, db::Database::Mode::ReadOnly));
    EXPECT_NO_THROW(another.scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori")));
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

// A company of 600 deposits from one customer into the bank, 1 + 2 + ...
// + 600 = 180,300.00 over many pages, with one page of `btree` zeroed; the
// file is closed.
struct DamagedCompany {
    qint64 bank = 0;
    qint64 sales = 0;
    qint64 customer = 0;
};

DamagedCompany makeDamagedCompany(AppCore& company, const QString& file, const QString& btree) {
    DamagedCompany made;
    EXPECT_TRUE(company.LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    made.bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
    made.sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    made.customer = ledger.person({.type = 2, .first = QStringLiteral("Ada"), .last = QStringLiteral("Client")});
    for (int i = 1; i <= 600; ++i)
        ledger.transaction({.from = made.sales,
                            .to = made.bank,
                            .amount = double(i),
                            .date = QStringLiteral("2025-01-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            .payee = made.customer,
                            .memo = QStringLiteral("Deposit number %1").arg(i)});
    EXPECT_TRUE(company.OrdersDB->commit());
    OpenCompany::instance().CloseCompanyFile();
    company.OrdersDB.reset();
    zeroLeafPage(file, btree);
    return made;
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
        const qint64 bank = makeDamagedCompany(core(), file, c.btree).bank;
        ASSERT_FALSE(HasFatalFailure());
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

        // A timed backup that falls due now makes no copy of the damaged
        // file, which would push a good one out of the backup folder.
        const QString backups = path(QStringLiteral("Backups"));
        ASSERT_TRUE(QDir().mkpath(backups));
        const QScopedValueRollback interval(ModPrefs::BackupInterval, qint64(1));
        const QScopedValueRollback folder(ModPrefs::BackupFolderLocation, backups);
        const QScopedValueRollback last(ModPrefs::BackupLastBackupDate, QString());
        ModPrefs::CheckDoBackup();
        Backups::waitForBackgroundWork();
        EXPECT_EQ(QDir(backups).entryList(QDir::Files), QStringList());
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

// Every display that gathers rows or sums balances from a damaged file shows
// nothing of what it could read, rather than a part of it: the overview, the
// search, a report and a person's transactions, each reached the way the
// user reaches it.
TEST_F(CompanyFileSafetyTest, DisplaysOfADamagedCompanyShowNothingRatherThanWhatCouldBeRead) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    // The balances are read from their own index, the rows from the table.
    const QString rows = QStringLiteral("Transactions");
    // Every row goes from Sales to the bank: the bank's balance reads the
    // index of the rows' To side.
    const QString bankBalance = QStringLiteral("TransactionsAccountToDate");
    struct Case {
        const char* name;
        QString btree;
        // What the display shows once it has settled: empty when nothing is.
        std::function<QString(WinMain&, const DamagedCompany&)> shown;
    };
    const Case cases[] = {
        {"the overview", bankBalance,
         [](WinMain& window, const DamagedCompany&) {
             LBmainwinCanv& list = *window.ListDorivori;
             for (int row = 0; row < list.ListCount(); ++row)
                 if (RowTags::asText(list.RowTag(row)) == QLatin1String("OVERVIEW"))
                     list.setListIndex(row);
             OverviewPage* page = OverviewPage::of(window);
             EXPECT_TRUE(waitFor([&] {
                 return page && page->MyOverviewThread && !page->MyOverviewThread->runningnow &&
                        !page->MyOverviewThread->isRunning() && page->MyOverviewTimer &&
                        !page->MyOverviewTimer->isActive();
             }));
             const OverviewCanvasData& data = window.CanvOverview->data;
             QStringList shown;
             for (const qint64 id : data.SortedBalanceDorivori + data.SortedExpenseDorivori)
                 shown << QString::number(id);
             if (data.TotalIncome != 0 || data.TotalExpense != 0)
                 shown << QStringLiteral("totals %1 %2").arg(data.TotalIncome).arg(data.TotalExpense);
             return shown.join(u' ');
         }},
        {"the search", rows,
         [](WinMain& window, const DamagedCompany&) {
             QTest::keyClicks(window.EDSearchField, QStringLiteral("Deposit"));
             SearchAndPeoplePages* pages = SearchAndPeoplePages::of(window);
             EXPECT_TRUE(waitFor([&] {
                 return pages->MySearchThread && !pages->MySearchThread->runningnow &&
                        !pages->MySearchThread->isRunning() && pages->MySearchTimer &&
                        !pages->MySearchTimer->isActive();
             }));
             QStringList shown;
             for (int row = 0; row < window.LBSearch->ListCount(); ++row)
                 shown << window.LBSearch->Cell(row, 0);
             if (window.STNoResults->isVisibleTo(window.STNoResults->parentWidget()))
                 shown << window.STNoResults->text();
             return shown.join(u'|');
         }},
        {"a report", bankBalance,
         [](WinMain&, const DamagedCompany&) {
             CanvReports canvas;
             canvas.reporttype = ReportTypes::BalanceSheet;
             // A past day's balances are summed from the rows, never stored ones.
             canvas.stopdate = QDateTime(QDate(2025, 1, 20), QTime(0, 0));
             QSignalSpy ended(&canvas, &CanvReports::loadingEnded);
             canvas.redraw();
             EXPECT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
             return canvas.mydrawpict.isNull() ? QString()
                                               : QStringLiteral("a drawing %1 high").arg(canvas.mypictheight);
         }},
        {"a person's transactions", rows,
         [](WinMain&, const DamagedCompany& made) {
             QStringList shown;
             for (const PersonTransactions::Row& row :
                  PersonTransactions::load(made.customer, AppInfo::TransactionFieldsWithoutImage))
                 shown << row.cells.join(u' ');
             return shown.isEmpty() ? QString() : QStringLiteral("%1 rows").arg(shown.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".rudo"));
        const DamagedCompany made = makeDamagedCompany(core(), file, c.btree);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        ui.shown.clear();
        WinMain* window = WinMain::instance();
        window->ListDorivori->waitForBalances();
        waitFor([] { return false; }, 100);

        EXPECT_EQ(c.shown(*window, made).toStdString(), "");
        waitFor([] { return false; }, 100);
        EXPECT_TRUE(OpenCompany::instance().companyDamaged()) << "the display's read found the damage";
        // Told once by now (at opening or by this read), and not again as a
        // failure of the display.
        for (const ScriptedUi::Shown& shown : ui.shown)
            EXPECT_EQ(shown.text, QStringLiteral("The company file is damaged.")) << shown.explanation.toStdString();
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

}  // namespace
