#include "CompanionLinked.h"
#include "MainWindowHomeTest.h"

#include "app/ui/App.h"
#include "app/ui/VersionWindowServices.h"
#include "app/ui/WinNightlyBuild.h"
#include "app/ui/winupdate.h"
#include "base/AppServices.h"
#include "app/ui/QtUiService.h"
#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "base/OpenCompany.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinNewBill.h"
#include "companion/CompanionSeams.h"
#include "companion/MyBranSyncer.h"
#include "companion/ui/WinImportFromBrannoscope.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/ModPrefs.h"
#include "data/RecurringDue.h"
#include "editors/ui/RecurringWindows.h"
#include "editors/ui/WinAlertRecur.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/TRNSTextEditor.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "settings/ui/WinProcessYears.h"
#include "support/FakeCompanion.h"
#include "support/LocalHttpServer.h"
#include "support/Pins.h"
#include "support/Waits.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/WindowSystemInput.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// The keys after a message or question, with the program's real message
// boxes: only a refusal selects the field's text, so the correction typed
// next replaces it; after any other question the text, caret and selection
// are as they were, and the next keys go on with what was typed.
class KeysAfterQuestionsTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        openShown(QStringLiteral("Keys.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Receivable);
            Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
            first = ledger.transaction({.from = checking, .to = rent, .amount = 850, .date = "2025-02-01 00:00:00"});
            second = ledger.transaction({.from = checking, .to = rent, .amount = 60, .date = "2025-02-05 00:00:00"});
        });
        Ui::install(&real);
        // Each click a second after the one before: never a double click.
        Clock::pinTicks(0);
    }
    void TearDown() override {
        Ui::install(&ui);
        Clock::unpinTicks();
        ModPrefs::ConfirmSavingChanges = confirmed;
        MainWindowHomeTest::TearDown();
    }

    qint64 rows() { return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(); }
    // The window that has the keys made the active one, as the window system
    // delivers its activation.
    static void toFront(QWidget* window) {
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no control holds the focus";
        QTest::keyClick(focus, key, modifiers);
    }
    // The payment cell of the row opened with a click, its text typed anew.
    static QLineEdit* typedPayment(LBTransactionViewer& list, int row, const QString& text) {
        Clock::stepTicks(60);
        clickCell(list, row, 5);
        QLineEdit* cell = list.textEditor();
        EXPECT_TRUE(cell && cell->hasFocus()) << "the payment cell has the keys";
        if (!cell)
            return nullptr;
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cell, text);
        return cell;
    }

    QtUiService real;
    const bool confirmed = ModPrefs::ConfirmSavingChanges;
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    qint64 checking = 0, rent = 0, first = 0, second = 0;
};

