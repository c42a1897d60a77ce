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
#include "mainwindow/ui/WinMain.h"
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
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTest>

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
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinNewTransaction*>(w) || qobject_cast<WinNewPerson*>(w))
                w->close();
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
