#include "AppFakes.h"
#include "DamagedCompany.h"

#include "app/ui/App.h"
#include "base/OpenCompany.h"
#include "data/ModPrefs.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinNewPerson.h"
#include "editors/ui/WinAlertRecur.h"
#include "editors/ui/WinNewTransaction.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "mainwindow/ui/OverviewPage.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/ui/WinMain.h"
#include "controls/RowTags.h"
#include "reports/ui/CanvReports.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {

// A company file that goes away or moves while it is open, as a pulled
// disk, a deleted folder or a folder renamed in a file manager leave it:
// the program finds it by what it is, follows it where it can, and never
// loses a save without a word.
class CompanyFileGoneTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        core().LoadAccountTypes();
    }
    void TearDown() override {
        closeTopLevels(
            [](QWidget* w) { return qobject_cast<WinNewTransaction*>(w) || qobject_cast<WinNewPerson*>(w); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WinMain::destroyInstance();
        AppHomeTest::TearDown();
    }

    // A company of three deposits in a folder of its own, opened the
    // program's way with its main window.
    QString openInFolder(const QString& folder) {
        EXPECT_TRUE(QDir(home.path()).mkpath(folder));
        const QString file = QDir(path(folder)).filePath(QStringLiteral("Books.rudo"));
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
        const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
        for (int i = 1; i <= 3; ++i)
            ledger.transaction({.from = sales, .to = bank, .amount = double(i)});
        EXPECT_TRUE(core().OrdersDB->commit());
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        remembered = file;
        EXPECT_TRUE(core().LoadDataBase(file, true, false));
        WinMain::instance()->ListDorivori->waitForBalances();
        waitFor([] { return false; }, 100);
        ui.shown.clear();
        return file;
    }

    // New Transaction from the menu, filled as a user fills it: 123.45 from
    // Sales into Bank.
    static WinNewTransaction* typeTransaction() {
        auto* w = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
        if (!w)
            return nullptr;
        QApplication::setActiveWindow(w);
        w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Bank")));
        w->ListBox1->EditSpot(0, LBSplitEditor::Payee, false);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        w->SPLTEXT->selectAll();
        QTest::keyClicks(w->SPLTEXT, QStringLiteral("123.45"));
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
        QTest::keyClicks(w->SPLCOMB, QStringLiteral("Sales"));
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        return w;
    }

    // OK clicked, and what it brings up run its course.
    static void clickOK(WinNewTransaction* editor) {
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        waitFor([] { return false; }, 100);
    }

    // The amounts of the rows a company file holds, read on a connection of
    // its own.
    static QList<double> amountsIn(const QString& file) {
        db::Database db;
        if (!QFileInfo::exists(file) || !db.open(file, db::Database::Mode::ReadOnly))
            return {};
        QList<double> out;
        for (const db::Row& r : db.query(QStringLiteral("SELECT Amount FROM Transactions ORDER BY Amount")))
            out << r.value(QStringLiteral("Amount")).toDouble();
        return out;
    }

    // A deposit committed the program's way after the opening: the commit
    // folds it into the file and leaves the log empty.
    void depositAfterOpening(double amount) {
        LedgerBuilder ledger;
        const qint64 sales =
            core().db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = 'Sales'")).toLongLong();
        ledger.transaction({.from = sales, .to = bank, .amount = amount});
        ASSERT_TRUE(core().OrdersDB->commit());
        ASSERT_EQ(QFileInfo(core().OrdersDB->path() + QStringLiteral("-wal")).size(), 0) << "folded";
    }

    // The register of the bank shown, as a click on its row shows it; the
    // rows it lists, the blank one included.
    static int showBankRegister(qint64 bank) {
        WinMain* window = WinMain::instance();
        window->ListDorivori->setListIndex(-1);
        const int row = int(AccountListCommands::rowOfAccount(*window->ListDorivori, bank));
        EXPECT_GE(row, 0);
        window->ListDorivori->setListIndex(row);
        LBTransactionViewer& reg = *window->ListTransactions;
        EXPECT_TRUE(waitFor([&] { return reg.mythr && reg.mythr->HasEnded(); }));
        waitFor([] { return false; }, 100);
        return reg.ListCount();
    }

    // The company's files as a kill would leave them at this moment, the
    // company still open: copied by another process (a handle of this one
    // closed on the file would drop the locks its connection holds) into
    // `folder`. The copy of the company file, opened afterwards as the next
    // start would open it.
    QString crashCopy(const QString& file, const QString& folder) {
        EXPECT_TRUE(QDir(home.path()).mkpath(folder));
        const QString copy = QDir(path(folder)).filePath(QFileInfo(file).fileName());
        QStringList sources;
        for (const char* suffix : {"", "-wal", "-shm"})
            if (QFileInfo::exists(file + QLatin1String(suffix)))
                sources << file + QLatin1String(suffix);
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), sources << path(folder)), 0);
        return copy;
    }

    // SQLite's integrity check of a closed copy.
    static QString integrityOf(const QString& file) {
        db::Database db;
        if (!db.open(file, db::Database::Mode::ReadOnly))
            return db.errorMessage();
        try {
            return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
    }

    // The working files SQLite keeps beside a company file, by name.
    static std::string workingFilesBeside(const QString& file) {
        QStringList out;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            if (QFileInfo::exists(file + QLatin1String(suffix)))
                out << QFileInfo(file).fileName() + QLatin1String(suffix);
        return out.join(u' ').toStdString();
    }

    // Every text shown, none of them the internal-error report.
    QString told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown) {
            EXPECT_FALSE(s.text.contains(QLatin1String("has encountered"))) << s.text.toStdString();
            out << s.text;
        }
        return out.join(QStringLiteral(" | "));
    }

    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    // An internal error is reported to the user, as the preferences have it
    // by default.
    const QScopedValueRollback<bool> reported{ModPrefs::ShowErrorWarnings, true};
    qint64 bank = 0;
};