// Typed text in a register cell, a bill's memo and the Search field, a
// caret or a selection inside it, then a question that refuses nothing
// answered Cancel or otherwise: the keys typed next through the window
// system go on with the text where the caret was (on the old code the
// question's box selected the whole text, and the next key replaced it).
TEST_F(KeysAfterQuestionsTest, AQuestionThatRefusesNothingLeavesTheTypedTextToGoOn) {
    struct Field {
        const char* name;
        // Types into the field, leaves its caret or selection, and answers it.
        std::function<QLineEdit*()> type;
        const char* next;
        const char* expected;
    };
    const Field fields[] = {
        {"a register cell",
         [this]() -> QLineEdit* {
             LBTransactionViewer& list = registerOf(checking);
             QLineEdit* cell = typedPayment(list, rowOf(list, first), QStringLiteral("4567"));
             press(Qt::Key_Left);
             press(Qt::Key_Left);
             return cell;
         },
         "8", "45867"},
        {"a bill's memo",
         []() -> QLineEdit* {
             EXPECT_TRUE(chooseFromMenu(QStringLiteral("CompanyNewPayableBill")));
             WinNewBill* bill = WinNewBill::existing();
             if (!bill)
                 return nullptr;
             toFront(bill);
             clickThroughWindowSystem(bill->EditField11);
             QTest::keyClicks(bill->EditField11, QStringLiteral("Half typed memo"));
             for (int i = 0; i < 4; ++i)
                 press(Qt::Key_Left, Qt::ShiftModifier);
             return bill->EditField11;
         },
         "note", "Half typed note"},
        {"the Search field",
         []() -> QLineEdit* {
             WinMain* main = WinMain::instance();
             toFront(main);
             EXPECT_TRUE(chooseFromMenu(QStringLiteral("EditFind")));
             QTest::keyClicks(main->NSSearchFieldControlMBS1, QStringLiteral("B"));
             return main->NSSearchFieldControlMBS1;
         },
         "ella", "Bella"},
    };
    enum { Cell = 1, Memo = 2, Search = 4 };
    struct Question {
        const char* name;
        int fields;
        QStringList answers;
        // Asks it from where the keys are.
        std::function<void()> ask;
    };
    const QString file = core().OrdersDB->path();
    const Question questions[] = {
        {"the delete question, Cancel", Cell, {QStringLiteral("Cancel")},
         [] { press(Qt::Key_Backspace, Qt::ControlModifier); }},
        {"the duplicate question, Cancel", Cell, {QStringLiteral("Cancel")},
         [] { EXPECT_TRUE(chooseFromMenu(QStringLiteral("EditDuplicate"))); }},
        // Told once for the company; the file stays gone after it.
        {"the file found gone, Don't Save, and its follow-up", Search, {QStringLiteral("Don't Save")},
         [file] {
             ASSERT_TRUE(QFile::remove(file));
             // As a search or a register's read starting finds it.
             OpenCompany::instance().checkCompanyFile();
             waitFor([] { return false; }, 100);
         }},
        {"the quit question with the file gone, Cancel", Memo | Search, {QStringLiteral("Cancel")},
         [] { EXPECT_TRUE(chooseFromMenu(QStringLiteral("FileQuit"))); }},
    };
    for (const Question& question : questions) {
        for (int f = 0; f < 3; ++f) {
            const Field& field = fields[f];
            if (!(question.fields & (1 << f)))
                continue;
            SCOPED_TRACE(std::string(field.name) + ", " + question.name);
            QPointer<QLineEdit> typed = field.type();
            ASSERT_TRUE(typed);
            const QString before = typed->text();
            MessageBoxAnswerer boxes(question.answers);
            question.ask();
            QCoreApplication::processEvents();
            EXPECT_FALSE(boxes.seen.isEmpty()) << "asked";
            ASSERT_TRUE(typed);
            EXPECT_EQ(typed->text(), before) << "the question changed nothing";
            EXPECT_TRUE(typeThroughWindowSystem(QString::fromLatin1(field.next))) << "no window has the keys";
            EXPECT_EQ(typed->text(), QString::fromLatin1(field.expected));
            EXPECT_EQ(quits, 0);
            EXPECT_EQ(rows(), 2) << "nothing deleted or duplicated";
            if (WinNewBill* bill = WinNewBill::existing())
                bill->close();
            if (LBTransactionViewer& list = *WinMain::instance()->ListTransactions; list.textEditor())
                list.InputCancelled(false);
            QApplication::setActiveWindow(WinMain::instance());
            settle();
        }
    }
}

// The register's question about a changed row answered Cancel, by Escape or
// a click, after a click on another row or on an account in the account
// list: the typed cell comes back with its text selected, so the correction
// typed at once replaces the value (on the old code it was added to it:
// "285290").
TEST_F(KeysAfterQuestionsTest, TheSaveQuestionAnsweredCancelAfterAClickAwayLeavesTheCellToBeTypedAgain) {
    ModPrefs::ConfirmSavingChanges = true;
    struct Away {
        const char* name;
        std::function<void(LBTransactionViewer&)> click;
    };
    const Away aways[] = {
        {"a click on another row",
         [this](LBTransactionViewer& list) {
             Clock::stepTicks(60);
             clickCell(list, rowOf(list, second), 5);
         }},
        {"a click on an account in the account list",
         [this](LBTransactionViewer&) {
             WinMain* main = WinMain::instance();
             LBmainwinCanv& accounts = *main->ListDorivori;
             const qint64 row = AccountListCommands::rowOfAccount(accounts, rent);
             ASSERT_GE(row, 0);
             // Where the list draws the account's row.
             const int x = accounts.width() / 3;
             int y = 0;
             while (y < accounts.height() && accounts.hitRow(x, y) != row)
                 ++y;
             ASSERT_LT(y, accounts.height()) << "the account's row is in view";
             QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, accounts.mapTo(main, QPoint(x, y + 2)));
             QCoreApplication::processEvents();
         }},
    };
    for (const Away& away : aways) {
        for (const bool byEscape : {true, false}) {
            SCOPED_TRACE(std::string(away.name) + (byEscape ? ", Escape" : ", a click on Cancel"));
            LBTransactionViewer& list = registerOf(checking);
            QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("285"));
            ASSERT_TRUE(cell);
            MessageBoxAnswerer boxes({QStringLiteral("Cancel")});
            if (byEscape)
                boxes.keys << Qt::Key_Escape;
            away.click(list);
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.seen.size(), 1);
            EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Would you like to save the changes")));
            ASSERT_NE(list.textEditor(), nullptr);
            EXPECT_TRUE(list.textEditor()->isVisible());
            EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("290"))) << "no window has the keys";
            EXPECT_EQ(list.textEditor()->text(), QStringLiteral("290"));
            EXPECT_EQ(list.CellTag(list.CurrentEditRow, 0).toLongLong(), first) << "still the row typed";
            list.InputCancelled(false);
            settle();
        }
    }
}

