#include "AppFakes.h"
#include "CompanyFileLocks.h"
#include "DamagedCompany.h"

#include "app/ui/App.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/LocalizedControls.h"
#include "app/Backups.h"
#include "app/FileTypes.h"
#include "app/ui/QtUiService.h"
#include "base/AppInfo.h"
#include "base/BackgroundJob.h"
#include "base/OpenCompany.h"
#include "controls/RowTags.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/ModPrefs.h"
#include "editors/PersonTransactions.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewTransaction.h"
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
#include "reports/ThrLoadChart.h"
#include "reports/ui/CanvCharts.h"
#include "reports/ui/CanvReports.h"
#include "reports/ui/WinCharts.h"
#include "reports/ui/WinReport.h"
#include "support/CompanyFileChecks.h"
#include "support/LedgerBuilder.h"
#include "support/PdfText.h"
#include "support/Pins.h"
#include "support/RecordingPaintDevice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QPdfWriter>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>
#include <QPushButton>

#include <sqlite3.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A company file opened the way the program opens one, in a folder of its
// own, with the main window's ends recorded instead of made.
class CompanyFileSafetyTest : public AppHomeTest {
protected:
    // Chooses the overview in the main window's list and waits for its figures.
    static bool showOverview(WinMain& window);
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
        // The user is told that the backups stopped, once: the next timed
        // backup that falls due is skipped without a word.
        ModPrefs::CheckDoBackup();
        Backups::waitForBackgroundWork();
        EXPECT_EQ(QDir(backups).entryList(QDir::Files), QStringList());
        EXPECT_EQ(ui.messages().count(QStringLiteral("Timed backups are stopped.")), 1);
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

// Chooses the overview in the main window's list, as a click on its row
// does, and waits for its figures to be gathered and handed over.
bool CompanyFileSafetyTest::showOverview(WinMain& window) {
    LBmainwinCanv& list = *window.ListDorivori;
    for (int row = 0; row < list.ListCount(); ++row)
        if (RowTags::asText(list.RowTag(row)) == QLatin1String("OVERVIEW"))
            list.setListIndex(row);
    OverviewPage* page = OverviewPage::of(window);
    return waitFor([&] {
        return page && page->MyOverviewThread && !page->MyOverviewThread->runningnow &&
               !page->MyOverviewThread->isRunning() && page->MyOverviewTimer && !page->MyOverviewTimer->isActive();
    });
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
             EXPECT_TRUE(showOverview(window));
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
             // Saying that the file could not be read shows nothing of it.
             if (window.STNoResults->isVisibleTo(window.STNoResults->parentWidget()) &&
                 window.STNoResults->text() != QStringLiteral("The company file could not be read."))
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
             const auto rows = PersonTransactions::load(made.customer, AppInfo::TransactionFieldsWithoutImage);
             return rows ? QStringLiteral("%1 rows").arg(rows->size()) : QString();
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

// What a widget draws, text by text, in order.
QStringList textsDrawnBy(QWidget& widget) {
    RecordingPaintDevice device;
    widget.render(&device);
    QStringList texts;
    for (const Painted::Text& text : device.painted.texts)
        texts << text.text;
    return texts;
}

const QString kDamaged = QStringLiteral("The company file is damaged.");

// The overview, a register, a chart and a report of a company with one
// damaged page, opened the program's way, draw nothing of what they could not
// read whole: no count or totals of empty figures, no row with its payee
// missing, no "no data", no "Loading" without end and no empty report; they
// say they could not be read, and so does the report's printout. Nothing but
// the one message that the file is damaged is told.
TEST_F(CompanyFileSafetyTest, TheOverviewARegisterAChartAndAReportOfADamagedCompanySayTheyCouldNotBeRead) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    const QScopedValueRollback reported(ModPrefs::ShowErrorWarnings, true);
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        std::function<QStringList(WinMain&, const DamagedCompany&)> shown;
        QStringList expected;
    };
    // The count of the overview and the income chart read the rows through
    // the index of their From side.
    const auto fromSide = [](const QString& file) { zeroLeafPage(file, QStringLiteral("TransactionsAccountFromDate")); };
    const Case cases[] = {
        {"the overview", fromSide,
         [](WinMain& window, const DamagedCompany&) {
             EXPECT_TRUE(showOverview(window));
             return textsDrawnBy(*window.CanvOverview);
         },
         {QStringLiteral("Company Overview"), QStringLiteral("The figures could not be read from the company file.")}},
        {"a register whose payees are on the damaged page",
         [](const QString& file) { zeroRootPage(file, QStringLiteral("People")); },
         [](WinMain& window, const DamagedCompany& made) {
             LBmainwinCanv& list = *window.ListDorivori;
             list.setListIndex(int(AccountListCommands::rowOfAccount(list, made.bank)));
             LBTransactionViewer& reg = *window.ListTransactions;
             EXPECT_TRUE(waitFor([&] { return reg.mythr && reg.mythr->HasEnded(); }));
             QStringList payees;
             for (int row = 0; row < reg.ListCount(); ++row)
                 payees << reg.Cell(row, 3);
             return payees;
         },
         {}},
        {"a chart", fromSide,
         [this](WinMain&, const DamagedCompany&) {
             WinCharts* charts = WinCharts::instance();
             charts->Timer1->stop();
             charts->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(charts, kWorkDeadlineMs));
             QTest::mouseClick(charts->PushButton1, Qt::LeftButton);
             CanvCharts& canvas = *charts->Canvas1;
             EXPECT_TRUE(waitFor([&] { return canvas.HasLoaded && !canvas.myprocthread->runningnow; }));
             const QStringList texts = textsDrawnBy(canvas);
             delete WinCharts::shared();
             return texts;
         },
         {QStringLiteral("The chart could not be read from the company file.")}},
        // The income side of every row is read through the same index.
        {"a report and its printout", fromSide,
         [this](WinMain&, const DamagedCompany&) {
             auto* report = openFromMenu<WinReport>(QStringLiteral("ReportsProfitsLossStandard"));
             EXPECT_NE(report, nullptr);
             if (!report)
                 return QStringList();
             // Its first drawing waits a while for the window to settle; not here.
             report->Timer1->start(0);
             CanvReports& canvas = *report->Canvas1;
             EXPECT_TRUE(waitFor([&] { return canvas.MyTimer && !canvas.MyTimer->isActive(); }));
             QStringList texts = textsDrawnBy(canvas);

             const QString printed = path(QStringLiteral("Printed.pdf"));
             QPdfWriter writer(printed);
             ui.printer = &writer;
             report->runMenuCommand(QStringLiteral("FilePrint"));
             ui.printer = nullptr;
             for (const QString& page : pdfPages(printed))
                 texts << QStringLiteral("printed: ") + page.simplified();
             delete report;
             return texts;
         },
         {QStringLiteral("The report could not be read from the company file."),
          QStringLiteral("printed: The report could not be read from the company file.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".rudo"));
        const DamagedCompany made = makeCompany(core(), file);
        c.damage(file);
        ASSERT_FALSE(HasFatalFailure());
        ui.shown.clear();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain* window = WinMain::instance();
        window->ListDorivori->waitForBalances();
        waitFor([] { return false; }, 100);

        EXPECT_EQ(c.shown(*window, made).join(u'|').toStdString(), c.expected.join(u'|').toStdString());
        waitFor([] { return false; }, 100);
        EXPECT_EQ(ui.messages().join(u'|').toStdString(), kDamaged.toStdString());
        // The printout's progress window aside.
        EXPECT_EQ(std::count_if(ui.shown.cbegin(), ui.shown.cend(),
                                [](const ScriptedUi::Shown& shown) { return shown.kind != QLatin1String("progress"); }),
                  1)
            << "no internal error after the damage";
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

// After the message that the file is damaged, a picker that could not read
// its list stays empty: New Transaction and a click in its payee cell raise
// no internal error.
TEST_F(CompanyFileSafetyTest, NewTransactionAndAClickInItsPayeeCellRaiseNoInternalErrorAfterTheDamage) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    // Everything shown is to be the damage told: the opening's reads aside
    // show no waiting window, even on a machine busy enough to make them
    // outlast the moment.
    const PinnedMoment moment(PinnedMoment::Never);
    // An internal error is reported to the user, as the preferences have it
    // by default.
    const QScopedValueRollback reported(ModPrefs::ShowErrorWarnings, true);
    const QString file = path(QStringLiteral("People.rudo"));
    makeCompany(core(), file);
    zeroRootPage(file, QStringLiteral("People"));
    ASSERT_FALSE(HasFatalFailure());
    ui.shown.clear();
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    WinMain::instance()->ListDorivori->waitForBalances();

    auto* editor = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
    ASSERT_NE(editor, nullptr);
    LBSplitEditor& parts = *editor->ListBox1;
    QTest::mouseClick(parts.viewport(), Qt::LeftButton, {},
                      parts.visualRect(parts.rows().index(0, LBSplitEditor::Payee)).center());
    waitFor([] { return false; }, 100);

    EXPECT_EQ(ui.messages().join(u'|').toStdString(), kDamaged.toStdString());
    for (const ScriptedUi::Shown& shown : ui.shown)
        EXPECT_EQ(shown.text.toStdString(), kDamaged.toStdString()) << shown.explanation.toStdString();
    editor->close();
    WinMain::destroyInstance();
}

// A worker's report of a damaged read, still queued when the file is closed
// and opened again, belongs to the earlier opening: it never marks the later
// one damaged or is told there, and the worker's result is not delivered to
// it either.
TEST_F(CompanyFileSafetyTest, AReportOfAnEarlierOpeningNeverMarksALaterOne) {
    const QString file = path(QStringLiteral("Again.rudo"));
    makeDamagedCompany(core(), file, QStringLiteral("Transactions"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    ASSERT_FALSE(OpenCompany::instance().companyDamaged()) << "the opening reads no row of the damaged page";
    int delivered = 0;
    BackgroundJob::Job<bool> job([&](bool&&) { ++delivered; });
    job.start([](BackgroundJob::Context& ctx) {
        try {
            auto sum = ctx.db().prepare(QStringLiteral("SELECT SUM(Amount) FROM Transactions"));
            sum.step();
        } catch (const db::DatabaseError&) {
        }
        return true;
    });
    // The run has ended; its report and its result wait in the queue.
    job.waitForAll();
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    ui.shown.clear();
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    waitFor([] { return false; }, 100);

    EXPECT_FALSE(OpenCompany::instance().companyDamaged());
    EXPECT_EQ(ui.messages().join(u'|').toStdString(), "");
    EXPECT_EQ(delivered, 0);
}

// A read of the chart choices that fails keeps no part of the list, and the
// chart says that it could not be read rather than "Loading" without end.
// The failure is told as what it is: only the file's own damage is said to
// be damage and stops the timed backups; a full disk, memory running out, no
// temporary folder or a lock held elsewhere is told so, and the backups go
// on.
TEST_F(CompanyFileSafetyTest, AFailedReadIsToldAsWhatItIsAndTheChartChoicesKeepNoPart) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    const QString file = path(QStringLiteral("Choices.rudo"));
    makeCompany(core(), file);
    const QString backups = path(QStringLiteral("Backups"));
    struct Case {
        const char* name;
        int code;
        QString told;
        QString cause;
        bool damage;
    };
    const QString unread = QStringLiteral("The company file could not be read.");
    const Case cases[] = {
        {"the file's damage", SQLITE_CORRUPT, kDamaged, QStringLiteral("Open a backup copy"), true},
        {"a -shm that cannot grow on a full disk", SQLITE_IOERR_SHMSIZE, unread,
         QStringLiteral("The disk that holds the company file is full."), false},
        {"memory running out", SQLITE_NOMEM, unread, QStringLiteral("There was not enough memory."), false},
        {"no temporary folder", SQLITE_IOERR_GETTEMPPATH, unread,
         QStringLiteral("There is no folder for temporary files"), false},
        {"a lock held elsewhere", SQLITE_BUSY, unread, QStringLiteral("Another program is using the company file."),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain::instance()->ListDorivori->waitForBalances();
        ui.shown.clear();
        // The expense accounts' query, after the income accounts were read,
        // at every refill.
        core().OrdersDB->plantFailure(
            db::Database::PlantedFailure{.sqlContains = QStringLiteral("Type = '4'"), .code = c.code, .lasting = true});
        WinCharts* charts = WinCharts::instance();
        charts->Timer1->stop();
        charts->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(charts, kWorkDeadlineMs));
        waitFor([] { return false; }, 100);

        EXPECT_EQ(charts->PopupMenu1->count(), 0) << "no part of the choices";
        EXPECT_EQ(textsDrawnBy(*charts->Canvas1).join(u'|').toStdString(),
                  "The chart could not be read from the company file.");
        EXPECT_EQ(ui.messages().join(u'|').toStdString(), c.told.toStdString());
        if (!ui.shown.isEmpty()) {
            EXPECT_TRUE(ui.shown[0].explanation.contains(c.cause)) << ui.shown[0].explanation.toStdString();
        }
        EXPECT_EQ(OpenCompany::instance().companyDamaged(), c.damage);

        // A timed backup that falls due now is made unless the file is damaged.
        QDir(backups).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(backups));
        const QScopedValueRollback interval(ModPrefs::BackupInterval, qint64(1));
        const QScopedValueRollback folder(ModPrefs::BackupFolderLocation, backups);
        const QScopedValueRollback last(ModPrefs::BackupLastBackupDate, QString());
        ModPrefs::CheckDoBackup();
        Backups::waitForBackgroundWork();
        waitFor([] { return false; }, 100);
        EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), c.damage ? 0 : 1);

        core().OrdersDB->plantFailure(std::nullopt);
        delete WinCharts::shared();
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

// Opens one file the way SQLite opens a file it may not write (no
// permission, an immutable file, a read-only disk): for reading only,
// whatever the caller asked. Installed as SQLite's default file layer while
// it lives.
class ReadOnlyFileVfs {
public:
    explicit ReadOnlyFileVfs(const QString& file) : file_(QFileInfo(file).canonicalFilePath()) {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "tallymoor-test-read-only";
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~ReadOnlyFileVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    ReadOnlyFileVfs(const ReadOnlyFileVfs&) = delete;
    ReadOnlyFileVfs& operator=(const ReadOnlyFileVfs&) = delete;

private:
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<ReadOnlyFileVfs*>(vfs->pAppData);
        if (name && (flags & SQLITE_OPEN_MAIN_DB) &&
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() == self->file_)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        return self->real_->xOpen(self->real_, name, file, flags, outFlags);
    }
    QString file_;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

// A company file that can only be read is told so once, when it opens, and
// nothing then tries to write it: choosing accounts, whose balances and
// totals are worked out afresh, stores nothing and tells nothing more.
TEST_F(CompanyFileSafetyTest, AReadOnlyCompanyFileIsToldOnceAndNothingTriesToWriteIt) {
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    // The first thing shown is to be the telling: no waiting window of the
    // opening's reads aside comes first on a slow machine.
    const PinnedMoment moment(PinnedMoment::Never);
    const QString file = path(QStringLiteral("Read-only.rudo"));
    const DamagedCompany made = makeCompany(core(), file);
    // Stored balances that are not the ones worked out: a store would follow.
    {
        db::Database writer;
        ASSERT_TRUE(writer.open(file));
        writer.execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 0, TotalsFields = NULL"));
        ASSERT_TRUE(writer.commit());
        writer.close();
    }
    const auto bytes = [&] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const ReadOnlyFileVfs readOnly(file);
    ui.shown.clear();
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    ASSERT_TRUE(OpenCompany::instance().companyReadOnly());
    WinMain* window = WinMain::instance();
    LBmainwinCanv& list = *window->ListDorivori;
    list.waitForBalances();
    for (const qint64 account : {made.bank, made.sales, made.bank}) {
        list.setListIndex(int(AccountListCommands::rowOfAccount(list, account)));
        LBTransactionViewer& reg = *window->ListTransactions;
        EXPECT_TRUE(waitFor([&] { return reg.mythr && reg.mythr->HasEnded(); }));
        list.waitForBalances();
        waitFor([] { return false; }, 100);
    }

    EXPECT_EQ(ui.messages().join(u'|').toStdString(), "The company file is read-only.");
    if (!ui.shown.isEmpty()) {
        EXPECT_TRUE(ui.shown[0].explanation.contains(QStringLiteral("cannot save anything in it")));
    }
    WinMain::destroyInstance();
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    EXPECT_EQ(bytes(), before) << "the file was not written";
}

}  // namespace