// The folder removed while the company is open, then a transaction saved
// with OK: the user is told that the file is gone and saves the company
// where they choose. That file holds every row saved before and the new
// transaction; the program goes on with it and remembers it.
TEST_F(CompanyFileGoneTest, AFolderRemovedWhileOpenLosesNoSave) {
    const QString file = openInFolder(QStringLiteral("Stick"));
    ASSERT_FALSE(HasFatalFailure());
    const QString saved = path(QStringLiteral("Rescued.rudo"));
    ASSERT_TRUE(QDir(path(QStringLiteral("Stick"))).removeRecursively());
    ASSERT_FALSE(QFileInfo::exists(file));
    ui.answers << "Save As...";
    ui.files << saved;

    QPointer<WinNewTransaction> editor = typeTransaction();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    waitFor([] { return false; }, 100);

    const QString shown = told();
    EXPECT_TRUE(shown.contains(QStringLiteral("The company file \"Books.rudo\" is no longer where it was opened.")))
        << shown.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing made at the old place";
    if (editor && editor->isVisible()) {
        // The file was found gone at the save: nothing of it was saved, the
        // window stays as typed, and OK saves it into the new file.
        EXPECT_TRUE(shown.contains(QStringLiteral("Nothing was saved."))) << shown.toStdString();
        EXPECT_EQ(amountsIn(saved), (QList<double>{1, 2, 3}));
        EXPECT_TRUE(editor->ListBox1->rows().index(0, LBSplitEditor::Amount).data().toString().contains(
            QStringLiteral("123.45")))
            << "as typed";
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        waitFor([] { return false; }, 100);
    }
    EXPECT_FALSE(editor && editor->isVisible()) << "saved and closed";
    EXPECT_EQ(amountsIn(saved), (QList<double>{1, 2, 3, 123.45}));
    EXPECT_EQ(QFileInfo(core().OrdersDB->path()), QFileInfo(saved));
    EXPECT_EQ(QFileInfo(ModPrefs::LastLoadedFilePath), QFileInfo(saved));
    EXPECT_FALSE(OpenCompany::instance().companyFileGone());
}

