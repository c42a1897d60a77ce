#include "AppFakes.h"
#include "DamagedCompany.h"

#include "app/ui/App.h"
#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "data/BalancesPending.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewPerson.h"
#include "editors/ui/WinNewTransaction.h"
#include "import/ui/WinExportAccountToText.h"
#include "mainwindow/ui/WinMain.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ui/ScriptedPrintDialogs.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>

#include <sqlite3.h>

namespace {

const QString kDamaged = QStringLiteral("The company file is damaged.");

// A company file whose read failed, opened the program's way: what could not
// be read is no answer. No command takes it for absent, empty, a default or
// version 0 and acts on it; each stops, writes nothing and says why.
class UnreadIsNoAnswerTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        services().ShowMainWindow = [] {};
        // As the start-up loads them: which accounts pair with which.
        core().LoadAccountTypes();
    }
    // The program's own opening, with its main window, settled.
    void open(const QString& file) {
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        WinMain::instance()->ListDorivori->waitForBalances();
        waitFor([] { return false; }, 100);
    }
    void close() {
        WinMain::destroyInstance();
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
    // The messages shown, none of them the internal-error report.
    QStringList told() const {
        QStringList texts;
        for (const ScriptedUi::Shown& shown : ui.shown) {
            EXPECT_FALSE(shown.text.contains(QLatin1String("has encountered"))) << shown.text.toStdString();
            if (shown.kind == QLatin1String("message"))
                texts << shown.text;
        }
        return texts;
    }
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    // An internal error is reported to the user, as the preferences have it
    // by default.
    const QScopedValueRollback<bool> reported{ModPrefs::ShowErrorWarnings, true};
};

// File > Export > Account to Text File: a company whose payees or whose rows
// could not be read is not exported as a file with blank payees or missing
// rows, nor does it end in the internal-error report. No file is left, one
// already there stays as it was, the window stays open, and the user is told
// once that the company file could not be read.
TEST_F(UnreadIsNoAnswerTest, AnExportWritesNothingItCouldNotReadWholeAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        bool fileThere;  // an earlier export under the chosen name
    };
    const Case cases[] = {
        {"the payees' page", [](const QString& file) { zeroRootPage(file, QStringLiteral("People")); }, false},
        {"a page of the rows", [](const QString& file) { zeroLeafPage(file, QStringLiteral("Transactions")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".rudo"));
        const DamagedCompany made = makeCompany(core(), file);
        c.damage(file);
        ASSERT_FALSE(HasFatalFailure());
        open(file);
        ASSERT_FALSE(HasFatalFailure());
        const QString exported = path(QStringLiteral("Bank Report.txt"));
        QFile::remove(exported);
        if (c.fileThere) {
            QFile earlier(exported);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("the earlier export");
        }
        ui.shown.clear();

        const QPointer<WinExportAccountToText> window =
            openFromMenu<WinExportAccountToText>(QStringLiteral("ExportAccounttoTextFile"));
        ASSERT_NE(window, nullptr);
        window->PopupMenu1->setCurrentIndex(window->PopupMenu1->findData(made.bank));
        ASSERT_GE(window->PopupMenu1->currentIndex(), 0);
        ui.files << exported;
        QTest::mouseClick(window->PushButton1, Qt::LeftButton);
        // The export reads aside; it ends by telling why it stopped.
        waitFor([&] {
            return std::any_of(ui.shown.begin(), ui.shown.end(),
                               [](const ScriptedUi::Shown& shown) { return shown.kind == QLatin1String("message"); });
        });
        waitFor([] { return false; }, 100);

        EXPECT_EQ(fileBytes(exported), c.fileThere ? QByteArray("the earlier export") : QByteArray());
        EXPECT_EQ(QFile::exists(exported), c.fileThere);
        EXPECT_TRUE(window && window->isVisible()) << "not closed as after an export";
        const QStringList texts = told();
        ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts[0].toStdString(),
                  (kDamaged + QStringLiteral("\r\rThe account was not exported: no file was written.")).toStdString());
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        close();
    }
}

// A file whose version could not be read is no file of version 0: the
// opening runs no upgrade pass (no years rebuilt, no balance marked) and
// writes nothing; the file opens as it is, and the damage is told once.
TEST_F(UnreadIsNoAnswerTest, AFileWhoseVersionCouldNotBeReadIsOpenedWithoutWriting) {
    // A pass shows its window at once; the opening's reads aside show one
    // only when a busy machine makes them outlast the moment.
    const PinnedMoment moment(PinnedMoment::Never);
    const QString file = path(QStringLiteral("Version.rudo"));
    makeCompany(core(), file);
    zeroRootPage(file, QStringLiteral("DatabaseVersion"));
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = fileBytes(file);
    ui.shown.clear();
    ui.progressShown = 0;

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        waitFor([] { return false; }, 100);
        EXPECT_EQ(ui.progressShown, 0) << "no pass under the progress window";
        EXPECT_FALSE(BalancesPending::IsMarked());
        EXPECT_EQ(told().join(u'|').toStdString(), kDamaged.toStdString());
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
        EXPECT_TRUE(fileBytes(file) == before) << "the file was written";
        ui.shown.clear();
    }
}

