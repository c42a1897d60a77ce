/*
 * Exercises the transaction editor on a temporary company file: loading, refused values, currency
 * rules, walking to neighbouring transactions, the window frame, the picture and check printing. A
 * test opens a window with openStored() or openBlank(), works its controls by method calls or
 * simulated input, and then reads the controls, ui.shown and the Transactions table. Preferences,
 * the currency table, the window's seams and the opener factories are process-wide, so SetUp()
 * gives the tests fixed values and TearDown() restores or clears them. With scriptSaves() the save
 * itself is replaced by a counter that gives prepared answers.
 */
#include "editors/ui/WinNewTransaction.h"

#include "app/ui/QtUiService.h"
#include "controls/MenuBar1.h"
#include "base/EditorOpeners.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "data/AccountBalances.h"
#include "data/BalanceKinds.h"
#include "data/ModYearSplit.h"
#include "controls/ui/winviewImage.h"
#include "editors/TransactionEditorRules.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/EventHelpers.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/WindowSystemInput.h"
#include "support/Waits.h"
#include "support/ui/TopLevels.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QScreen>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts visible windows only, since a closed one can remain a top-level widget until its deletion
// is carried out.
int openImageViews() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<winviewImage*>(w) && w->isVisible())
            ++count;
    return count;
}

// Asks the window for its own focus widget, which is known even while the window is not the active
// one. A composite control counts when a child has the focus, as the line edit inside an editable
// combo box does.
bool focusIsIn(QWidget* window, QWidget* control) {
    QWidget* focus = window->focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// The currency table holds rates as text, so the numbers go through the program's own formatter
// instead of being spelled out here.
QString rateText(double rate) { return ModDataDoers::FRMtostdblfromdouble(rate); }

// A company with a bank account in dollars and an expense account in euros;
// the currency table holds USD (default), EUR and three rates to pick.
class WinNewTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The values are taken in the order the struct declares them: location, tab behaviour,
        // arrow keys.
        savedPrefs = {ModPrefs::TransWindowLocation, ModPrefs::SplitTabEndofLineBehavior, ModPrefs::ArrowKeyFunction};
        // The save the program installed, put back for the tests after this
        // one: a test that scripts it must not leave the window unable to save.
        savedSave = WinNewTransaction::seams().DoSave;
        ModPrefs::TransWindowLocation.clear();
        ModPrefs::SplitTabEndofLineBehavior = 0;
        ModPrefs::ArrowKeyFunction = 0;
        // Each row is an ID, a symbol, a code and a rate. The three RT rates differ in the form
        // they are shown in: 1.5 needs a padded decimal, 1.123456789 has more decimals than are
        // shown, and 1234.5 needs a thousands separator.
        ModCurrency::setcurrencies({{"CU-1111", "$", "USD", rateText(1)},
                                    {"EU-2", "\u20AC", "EUR", rateText(1.1)},
                                    {"RT-15", "A", "AAA", rateText(1.5)},
                                    {"RT-LONG", "B", "BBB", rateText(1.123456789)},
                                    {"RT-BIG", "C", "CCC", rateText(1234.5)}});
        ModCurrency::setdefaultcurrency(QStringLiteral("CU-1111"));
        // Bank and Rent are given no currency and so count as kept in the default one, CU-1111;
        // only Euro Trips has its own.
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        euros = ledger.account({.type = AccountType::Expense, .name = "Euro Trips", .currency = "EU-2"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        file.db().commit();
    }
    void TearDown() override {
        // Windows are closed before the seams, preferences and currencies they work with are
        // reset, so no open window sees the change.
        closeTopLevels(
            [](QWidget* w) { return qobject_cast<WinNewTransaction*>(w) || qobject_cast<winviewImage*>(w); });
        settle();
        WinNewTransaction::seams().DoSave = savedSave;
        WinNewTransaction::seams().mainScreenSize = nullptr;
        WinNewTransaction::install();
        // Tests install factories that capture their local variables, so these must not stay in
        // place once the test body has ended.
        EditorOpeners::factories().newTransactionEditor = nullptr;
        EditorOpeners::factories().mainAccountList = nullptr;
        ModPrefs::TransWindowLocation = savedPrefs.location;
        ModPrefs::SplitTabEndofLineBehavior = savedPrefs.tabEnd;
        ModPrefs::ArrowKeyFunction = savedPrefs.arrows;
        ModCurrency::reset();
    }

    // The IDs are set first because loadintransaction() takes no arguments and works from these
    // fields. An account of -1 stands for no account. The window is not owned by the caller: a
    // test closes it, or TearDown() does.
    WinNewTransaction* openStored(qint64 id, int account) {
        auto* w = new WinNewTransaction;
        w->TransIDHere = static_cast<int>(id);
        w->LoadedTransaction = static_cast<int>(id);
        w->AccountToID = account;
        w->LoadedAccount = account;
        w->loadintransaction();
        w->show();
        return w;
    }
    // Starts a blank transaction and then chooses the To account; -1 skips that step and leaves
    // none chosen.
    WinNewTransaction* openBlank(int account) {
        auto* w = new WinNewTransaction;
        w->loadblanktransaction(false);
        if (account != -1)
            w->LoadAccountToMenu(account);
        w->show();
        return w;
    }
    // DoSave answers from this queue (true when it runs dry) and counts calls.
    void scriptSaves(QList<bool> answers) {
        saves = 0;
        // The lambda consumes its own copy of the answers, which is why it is mutable: {false,
        // true} refuses the first save and accepts the second and later ones. It also captures the
        // fixture, so TearDown() has to put the saved function back.
        WinNewTransaction::seams().DoSave = [this, answers](WinNewTransaction&, bool) mutable {
            ++saves;
            return answers.isEmpty() ? true : answers.takeFirst();
        };
    }

    struct {
        QString location;
        qint64 tabEnd = 0;
        qint64 arrows = 0;
    } savedPrefs;
    std::function<bool(WinNewTransaction&, bool)> savedSave;
    // The pinned locale fixes texts such as "1,234.50" and the month-first dates the tests type;
    // the pinned clock fixes the date a blank transaction opens with, 14 March 2025.
    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 3, 14};
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
    qint64 bank = 0, euros = 0, rent = 0;
    int saves = 0;
};

