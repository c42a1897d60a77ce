#include "MainWindowHomeTest.h"

#include "app/ui/QtUiService.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinNewBill.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinEditRecurringItem.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinNewPerson.h"
#include "editors/ui/WinNewTransaction.h"
#include "editors/ui/WinQuickAddPerson.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "data/ModPrefs.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "controls/ui/TypingFocus.h"
#include "support/Pins.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/TopLevels.h"
#include "support/ui/WindowSystemInput.h"
#include "support/Waits.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Where the program moves the focus into a field (Create Another, a refusal,
// a question answered, a window opened), the keys the user types next at
// once replace the field's text: they are never added to what was there.
// A company opened the program's way with its main window.
class TypingAfterMovedFocusTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        openShown(QStringLiteral("Typing.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Office Supplies")});
            ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales Income")});
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Receivable);
            Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
            stored = ledger.transaction({.from = checking, .to = rent, .amount = 850, .date = "2025-02-01 00:00:00"});
            middle = ledger.transaction({.from = checking, .to = rent, .amount = 60, .date = "2025-02-05 00:00:00"});
            last = ledger.transaction({.from = checking, .to = rent, .amount = 75, .date = "2025-02-09 00:00:00"});
        });
        ui.shown.clear();
    }
    void TearDown() override {
        if (WinNewBill* bill = WinNewBill::existing())
            bill->close();
        MainWindowHomeTest::TearDown();
    }

    // Keys typed at once into whatever holds the focus, as a user types them.
    static void typeNow(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no control holds the focus";
        QTest::keyClicks(focus, text);
    }
    static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    qint64 rows() { return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(); }
    QString told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown) out << s.text;
        return out.join(QStringLiteral(" | "));
    }

    // The new transaction's To account typed where the window opened the
    // focus, then a line of 12.00 from `from` typed in the split list.
    static void typeTransaction(WinNewTransaction* w, const QString& to, const QString& from = QStringLiteral("Checking")) {
        typeNow(to);
        tab();
        w->ListBox1->EditSpot(0, LBSplitEditor::Payee, false);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        QTest::keyClicks(w->SPLTEXT, QStringLiteral("12"));
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
        QTest::keyClicks(w->SPLCOMB, from);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    }
    // The account window that "... does not exist?" answered Yes opens is
    // closed with Cancel, nothing saved, once it is up; it is counted.
    std::unique_ptr<QTimer> cancelAccountWindowWhenUp() {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(0);
        QObject::connect(timer.get(), &QTimer::timeout, [this] {
            auto* w = qobject_cast<WinNewAccount*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            ++accountWindowsCancelled;
            QTest::mouseClick(w->PushButton2, Qt::LeftButton);
        });
        timer->start();
        return timer;
    }
    int accountWindowsCancelled = 0;
    // A new transaction typed (To account `to`, a line from `from`) and OK
    // pressed; with `createAsked`, "... does not exist?" is answered Yes and
    // the account window that opens is closed unsaved.
    WinNewTransaction* transactionSavedWith(const QString& to, const QString& from, bool createAsked) {
        WinNewTransaction* w = newTransaction();
        if (!w) return nullptr;
        typeTransaction(w, to, from);
        if (createAsked) ui.answers << QStringLiteral("Yes");
        const auto cancel = cancelAccountWindowWhenUp();
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        return w;
    }
    WinNewTransaction* newTransaction() {
        auto* w = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
        EXPECT_TRUE(w);
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }
    WinNewBill* newBill(const QString& command) {
        auto* w = openFromMenu<WinNewBill>(command);
        EXPECT_TRUE(w);
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }
    // The bill window the command opens, an account typed where the focus
    // is, Tab over the payee to the amount, 40 typed, Create Another: the
    // bill is saved and the account kept.
    QComboBox* billSavedWithCreateAnother(const QString& command, const QString& account) {
        WinNewBill* w = newBill(command);
        if (!w) return nullptr;
        typeNow(account);
        tab();
        tab();
        typeNow(QStringLiteral("40"));
        const qint64 before = rows();
        QTest::mouseClick(w->PushButton3, Qt::LeftButton);
        EXPECT_GT(rows(), before) << told().toStdString();
        EXPECT_EQ(w->CombAccountTo->currentText(), account) << "the account is kept";
        return w->CombAccountTo;
    }
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    qint64 checking = 0, rent = 0, stored = 0, middle = 0, last = 0;
};