// A row typed in a separate account window, then the main window made the
// active one and a command of it that settles the row (Quit): the question
// is the separate window's, opened over it, and after Cancel the keys are in
// its row, where the correction typed at once replaces the value. On the
// old code the question opened over the main window, which kept the keys.
TEST_F(KeysAfterQuestionsTest, AQuestionAboutASeparateWindowsRowIsThatWindows) {
    ModPrefs::ConfirmSavingChanges = true;
    Globals::ViewAccountInNewWindow(checking);
    QPointer<WinViewDorivorIeparate> separate;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->isVisible())
            separate = found;
    ASSERT_TRUE(separate);
    LBTransactionViewer& list = *separate->ListTransactions;
    settleRegister(list);
    ASSERT_TRUE(typedPayment(list, rowOf(list, first), QStringLiteral("285")));
    WinMain* main = WinMain::instance();
    toFront(main);
    MessageBoxAnswerer boxes({QStringLiteral("Cancel")});
    QPointer<QWidget> over;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&over] {
        if (QWidget* box = QApplication::activeModalWidget(); box && !over && box->parentWidget())
            over = box->parentWidget()->window();
    });
    look.start();
    EXPECT_TRUE(chooseFromMenu(QStringLiteral("FileQuit")));
    QCoreApplication::processEvents();
    look.stop();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Would you like to save the changes")));
    EXPECT_EQ(over, separate.data()) << "asked over " << (over ? over->metaObject()->className() : "nothing");
    EXPECT_EQ(quits, 0);
    ASSERT_NE(list.textEditor(), nullptr);
    EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("290"))) << "no window has the keys";
    EXPECT_EQ(list.textEditor()->text(), QStringLiteral("290"));
    EXPECT_EQ(main->NSSearchFieldControlMBS1->text(), QString()) << "nothing typed in the main window";
    list.InputCancelled(false);
    separate->close();
    settle();
}

// The companion's people arriving while a register cell has the keys, its
// text selected and nothing typed yet: its import window opens in front
// without taking the keys (on the old code it took them, and the amount
// typed next went into its list), and the amount typed next lands whole in
// the cell; closed, the keys are where they were, also once the user went
// into it.
TEST_F(KeysAfterQuestionsTest, TheCompanionsWindowOpeningByItselfLeavesTheKeysInTheCell) {
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    const QByteArray people = FakeCompanion::reply(
        "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>"
                          "<CLIENTCONTACT1></ID/>CL2</ID/></FirstName/>Bo</FirstName/><CLIENTCONTACT1>");
    for (const bool wentIn : {false, true}) {
        SCOPED_TRACE(wentIn ? "the user went into the window, then Cancel" : "closed by Cancel unvisited");
        LBTransactionViewer& list = registerOf(checking);
        QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QString());
        ASSERT_TRUE(cell);
        linked.companion.send(people);
        FakeCompanion::settle();
        QPointer<WinImportFromBrannoscope> window = WinImportFromBrannoscope::existing();
        ASSERT_TRUE(window && window->isVisible()) << "the window opened";
        waitFor([] { return false; }, 100);
        EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("4567"))) << "no window has the keys";
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text(), QStringLiteral("4567"));
        EXPECT_TRUE(cell->hasFocus());
        if (wentIn) {
            toFront(window);
            EXPECT_NE(QGuiApplication::focusWindow(), WinMain::instance()->windowHandle());
        }
        clickThroughWindowSystem(window->PushButton2);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window && window->isVisible());
        waitFor([] { return false; }, 100);
        EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("8"))) << "no window has the keys";
        EXPECT_EQ(cell->text(), QStringLiteral("45678"));
        list.InputCancelled(false);
        settle();
    }
}