// ---- loading ----------------------------------------------------------------------------

TEST_F(WinNewTransactionTest, StoredRowFillsTheWindowFromItsHead) {
    struct Case {
        double storedRate;
        const char* rateText;
        qint64 check;
        const char* num;
    };
    // A stored rate of 0 is shown as "1" and a check number of 0 as an empty cell, while a
    // negative check number is shown as it is. The long rate keeps all its decimals, unlike a rate
    // picked from the table, which is shown with at most eight.
    const Case cases[] = {
        {0, "1", 0, ""},
        {1.23456789012345, "1.23456789012345", -5, "-5"},
        {2.5, "2.50", 1042, "1042"},  // the stored rate, not EUR's 1.1 from the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rateText);
        const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50, .date = "2025-02-03 00:00:00",
                                              .check = c.check, .memo = "lunch", .currency = "EU-2",
                                              .rate = c.storedRate});
        file.db().execute(QStringLiteral("UPDATE Transactions SET ExtraNotes = 'noted' WHERE ID = ?"), {id});
        WinNewTransaction* w = openStored(id, static_cast<int>(bank));
        EXPECT_EQ(w->EDexchangerate->text(), QString::fromLatin1(c.rateText));
        EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("EU-2"));
        EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::Num), QString::fromLatin1(c.num));
        EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::Amount), QStringLiteral("50.00"));
        EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::FromAccount), QStringLiteral("Rent"));
        EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::State), QString());
        // The State cell is empty on a stored line, but its tag carries the row's ID; this ties
        // the line in the list to its row in the table.
        EXPECT_EQ(w->ListBox1->CellTag(0, LBSplitEditor::State).toLongLong(), id);
        EXPECT_EQ(w->DateField->text(), DateHelper::shortDateText(QDate(2025, 2, 3)));
        EXPECT_EQ(w->EDnotes->toPlainText(), QStringLiteral("noted"));
        EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Bank"));
        // Mode 0 goes with a stored transaction and has PushButton4 showing; a new transaction has
        // mode 1 and hides it.
        EXPECT_EQ(w->buttonmodes, 0);
        EXPECT_FALSE(w->PushButton4->isHidden());
        // The window notes the account on the other side of the line at load. Opened on Bank, that
        // is Rent.
        EXPECT_EQ(w->accountnumberstoupdatebalances, QList<qint64>{rent});
        w->close();
    }
}

// A check number typed over a stored one that is no whole number the file
// holds exactly is refused at Save with a word naming the field; the window
// stays open and the stored number is kept.
TEST_F(WinNewTransactionTest, ACheckNumberThatDoesNotReadIsRefusedAndTheOldOneKept) {
    // The stored number is 2^53 - 1, the highest the check number field takes. Any rounding on the
    // way would change it, so the comparison after the refusal also proves that its digits
    // survived.
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50, .check = 9007199254740991});
    file.db().commit();
    // A very long entry is shortened in the message to its first 30 characters, an ellipsis and
    // its last 29, 60 characters in all.
    const QString digits400(400, QLatin1Char('9'));
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {digits400, "The number " + digits400.left(30) + QStringLiteral("\u2026") + digits400.right(29) +
                        " is too large. A number here can be at most 9,007,199,254,740,991."},
        {"9007199254740992",
         "The number 9007199254740992 is too large. A number here can be at most 9,007,199,254,740,991."},
        {"1001.7", "The number 1001.7 is not a whole number."},
        {"-5", "The number -5 is too small. A number here must be at least 0."},
        {"abc", "\"abc\" cannot be read as a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        // Cleared in each round, so that the size of 1 further down counts this round's messages
        // only.
        ui.shown.clear();
        WinNewTransaction* w = openStored(id, static_cast<int>(bank));
        QApplication::setActiveWindow(w);
        LBSplitEditor* list = w->ListBox1;
        // A click on a cell opens the text editor SPLTEXT over it; the tests type into that
        // editor, and Return puts the text into the cell.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->rows().index(0, LBSplitEditor::Num)).center());
        ASSERT_TRUE(w->SPLTEXT->isVisible());
        w->SPLTEXT->selectAll();
        QApplication::clipboard()->setText(c.typed);
        QTest::keyClick(w->SPLTEXT, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(w->SPLTEXT, Qt::Key_Return);
        // The cell has to hold the text exactly as pasted, since the message at Save quotes it.
        ASSERT_EQ(list->Cell(0, LBSplitEditor::Num), c.typed);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        // An ASSERT, because the lines after it read the first entry of the list.
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].text, c.message);
        EXPECT_EQ(ui.shown[0].explanation,
                  QStringLiteral("The check number takes a whole number from 0 to 9,007,199,254,740,991."));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT CheckNumber FROM Transactions WHERE ID = ?"), {id}),
                  QVariant(qint64(9007199254740991)));
        // Closing a window with unsaved changes asks what to do, so the answer has to be queued
        // before close() is called. It also leaves the stored row as it was for the next round.
        ui.answers << "Don't Save";
        w->close();
        settle();
    }
}