// Declined, nothing more is written and nothing reported saved: the window
// stays as typed, every save says again that nothing was saved, and the
// offer comes back before the program quits.
TEST_F(CompanyFileGoneTest, AGoneFileNotSavedElsewhereSavesNothingAndSaysSoAgainOnQuitting) {
    const QString file = openInFolder(QStringLiteral("Share"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(path(QStringLiteral("Share"))).removeRecursively());
    ui.answers << "Don't Save" << "Don't Save" << "Don't Save";

    QPointer<WinNewTransaction> editor = typeTransaction();
    ASSERT_TRUE(editor);
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        waitFor([] { return false; }, 100);
        ASSERT_TRUE(editor && editor->isVisible()) << "nothing was saved";
    }
    EXPECT_EQ(told().split(QStringLiteral(" | ")).filter(QStringLiteral("Nothing was saved.")).size(), 2)
        << "told at each OK: " << told().toStdString();
    EXPECT_EQ(core().OrdersDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt(), 3)
        << "nothing of it pending either";
    ui.shown.clear();
    core().requestQuit();
    EXPECT_TRUE(told().contains(QStringLiteral("is no longer where it was opened"))) << told().toStdString();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The folder renamed while open: the register loads its rows from the file
// at its new place with no error, a transaction saved lands there, and the
// preferences name the new place for the next start.
TEST_F(CompanyFileGoneTest, AFolderRenamedWhileOpenIsFollowed) {
    openInFolder(QStringLiteral("Before"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(home.path()).rename(QStringLiteral("Before"), QStringLiteral("After")));
    const QString moved = QDir(path(QStringLiteral("After"))).filePath(QStringLiteral("Books.rudo"));

    WinMain* window = WinMain::instance();
    const int row = int(AccountListCommands::rowOfAccount(*window->ListDorivori, bank));
    ASSERT_GE(row, 0);
    window->ListDorivori->setListIndex(row);
    LBTransactionViewer& reg = *window->ListTransactions;
    EXPECT_TRUE(waitFor([&] { return reg.mythr && reg.mythr->HasEnded(); }));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(reg.ListCount(), 4) << "three rows and the blank one";

    QPointer<WinNewTransaction> editor = typeTransaction();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    waitFor([] { return false; }, 100);

    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_EQ(told(), QString());
    EXPECT_EQ(amountsIn(moved), (QList<double>{1, 2, 3, 123.45}));
    EXPECT_EQ(QFileInfo(ModPrefs::LastLoadedFilePath), QFileInfo(moved));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Before")))) << "nothing made at the old place";
}

// A file moved alone into a folder the user may not change is not followed
// there (SQLite keeps its working files beside the file): the user is told
// so once, not at every save, and what is saved still reaches the file.
// (The superuser may change every folder: nothing to see.)
TEST_F(CompanyFileGoneTest, AFileMovedIntoAFolderThatCannotBeWrittenIsToldOnce) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write in every folder";
    const QString file = openInFolder(QStringLiteral("Writable"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Locked")));
    const QString locked = path(QStringLiteral("Locked"));
    const QString moved = QDir(locked).filePath(QStringLiteral("Books.rudo"));
    ASSERT_TRUE(QFile::rename(file, moved));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto unlock = qScopeGuard([&] {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    for (int save = 0; save < 2; ++save) {
        QPointer<WinNewTransaction> editor = typeTransaction();
        ASSERT_TRUE(editor) << told().toStdString();
        clickOK(editor);
        EXPECT_FALSE(editor && editor->isVisible());
    }
    waitFor([] { return false; }, 100);
    unlock.dismiss();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList unwritable = ui.messages().filter(QStringLiteral("was moved to a folder that cannot be written"));
    EXPECT_EQ(unwritable.size(), 1) << told().toStdString();
    EXPECT_EQ(ui.messages().filter(QStringLiteral("damaged")), QStringList());
    EXPECT_EQ(amountsIn(moved), (QList<double>{1, 2, 3, 123.45, 123.45}));
}

// After the opening told that the file is damaged, each command the damaged
// People page stops still says what became of it, not the bare error, and
// a name that could not be read is never shown as "".
TEST_F(CompanyFileGoneTest, EveryCommandStoppedByADamagedPageSaysWhatWasNotDone) {
    const QString file = path(QStringLiteral("People.rudo"));
    const DamagedCompany made = makeCompany(core(), file);
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, LastRecur, "
                                       "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, ?, 1, 1, 25, ?)"),
                        {made.bank, made.sales, made.customer, QStringLiteral("2025-01-01 00:00:00"),
                         QStringLiteral("Lease")});
    const qint64 recurring = core().db().lastInsertRowId();
    ASSERT_TRUE(core().OrdersDB->commit());
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    zeroRootPage(file, QStringLiteral("People"));
    ASSERT_FALSE(HasFatalFailure());
    ui.shown.clear();
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    WinMain::instance()->ListDorivori->waitForBalances();
    waitFor([] { return false; }, 100);
    ASSERT_EQ(ui.messages(), QStringList{QStringLiteral("The company file is damaged.")});

    struct Case {
        const char* name;
        std::function<void()> run;
        QString notDone;  // what the message says of the command
    };
    const Case cases[] = {
        {"the person editor's new person",
         [&] {
             auto* w = openFromMenu<WinNewPerson>(QStringLiteral("FileNewPerson"));
             ASSERT_NE(w, nullptr);
             QTest::keyClicks(w->clientfirstnamefield, QStringLiteral("Ann"));
             QTest::mouseClick(w->PushButton1, Qt::LeftButton);
             waitFor([] { return false; }, 100);
             EXPECT_TRUE(w->isVisible()) << "not closed as after a save";
             w->close();
         },
         QStringLiteral("What was asked was not done, and nothing of it was saved.")},
        {"the recurring transactions' Create",
         [&] {
             QPointer<WinAlertRecur> sheet = new WinAlertRecur;
             sheet->AddItem(QDateTime(QDate(2025, 2, 1), QTime(0, 0)), recurring);
             sheet->show();
             QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
             waitFor([] { return false; }, 100);
             EXPECT_TRUE(sheet && sheet->isVisible()) << "nothing was entered";
             delete sheet.data();
         },
         QStringLiteral("No transaction was entered.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        c.run();
        ASSERT_EQ(ui.shown.size(), 1) << told().toStdString();
        const QString said = ui.shown[0].text + QLatin1Char('|') + ui.shown[0].explanation;
        EXPECT_TRUE(said.contains(c.notDone)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("\"\""))) << said.toStdString();
    }
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt(), 600);
}

}  // namespace

namespace {

// A file moved, renamed or reached by another name while open, with a row in
// the log since the last fold, found first by a background read (a register
// shown), by a save or by quitting: the company follows it with its log.
// Nothing is called damaged or gone, the register lists every row, every
// save lands at the new place, and the files at the new place, copied as a
// kill would leave them, hold every committed row. The old place keeps no
// log or index of the company.
TEST_F(CompanyFileGoneTest, AFileMovedWhileOpenIsFollowedWithItsLogOnEveryRoad) {
    enum class Finder { Register, Save, Quit };
    struct Road {
        const char* name;
        // Moves the file from `file`; gives its new place and the name whose
        // working files must be gone.
        std::function<std::pair<QString, QString>(const QString& file)> move;
    };
    const auto moveTo = [](const QString& from, const QString& to) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
        EXPECT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    const Road roads[] = {
        {"moved alone into another folder",
         [&](const QString& file) {
             const QString to = QFileInfo(file).absolutePath() + QStringLiteral(" moved/Books.rudo");
             moveTo(file, to);
             EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal"))) << "the log stays behind";
             return std::pair{to, file};
         }},
        {"its folder renamed",
         [&](const QString& file) {
             const QString folder = QFileInfo(file).absolutePath();
             moveTo(folder, folder + QStringLiteral(" renamed"));
             return std::pair{folder + QStringLiteral(" renamed/Books.rudo"), file};
         }},
        {"a hard link left once its name is removed",
         [&](const QString& file) {
             const QString second = QFileInfo(file).absolutePath() + QStringLiteral("/Second.rudo");
             EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
             EXPECT_TRUE(QFile::remove(file));
             return std::pair{second, file};
         }},
        {"moved back after it was followed",
         [&](const QString& file) {
             const QString away = QFileInfo(file).absolutePath() + QStringLiteral(" away/Books.rudo");
             moveTo(file, away);
             EXPECT_EQ(showBankRegister(bank), 5) << "followed there first";
             depositAfterOpening(66.66);
             moveTo(away, file);
             return std::pair{file, away};
         }},
    };
    struct Case {
        int road;
        Finder finder;
    };
    const Case cases[] = {{0, Finder::Register}, {0, Finder::Save}, {0, Finder::Quit}, {1, Finder::Save},
                          {2, Finder::Register}, {2, Finder::Save}, {3, Finder::Register}, {3, Finder::Save}};
    int n = 0;
    for (const Case& c : cases) {
        const Road& road = roads[c.road];
        SCOPED_TRACE(std::string(road.name) + (c.finder == Finder::Register ? ", found by a register"
                                               : c.finder == Finder::Save   ? ", found by a save"
                                                                            : ", found by quitting"));
        const QString file = openInFolder(QStringLiteral("Shop %1").arg(++n));
        ASSERT_FALSE(HasFatalFailure());
        depositAfterOpening(55.55);
        ASSERT_FALSE(HasFatalFailure());
        const auto [moved, old] = road.move(file);
        QList<double> expected{1, 2, 3, 55.55};
        if (c.road == 3)
            expected << 66.66;
        ui.shown.clear();
        quits = 0;

        switch (c.finder) {
        case Finder::Register:
            EXPECT_EQ(showBankRegister(bank), expected.size() + 1) << "every row and the blank one";
            [[fallthrough]];
        case Finder::Save: {
            QPointer<WinNewTransaction> editor = typeTransaction();
            ASSERT_TRUE(editor);
            clickOK(editor);
            EXPECT_FALSE(editor && editor->isVisible()) << "saved";
            expected << 123.45;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(showBankRegister(bank), expected.size() + 1) << "every row and the blank one";
            break;
        }
        case Finder::Quit:
            core().requestQuit();
            EXPECT_EQ(quits, 1) << "nothing to ask";
            break;
        }
        EXPECT_EQ(told().toStdString(), "") << "no damage, no error, no file gone";
        EXPECT_EQ(QFileInfo(core().OrdersDB->path()), QFileInfo(moved));
        EXPECT_EQ(QFileInfo(ModPrefs::LastLoadedFilePath), QFileInfo(moved));
        const QString copy = crashCopy(moved, QStringLiteral("Crash %1").arg(n));
        EXPECT_EQ(amountsIn(copy), expected) << "every committed row at the new place";
        EXPECT_EQ(integrityOf(copy), QStringLiteral("ok"));
        EXPECT_EQ(workingFilesBeside(old), "") << "no log left by the old name";

        closeTopLevels([](QWidget* w) { return qobject_cast<WinNewTransaction*>(w); });
        RunState::instance().quitRequested = false;
        OpenCompany::instance().CloseCompanyFile();
        EXPECT_EQ(workingFilesBeside(moved), "") << "closed whole";
        EXPECT_EQ(amountsIn(moved), expected);
    }
}

// The program left idle after a save, then the file's name changed by hand
// (a shell, a file manager) with no call into the program, then a kill:
// the company's files as the kill leaves them hold every saved row wherever
// the file went, and nothing of the open company waits under a name that
// another file can take.
TEST_F(CompanyFileGoneTest, AtRestTheFileAloneHoldsEverySaveWhateverBecomesOfItsName) {
    struct Case {
        const char* name;
        // The step done once the program is idle: the name to copy after the
        // kill, and the rows that copy must hold (beside the three the
        // company was made with and the saves).
        std::function<std::pair<QString, QList<double>>(const QString& file, const QString& other)> step;
        // Another row saved through the program after the step.
        bool savedAfter;
    };
    const auto rename = [](const QString& from, const QString& to) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
        EXPECT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    const Case cases[] = {
        {"another company moved onto the name",
         [&](const QString& file, const QString& other) {
             rename(other, file);
             return std::pair{file, QList<double>{7}};
         },
         false},
        {"the file alone moved to another folder",
         [&](const QString& file, const QString&) {
             const QString to = QFileInfo(file).absolutePath() + QStringLiteral(" elsewhere/Books.rudo");
             rename(file, to);
             return std::pair{to, QList<double>{1, 2, 3, 123.45}};
         },
         false},
        {"moved into a sub-folder and a link put at the old name, saved through the link",
         [&](const QString& file, const QString&) {
             const QString to = QFileInfo(file).absolutePath() + QStringLiteral("/real/Books.rudo");
             rename(file, to);
             EXPECT_EQ(::symlink("real/Books.rudo", QFile::encodeName(file).constData()), 0);
             return std::pair{to, QList<double>{1, 2, 3, 123.45, 123.45}};
         },
         true},
        {"the same, the copy made by the link's name",
         [&](const QString& file, const QString&) {
             const QString to = QFileInfo(file).absolutePath() + QStringLiteral("/real/Books.rudo");
             rename(file, to);
             EXPECT_EQ(::symlink("real/Books.rudo", QFile::encodeName(file).constData()), 0);
             return std::pair{file, QList<double>{1, 2, 3, 123.45, 123.45}};
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString other = path(QStringLiteral("Other %1.rudo").arg(n));
        ASSERT_TRUE(core().LoadDataBase(other, false, false));
        {
            LedgerBuilder ledger;
            const qint64 till = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Till")});
            const qint64 fees = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Fees")});
            ledger.transaction({.from = fees, .to = till, .amount = 7});
            ASSERT_TRUE(core().OrdersDB->commit());
        }
        OpenCompany::instance().CloseCompanyFile();
        const QString file = openInFolder(QStringLiteral("Idle %1").arg(n));
        ASSERT_FALSE(HasFatalFailure());
        QPointer<WinNewTransaction> editor = typeTransaction();
        ASSERT_TRUE(editor);
        clickOK(editor);
        if (editor)
            editor->close();
        waitFor([] { return false; }, 200);

        const auto [kept, expected] = c.step(file, other);
        if (c.savedAfter) {
            editor = typeTransaction();
            ASSERT_TRUE(editor);
            clickOK(editor);
            if (editor)
                editor->close();
            waitFor([] { return false; }, 200);
        }
        const QString copy = crashCopy(kept, QStringLiteral("Crash %1").arg(n));
        EXPECT_EQ(integrityOf(copy), QStringLiteral("ok"));
        EXPECT_EQ(amountsIn(copy), expected);
        EXPECT_EQ(told().toStdString(), "") << "nothing damaged, nothing gone";

        OpenCompany::instance().CloseCompanyFile();
        ui.shown.clear();
    }
}

// The company's folder removed, then a way out of the company taken with
// nothing saved in between: each asks first, once, and Save As keeps every
// row, readable by whom the company file was.
TEST_F(CompanyFileGoneTest, EveryWayOutOfACompanyWhoseFileWentAsksFirst) {
    struct Case {
        const char* name;
        std::function<void(const QString& other)> leave;
        bool quits;
    };
    const Case cases[] = {
        {"Quit", [this](const QString&) { core().requestQuit(); }, true},
        {"File > Open of another company",
         [this](const QString& other) {
             ui.files.prepend(other);
             App::instance()->menus().refresh(true);
             App::instance()->menus().action(QStringLiteral("FileOpen"))->trigger();
         },
         false},
        {"another company handed over by a later start",
         [this](const QString& other) { core().Event_OpenDocument(other); }, false},
        // Last: the main window stays hidden after it.
        {"the main window closed last", [this](const QString&) { core().closeMainWindow(WinMain::instance()); },
         true},
    };
    // Shown as the program shows it: a main window left hidden behind
    // nothing would quit as the last window closed.
    services().ShowMainWindow = [] { WinMain::instance()->show(); };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString other = path(QStringLiteral("Other %1.rudo").arg(n));
        ASSERT_TRUE(core().LoadDataBase(other, false, false));
        OpenCompany::instance().CloseCompanyFile();
        const QString folder = QStringLiteral("Stick %1").arg(n);
        const QString file = openInFolder(folder);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        depositAfterOpening(55.55);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QDir(path(folder)).removeRecursively());
        const QString rescued = path(QStringLiteral("Rescued %1.rudo").arg(n));
        ui.answers << "Save As...";
        ui.files << rescued;
        quits = 0;

        // Under the question, the event loop runs as a dialog's own does.
        ui.modalLoops = true;
        c.leave(other);
        waitFor([] { return false; }, 100);
        ui.modalLoops = false;

        EXPECT_EQ(std::count_if(ui.shown.cbegin(), ui.shown.cend(),
                                [](const ScriptedUi::Shown& s) { return s.kind == QLatin1String("ask"); }),
                  1)
            << "one question at a time: " << told().toStdString();
        const auto asked = std::find_if(ui.shown.cbegin(), ui.shown.cend(),
                                        [](const ScriptedUi::Shown& s) { return s.kind == QLatin1String("ask"); });
        ASSERT_NE(asked, ui.shown.cend()) << told().toStdString();
        EXPECT_EQ(asked->text, QStringLiteral("The company file \"Books.rudo\" is no longer where it was opened."));
        EXPECT_EQ(asked->buttons, (QStringList{"Save As...", "Don't Save", "Cancel"}));
        EXPECT_EQ(amountsIn(rescued), (QList<double>{1, 2, 3, 55.55})) << "every row kept";
        EXPECT_EQ(int(QFileInfo(rescued).permissions()) & 0x7777, 0x6644) << "as the file was";
        EXPECT_TRUE(ui.messages().contains(QStringLiteral("The company was saved as \"Rescued %1.rudo\".").arg(n)))
            << told().toStdString();
        EXPECT_EQ(quits, c.quits ? 1 : 0) << told().toStdString();
        if (!c.quits) {
            EXPECT_EQ(QFileInfo(core().OrdersDB->path()), QFileInfo(other)) << "then the other company opens";
        }
        RunState::instance().quitRequested = false;
        OpenCompany::instance().CloseCompanyFile();
        ui.shown.clear();
    }
}

// The file moved to another disk, as a file manager does it there (a copy of
// the file alone, then the original deleted), and the copy then handed over
// by a later start: the program asks before it leaves the company, and Save
// As onto the copy, which lacks what the log held, leaves every row there.
TEST_F(CompanyFileGoneTest, AFileMovedToAnotherDiskAndHandedOverAsksAndSavesEveryRowThere) {
    const QString file = openInFolder(QStringLiteral("Laptop"));
    ASSERT_FALSE(HasFatalFailure());
    depositAfterOpening(55.55);
    ASSERT_FALSE(HasFatalFailure());
    const QString copy = crashCopy(file, QStringLiteral("Stick"));
    ASSERT_TRUE(QFile::remove(copy + QStringLiteral("-wal")) && QFile::remove(copy + QStringLiteral("-shm")));
    ASSERT_TRUE(QDir(path(QStringLiteral("Laptop"))).removeRecursively());
    ui.answers << "Save As...";
    ui.files << copy;

    core().Event_OpenDocument(copy);
    waitFor([] { return false; }, 100);

    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown[0].kind, QStringLiteral("ask")) << told().toStdString();
    ASSERT_TRUE(core().hasOpenCompany());
    EXPECT_EQ(QFileInfo(core().OrdersDB->path()), QFileInfo(copy));
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt(), 4);
    OpenCompany::instance().CloseCompanyFile();
    EXPECT_EQ(amountsIn(copy), (QList<double>{1, 2, 3, 55.55}));
}

// Cancel keeps the company open as it was: no quit, nothing closed.
TEST_F(CompanyFileGoneTest, CancelOnTheWayOutOfACompanyWhoseFileWentKeepsIt) {
    openInFolder(QStringLiteral("Card"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(path(QStringLiteral("Card"))).removeRecursively());
    ui.answers << "Cancel";
    core().requestQuit();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(core().quitRequested());
    ASSERT_TRUE(core().hasOpenCompany());
    EXPECT_TRUE(OpenCompany::instance().companyFileGone());
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt(), 3);
}

// Another company's file moved onto the open company's name, then a save:
// while the question is up, the files under that name, copied as a kill
// would leave them, open as the other company whole, with its own rows
// only. Opening that name then opens the other company once the first is
// settled, and leaves none of the first's working files.
TEST_F(CompanyFileGoneTest, AnotherCompanyMovedOntoTheNameIsNeverGivenTheOpenCompanysLog) {
    const QString other = path(QStringLiteral("Other.rudo"));
    ASSERT_TRUE(core().LoadDataBase(other, false, false));
    {
        LedgerBuilder ledger;
        const qint64 a = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Till")});
        const qint64 b = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Fees")});
        ledger.transaction({.from = b, .to = a, .amount = 7});
        ASSERT_TRUE(core().OrdersDB->commit());
    }
    OpenCompany::instance().CloseCompanyFile();
    const QString file = openInFolder(QStringLiteral("Shared"));
    ASSERT_FALSE(HasFatalFailure());
    depositAfterOpening(55.55);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);

    QString copy;
    QTimer whileAsked;
    QObject::connect(&whileAsked, &QTimer::timeout, [&] {
        if (copy.isEmpty() && !ui.shown.isEmpty() && ui.shown.last().kind == QLatin1String("ask"))
            copy = crashCopy(file, QStringLiteral("Crash"));
    });
    whileAsked.start(0);
    ui.modalLoops = true;
    ui.answers << "Don't Save";
    QPointer<WinNewTransaction> editor = typeTransaction();
    ASSERT_TRUE(editor);
    clickOK(editor);
    whileAsked.stop();
    ui.modalLoops = false;

    ASSERT_FALSE(copy.isEmpty()) << "copied while the question was up: " << told().toStdString();
    EXPECT_EQ(integrityOf(copy), QStringLiteral("ok"));
    EXPECT_EQ(amountsIn(copy), QList<double>{7}) << "the other company's own rows only";

    // File > Open of the name, which now leads to the other company.
    editor->close();
    ui.shown.clear();
    ui.answers << "Don't Save";
    ui.files << file;
    App::instance()->menus().refresh(true);
    App::instance()->menus().action(QStringLiteral("FileOpen"))->trigger();
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(std::any_of(ui.shown.cbegin(), ui.shown.cend(),
                            [](const ScriptedUi::Shown& s) { return s.kind == QLatin1String("ask"); }))
        << "asked first: " << told().toStdString();
    ASSERT_TRUE(core().hasOpenCompany());
    EXPECT_FALSE(OpenCompany::instance().companyFileGone());
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT SUM(Amount) FROM Transactions")).toDouble(), 7);
    OpenCompany::instance().CloseCompanyFile();
    EXPECT_EQ(workingFilesBeside(file), "");
    EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));
    EXPECT_EQ(amountsIn(file), QList<double>{7});
}