// A window the program opens by itself arriving while a register amount is
// typed: the companion's people, an update offer from the site's reply, the
// nightly-build notice. It does not open while the amount is being typed,
// however long that takes; Return stores the amount, and only then does the
// window open, never with the keys: the keys typed before Return all went
// into the amount and the register keeps them after. On the old code each
// window opened at once, mid-amount.
TEST_F(KeysAfterQuestionsTest, AWindowOpeningByItselfWaitsForTheTypedAmountToBeStored) {
    ModPrefs::ConfirmSavingChanges = false;
    const auto restore = qScopeGuard([] { AppServices::instance().SiteBaseAddress = nullptr; });
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    LocalHttpServer site;
    AppServices::instance().SiteBaseAddress = [&site] { return site.base(); };
    VersionWindowServices::install();
    WinMain* main = WinMain::instance();
    const struct {
        const char* what;
        std::function<void()> arrive;
        std::function<QWidget*()> window;
        const char* typedBefore;
        const char* typedAfter;
    } cases[] = {
        {"the companion's people",
         [&linked] {
             linked.companion.send(FakeCompanion::reply(
                 "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>"));
             FakeCompanion::settle();
         },
         [] { return WinImportFromBrannoscope::existing(); }, "45", "67"},
        {"an update offer",
         [main] { main->TCPSocket1_PageReceived({false, 200, "<html><!--99.0--></html>"}); },
         [] { return winupdate::shared(); }, "46", "78"},
        {"the nightly-build notice", [] { MainWindowSeams::seams().ShowNightlyBuild(); },
         [] { return WinNightlyBuild::shared(); }, "47", "89"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString amount = QString::fromLatin1(c.typedBefore) + QString::fromLatin1(c.typedAfter);
        const auto stored = [this] {
            return core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble();
        };
        LBTransactionViewer& list = registerOf(checking);
        QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QString::fromLatin1(c.typedBefore));
        ASSERT_TRUE(cell);
        // Whether the window was ever up before the amount was stored.
        bool upWhileTyping = false;
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* w = c.window();
            if (w && w->isVisible() && stored() != amount.toDouble())
                upWhileTyping = true;
        });
        look.start();
        c.arrive();
        // Longer than the window's wait looks again.
        waitFor([] { return false; }, 500);
        EXPECT_TRUE(typeThroughWindowSystem(QString::fromLatin1(c.typedAfter))) << "no window has the keys";
        waitFor([] { return false; }, 300);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text(), amount);
        QWidget* waiting = c.window();
        EXPECT_FALSE(waiting && waiting->isVisible()) << "it opened while the amount was typed";
        QTest::keyClick(main->windowHandle(), Qt::Key_Return);
        ASSERT_TRUE(waitForWork([&] { return c.window() && c.window()->isVisible(); }))
            << "it opens once the amount is stored";
        look.stop();
        EXPECT_FALSE(upWhileTyping);
        EXPECT_EQ(stored(), amount.toDouble());
        waitFor([] { return false; }, 100);
        EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle()) << "it opened without the keys";
        QWidget* keys = QApplication::focusWidget();
        EXPECT_TRUE(keys && keys->window() == main) << "the register keeps the keys";
        c.window()->close();
        settle();
        list.InputCancelled(false);
        settle();
    }
}

// The recurring items due, found by the timer while a register cell is
// typed into: the sheet over the main window waits and the keys stay in the
// cell (on the old code the sheet opened and took them, and the rest of the
// amount was lost); once the cell is left, the sheet opens with the item.
TEST_F(KeysAfterQuestionsTest, TheRecurringItemsDueWaitWhileACellIsTypedIn) {
    RecurringWindows::install();
    core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, "
                                       "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, 1, 1, 25, ?)"),
                        {checking, rent, QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Lease")});
    ASSERT_TRUE(core().OrdersDB->commit());
    ModDataDoers::LastRecurCheckTime = QDateTime();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("45"));
    ASSERT_TRUE(cell);
    WinMain::instance()->TMrecurringtrans_Action();
    QCoreApplication::processEvents();
    QPointer<WinAlertRecur> sheet = recurReminderWindow().current();
    EXPECT_FALSE(sheet && sheet->isVisible()) << "it waits for the cell";
    EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("67"))) << "no window has the keys";
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), QStringLiteral("4567"));
    QTest::keyClick(cell, Qt::Key_Escape);
    QCoreApplication::processEvents();
    sheet = recurReminderWindow().current();
    ASSERT_TRUE(sheet && sheet->isVisible()) << "it opens once the cell is left";
    EXPECT_EQ(sheet->ListBox1->ListCount(), 1);
    sheet->close();
    settle();
}

}  // namespace