// An amount typed with the keys over a stored one that reads as no amount
// the program takes stays in the cell as typed and is refused at Save with
// a word naming the field; the window stays open, and the stored amount and
// the balances are kept.
TEST_F(WinNewTransactionTest, AnAmountThatDoesNotReadIsRefusedAndTheOldOneKept) {
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50});
    file.db().commit();
    // Calculates the balance anew at each call, so comparing two results shows whether the refused
    // amount reached the accounts.
    const auto balance = [](qint64 account) {
        return AccountBalances::CalculateMyBalance(account, BalanceKinds::Balance, {}, {}, {}, false, {},
                                                   ModYearSplit::AllTime);
    };
    const QString bankBefore = balance(bank);
    const QString rentBefore = balance(rent);
    const QString digits400(400, QLatin1Char('9'));
    // The limit applies to the size of the amount whatever its sign: -1000000000000 lies beyond
    // 999,999,999,999.99 and is therefore called too large, not too small.
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {"abc", "\"abc\" cannot be read as a number."},
        {"12abc", "\"12abc\" cannot be read as a number."},
        {digits400, "The number " + digits400.left(30) + QStringLiteral("\u2026") + digits400.right(29) +
                        " is too large. A number here can be at most 999,999,999,999.99."},
        {"-1000000000000", "The number -1000000000000 is too large. A number here can be at most 999,999,999,999.99."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        ui.shown.clear();
        WinNewTransaction* w = openStored(id, static_cast<int>(bank));
        QApplication::setActiveWindow(w);
        LBSplitEditor* list = w->ListBox1;
        ASSERT_EQ(list->Cell(0, LBSplitEditor::Amount), QStringLiteral("50.00"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->rows().index(0, LBSplitEditor::Amount)).center());
        ASSERT_TRUE(w->SPLTEXT->isVisible());
        w->SPLTEXT->selectAll();
        QTest::keyClicks(w->SPLTEXT, c.typed);
        QTest::keyClick(w->SPLTEXT, Qt::Key_Return);
        // The unreadable text stays in the cell after Return. Nothing is judged until Save, and
        // ui.shown has to be empty up to then for the count of 1 to hold.
        EXPECT_EQ(list->Cell(0, LBSplitEditor::Amount), c.typed);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].text, c.message);
        EXPECT_EQ(ui.shown[0].explanation, QStringLiteral("The amount takes an amount of at most 999,999,999,999.99."));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {id}).toDouble(),
                  50.0);
        EXPECT_EQ(balance(bank), bankBefore);
        EXPECT_EQ(balance(rent), rentBefore);
        ui.answers << "Don't Save";
        w->close();
        settle();
    }
}

// A line's amount refused at Save: after the word about it the keys are in
// that amount with its text selected, so the amount typed at once replaces
// it, and Save stores it.
TEST_F(WinNewTransactionTest, TheAmountTypedAfterItsRefusalReplacesItInItsLine) {
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50});
    file.db().commit();
    WinNewTransaction* w = openStored(id, static_cast<int>(bank));
    QApplication::setActiveWindow(w);
    LBSplitEditor* list = w->ListBox1;
    // The rectangle is measured before the editor opens and used again after the refusal, to show
    // that the editor has come back over the same cell.
    const QRect amount = list->visualRect(list->rows().index(0, LBSplitEditor::Amount));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, amount.center());
    ASSERT_TRUE(w->SPLTEXT->isVisible());
    w->SPLTEXT->selectAll();
    QTest::keyClicks(w->SPLTEXT, "12abc");
    QTest::keyClick(w->SPLTEXT, Qt::Key_Return);
    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->SPLTEXT);
    EXPECT_EQ(w->SPLTEXT->selectedText(), "12abc");
    // Compared in global coordinates, because the editor and the list's viewport each have their
    // own origin.
    EXPECT_TRUE(QRect(w->SPLTEXT->mapToGlobal(QPoint(0, 0)), w->SPLTEXT->size())
                    .contains(list->viewport()->mapToGlobal(amount.center())));
    // The keys go to whatever widget has the focus, not to SPLTEXT by name, so a focus left
    // elsewhere would show. The selection makes "7" replace "12abc", and "5" is added to it.
    for (const QChar key : QStringLiteral("75"))
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    EXPECT_EQ(w->SPLTEXT->text(), "75");
    // No Return is pressed this time: Save itself has to take over the text still in the open
    // editor. The message count stays at 1 when it is accepted.
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_EQ(ui.shown.size(), 1) << ui.messages().join(" | ").toStdString();
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {id}).toDouble(), 75.0);
    settle();
}