// Each road that moves the focus into an account field, followed at once by
// a name typed with the keys: the field holds the typed name alone.
TEST_F(TypingAfterMovedFocusTest, AnAccountNameTypedAtOnceReplacesTheOneKept) {
    struct Road {
        const char* name;
        // Reaches the moment and answers the field the focus was moved into.
        std::function<QComboBox*()> reach;
    };
    const Road roads[] = {
        {"transaction editor, Save and Create Another",
         [this]() -> QComboBox* {
             WinNewTransaction* w = newTransaction();
             if (!w) return nullptr;
             typeTransaction(w, QStringLiteral("Rent"));
             const qint64 before = rows();
             QTest::mouseClick(w->PushButton3, Qt::LeftButton);
             EXPECT_EQ(rows(), before + 1) << told().toStdString();
             EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Rent")) << "the account is kept";
             return w->CombAccountTo;
         }},
        {"transaction editor, a new account declined",
         [this]() -> QComboBox* {
             WinNewTransaction* w = newTransaction();
             if (!w) return nullptr;
             typeTransaction(w, QStringLiteral("Rentals"));
             ui.answers << QStringLiteral("No");
             QTest::mouseClick(w->PushButton1, Qt::LeftButton);
             EXPECT_TRUE(ui.answers.isEmpty()) << "asked to set the account up";
             EXPECT_TRUE(w->isVisible());
             return w->CombAccountTo;
         }},
        {"transaction editor, a stored transaction opened by a double click",
         [this]() -> QComboBox* {
             QApplication::setActiveWindow(WinMain::instance());
             WinNewTransaction* w = openInEditor(checking, stored);
             if (!w) return nullptr;
             EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Checking"));
             return w->CombAccountTo;
         }},
        {"bill window, Create Another",
         [this] { return billSavedWithCreateAnother(QStringLiteral("CompanyNewPayableBill"), QStringLiteral("Rent")); }},
        {"expected-payment window, Create Another",
         [this] {
             return billSavedWithCreateAnother(QStringLiteral("CompanyNewReceivablePayment"),
                                               QStringLiteral("Sales Income"));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui.shown.clear();
        QComboBox* field = road.reach();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), field);
        typeNow(QStringLiteral("Office Supplies"));
        EXPECT_EQ(field->currentText(), QStringLiteral("Office Supplies"));
        closeTopLevels([](QWidget* w) { return w->isVisible() && w != WinMain::existing(); });
        ui.answers.clear();
        settle();
    }
}

// "Please enter an Amount." answered, then 120 typed at once: the amount
// reads 120, and the next Create Another saves the bill.
TEST_F(TypingAfterMovedFocusTest, TheAmountTypedAfterARefusalReplacesTheRefusedOne) {
    WinNewBill* w = newBill(QStringLiteral("CompanyNewPayableBill"));
    ASSERT_TRUE(w);
    typeNow(QStringLiteral("Rent"));
    const QString zero = w->EditField1->text();
    const qint64 before = rows();
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    ASSERT_EQ(ui.messages(), QStringList{QStringLiteral("Please enter an Amount.")});
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(QApplication::focusWidget(), w->EditField1);
    typeNow(QStringLiteral("120"));
    EXPECT_EQ(w->EditField1->text(), QStringLiteral("120")) << "was " << zero.toStdString();
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    EXPECT_EQ(ui.messages().size(), 1) << told().toStdString();
    EXPECT_GT(rows(), before);
    EXPECT_DOUBLE_EQ(core().db()
                         .scalar(QStringLiteral("SELECT ABS(Amount) FROM Transactions WHERE AccountFrom = ? OR "
                                                "AccountTo = ? ORDER BY ID DESC LIMIT 1"),
                                 {rent, rent})
                         .toDouble(),
                     120.0);
}