namespace {

// The message box up, whether or not a window opened since is the modal one.
QMessageBox* messageBoxUp() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs `during` once from inside the event loop of the first message box
// that comes up (once it has the keys, or has been up a few turns), then
// answers the box with `answer` pressed on its window, as a person's
// keyboard does; keeps the box's text. A box the key did not close is
// closed a while later, so a failing test ends.
class WhileTheBoxIsUp : public QObject {
public:
    WhileTheBoxIsUp(Qt::Key answer, std::function<void()> during) : answer_(answer), during_(std::move(during)) {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();
    }
    QStringList seen;

private:
    void look() {
        QMessageBox* box = messageBoxUp();
        if (!box || busy_)
            return;
        if (box == answered_) {
            if (++stuck_ > kStuckTurns) {
                ADD_FAILURE() << "the box took no key: " << box->text().toStdString();
                box->reject();
            }
            return;
        }
        if (!seen.isEmpty())
            return;
        // Once up a few turns, as a person answers: whatever was queued
        // before it showed has run by then.
        if (++turnsUp_ < kTurnsUp && QGuiApplication::focusWindow() != box->windowHandle())
            return;
        busy_ = true;
        seen << box->text();
        if (during_)
            during_();
        if (box->isVisible()) {
            answered_ = box;
            QTest::keyClick(box->windowHandle(), answer_);
        }
        busy_ = false;
    }

    Qt::Key answer_;
    std::function<void()> during_;
    QTimer timer_;
    bool busy_ = false;
    int turnsUp_ = 0;
    int stuck_ = 0;
    QPointer<QMessageBox> answered_;
    static constexpr int kTurnsUp = 5;
    static constexpr int kStuckTurns = 1000;
};

// The recurring items due, found by the timer while a register amount is
// typed; then Return: the question about saving the row is shown in front,
// and answered by its key; the sheet opens only once it has been answered,
// never over it. On the old code the sheet opened over the question as the
// keys moved into it.
TEST_F(KeysAfterQuestionsTest, TheRecurringItemsDueOpenOnlyAfterTheSaveQuestionIsAnswered) {
    ModPrefs::ConfirmSavingChanges = true;
    RecurringWindows::install();
    core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, "
                                       "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, 1, 1, 25, ?)"),
                        {checking, rent, QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Lease")});
    ASSERT_TRUE(core().OrdersDB->commit());
    ModDataDoers::LastRecurCheckTime = QDateTime();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("45"));
    ASSERT_TRUE(cell);
    WinMain::instance()->TMrecurringtrans_Action();
    QCoreApplication::processEvents();
    QPointer<WinAlertRecur> sheet = recurReminderWindow().current();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isVisible()) << "it waits for the cell";
    // Whether the sheet was ever up while a question was.
    bool overAQuestion = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (sheet && sheet->isVisible() && messageBoxUp())
            overAQuestion = true;
    });
    look.start();
    bool inFront = false;
    WhileTheBoxIsUp box(Qt::Key_Return, [&] {
        QMessageBox* question = messageBoxUp();
        inFront = question && QGuiApplication::focusWindow() == question->windowHandle();
        EXPECT_FALSE(sheet && sheet->isVisible()) << "the sheet came over the question";
    });
    QTest::keyClick(WinMain::instance()->windowHandle(), Qt::Key_Return);
    // The sheet is window-modal itself once it is up.
    ASSERT_TRUE(waitForWork([&] { return !box.seen.isEmpty() && !messageBoxUp(); }));
    ASSERT_TRUE(waitForWork([&] { return sheet && sheet->isVisible(); })) << "it opens once the question is answered";
    look.stop();
    EXPECT_TRUE(box.seen[0].startsWith(QStringLiteral("Would you like to save the changes")));
    EXPECT_TRUE(inFront) << "the question had the keys";
    EXPECT_FALSE(overAQuestion);
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble(),
              45.0)
        << "the row was saved by the key that answered";
    EXPECT_EQ(sheet->ListBox1->ListCount(), 1);
    sheet->close();
    settle();
}