// A date that does not read, refused at OK while another tab is shown (the
// notes being typed, or the picture looked at): the answer, given by a key
// in the real message box, brings the date's tab to the front with the keys
// in the date and its text selected, so the correction typed at once is the
// date stored and the notes are as they were. On the old code the keys
// stayed on the tab shown: the correction went into the notes, or to a
// field nobody could see.
TEST_F(WinNewTransactionTest, TheDateRefusedAtOKIsShownAndTakesTheCorrectionTypedAtOnce) {
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50, .date = "2025-02-01 00:00:00"});
    file.db().commit();
    QtUiService real;
    Ui::install(&real);
    // Puts the scripted service back however the test ends. The guard is declared after the real
    // service and so runs before that is destroyed, which leaves no moment with a dangling service
    // installed.
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    // Both rounds use the same transaction. The second opens with the date and the notes the first
    // one saved, which is why "Call Ann" is expected on the Picture round too although nothing is
    // typed into the notes there.
    for (const int tab : {1, 2}) {
        SCOPED_TRACE(tab == 1 ? "the Notes tab shown" : "the Picture tab shown");
        WinNewTransaction* w = openStored(id, static_cast<int>(bank));
        QApplication::setActiveWindow(w);
        // Input sent through the window system goes to the active window, so the window has to be
        // active before the first click.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        QWindow* window = w->windowHandle();
        clickThroughWindowSystem(w->DateField);
        ASSERT_EQ(QApplication::focusWidget(), w->DateField);
        pressControlChord(window, Qt::Key_A);
        ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("3/x/2025")));
        QTabBar* tabs = w->TabPanel1->tabBar();
        // The tab is hit by its position: its centre is mapped from the tab bar to the window,
        // since the click is sent to the window and not to a widget.
        QTest::mouseClick(window, Qt::LeftButton, {}, tabs->mapTo(w, tabs->tabRect(tab).center()));
        ASSERT_EQ(w->TabPanel1->currentIndex(), tab);
        if (tab == 1) {
            clickThroughWindowSystem(w->EDnotes);
            ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("Call Ann")));
        }
        // Set up before the click on OK, because the message box is modal and needs its answer
        // while it is open.
        MessageBoxAnswerer boxes;
        boxes.keys << Qt::Key_Return;
        clickThroughWindowSystem(w->PushButton1);
        // Waits for two things in turn: the box has been seen and is gone, then the editor's
        // window has the focus again. Checking the focus widget earlier could still find the state
        // from before the answer.
        ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(waitForWork([&] { return QGuiApplication::focusWindow() == window; }));
        // A few turns of the event loop let queued focus changes arrive before the focus is
        // checked.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), w->DateField);
        EXPECT_EQ(w->DateField->selectedText(), QStringLiteral("3/x/2025"));
        // Typed without a click or a chord first, so the text reaches the date only if the focus
        // and the selection are already right.
        ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("3/9/2025")));
        // Typed on the Notes tab, then stored with the first save.
        const QString notes = QStringLiteral("Call Ann");
        EXPECT_EQ(w->EDnotes->toPlainText(), notes);
        // A successful OK may delete the window, so it is watched through a QPointer; gone and
        // hidden are both accepted.
        QPointer<WinNewTransaction> open = w;
        clickThroughWindowSystem(w->PushButton1);
        settle();
        EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        EXPECT_FALSE(open && open->isVisible());
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT DateCreated FROM Transactions WHERE ID = ?"), {id}).toString(),
                  QStringLiteral("2025-03-09 00:00:00"));
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT ExtraNotes FROM Transactions WHERE ID = ?"), {id}).toString(),
                  notes);
    }
}

TEST_F(WinNewTransactionTest, OpenedFromTheOtherSideTheLineIsTurnedAround) {
    // The row moves 50 from Rent to Bank. Seen from Bank that is 50.00 from Rent, seen from Rent
    // it is -50.00 from Bank.
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50});
    WinNewTransaction* w = openStored(id, static_cast<int>(rent));
    EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::Amount), QStringLiteral("-50.00"));
    EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::FromAccount), QStringLiteral("Bank"));
    EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Rent"));

    // Without an account the line is turned in the same way, but no To account is selected.
    WinNewTransaction* none = openStored(id, -1);
    EXPECT_EQ(none->ListBox1->Cell(0, LBSplitEditor::Amount), QStringLiteral("-50.00"));
    EXPECT_EQ(none->CombAccountTo->currentIndex(), -1);
}

TEST_F(WinNewTransactionTest, MissingTransactionOpensEmptyWithoutAMessage) {
    // No transaction is stored in this test, so the ID finds nothing. Even the account and
    // currency lists stay empty, which shows that loading stops before they are filled.
    WinNewTransaction* w = openStored(4242, static_cast<int>(bank));
    EXPECT_EQ(w->ListBox1->ListCount(), 0);
    EXPECT_TRUE(w->DateField->text().isEmpty());
    EXPECT_EQ(w->CombAccountTo->count(), 0);
    EXPECT_EQ(w->PopCurrency->count(), 0);
    EXPECT_TRUE(ui.shown.isEmpty());
}

// The main window's account list as the opener reads it.
class FakeAccountList : public EditorOpeners::AccountListSelection {
public:
    int row = -1;
    // Returned for any row and column asked for. In the main list it is an account's ID or, on a
    // group row, a text.
    QVariant tag;
    int ListIndex() const override { return row; }
    QVariant CellTag(int, int) const override { return tag; }
};

TEST_F(WinNewTransactionTest, NewTransactionIsPresetFromTheAccountAsked) {
    // Collects the windows the factory makes, as the test gets no window back from
    // EditTransaction(). Each case looks at the last one.
    QList<WinNewTransaction*> made;
    EditorOpeners::factories().newTransactionEditor = [&made]() -> EditorOpeners::TransactionEditor* {
        made << new WinNewTransaction;
        return made.last();
    };
    FakeAccountList list;
    EditorOpeners::factories().mainAccountList = [&list]() -> EditorOpeners::AccountListSelection* { return &list; };
    struct Case {
        int account;  // passed to the opener
        int listRow;
        QVariant listTag;
        const char* to;
        const char* currency;
    };
    // An account passed to the opener is used directly. With -1 the selected row of the main list
    // decides, provided its tag is an account's ID; a group row's text or no selection leaves the
    // To account empty and the currency at the default.
    const Case cases[] = {
        {static_cast<int>(euros), -1, {}, "Euro Trips", "EU-2"},  // the account's own currency
        {static_cast<int>(bank), -1, {}, "Bank", "CU-1111"},      // none of its own: the default
        {-1, 0, QVariant(euros), "Euro Trips", "EU-2"},           // the main list's selection
        {-1, 0, QStringLiteral("association"), "", "CU-1111"},    // a group row
        {-1, -1, {}, "", "CU-1111"},                              // nothing selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        list.row = c.listRow;
        list.tag = c.listTag;
        Globals::EditTransaction(-1, c.account);
        WinNewTransaction* w = made.last();
        // The opener is asked with -1, but the window holds 0 as the ID of a transaction not
        // stored yet.
        EXPECT_EQ(w->TransIDHere, 0);
        EXPECT_GE(w->CombAccountTo->count(), 3);
        EXPECT_EQ(w->CombAccountTo->currentText(), QString::fromUtf8(c.to));
        EXPECT_EQ(w->PopCurrency->currentData().toString(), QString::fromLatin1(c.currency));
        EXPECT_EQ(w->DateField->text(), DateHelper::shortDateText(QDate(2025, 3, 14)));
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        // The new window starts with one blank line whose state is "nochange", in contrast to the
        // empty state of a stored line.
        EXPECT_TRUE(w->ListBox1->isBlankLine(0));
        EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::State), QStringLiteral("nochange"));
        EXPECT_EQ(w->PushButton3->text(), QStringLiteral("Save and Create Another"));
        EXPECT_EQ(w->PushButton3->width(), 180);
        EXPECT_TRUE(w->PushButton4->isHidden());
        EXPECT_EQ(w->buttonmodes, 1);
        EXPECT_TRUE(focusIsIn(w, w->CombAccountTo));
        w->close();
    }
}