// A date the transaction editor cannot read is refused with a word and the
// focus goes back to it: the date typed at once replaces it, and OK saves.
TEST_F(TypingAfterMovedFocusTest, TheDateTypedAfterARefusedDateReplacesIt) {
    QPointer<WinNewTransaction> w = newTransaction();
    ASSERT_TRUE(w);
    typeTransaction(w, QStringLiteral("Rent"));
    QTest::mouseClick(w->DateField, Qt::LeftButton);
    QTest::keyClick(w->DateField, Qt::Key_A, Qt::ControlModifier);
    typeNow(QStringLiteral("soon"));
    const qint64 before = rows();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(QApplication::focusWidget(), w->DateField);
    typeNow(QStringLiteral("2/14/2025"));
    EXPECT_EQ(w->DateField->text(), QStringLiteral("2/14/2025"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(ui.messages().size(), 1) << told().toStdString();
    EXPECT_EQ(rows(), before + 1);
}

// Every message that refuses a value, and every question answered so that
// the window stays open, hands the keys back to the field it is about with
// its text selected: the corrected value typed at once, through the window
// system, replaces the refused one in the window that asked.
TEST_F(TypingAfterMovedFocusTest, TheValueTypedAtOnceAfterARefusalReplacesTheRefusedOne) {
    struct Road {
        const char* name;
        // Reaches the refusal and answers the field the keys belong to.
        std::function<QWidget*()> reach;
        const char* corrected;
        int accountWindows = 0;  // account windows opened and closed unsaved on the way
    };
    const Road roads[] = {
        {"transaction editor, a line whose account cannot be paired with the To account",
         [this]() -> QWidget* {
             WinNewTransaction* w = transactionSavedWith(QStringLiteral("Rent"), QStringLiteral("Office Supplies"), false);
             return w ? w->SPLCOMB : nullptr;
         },
         "Checking"},
        {"transaction editor, a new To account whose window closed unsaved",
         [this]() -> QWidget* {
             WinNewTransaction* w = transactionSavedWith(QStringLiteral("Bogus2"), QStringLiteral("Checking"), true);
             return w ? w->CombAccountTo : nullptr;
         },
         "Rent", 1},
        {"transaction editor, a new line account whose window closed unsaved",
         [this]() -> QWidget* {
             WinNewTransaction* w = transactionSavedWith(QStringLiteral("Rent"), QStringLiteral("Zork"), true);
             return w ? w->SPLCOMB : nullptr;
         },
         "Checking", 1},
        {"bill window, a new account whose window closed unsaved",
         [this]() -> QWidget* {
             WinNewBill* w = newBill(QStringLiteral("CompanyNewPayableBill"));
             if (!w) return nullptr;
             typeNow(QStringLiteral("Zork"));
             tab();
             tab();
             typeNow(QStringLiteral("40"));
             ui.answers << QStringLiteral("Yes");
             const auto cancel = cancelAccountWindowWhenUp();
             QTest::mouseClick(w->PushButton3, Qt::LeftButton);
             return w->CombAccountTo;
         },
         "Rent", 1},
        {"recurring item, a From account no file holds",
         []() -> QWidget* {
             Globals::EditRecurringTransaction(-1);
             WinEditRecurringItem* w = nullptr;
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (auto* found = qobject_cast<WinEditRecurringItem*>(top); found && found->isVisible()) w = found;
             if (!w) return nullptr;
             QApplication::setActiveWindow(w);
             typeNow(QStringLiteral("Zork"));
             tab();
             typeNow(QStringLiteral("Rent"));
             tab();
             tab();
             typeNow(QStringLiteral("31"));
             QTest::mouseClick(w->PushButton1, Qt::LeftButton);
             return w->CombAccountFrom;
         },
         "Checking"},
        {"account window, a name another account has",
         [this]() -> QWidget* {
             auto* w = openFromMenu<WinNewAccount>(QStringLiteral("FileNewAccount"));
             if (!w) return nullptr;
             QApplication::setActiveWindow(w);
             typeNow(QStringLiteral("Checking"));
             QTest::mouseClick(w->PushButton1, Qt::LeftButton);
             return w->EDAccountName;
         },
         "Bank 9"},
        {"register, the blank row saved with a date and no account",
         [this]() -> QWidget* {
             WinMain* main = WinMain::instance();
             QApplication::setActiveWindow(main);
             LBTransactionViewer& list = registerOf(checking);
             const int blank = list.ListCount() - 1;
             const QPoint cell = list.visualRect(list.rows().index(blank, 1)).center();
             QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(main, cell));
             typeNow(QStringLiteral("2/16/2025"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             EXPECT_EQ(list.Cell(blank, 1), QStringLiteral("2/16/2025"));
             return list.comboEditor();
         },
         "Rent"},
        {"person editor, OK with no name",
         [this]() -> QWidget* {
             auto* w = openFromMenu<WinNewPerson>(QStringLiteral("FileNewPerson"));
             if (!w) return nullptr;
             QApplication::setActiveWindow(w);
             settle();
             clickThroughWindowSystem(w->PushButton1);
             return w->CombCompany;
         },
         "Acme Supplies"},
        {"bill window, a due date that cannot be read",
         [this]() -> QWidget* {
             const QPointer<WinNewBill> w = newBill(QStringLiteral("CompanyNewPayableBill"));
             if (!w) return nullptr;
             typeNow(QStringLiteral("Rent"));
             tab();
             tab();
             typeNow(QStringLiteral("40"));
             QTest::mouseClick(w->DateField, Qt::LeftButton);
             QTest::keyClick(w->DateField, Qt::Key_A, Qt::ControlModifier);
             typeNow(QStringLiteral("15 Jna 2027"));
             clickThroughWindowSystem(w->PushButton1);
             EXPECT_TRUE(w) << "the bill was saved and its window closed";
             return w ? w->DateField : nullptr;
         },
         "2/20/2025"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui.shown.clear();
        accountWindowsCancelled = 0;
        const qint64 before = rows();
        QWidget* field = road.reach();
        ASSERT_NE(field, nullptr);
        // What the window system did meanwhile (windows shown, closed,
        // activated) is handled, as it is before the user's next key.
        settle();
        EXPECT_EQ(ui.shown.size(), 1) << told().toStdString();
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_EQ(accountWindowsCancelled, road.accountWindows);
        EXPECT_EQ(rows(), before) << "nothing saved";
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), field);
        QLineEdit* line = TypingFocus::lineOf(field);
        ASSERT_NE(line, nullptr);
        const QString refused = line->text();
        EXPECT_TRUE(typeThroughWindowSystem(QString::fromLatin1(road.corrected))) << "no window has the keys";
        EXPECT_EQ(line->text(), QString::fromLatin1(road.corrected)) << "refused: " << refused.toStdString();
        EXPECT_EQ(QApplication::activeWindow(), field->window()) << "the window that asked has the keys";
        closeTopLevels([](QWidget* w) { return w->isVisible() && w != WinMain::existing(); });
        // A row a road left in editing is let go.
        if (WinMain* main = WinMain::existing(); main && main->ListTransactions->IsEditing)
            main->ListTransactions->InputCancelled(false);
        ui.answers.clear();
        settle();
    }
}

// Previous and Next load the neighbouring stored transaction as opening it
// does: the keys are in the first field with its text selected, so a name
// typed at once (a space in it) lands there and presses no button again.
// The register's question about a changed row answered Cancel, in the real
// message box by Escape or a click: the date cell keeps the keys with its
// text selected, so the date typed at once through the window system
// replaces the one typed before instead of being glued to it.
TEST_F(TypingAfterMovedFocusTest, TheRegistersSaveQuestionAnsweredCancelLeavesTheDateToBeTypedAgain) {
    const bool confirmed = ModPrefs::ConfirmSavingChanges;
    ModPrefs::ConfirmSavingChanges = true;
    QtUiService real;
    Ui::install(&real);
    const auto restore = qScopeGuard([this, confirmed] {
        Ui::install(&ui);
        ModPrefs::ConfirmSavingChanges = confirmed;
    });
    Clock::pinTicks(0);
    const auto unpin = qScopeGuard([] { Clock::unpinTicks(); });
    const struct {
        const char* name;
        std::optional<Qt::Key> key;  // none: Cancel clicked
    } answers[] = {{"Escape", Qt::Key_Escape}, {"a click on Cancel", std::nullopt}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        Clock::stepTicks(60);
        LBTransactionViewer& list = registerOf(checking);
        clickCell(list, rowOf(list, stored), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeNow(QStringLiteral("2/16/2025"));
        MessageBoxAnswerer boxes({QStringLiteral("Cancel")});
        if (answer.key)
            boxes.keys << *answer.key;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Would you like to save the changes")));
        QCoreApplication::processEvents();
        EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("2/3/2025"))) << "no window has the keys";
        ASSERT_NE(list.textEditor(), nullptr);
        EXPECT_TRUE(list.textEditor()->isVisible());
        EXPECT_EQ(list.textEditor()->text(), QStringLiteral("2/3/2025"));
        EXPECT_EQ(rows(), 3) << "nothing saved";
        list.InputCancelled(false);
        settle();
    }
}

// A modal window closed by OK, Cancel or Escape gives the keys back to the
// window and the control that had them when it opened. Where no window
// manager hands them back, none had them: Ctrl+N in the main window did
// nothing, and the account typed at once after the register's account
// window was lost.
namespace ClosingRoads {
enum Road { OK, Cancel, Escape };
const char* name(Road road) { return road == OK ? "OK" : road == Cancel ? "Cancel" : "Escape"; }

// Closes the first visible modal window of type W by the road, from inside
// its own loop, once it is up; counts the windows closed.
template <typename W>
std::unique_ptr<QTimer> closeWhenUp(Road road, int& closed) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    QObject::connect(timer.get(), &QTimer::timeout, [road, &closed] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || !QTest::qWaitForWindowActive(w, kWorkDeadlineMs))
            return;
        ++closed;
        if (road == Escape)
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        else
            clickThroughWindowSystem(road == OK ? w->PushButton1 : w->PushButton2);
    });
    timer->start();
    return timer;
}
}  // namespace ClosingRoads