// The company file alone deleted, its log left beside its name: Save As to
// that very name is allowed, as nothing is there, and the company goes on
// there with every row.
TEST_F(CompanyFileGoneTest, SaveAsToTheNameOfAFileDeletedAloneKeepsEveryRowThere) {
    const QString file = openInFolder(QStringLiteral("Desk"));
    ASSERT_FALSE(HasFatalFailure());
    depositAfterOpening(55.55);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QFile::remove(file));
    ui.answers << "Save As...";
    ui.files << file;
    QPointer<WinNewTransaction> editor = typeTransaction();
    ASSERT_TRUE(editor);
    clickOK(editor);
    EXPECT_FALSE(told().contains(QStringLiteral("can't be replaced"))) << told().toStdString();
    EXPECT_FALSE(OpenCompany::instance().companyFileGone());
    EXPECT_EQ(QFileInfo(core().OrdersDB->path()), QFileInfo(file));
    clickOK(editor);
    EXPECT_EQ(amountsIn(file), (QList<double>{1, 2, 3, 55.55, 123.45}));
    OpenCompany::instance().CloseCompanyFile();
    EXPECT_EQ(workingFilesBeside(file), "");
}

// While the file is gone, every display that reads it says it could not
// read rather than showing an empty answer or waiting for ever: the search
// says so where it would say "No Results", a register ends its load, a report shows that it
// could not be read, and so does the overview.
TEST_F(CompanyFileGoneTest, DisplaysOfACompanyWhoseFileWentSayTheyCouldNotRead) {
    openInFolder(QStringLiteral("Gone"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(path(QStringLiteral("Gone"))).removeRecursively());
    ui.answers << "Don't Save";
    WinMain& window = *WinMain::instance();

    QTest::keyClicks(window.EDSearchField, QStringLiteral("Deposit"));
    SearchAndPeoplePages* pages = SearchAndPeoplePages::of(window);
    EXPECT_TRUE(waitFor([&] {
        return pages->MySearchThread && !pages->MySearchThread->runningnow && !pages->MySearchThread->isRunning() &&
               pages->MySearchTimer && !pages->MySearchTimer->isActive();
    }));
    EXPECT_TRUE(window.STNoResults->isVisibleTo(window.STNoResults->parentWidget()));
    EXPECT_EQ(window.STNoResults->text(), QStringLiteral("The company file could not be read."))
        << "no claim of nothing found";

    EXPECT_EQ(showBankRegister(bank), 0) << "no part of a register, and no load without end";
    const CANVtotalsbar& totals = *window.CanvTotals;
    EXPECT_TRUE(waitFor([&] { return totals.MyAccountFor == bank && !totals.IsLoading; }))
        << "no loading without end";
    EXPECT_TRUE(totals.couldNotBeRead) << "no blank totals";

    CanvReports canvas;
    canvas.reporttype = ReportTypes::BalanceSheet;
    QSignalSpy ended(&canvas, &CanvReports::loadingEnded);
    canvas.redraw();
    EXPECT_TRUE(waitFor([&] { return !ended.isEmpty(); })) << "no loading without end";
    EXPECT_TRUE(canvas.couldNotBeRead);

    LBmainwinCanv& list = *window.ListDorivori;
    for (int row = 0; row < list.ListCount(); ++row)
        if (RowTags::asText(list.RowTag(row)) == QLatin1String("OVERVIEW"))
            list.setListIndex(row);
    OverviewPage* overview = OverviewPage::of(window);
    EXPECT_TRUE(waitFor([&] {
        return overview && overview->MyOverviewThread && !overview->MyOverviewThread->runningnow &&
               overview->MyOverviewTimer && !overview->MyOverviewTimer->isActive();
    })) << "no loading without end";
    EXPECT_TRUE(window.CanvOverview->data.CouldNotBeRead);

    waitFor([] { return false; }, 100);
    EXPECT_EQ(ui.messages().filter(QStringLiteral("damaged")), QStringList());
    EXPECT_TRUE(told().contains(QStringLiteral("is no longer where it was opened"))) << told().toStdString();
}

}  // namespace