// The recurring items due, found while a register payment is typed; Return
// asks whether to save the row, and Escape answers Cancel: the row stays
// typed, its cell has the keys back, and the sheet goes on waiting, whatever
// is typed next; once the row is left, the sheet opens. On the old code the
// sheet opened as the question was answered and took the next keys.
TEST_F(KeysAfterQuestionsTest, TheRecurringItemsDueWaitForARowKeptTypedByCancel) {
    ModPrefs::ConfirmSavingChanges = true;
    RecurringWindows::install();
    core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, "
                                       "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, 1, 1, 25, ?)"),
                        {checking, rent, QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Lease")});
    ASSERT_TRUE(core().OrdersDB->commit());
    ModDataDoers::LastRecurCheckTime = QDateTime();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("45"));
    ASSERT_TRUE(cell);
    WinMain* main = WinMain::instance();
    main->TMrecurringtrans_Action();
    QCoreApplication::processEvents();
    QPointer<WinAlertRecur> sheet = recurReminderWindow().current();
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->isVisible()) << "it waits for the cell";
    bool upWhileTyped = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (sheet && sheet->isVisible() && list.HoldsTypedRow())
            upWhileTyped = true;
    });
    look.start();
    WhileTheBoxIsUp box(Qt::Key_Escape, [] {});
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitForWork([&] { return !box.seen.isEmpty() && !messageBoxUp(); }));
    EXPECT_TRUE(box.seen[0].startsWith(QStringLiteral("Would you like to save the changes")));
    ASSERT_TRUE(waitForWork([&] { return cell && cell->hasFocus(); }))
        << "the cell has the keys back; they are with "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " in "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    ASSERT_TRUE(list.HoldsTypedRow()) << "Cancel keeps the row typed";
    // Longer than the waiting sheet takes to look again.
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("6"))) << "no window has the keys";
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(sheet && sheet->isVisible()) << "the sheet opened over the row kept typed";
    EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle());
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->text().contains(QLatin1Char('6'))) << "the key typed for the row went elsewhere";
    look.stop();
    EXPECT_FALSE(upWhileTyped);
    QTest::keyClick(cell, Qt::Key_Escape);
    ASSERT_TRUE(waitForWork([&] { return sheet && sheet->isVisible(); })) << "it opens once the row is left";
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble(),
              850.0);
    sheet->close();
    settle();
}

// The companion's people, arriving while a register payment is typed; Return
// asks whether to save the row and Escape answers Cancel: the row stays
// typed, so the import window keeps waiting; once the row is saved, it
// opens. On the old code it opened as the question was answered: the
// Cancel counted as the end of the edit.
TEST_F(KeysAfterQuestionsTest, TheCompanionsWindowWaitsForARowKeptTypedByCancel) {
    ModPrefs::ConfirmSavingChanges = true;
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("45"));
    ASSERT_TRUE(cell);
    linked.companion.send(FakeCompanion::reply(
        "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>"));
    FakeCompanion::settle();
    const auto windowUp = [] {
        WinImportFromBrannoscope* window = WinImportFromBrannoscope::existing();
        return window && window->isVisible();
    };
    ASSERT_FALSE(windowUp()) << "it waits for the cell";
    WinMain* main = WinMain::instance();
    const auto answered = [&](Qt::Key answer) {
        WhileTheBoxIsUp box(answer, [] {});
        QTest::keyClick(main->windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return !box.seen.isEmpty() && !messageBoxUp(); })) << "no save question";
    };
    answered(Qt::Key_Escape);
    ASSERT_TRUE(waitForWork([&] { return cell && cell->hasFocus(); })) << "the cell has the keys back";
    ASSERT_TRUE(list.HoldsTypedRow()) << "Cancel keeps the row typed";
    // Longer than the waiting window takes to look again.
    waitFor([] { return false; }, 500);
    EXPECT_FALSE(windowUp()) << "it opened over the row kept typed";
    answered(Qt::Key_Return);
    EXPECT_TRUE(waitForWork(windowUp)) << "it opens once the row is saved";
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble(),
              45.0);
    if (WinImportFromBrannoscope* window = WinImportFromBrannoscope::existing())
        window->close();
    settle();
}

// A reply arriving while a value is typed waits for it whole: its reading,
// which would bring its waiting window up once its moment passed (pinned as
// passed here), takes no key from the cell; the keys typed meanwhile go on
// into it. Once the row is stored the reply is read and its window opens.
// On the old code the reading's window came up over the typed cell at once
// and the next key went to it.
TEST_F(KeysAfterQuestionsTest, AReplyArrivingWhileAValueIsTypedWaitsForItWithItsReadingWindow) {
    ModPrefs::ConfirmSavingChanges = false;
    const std::optional<bool> pinned = Ui::WaitingAfterAMoment::pinMomentPassed(true);
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("45"));
    ASSERT_TRUE(cell);
    // The waiting window's showings, counted as they happen.
    struct Shows : QObject {
        int count = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<WinProcessYears*>(o))
                ++count;
            return false;
        }
    } shows;
    qApp->installEventFilter(&shows);
    const auto removeFilter = qScopeGuard([&] { qApp->removeEventFilter(&shows); });
    int& waitingShown = shows.count;
    linked.companion.send(FakeCompanion::reply(
        "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>"));
    FakeCompanion::settle();
    // Longer than the reply takes to look again.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("6"))) << "no window has the keys";
    EXPECT_EQ(waitingShown, 0) << "the reading's window came up over the typed cell";
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), QStringLiteral("456"));
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_TRUE(waitForWork([] {
        WinImportFromBrannoscope* window = WinImportFromBrannoscope::existing();
        return window && window->isVisible();
    })) << "it opens once the row is stored";
    EXPECT_EQ(waitingShown, 1) << "the reply is read under its window once the row is stored";
    EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble(),
              456.0);
    if (WinImportFromBrannoscope* window = WinImportFromBrannoscope::existing())
        window->close();
    settle();
    Ui::WaitingAfterAMoment::pinMomentPassed(pinned);
}