TEST_F(TypingAfterMovedFocusTest, TheMainWindowTakesItsShortcutsAfterTheAccountWindowCloses) {
    using namespace ClosingRoads;
    for (const Road road : {OK, Cancel, Escape}) {
        SCOPED_TRACE(name(road));
        WinMain* main = WinMain::instance();
        LBTransactionViewer& list = registerOf(checking);
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, kWorkDeadlineMs));
        list.setFocus();
        settle();
        const QPointer<WinNewAccount> w = openFromMenu<WinNewAccount>(QStringLiteral("FileNewAccount"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        if (road == OK) {
            EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("Savings %1").arg(int(road))));
            clickThroughWindowSystem(w->PushButton1);
        } else if (road == Cancel) {
            clickThroughWindowSystem(w->PushButton2);
        } else {
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        }
        settle();
        EXPECT_TRUE(!w || !w->isVisible()) << "the account window closed";
        ASSERT_TRUE(waitForWork([] { return QGuiApplication::focusWindow() != nullptr; })) << "no window has the keys";
        EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle());
        EXPECT_EQ(QApplication::focusWidget(), &list);
        pressControlChord(QGuiApplication::focusWindow(), Qt::Key_N);
        settle();
        WinNewTransaction* opened = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(top); found && found->isVisible()) opened = found;
        EXPECT_NE(opened, nullptr) << "Ctrl+N opened no transaction";
        closeTopLevels([](QWidget* top) { return top->isVisible() && top != WinMain::existing(); });
        settle();
    }
}

