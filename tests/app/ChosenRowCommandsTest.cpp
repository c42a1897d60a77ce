#include "MainWindowHomeTest.h"

#include "base/Clock.h"
#include "mainwindow/THRSearch.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/RegisterHost.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "base/EditorOpeners.h"
#include "controls/RowTags.h"
#include "support/LedgerBuilder.h"
#include "support/PdfText.h"
#include "support/ui/ScriptedPrintDialogs.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The commands that act on the register's chosen row, reached by their
// shortcuts (as a user reaches them, with no menu opened before) after each
// way a user chooses a row, in a company opened the program's way.
class ChosenRowCommandsTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        const QString file = path(QStringLiteral("Chosen.rudo"));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger(core().db());
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        savings = ledger.account({.type = AccountType::Bank, .name = "Savings"});
        const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        const QDate today = Clock::now().date();
        const auto pay = [&](qint64 from, const char* payee, int days, qint64 check) {
            const qint64 person = ledger.person({.first = QString::fromLatin1(payee), .last = "Payee"});
            const qint64 id = ledger.transaction({.from = from, .to = rent, .amount = 10.0 * double(check),
                                                  .date = today.addDays(-days).toString("yyyy-MM-dd 00:00:00"),
                                                  .payee = person, .check = check});
            payees.insert(id, QString::fromLatin1(payee));
            return id;
        };
        alder = pay(checking, "Alder", 3, 101);
        birch = pay(checking, "Birch", 2, 102);
        cedar = pay(checking, "Cedar", 1, 103);
        dogwood = pay(savings, "Dogwood", 2, 201);
        core().db().commit();
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        main = WinMain::instance();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        QApplication::setActiveWindow(main);
        dialogs.confirm = true;
        // The arrow keys move the cell being typed in from row to row.
        ModPrefs::ArrowKeyFunction = 1;
        showAccount(checking);
    }
    void TearDown() override {
        ModPrefs::ArrowKeyFunction = 0;
        MainWindowHomeTest::TearDown();
    }
    void showAccount(qint64 account) {
        main->SelectAccount(account);
        main->IRFLoadTransactions();
        settleRegister(*main->ListTransactions);
    }
    LBTransactionViewer& list() { return *main->ListTransactions; }
    int rowOf(qint64 id) {
        for (int row = 0; row < list().ListCount(); ++row)
            if (list().CellTag(row, 0).toLongLong() == id)
                return row;
        return -1;
    }
    // A click on the cell through the window system, as a user's arrives.
    void click(int row, int column) { click(list(), row, column); }
    void click(LocalizedListBox& on, int row, int column) {
        const QModelIndex cell = on.rows().index(row, column);
        on.scrollTo(cell);
        const QPoint at = on.viewport()->mapTo(main, on.visualRect(cell).center());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // The first row of the list whose row tag is `tag` and whose cells hold `text`.
    static int rowWith(LocalizedListBox& on, const QString& tag, const QString& text) {
        for (int row = 0; row < on.ListCount(); ++row) {
            if (!tag.isEmpty() && RowTags::asText(on.RowTag(row)) != tag)
                continue;
            for (int column = 0; column < on.ColumnCount(); ++column)
                if (on.Cell(row, column).contains(text))
                    return row;
        }
        return -1;
    }
    // A special row of the account list chosen (its page shows).
    void chooseInAccountList(const QString& tag) {
        LBmainwinCanv& accounts = *main->ListDorivori;
        for (int row = 0; row < accounts.ListCount(); ++row)
            if (RowTags::asText(accounts.RowTag(row)) == tag)
                accounts.setListIndex(row);
        QCoreApplication::processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(main->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }
    QAction* printAsCheck() { return App::instance()->menus().action("FilePrintSelectedTransactionasCheck"); }
    // Ctrl+Shift+P: the payee of the check printed, or nothing when no print
    // dialog was asked for.
    QString printByShortcut() {
        QFile::remove(dialogs.pdfPath);
        const int before = dialogs.printDialogs;
        press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        if (dialogs.printDialogs == before)
            return {};
        for (auto it = payees.cbegin(); it != payees.cend(); ++it)
            if (findWord(pdfWords(dialogs.pdfPath), it.value()))
                return it.value();
        return QStringLiteral("(a check of no known payee)");
    }

    WinMain* main = nullptr;
    qint64 checking = 0, savings = 0;
    qint64 alder = 0, birch = 0, cedar = 0, dogwood = 0;
    QHash<qint64, QString> payees;
    ScriptedPrintDialogs dialogs;
};

// A click on a cell that opens no editor gives the register the focus and
// the row together: the print command is enabled at once, its shortcut
// prints that row, and the arrow keys go on from there.
TEST_F(ChosenRowCommandsTest, AClickOnACellThatOpensNoEditorChoosesTheRowForShortcutsAndKeys) {
    ASSERT_FALSE(printAsCheck()->isEnabled());
    click(rowOf(birch), 9);  // Balance
    EXPECT_EQ(list().ListIndex(), rowOf(birch));
    EXPECT_TRUE(list().isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &list());
    EXPECT_TRUE(printAsCheck()->isEnabled());
    EXPECT_EQ(printByShortcut(), QStringLiteral("Birch"));
    EXPECT_EQ(dialogs.printDialogs, 1);
    press(Qt::Key_Up);
    EXPECT_EQ(list().ListIndex(), rowOf(alder));
    EXPECT_EQ(printByShortcut(), QStringLiteral("Alder"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(list().ListIndex(), rowOf(cedar));
    EXPECT_EQ(printByShortcut(), QStringLiteral("Cedar"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Every command that hangs on the chosen row, by its shortcut, after every
// way of choosing a row: it acts on the row chosen, and where no printable
// row is chosen it does nothing and says nothing.
TEST_F(ChosenRowCommandsTest, EveryShortcutActsOnTheRowChosenHoweverItWasChosen) {
    const struct Way {
        const char* name;
        std::function<void()> choose;
        std::function<qint64()> chosen;  // the transaction; -1 for the empty row
    } ways[] = {
        {"a click on Balance", [&] { click(rowOf(alder), 9); }, [&] { return alder; }},
        {"a click on Cur", [&] { click(rowOf(cedar), 8); }, [&] { return cedar; }},
        {"a click on Payee (an editor opens)", [&] { click(rowOf(birch), 3); }, [&] { return birch; }},
        {"Down after a click", [&] { click(rowOf(alder), 8); press(Qt::Key_Down); }, [&] { return birch; }},
        {"Up from the empty row's Date",
         [&] {
             click(list().ListCount() - 1, 1);
             press(Qt::Key_Up);
         },
         [&] { return cedar; }},
        {"Ctrl+Home", [&] { click(rowOf(cedar), 9); press(Qt::Key_Home, Qt::ControlModifier); }, [&] { return alder; }},
        {"End (the row stays)", [&] { click(rowOf(birch), 8); press(Qt::Key_End); }, [&] { return birch; }},
        {"Ctrl+End (the empty row)", [&] { click(rowOf(alder), 9); press(Qt::Key_End, Qt::ControlModifier); },
         [] { return qint64(-1); }},
        {"a click after the account was switched",
         [&] {
             showAccount(savings);
             click(rowOf(dogwood), 8);
         },
         [&] { return dogwood; }},
        {"the account switched back, nothing clicked",
         [&] { showAccount(checking); }, [] { return qint64(-1); }},
        {"a row deleted (what the list chose after it)",
         [&] {
             click(rowOf(birch), 9);
             ui.answers << QStringLiteral("Delete");
             press(Qt::Key_Delete, Qt::ControlModifier);
             settleRegister(list());
             EXPECT_EQ(rowOf(birch), -1);
         },
         [&] { return list().ListIndex() < 0 ? qint64(-1) : list().CellTag(list().ListIndex(), 0).toLongLong(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.choose();
        const qint64 id = way.chosen();
        const QString payee = payees.value(id);
        if (id != -1) {
            ASSERT_NE(list().ListIndex(), -1);
            EXPECT_EQ(list().CellTag(list().ListIndex(), 0).toLongLong(), id);
        }
        // The menu item shows what its shortcut will do, with no menu opened.
        EXPECT_EQ(printAsCheck()->isEnabled(), id != -1);
        EXPECT_EQ(printByShortcut(), payee);
        // Duplicate asks about the chosen row (cancelled here).
        ui.shown.clear();
        ui.answers << QStringLiteral("Cancel");
        press(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(ui.shown.size(), id != -1 ? 1 : 0);
        ui.answers.clear();
        ui.shown.clear();
        press(Qt::Key_Escape);  // an editor the way opened ends
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A register row chosen, then another page shown and something chosen
// there: the commands on the register's row are out of reach (their items
// disabled, their shortcuts doing nothing). The row the page hides is
// neither deleted, duplicated nor printed, and nothing is asked about it.
TEST_F(ChosenRowCommandsTest, NoCommandReachesTheRegisterRowAnotherPageHides) {
    AppMenuBar& menus = App::instance()->menus();
    // The item chosen from its menu as a user can: only while it is enabled.
    const auto fromMenu = [&](const char* item) {
        menus.refresh(true);
        QAction* action = menus.action(QString::fromLatin1(item));
        if (!action->isEnabled())
            return false;
        action->trigger();
        QCoreApplication::processEvents();
        return true;
    };
    const struct Way {
        const char* name;
        std::function<void()> hide;
    } ways[] = {
        {"the People page, a person clicked",
         [&] {
             chooseInAccountList(QStringLiteral("PEOPLE"));
             ASSERT_TRUE(waitFor([&] { return rowWith(*main->LBPeople, {}, QStringLiteral("Cedar")) != -1; }));
             click(*main->LBPeople, rowWith(*main->LBPeople, {}, QStringLiteral("Cedar")), 1);
             EXPECT_NE(main->LBPeople->ListIndex(), -1);
         }},
        {"the search page, another transaction clicked",
         [&] {
             main->NSSearchFieldControlMBS1->setFocus();
             QTest::keyClicks(main->NSSearchFieldControlMBS1, QStringLiteral("2010"));  // Dogwood's amount
             QTest::keyClick(main->NSSearchFieldControlMBS1, Qt::Key_Return);
             const auto found = [&] { return rowWith(*main->LBSearch, QStringLiteral("TypeTransaction"), {}); };
             ASSERT_TRUE(waitFor([&] {
                 SearchAndPeoplePages::of(*main)->MySearchThread->waitForAll();
                 return found() != -1;
             }));
             click(*main->LBSearch, found(), 1);
             EXPECT_EQ(main->LBSearch->ListIndex(), found());
         }},
    };
    const auto transactions = [&] {
        return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt();
    };
    const int stored = transactions();
    int column = 9;  // each way's click on a cell of its own: two on one cell would be a double click
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        showAccount(checking);
        click(rowOf(birch), column--);
        ASSERT_EQ(list().ListIndex(), rowOf(birch));
        ASSERT_TRUE(printAsCheck()->isEnabled());
        way.hide();
        ASSERT_NE(main->PagePanel1->currentIndex(), RegisterHost::kRegisterPage);
        ASSERT_EQ(list().ListIndex(), rowOf(birch)) << "the register keeps its row behind the page";
        ui.shown.clear();
        ui.answers << QStringLiteral("Delete") << QStringLiteral("Duplicate") << QStringLiteral("Duplicate");
        const int printed = dialogs.printDialogs;

        EXPECT_FALSE(fromMenu("EditClear"));
        EXPECT_FALSE(fromMenu("EditDuplicate"));
        press(Qt::Key_D, Qt::ControlModifier);
        EXPECT_FALSE(fromMenu("FilePrintSelectedTransactionasCheck"));
        EXPECT_EQ(printByShortcut(), QString());

        EXPECT_EQ(dialogs.printDialogs, printed);
        EXPECT_EQ(transactions(), stored);
        EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ID = ?"), {birch}).toInt(), 1);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(QStringLiteral(" | ")).toStdString();
        ui.answers.clear();
    }
}

}  // namespace

namespace {

// The main window's register with a row chosen, another window in front:
// Edit > Delete and Edit > Duplicate from the menu bar, their questions
// answered, never reach the main window's row, which the user does not see.
// A separate account window takes them for its own chosen row, as its
// Ctrl+Delete and Ctrl+D do; a window with no rows of its own takes none.
TEST_F(ChosenRowCommandsTest, DeleteAndDuplicateFromTheMenuBarActOnTheWindowInFront) {
    const auto count = [&](const QString& where, const QVariantList& values) {
        return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ") + where, values).toInt();
    };
    const auto birchLike = [&] { return count(QStringLiteral("AccountFrom = ? AND CheckNumber = 102"), {checking}); };
    const auto inSavings = [&] { return count(QStringLiteral("AccountFrom = ?"), {savings}); };
    QPointer<WinViewDorivorIeparate> separate;
    // The separate window's first row chosen with a click, as the user
    // chooses it, unless it still is (a second click would open it).
    const auto chooseInSeparate = [&] {
        LBTransactionViewer& rows = *separate->ListTransactions;
        settleRegister(rows);
        if (rows.ListIndex() != 0)
            clickCell(rows, 0, 9);
        ASSERT_EQ(rows.ListIndex(), 0);
        EXPECT_NE(rows.CellTag(0, 0).toLongLong(), -1) << "a transaction of its own";
    };
    const struct Front {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void()> choose;  // its own row chosen again before each command
        int savingsAfterDuplicate;  // the separate window's own row duplicated, or nothing
        int savingsAfterDelete;
        int questions;  // the two asked about the front window's own row, or none
    } fronts[] = {
        {"a separate account window, its own row chosen",
         [&]() -> QWidget* {
             Globals::ViewAccountInNewWindow(savings);
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->isVisible())
                     separate = found;
             return separate;
         },
         chooseInSeparate, 2, 1, 2},
        {"a new transaction's editor",
         [&]() -> QWidget* { return openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction")); }, [] {}, 1,
         1, 0},
    };
    for (const Front& front : fronts) {
        SCOPED_TRACE(front.name);
        showAccount(checking);
        click(rowOf(birch), 9);
        ASSERT_EQ(list().ListIndex(), rowOf(birch));
        QWidget* window = front.open();
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const int stored = count(QStringLiteral("1"), {});
        ui.shown.clear();

        front.choose();
        ui.answers << QStringLiteral("Duplicate");
        chooseFromMenu(QStringLiteral("EditDuplicate"));
        settleRegister(list());
        EXPECT_EQ(birchLike(), 1) << "the main window's row not duplicated";
        EXPECT_EQ(inSavings(), front.savingsAfterDuplicate);
        ui.answers.clear();
        front.choose();
        ui.answers << QStringLiteral("Delete");
        chooseFromMenu(QStringLiteral("EditClear"));
        settleRegister(list());
        EXPECT_EQ(count(QStringLiteral("ID = ?"), {birch}), 1) << "the main window's row not deleted";
        EXPECT_EQ(inSavings(), front.savingsAfterDelete);
        EXPECT_EQ(count(QStringLiteral("1"), {}), stored);
        EXPECT_EQ(std::count_if(ui.shown.cbegin(), ui.shown.cend(), [](const auto& s) { return s.kind == "ask"; }),
                  front.questions);
        ui.answers.clear();
        window->close();
        settle();
        QApplication::setActiveWindow(main);
    }
}

}  // namespace