// The recurring items due, found while the user works in a bill window with
// the keys on a control that takes no text (the currency pop-up, a button),
// reached by Tab from the memo: the sheet never takes the keys from the bill
// window; Tab goes on there. Once the bill is closed, the sheet is up in the
// main window. On the old code the sheet opened at once and took the keys.
TEST_F(KeysAfterQuestionsTest, TheRecurringItemsDueNeverTakeTheKeysFromAWindowTheUserWorksIn) {
    RecurringWindows::install();
    core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, "
                                       "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, 1, 1, 25, ?)"),
                        {checking, rent, QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Lease")});
    ASSERT_TRUE(core().OrdersDB->commit());
    // The keys brought to the control as a user brings them there.
    const auto byTab = [](WinNewBill* bill, QWidget* target) {
        clickThroughWindowSystem(bill->EditField11);
        for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(bill->windowHandle(), Qt::Key_Tab);
    };
    // The pop-up takes the keys by a click only: its list opened and closed
    // by Escape.
    const auto byClick = [](WinNewBill*, QWidget* target) {
        clickThroughWindowSystem(target);
        if (QWidget* list = QApplication::activePopupWidget())
            QTest::keyClick(list, Qt::Key_Escape);
    };
    struct Case {
        const char* name;
        std::function<QWidget*(WinNewBill*)> control;
        std::function<void(WinNewBill*, QWidget*)> reach;
    };
    const Case cases[] = {
        {"the currency pop-up", [](WinNewBill* bill) -> QWidget* { return bill->PopCurrency; }, byClick},
        {"OK, by Tab from the memo", [](WinNewBill* bill) -> QWidget* { return bill->PushButton1; }, byTab},
        {"Cancel, by Tab from the memo", [](WinNewBill* bill) -> QWidget* { return bill->PushButton2; }, byTab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(chooseFromMenu(QStringLiteral("CompanyNewPayableBill")));
        QPointer<WinNewBill> bill = WinNewBill::existing();
        ASSERT_TRUE(bill);
        toFront(bill);
        QWidget* target = c.control(bill);
        ASSERT_TRUE(target);
        c.reach(bill, target);
        ASSERT_EQ(QApplication::focusWidget(), target);
        ModDataDoers::LastRecurCheckTime = QDateTime();
        WinMain::instance()->TMrecurringtrans_Action();
        QCoreApplication::processEvents();
        ASSERT_TRUE(recurReminderWindow().current()) << "no item found due";
        // Longer than a waiting sheet takes to look again.
        waitFor([] { return false; }, 500);
        EXPECT_EQ(QGuiApplication::focusWindow(), bill->windowHandle()) << "the sheet took the keys";
        EXPECT_EQ(QApplication::focusWidget(), target);
        QPointer<WinAlertRecur> sheet = recurReminderWindow().current();
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->isVisible() && QApplication::activeWindow() == sheet.data());
        // The next key is the bill's.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->window() == bill.data())
            << "the key typed for the bill went elsewhere";
        bill->close();
        toFront(WinMain::instance());
        ASSERT_TRUE(waitForWork([&] { return sheet && sheet->isVisible(); })) << "it opens once the bill is closed";
        EXPECT_EQ(sheet->ListBox1->ListCount(), 1);
        sheet->close();
        settle();
    }
}