// The transaction editor, a window of its own beside the main window, opened
// by Ctrl+N from the register and closed by Cancel, Escape or the window
// manager's close: the main window has the keys again, in the register, and
// takes its shortcuts. On a display with no window manager the keys went to
// no window, and Ctrl+N did nothing.
TEST_F(TypingAfterMovedFocusTest, TheMainWindowTakesItsShortcutsAfterTheTransactionEditorCloses) {
    enum Road { Cancel, Escape, WindowManager };
    const auto shownEditor = []() -> WinNewTransaction* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(top); found && found->isVisible())
                return found;
        return nullptr;
    };
    for (const Road road : {Cancel, Escape, WindowManager}) {
        SCOPED_TRACE(road == Cancel ? "Cancel" : road == Escape ? "Escape" : "the window manager's close");
        WinMain* main = WinMain::instance();
        LBTransactionViewer& list = registerOf(checking);
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, kWorkDeadlineMs));
        list.setFocus();
        settle();
        pressControlChord(main->windowHandle(), Qt::Key_N);
        settle();
        const QPointer<WinNewTransaction> w = shownEditor();
        ASSERT_TRUE(w) << "Ctrl+N opened the editor";
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        if (road == Cancel)
            clickThroughWindowSystem(w->PushButton2);
        else if (road == Escape)
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        else {
            // As the platform delivers a window manager's close: an event on
            // the window, not a call of close().
            QCloseEvent request;
            QSpontaneKeyEvent::setSpontaneous(&request);
            QCoreApplication::sendEvent(w->windowHandle(), &request);
        }
        settle();
        ASSERT_TRUE(!w || !w->isVisible()) << "the editor closed";
        ASSERT_TRUE(waitForWork([] { return QGuiApplication::focusWindow() != nullptr; })) << "no window has the keys";
        EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle());
        EXPECT_EQ(QApplication::focusWidget(), &list);
        pressControlChord(QGuiApplication::focusWindow(), Qt::Key_N);
        settle();
        EXPECT_NE(shownEditor(), nullptr) << "Ctrl+N opened no transaction";
        closeTopLevels([](QWidget* top) { return top->isVisible() && top != WinMain::existing(); });
        settle();
    }
}