// ---- currency and rate --------------------------------------------------------------------

TEST_F(WinNewTransactionTest, PickedCurrencyWritesItsRateInRateForm) {
    WinNewTransaction* w = openBlank(-1);
    struct Case {
        const char* id;
        const char* rate;
    };
    // Rates are shown with at least two and at most eight decimals, so 1.123456789 is rounded to
    // 1.12345679. CU-1111 comes last on purpose for the check after the loop: the rate field is
    // disabled while the default currency is chosen.
    const Case cases[] = {{"RT-15", "1.50"}, {"RT-LONG", "1.12345679"}, {"RT-BIG", "1,234.50"}, {"CU-1111", "1.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        w->PopCurrency->setCurrentIndex(w->PopCurrency->findData(QString::fromLatin1(c.id)));
        EXPECT_EQ(w->EDexchangerate->text(), QString::fromLatin1(c.rate));
    }
    EXPECT_FALSE(w->EDexchangerate->isEnabled());

    // While boolloading is set, a change of the pop-up does not write a rate: RT-15 would give
    // 1.50, but the 1.00 of the default currency remains. The flag has to be cleared again for the
    // steps below.
    w->boolloading = true;
    w->PopCurrency->setCurrentIndex(w->PopCurrency->findData(QStringLiteral("RT-15")));
    EXPECT_EQ(w->EDexchangerate->text(), QStringLiteral("1.00"));
    w->boolloading = false;

    // A To account chosen while the pop-up shows a currency no account of
    // the transaction is kept in gives it that account's currency and rate,
    // as a register's row moved there takes it; one whose currency it shows
    // changes neither.
    w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Euro Trips")));
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("EU-2"));
    EXPECT_EQ(w->EDexchangerate->text(), QStringLiteral("1.10"));
    // A rate typed by hand differs from the table's 1.10. Leaving the account and choosing it
    // again keeps it, because the pop-up already shows that account's currency.
    w->EDexchangerate->setText(QStringLiteral("1.05"));
    w->CombAccountTo->setCurrentIndex(-1);
    w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Euro Trips")));
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("EU-2"));
    EXPECT_EQ(w->EDexchangerate->text(), QStringLiteral("1.05"));
}

TEST_F(WinNewTransactionTest, CurrencyListMarksTheDefaultAndFallsBackToIt) {
    WinNewTransaction* w = openBlank(-1);
    struct Case {
        const char* asked;
        const char* selected;
    };
    // The ID is matched without regard to case, so "eu-2" finds EU-2. An empty, an unknown and the
    // "none" ID all end at the default currency.
    const Case cases[] = {{"", "CU-1111"}, {"eu-2", "EU-2"}, {"XX-9", "CU-1111"}, {"none", "CU-1111"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        w->loadcurrencies(QString::fromLatin1(c.asked));
        EXPECT_EQ(w->PopCurrency->itemText(0), QStringLiteral("$ (USD) DEFAULT"));
        EXPECT_EQ(w->PopCurrency->itemText(1), QStringLiteral("\u20AC (EUR)"));
        EXPECT_EQ(w->PopCurrency->currentData().toString(), QString::fromLatin1(c.selected));
    }

    // A default that is not in the table: no row says DEFAULT, the first is chosen.
    ModCurrency::setcurrencies({{"EU-2", "\u20AC", "EUR", rateText(1.1)}, {"RT-15", "A", "AAA", rateText(1.5)}});
    ModCurrency::setdefaultcurrency(QStringLiteral("GONE"));
    w->loadcurrencies(QString());
    EXPECT_EQ(w->PopCurrency->itemText(0), QStringLiteral("\u20AC (EUR)"));
    EXPECT_EQ(w->PopCurrency->itemText(1), QStringLiteral("A (AAA)"));
    EXPECT_EQ(w->PopCurrency->currentIndex(), 0);
}

// A euro split between the dollar bank, Rent and Euro Trips: its euro line
// removed with a press on the line's delete column leaves it between dollar
// accounts only, and the currency rule moves it to dollars then, as a line's
// account changed would, not at the next change elsewhere.
TEST_F(WinNewTransactionTest, RemovingALineRunsTheCurrencyRuleAsChoosingOneDoes) {
    // The head of a split is marked by a special value in attachedTo, and its parts carry the
    // head's ID there, so the head has to be stored first.
    const qint64 head = ledger.transaction({.from = rent, .to = bank, .amount = 2, .date = "2025-01-02 00:00:00",
                                            .attachedTo = LedgerBuilder::SplitHead, .currency = "EU-2"});
    ledger.transaction({.from = euros, .to = bank, .amount = 3, .date = "2025-01-02 00:00:00", .attachedTo = head,
                        .currency = "EU-2"});
    file.db().commit();
    WinNewTransaction* w = openStored(head, static_cast<int>(bank));
    ASSERT_EQ(w->ListBox1->ListCount(), 2);
    ASSERT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("EU-2"));
    LBSplitEditor* list = w->ListBox1;
    // Row 1 is the Euro Trips line, and a press on its State cell removes it. Bank and Rent
    // remain, neither kept in euros, so the currency has to become CU-1111 with no further change.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->rows().index(1, LBSplitEditor::State)).center());
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("CU-1111"));
    w->close();
}