// The recurring items due gathered in a sheet that waits for a cell being
// typed, then the company closed and opened again before the cell is left
// (or as the reload closes it): the sheet is
// that earlier opening's and never opens; the items found for the company
// now open a sheet of their own. On the old code the earlier sheet opened
// as the cell was left, over whatever company was open by then.
TEST_F(KeysAfterQuestionsTest, ARecurringSheetWaitingForACellGoesWithItsCompany) {
    RecurringWindows::install();
    core().db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, "
                                       "RecurInterval, RecurValue, Amount, Memo) VALUES (?, ?, ?, 1, 1, 25, ?)"),
                        {checking, rent, QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Lease")});
    ASSERT_TRUE(core().OrdersDB->commit());
    ModDataDoers::LastRecurCheckTime = QDateTime();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("45"));
    ASSERT_TRUE(cell);
    WinMain::instance()->TMrecurringtrans_Action();
    QCoreApplication::processEvents();
    QPointer<WinAlertRecur> earlier = recurReminderWindow().current();
    ASSERT_TRUE(earlier);
    ASSERT_FALSE(earlier->isVisible()) << "it waits for the cell";
    // The company closed and opened again, the program's way.
    const quint64 opening = OpenCompany::instance().opening();
    const QString file = core().OrdersDB->fileName();
    // The register tells that the row typed for the earlier opening is gone.
    MessageBoxAnswerer boxes;
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();
    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    ASSERT_NE(OpenCompany::instance().opening(), opening);
    if (cell)
        QTest::keyClick(cell, Qt::Key_Escape);
    EXPECT_TRUE(waitForWork([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !earlier || earlier->isVisible();
    }));
    EXPECT_FALSE(earlier && earlier->isVisible()) << "the earlier opening's sheet opened";
    ModDataDoers::LastRecurCheckTime = QDateTime();
    WinMain::instance()->TMrecurringtrans_Action();
    QCoreApplication::processEvents();
    QPointer<WinAlertRecur> now = recurReminderWindow().current();
    ASSERT_TRUE(now && now->isVisible()) << "the items found now open at once";
    EXPECT_NE(now.data(), earlier.data());
    EXPECT_EQ(now->ListBox1->ListCount(), 1);
    now->close();
    settle();
}

// The companion's people arriving while a register amount's refusal is up:
// nothing opens over the message and nothing is imported, the main window
// takes no click, until the message is answered. Then the import window
// opens without the keys and takes clicks, and after its Cancel the keys are
// back in the corrected amount. On the old code the import window opened
// in front of the message and its OK imported while the refusal waited.
TEST_F(KeysAfterQuestionsTest, TheCompanionsReplyWaitsForARefusalToBeAnswered) {
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    const QByteArray people = FakeCompanion::reply(
        "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>");
    const auto persons = [this] { return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toLongLong(); };
    const qint64 personsBefore = persons();
    LBTransactionViewer& list = registerOf(checking);
    QPointer<QLineEdit> cell = typedPayment(list, rowOf(list, first), QStringLiteral("8q8"));
    ASSERT_TRUE(cell);
    WinMain* main = WinMain::instance();
    const int page = main->PagePanel1->currentIndex();
    WhileTheBoxIsUp box(Qt::Key_Return, [&] {
        linked.companion.send(people);
        FakeCompanion::settle();
        // The reply waits for the answer, unread.
        QPointer<WinImportFromBrannoscope> window = WinImportFromBrannoscope::existing();
        EXPECT_FALSE(window && window->isVisible()) << "it opened over the message";
        if (window && window->isVisible()) {
            clickThroughWindowSystem(window->PushButton1);
            QCoreApplication::processEvents();
        }
        // A click on the main window's account list goes nowhere.
        clickThroughWindowSystem(main->ListDorivori);
        QCoreApplication::processEvents();
        EXPECT_EQ(persons(), personsBefore) << "imported while the refusal waited";
    });
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitForWork([&] { return !box.seen.isEmpty() && !messageBoxUp(); }));
    ASSERT_TRUE(waitForWork([&] { return QGuiApplication::focusWindow() == main->windowHandle(); }));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(main->PagePanel1->currentIndex(), page);
    ASSERT_TRUE(cell);
    EXPECT_EQ(QApplication::focusWidget(), cell.data());
    EXPECT_EQ(cell->selectedText(), QStringLiteral("8q8"));
    EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("88"))) << "no window has the keys";
    EXPECT_EQ(cell->text(), QStringLiteral("88"));
    QPointer<WinImportFromBrannoscope> window = WinImportFromBrannoscope::existing();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitForWork([&] { return window && window->isVisible(); })) << "it opens once the refusal is answered";
    EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle()) << "it opened without the keys";
    EXPECT_TRUE(takesPress(window->PushButton1)) << "it takes clicks";
    clickThroughWindowSystem(window->PushButton2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_EQ(persons(), personsBefore);
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(typeThroughWindowSystem(QStringLiteral("5"))) << "no window has the keys";
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), QStringLiteral("885"));
    list.InputCancelled(false);
    settle();
}

}  // namespace