// The register's account or payee that names nothing on file, its window
// opened by the question and closed by each road: the value typed at once
// through the window system lands in the field the keys came back to (the
// refused cell when the window closed unsaved, the next row's date once the
// row was saved), replacing what it holds.
TEST_F(TypingAfterMovedFocusTest, AModalWindowOpenedFromACellGivesItTheKeysBackHoweverItCloses) {
    using namespace ClosingRoads;
    // A name of its own for each road, none the start of another: one an
    // earlier road set up is on file (or completes what is typed) and asks
    // nothing.
    struct Case {
        const char* name;
        std::array<const char*, 3> payees;    // by road
        std::array<const char*, 3> accounts;  // by road
        const char* answer;                   // to the question that opens the window
        std::function<std::unique_ptr<QTimer>(Road, int&)> closeWhenUp;
    };
    const Case cases[] = {
        {"the account window of \"does not exist?\"", {"", "", ""}, {"Zinc", "Yarrow", "Xylo"}, "Yes",
         &closeWhenUp<WinNewAccount>},
        {"Quick Add of a payee", {"Zed Bikes", "Yew Tools", "Xu Cafe"}, {"Rent", "Rent", "Rent"}, "Quick Add",
         &closeWhenUp<WinQuickAddPerson>},
    };
    // Each road's click a second after the one before: never a double click.
    Clock::pinTicks(0);
    const auto unpin = qScopeGuard([] { Clock::unpinTicks(); });
    // The question is a real message box: as it closes, the window system
    // has yet to give the register's window the keys back when the window
    // it opens shows.
    QtUiService real;
    Ui::install(&real);
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    for (const Case& c : cases) {
        for (const Road road : {OK, Cancel, Escape}) {
            SCOPED_TRACE(std::string(c.name) + ", " + name(road));
            Clock::stepTicks(60);
            ui.shown.clear();
            LBTransactionViewer& list = registerOf(checking);
            const int blank = list.ListCount() - 1;
            clickCell(list, blank, 1);
            typeNow(QStringLiteral("2/16/2025"));
            tab();
            tab();
            if (*c.payees[road]) typeNow(QString::fromLatin1(c.payees[road]));
            tab();
            typeNow(QString::fromLatin1(c.accounts[road]));
            tab();
            typeNow(QStringLiteral("12"));
            MessageBoxAnswerer boxes({QString::fromLatin1(c.answer)});
            int closed = 0;
            const auto closing = c.closeWhenUp(road, closed);
            const qint64 before = rows();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
            EXPECT_EQ(closed, 1);
            EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
            const bool saved = road == OK;
            EXPECT_EQ(rows(), before + (saved ? 1 : 0)) << boxes.seen.join(" | ").toStdString();
            settleRegister(list);
            // Saved: the next blank row's date; else the refused cell.
            QWidget* field = saved ? static_cast<QWidget*>(list.textEditor()) : list.comboEditor();
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->isVisible());
            const QString corrected = saved ? QStringLiteral("2/17/2025") : QStringLiteral("Rent");
            EXPECT_TRUE(typeThroughWindowSystem(corrected)) << "no window has the keys";
            QLineEdit* line = TypingFocus::lineOf(field);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), corrected);
            EXPECT_EQ(QGuiApplication::focusWindow(), WinMain::instance()->windowHandle());
            if (list.IsEditing)
                list.InputCancelled(false);
            closeTopLevels([](QWidget* top) { return top->isVisible() && top != WinMain::existing(); });
            core().db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID NOT IN (?, ?, ?)"),
                                {stored, middle, last});
            core().db().commit();
            settle();
        }
    }
}