// ---- Previous, Next, Save and Create Another ---------------------------------------------------

class WinNewTransactionWalkTest : public WinNewTransactionTest {
protected:
    // Stores three neighbours a day apart, the middle one a split of two rows. The base SetUp()
    // has to run first, because it makes the accounts used here.
    void SetUp() override {
        WinNewTransactionTest::SetUp();
        first = ledger.transaction({.from = rent, .to = bank, .amount = 1, .date = "2025-01-01 00:00:00"});
        head = ledger.transaction({.from = rent, .to = bank, .amount = 2, .date = "2025-01-02 00:00:00",
                                   .attachedTo = LedgerBuilder::SplitHead});
        part = ledger.transaction(
            {.from = euros, .to = bank, .amount = 3, .date = "2025-01-02 00:00:00", .attachedTo = head});
        last = ledger.transaction({.from = rent, .to = bank, .amount = 4, .date = "2025-01-03 00:00:00"});
        file.db().commit();
    }
    qint64 first = 0, head = 0, part = 0, last = 0;
};

TEST_F(WinNewTransactionWalkTest, RefusedSaveStaysButMovesTheDefaultButton) {
    // One refusal for each of the two clicks; with a shorter queue the second save would be
    // accepted and the window would move on.
    scriptSaves({false, false});
    WinNewTransaction* w = openStored(first, static_cast<int>(bank));
    w->PushButton4->click();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(w->TransIDHere, first);
    // The pressed button becomes the default one even though the save was refused, so Return would
    // repeat the same step.
    EXPECT_TRUE(w->PushButton4->isDefault());
    EXPECT_FALSE(w->PushButton1->isDefault());
    w->PushButton3->click();
    EXPECT_TRUE(w->PushButton3->isDefault());
    EXPECT_FALSE(w->PushButton4->isDefault());
    // The account label appears only after a walk has succeeded.
    EXPECT_TRUE(w->StaticText5->isHidden());
}

TEST_F(WinNewTransactionWalkTest, WalkSkipsTheOpenSplitAndNamesTheAccount) {
    scriptSaves({});
    // Opened on a part: the split's head is shown, and both are skipped.
    WinNewTransaction* w = openStored(part, static_cast<int>(bank));
    // The window was asked for the part but holds the head's ID, so both rows of the split are on
    // show.
    EXPECT_EQ(w->TransIDHere, head);
    EXPECT_EQ(w->ListBox1->ListCount(), 2);
    EXPECT_TRUE(w->StaticText5->isHidden());
    // PushButton3 goes back and PushButton4 goes forward. From the split of 2 January that leads
    // to the transactions of 1 and 3 January, never to the other row of the same split.
    w->PushButton3->click();
    EXPECT_EQ(w->TransIDHere, first);
    EXPECT_EQ(w->LoadedTransaction, first);
    EXPECT_EQ(w->AccountToID, bank);
    EXPECT_FALSE(w->StaticText5->isHidden());
    EXPECT_EQ(w->StaticText5->text(), QStringLiteral("Account: Bank"));

    // A second window is opened on the split because the first has already moved away from it.
    WinNewTransaction* other = openStored(part, static_cast<int>(bank));
    other->PushButton4->click();
    EXPECT_EQ(other->TransIDHere, last);
}

TEST_F(WinNewTransactionWalkTest, NoNeighbourSavesThenClosesWithTheFrameStored) {
    scriptSaves({});
    QPointer<WinNewTransaction> w = openStored(last, static_cast<int>(bank));
    w->setGeometry(210, 120, 700, 500);
    // Taken before the click, as the window is deleted by the time the stored frame is compared.
    const QString frame = TransactionEditorRules::frameText(w->geometry());
    w->PushButton4->click();
    settle();
    // Having nowhere to go does not skip the save: it runs once, and the window closes after it.
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(ModPrefs::TransWindowLocation, frame);
}