// A person's printout whose transactions could not be read says so; it never
// says the person has none.
TEST_F(UnreadIsNoAnswerTest, APersonsPrintoutOfTransactionsThatCouldNotBeReadSaysSo) {
    const QString file = path(QStringLiteral("Person.rudo"));
    const DamagedCompany made = makeDamagedCompany(core(), file, QStringLiteral("Transactions"));
    ASSERT_FALSE(HasFatalFailure());
    open(file);
    ASSERT_FALSE(HasFatalFailure());
    ui.shown.clear();

    Globals::EditPerson(made.customer, false);
    WinNewPerson* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WinNewPerson*>(w); found && found->isVisible())
            editor = found;
    ASSERT_NE(editor, nullptr);
    // Its list of transactions is read as the window becomes the active one.
    QApplication::setActiveWindow(editor);
    ASSERT_TRUE(waitFor([&] { return editor->isActiveWindow(); }));
    waitFor([] { return false; }, 100);
    ui.shown.clear();

    ScriptedPrintDialogs dialogs;
    dialogs.confirm = true;
    editor->runMenuCommand(QStringLiteral("FilePrint"));
    waitFor([] { return false; }, 100);

    EXPECT_EQ(dialogs.printDialogs, 0) << "nothing to print";
    EXPECT_EQ(told().join(u'|').toStdString(),
              (kDamaged + QStringLiteral("\r\rThe transactions of this person could not be read from it: nothing "
                                         "was printed."))
                  .toStdString());
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    close();
}

// Company Settings whose page could not be read shows no defaults as the
// settings (an empty name, "Do Not Use" receivables): it says that they could
// not be read, and nothing is written over the settings the file holds.
TEST_F(UnreadIsNoAnswerTest, CompanySettingsThatCouldNotBeReadAreNotShownAndNothingIsWritten) {
    const QString file = path(QStringLiteral("Settings.rudo"));
    makeCompany(core(), file);
    zeroRootPage(file, QStringLiteral("CompanySettings"));
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = fileBytes(file);
    open(file);
    ASSERT_FALSE(HasFatalFailure());
    ui.shown.clear();

    EXPECT_EQ(openFromMenu<WinCompanySettings>(QStringLiteral("CompanyCompanySettings")), nullptr);
    waitFor([] { return false; }, 100);

    EXPECT_EQ(told().join(u'|').toStdString(),
              (kDamaged + QStringLiteral("\r\rThe company settings could not be read from it: they are not shown, "
                                         "and nothing in them was changed."))
                  .toStdString());
    close();
    EXPECT_TRUE(fileBytes(file) == before) << "the file was written";
}

// A transaction saved, and the program's own store of the new balances then
// meets another program's lock: the save went through, and nothing tells the
// user otherwise. The accounts stay listed for their balances, which are
// stored once the file answers (at the latest at the next opening).
TEST_F(UnreadIsNoAnswerTest, ASavesOwnStoreOfBalancesThatMeetsALockTellsNothing) {
    const QString file = path(QStringLiteral("Locked.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Bank")});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    ASSERT_TRUE(core().OrdersDB->commit());
    ASSERT_TRUE(BalancesPending::RecomputeAll());
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    open(file);
    ASSERT_FALSE(HasFatalFailure());
    ui.shown.clear();

    // Every store of a balance meets the lock, as long as the other program
    // holds it.
    core().OrdersDB->plantFailure(db::Database::PlantedFailure{
        .sqlContains = QStringLiteral("SET CurrentBalance"), .code = SQLITE_BUSY, .lasting = true});
    auto* editor = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
    ASSERT_NE(editor, nullptr);
    {
        const QSignalBlocker quiet(editor->CombAccountTo->lineEdit());
        editor->CombAccountTo->lineEdit()->setText(QStringLiteral("Bank"));
    }
    LBSplitEditor& lines = *editor->ListBox1;
    lines.AddRow(QStringList{QStringLiteral("Payee..."), QStringLiteral("66.66"), QStringLiteral("Sales"), QString(),
                             QString(), QString(), QStringLiteral("change")});
    lines.setCellTag(lines.LastIndex(), LBSplitEditor::FromAccount, sales);
    lines.setCellTag(lines.LastIndex(), LBSplitEditor::State, qint64(-1));
    QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    StoredBalanceWorkers::instance().waitForAll();
    waitFor([] { return false; }, 200);

    EXPECT_EQ(core()
                  .OrdersDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE Amount = 66.66 AND "
                                                   "AccountTo = ? AND AccountFrom = ?"),
                                    {bank, sales})
                  .toLongLong(),
              1)
        << "the save went through";
    EXPECT_EQ(told().join(u'|').toStdString(), "");
    EXPECT_FALSE(core().OrdersDB->inTransaction()) << "the store was undone whole";
    QVector<qint64> owed = BalancesPending::MarkedAccounts(*core().OrdersDB);
    std::sort(owed.begin(), owed.end());
    EXPECT_EQ(owed, (QVector<qint64>{bank, sales}));

    // The lock gone, the next opening stores them.
    core().OrdersDB->plantFailure(std::nullopt);
    close();
    open(file);
    EXPECT_FALSE(BalancesPending::IsMarked());
    EXPECT_DOUBLE_EQ(
        core().OrdersDB->scalar(QStringLiteral("SELECT CurrentBalance FROM Dorivori WHERE ID = ?"), {bank}).toDouble(),
        66.66);
    EXPECT_EQ(told().join(u'|').toStdString(), "");
    close();
}

}  // namespace