// In the transaction editor, a line's account that names nothing on file,
// its account window opened by the real question and closed by Cancel or
// Escape: the line's account cell has the keys again, and the account typed
// at once replaces the refused one there, never another line's.
TEST_F(TypingAfterMovedFocusTest, TheLineAccountWindowGivesTheLineItsKeysBackHoweverItCloses) {
    using namespace ClosingRoads;
    QtUiService real;
    Ui::install(&real);
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    for (const Road road : {Cancel, Escape}) {
        SCOPED_TRACE(name(road));
        WinNewTransaction* w = newTransaction();
        ASSERT_NE(w, nullptr);
        settle();
        typeTransaction(w, QStringLiteral("Rent"), QStringLiteral("Zinc"));
        MessageBoxAnswerer boxes({QStringLiteral("Yes")});
        int closed = 0;
        const auto closing = closeWhenUp<WinNewAccount>(road, closed);
        const qint64 before = rows();
        clickThroughWindowSystem(w->PushButton1);
        settle();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        EXPECT_EQ(rows(), before) << "nothing saved";
        ASSERT_TRUE(w->SPLCOMB->isVisible());
        EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("Checking"))) << "no window has the keys";
        EXPECT_EQ(w->SPLCOMB->currentText(), QStringLiteral("Checking"));
        EXPECT_EQ(QGuiApplication::focusWindow(), w->windowHandle());
        EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Rent"));
        closeTopLevels([](QWidget* top) { return top->isVisible() && top != WinMain::existing(); });
        settle();
    }
}

TEST_F(TypingAfterMovedFocusTest, ANameTypedAfterPreviousOrNextLandsInTheFirstField) {
    const struct {
        const char* name;
        QPushButton* WinNewTransaction::*button;
        qint64 shown;
        const char* date;
    } walks[] = {
        {"Next", &WinNewTransaction::PushButton4, last, "2/9/2025"},
        {"Previous", &WinNewTransaction::PushButton3, stored, "2/1/2025"},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        ui.shown.clear();
        QPointer<WinNewTransaction> w = openInEditor(checking, middle);
        ASSERT_TRUE(w);
        ASSERT_EQ(w->LoadedTransaction, middle);
        QPushButton* button = (*w).*walk.button;
        clickThroughWindowSystem(button);
        settle();
        ASSERT_TRUE(w) << told().toStdString();
        EXPECT_EQ(w->LoadedTransaction, walk.shown);
        EXPECT_EQ(w->DateField->text(), QString::fromLatin1(walk.date));
        EXPECT_EQ(QApplication::focusWidget(), TypingFocus::firstField(w));
        EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("Office Supplies"))) << "no window has the keys";
        settle();
        ASSERT_TRUE(w) << "a key pressed a button";
        EXPECT_EQ(w->LoadedTransaction, walk.shown) << "a key pressed " << walk.name << " again";
        EXPECT_EQ(w->DateField->text(), QString::fromLatin1(walk.date));
        EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Office Supplies"));
        EXPECT_TRUE(ui.shown.isEmpty()) << told().toStdString();
        closeTopLevels([](QWidget* top) { return top->isVisible() && top != WinMain::existing(); });
        settle();
    }
}

// The person editor opens with the focus in a field: a name typed at once
// lands there, none of its keys lost on the tab bar.
TEST_F(TypingAfterMovedFocusTest, ThePersonEditorTakesANameTypedAtOnce) {
    auto* w = openFromMenu<WinNewPerson>(QStringLiteral("FileNewPerson"));
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    typeNow(QStringLiteral("Harbour Books"));
    QStringList holding;
    for (QLineEdit* field : w->findChildren<QLineEdit*>())
        if (field->text() == QLatin1String("Harbour Books")) holding << field->objectName();
    EXPECT_EQ(holding.size(), 1) << "the name lands in one field";
    EXPECT_EQ(w->CombCompany->currentText(), QStringLiteral("Harbour Books"));
}

// The Edit menu follows the focused text into an editable combo box: Undo,
// Cut, Copy and Paste are enabled there and act on its text.
TEST_F(TypingAfterMovedFocusTest, TheEditMenuActsOnAnEditableComboBoxText) {
    WinNewTransaction* w = newTransaction();
    ASSERT_TRUE(w);
    typeNow(QStringLiteral("Rent"));
    ASSERT_EQ(QApplication::focusWidget(), w->CombAccountTo);
    w->CombAccountTo->lineEdit()->selectAll();
    AppMenuBar& menus = App::instance()->menus();
    menus.refresh(true);
    for (const char* command : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditSelectAll"})
        EXPECT_TRUE(menus.action(QString::fromLatin1(command))->isEnabled()) << command;
    QApplication::clipboard()->clear();
    menus.action(QStringLiteral("EditCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Rent"));
    menus.action(QStringLiteral("EditCut"))->trigger();
    EXPECT_EQ(w->CombAccountTo->currentText(), QString());
    menus.action(QStringLiteral("EditPaste"))->trigger();
    EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Rent"));
}

}  // namespace