TEST_F(WinNewTransactionTest, SaveAndCreateAnotherKeepsTheHeaderAndClearsTheRest) {
    // The first press is refused and the second accepted, so one window shows both outcomes.
    scriptSaves({false, true});
    WinNewTransaction* w = openBlank(static_cast<int>(euros));
    w->DateField->setText(QStringLiteral("3/1/2025"));
    // A currency other than the account's own EU-2 shows afterwards that the header is kept as
    // chosen and not derived from the account again.
    w->PopCurrency->setCurrentIndex(w->PopCurrency->findData(QStringLiteral("RT-15")));
    w->EDnotes->setPlainText(QStringLiteral("receipt attached"));
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QMimeData drop;
    drop.setImageData(picture);
    w->ImageWell1_DropObject(&drop);
    // The amount is left in the open cell editor without being confirmed. Pressing the button has
    // to take it over first, which is why the cell reads "12.00" even after the refused save.
    w->ListBox1->EditSpot(0, LBSplitEditor::Amount, false);
    w->SPLTEXT->setText(QStringLiteral("12"));

    // A refused save leaves the entry as typed.
    w->PushButton3->click();
    EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::Amount), QStringLiteral("12.00"));
    EXPECT_EQ(w->EDnotes->toPlainText(), QStringLiteral("receipt attached"));
    EXPECT_TRUE(w->PushButton3->isDefault());

    w->PushButton3->click();
    EXPECT_EQ(saves, 2);
    // The date, To account, currency and rate carry over to the next entry, while the line, the
    // notes and the picture start empty. The window is then again in the state of a new
    // transaction, with the wide button and PushButton4 hidden.
    EXPECT_EQ(w->DateField->text(), QStringLiteral("3/1/2025"));
    EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Euro Trips"));
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("RT-15"));
    EXPECT_EQ(w->EDexchangerate->text(), QStringLiteral("1.50"));
    ASSERT_EQ(w->ListBox1->ListCount(), 1);
    EXPECT_TRUE(w->ListBox1->isBlankLine(0));
    EXPECT_TRUE(w->EDnotes->toPlainText().isEmpty());
    EXPECT_TRUE(w->TempImage.isNull());
    EXPECT_TRUE(focusIsIn(w, w->CombAccountTo));
    EXPECT_EQ(w->PushButton3->width(), 180);
    EXPECT_TRUE(w->PushButton4->isHidden());
    EXPECT_TRUE(w->PushButton3->isDefault());
}

// ---- frame and closing ---------------------------------------------------------------------

TEST_F(WinNewTransactionTest, StoredFrameIsRestoredOnTheMainScreen) {
    // Set before any window is made, because the frame is applied in the constructor.
    WinNewTransaction::seams().mainScreenSize = [] { return QSize(1440, 900); };
    struct Case {
        const char* stored;
        QRect frame;
    };
    // A position beyond the screen is replaced by 200, for x and y separately: 1500 exceeds the
    // width 1440, and 901 exceeds the height 900. A value equal to the limit stays, as x 1440
    // does, and decimals are cut off, so 12.9 becomes 12.
    const Case cases[] = {
        {"230,140,700,480", {230, 140, 700, 480}},
        {"1500,140,700,480", {200, 140, 700, 480}},
        {"1440,901,700,480", {1440, 200, 700, 480}},
        {"12.9,30,700,480", {12, 30, 700, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ModPrefs::TransWindowLocation = QString::fromLatin1(c.stored);
        auto* w = new WinNewTransaction;
        EXPECT_EQ(w->geometry(), c.frame);
        w->close();
    }
    // Two fields: width and height read 0 and the minimum size applies.
    ModPrefs::TransWindowLocation = QStringLiteral("230,140");
    auto* small = new WinNewTransaction;
    EXPECT_EQ(small->pos(), QPoint(230, 140));
    EXPECT_EQ(small->size(), small->minimumSize());
    small->close();

    // With nothing stored the window takes its own content size and is centred. The two halves are
    // divided separately, as in the expected value, since whole-number division could otherwise
    // differ by one pixel.
    ModPrefs::TransWindowLocation.clear();
    auto* centred = new WinNewTransaction;
    EXPECT_EQ(centred->Content->size(), QSize(672, 455));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(centred->x(), screen.width() / 2 - centred->width() / 2);
    centred->close();
}

TEST_F(WinNewTransactionTest, OnlyTheCloseRoutineStoresTheFrame) {
    // A recognisable value: if it is still there after closing, the route did not store a frame.
    const QString untouched = QStringLiteral("1,2,3,4");
    struct Route {
        const char* name;
        bool stores;
        std::function<void(WinNewTransaction*)> close;
    };
    // The first three routes end in the window's own close routine, which stores the frame. Escape
    // pressed in the To account box and a plain close() delete the window as well but leave the
    // preference alone.
    const Route routes[] = {
        {"Cancel", true, [](WinNewTransaction* w) { w->PushButton2->click(); }},
        {"OK", true, [](WinNewTransaction* w) { w->PushButton1->click(); }},
        {"Escape reaching the window", true,
         [](WinNewTransaction* w) {
             // Sent to the window itself, so no control gets to handle the key before it.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &escape);
         }},
        {"Escape in the To account box", false,
         [](WinNewTransaction* w) { QTest::keyClick(w->CombAccountTo, Qt::Key_Escape); }},
        {"Close Window", false, [](WinNewTransaction* w) { w->close(); }},
    };
    // The OK route saves before it closes; an empty queue accepts each save, so one script serves
    // all the routes.
    scriptSaves({});
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        ModPrefs::TransWindowLocation = untouched;
        QPointer<WinNewTransaction> w = openBlank(static_cast<int>(bank));
        w->setGeometry(250, 150, 690, 470);
        const QString frame = TransactionEditorRules::frameText(w->geometry());
        r.close(w);
        settle();
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(ModPrefs::TransWindowLocation, r.stores ? frame : untouched);
    }
}

// ---- picture --------------------------------------------------------------------------------

TEST_F(WinNewTransactionTest, PictureComesFromAFileOrADropAndUnreadableOnesChangeNothing) {
    QTemporaryDir dir;
    const QString landscape = dir.filePath(QStringLiteral("scan.png"));
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(landscape));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    {
        // The inner block closes the file, so its content is on disk before the editor reads it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    WinNewTransaction* w = openBlank(-1);
    // The size of the well fixes the scaled sizes expected below.
    w->ImageWell1->resize(608, 279);

    // An empty well opens the chooser; a cancelled chooser changes nothing.
    w->ImageWell1_MouseDown();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].kind, QStringLiteral("open"));
    EXPECT_TRUE(w->TempImage.isNull());

    ui.files << landscape;
    w->BevelButton2->click();
    EXPECT_EQ(w->TempImage.size(), QSize(1000, 500));
    // The wide picture is scaled to 578, 30 less than the well's width of 608. It keeps its shape
    // of 2 to 1 and so is 289 high. TempImage keeps the full size.
    EXPECT_EQ(w->ImageWell1->pixmap().size(), QSize(578, 289));

    // The well already has a picture here, so a failed read can be told from an emptied one: the
    // size must stay 1000 by 500. The two drops after it are checked in the same way.
    ui.files << broken;
    w->BevelButton2->click();
    EXPECT_EQ(w->TempImage.size(), QSize(1000, 500));

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    w->ImageWell1_DropObject(&text);
    EXPECT_EQ(w->TempImage.size(), QSize(1000, 500));

    QMimeData brokenFile;
    brokenFile.setUrls({QUrl::fromLocalFile(broken)});
    w->ImageWell1_DropObject(&brokenFile);
    EXPECT_EQ(w->TempImage.size(), QSize(1000, 500));

    QImage tall(30, 60, QImage::Format_RGB32);
    tall.fill(Qt::green);
    QMimeData picture;
    picture.setImageData(tall);
    w->ImageWell1_DropObject(&picture);
    EXPECT_EQ(w->TempImage.size(), QSize(30, 60));
    // The tall picture is fitted by height: 279 less 30 is 249, and half of that, 124.5, is cut to
    // 124.
    EXPECT_EQ(w->ImageWell1->pixmap().size(), QSize(124, 249));

    QMimeData droppedFile;
    droppedFile.setUrls({QUrl::fromLocalFile(landscape)});
    w->ImageWell1_DropObject(&droppedFile);
    EXPECT_EQ(w->TempImage.size(), QSize(1000, 500));
}

TEST_F(WinNewTransactionTest, ViewOpensAWindowPerPressAndNothingWithoutAPicture) {
    WinNewTransaction* w = openBlank(-1);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QMimeData drop;
    drop.setImageData(picture);
    w->ImageWell1_DropObject(&drop);
    w->BevelButton3->click();
    w->BevelButton3->click();
    EXPECT_EQ(openImageViews(), 2);
    w->ImageWell1_MouseDown();  // a well with a picture views it
    EXPECT_EQ(openImageViews(), 3);

    // Clearing the picture does not close the views already open, so the count stays at 3, and the
    // press after it adds none.
    w->BevelButton1->click();
    EXPECT_TRUE(w->TempImage.isNull());
    w->BevelButton3->click();
    EXPECT_EQ(openImageViews(), 3);
}

TEST_F(WinNewTransactionTest, StoredPictureKeepsItsBytes) {
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    // These exact bytes go into the row. JPEG loses detail, so encoding the picture again after
    // loading need not give the same bytes, which is why the stored ones are compared and not only
    // the size.
    const QByteArray jpeg = ModDataDoers::ImageToString(picture);
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 5});
    file.db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID = ?"), {jpeg, id});
    WinNewTransaction* w = openStored(id, static_cast<int>(bank));
    EXPECT_EQ(w->TempImage.size(), QSize(20, 10));
    EXPECT_EQ(w->TempImageData, jpeg);
    QMimeData drop;
    drop.setImageData(picture);
    w->ImageWell1_DropObject(&drop);
    // The stored bytes belong to the loaded picture only. A drop has to empty them even when it
    // shows the same image, or they would stand beside a picture they were not read from.
    EXPECT_TRUE(w->TempImageData.isEmpty());
}

// ---- printing -----------------------------------------------------------------------------------

TEST_F(WinNewTransactionTest, PrintCommandUsesTheStoredRowOfALoadedLine) {
    QList<qint64> printed;
    WinNewTransaction::seams().PrintCheckForTransaction = [&printed](qint64 id) { printed << id; };
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 5});
    WinNewTransaction* w = openStored(id, static_cast<int>(bank));
    // Adds a second line with no stored row behind it, so row 1 has no ID to print.
    w->ListBox1->AddBlank();
    MenuBar1& bar = MenuBar1::instance();
    MenuItem* item = bar.find(QStringLiteral("FilePrintSelectedTransactionasCheck"));
    ASSERT_NE(item, nullptr);

    struct Case {
        int row;
        bool enabled;
    };
    for (const Case c : {Case{-1, false}, Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.row);
        w->ListBox1->setListIndex(c.row);
        // Set to the opposite of what is expected, so the check fails if enableMenuItems() leaves
        // the item untouched.
        item->Enabled = !c.enabled;
        w->enableMenuItems(bar);
        EXPECT_EQ(item->Enabled, c.enabled);
    }

    // An amount changed but not saved does not matter: the row's ID is printed.
    w->ListBox1->setCell(0, LBSplitEditor::Amount, QStringLiteral("999.00"));
    EXPECT_TRUE(w->runMenuCommand(QStringLiteral("FilePrintSelectedTransactionasCheck")));
    EXPECT_EQ(printed, QList<qint64>{id});

    // An exception thrown while printing must not leave the action, and the command still counts
    // as handled. False is returned only when no line is selected.
    WinNewTransaction::seams().PrintCheckForTransaction = [](qint64) { throw std::runtime_error("printer on fire"); };
    EXPECT_TRUE(w->_FilePrintSelectedTransactionasCheck_Action());
    w->ListBox1->setListIndex(-1);
    EXPECT_FALSE(w->_FilePrintSelectedTransactionasCheck_Action());

    // Without check printing the command stays off.
    WinNewTransaction::seams().PrintCheckForTransaction = nullptr;
    w->ListBox1->setListIndex(0);
    w->enableMenuItems(bar);
    EXPECT_FALSE(item->Enabled);
}

}  // namespace
