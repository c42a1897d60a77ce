/*
 * Exercises the window where past amounts are typed for income and expense accounts, by month or
 * by year. Selecting an account in ListDorivori fills ListBox2 with its periods; the tag of a
 * period, such as "2005-3-7" for account 7, is the key under which a typed amount is held in
 * entries. PushButton1 writes the held amounts and the settings, while PushButton2 or closing the
 * window drops them. There is one shared window, so tests reach it through instance() and
 * existing(), and call settle() after a close or a save before checking whether it is gone. Some
 * tests call the widgets directly, others send clicks and keys through the window system.
 */
#include "editors/ui/WinEditHistoricalData.h"

#include "app/ui/App.h"
#include "app/ui/QtUiService.h"
#include "controls/ui/AppMenuBar.h"

#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "data/LedgerRemovals.h"
#include "controls/ui/LBmainwin.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/EventHelpers.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// One string for each row, as account, period and amount: "7|2005-3|-25.5". The order by ID shows
// the order of writing as well.
QStringList storedRows() {
    QStringList rows;
    auto st = OpenCompany::instance().db().prepare(
        QStringLiteral("SELECT AccountFor, DateInfo, Amount FROM HistoricalData ORDER BY ID"));
    while (st.step())
        rows << QStringLiteral("%1|%2|%3").arg(st.intValue(0)).arg(st.textValue(1)).arg(st.doubleValue(2));
    return rows;
}

// 0 is the monthly mode, in which the month popup is visible, and 1 the yearly one, in which it is
// hidden. The numbers are those of the rows in PopupMenu1.
int storedMode() { return Globals::GetCompanySetting("HistoricalDataMode", "number", 4).toInt(); }

// A company with income and expense accounts (one under an association,
// one with a sub-account) and a bank account the editor never lists.
class WinEditHistoricalDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking", .association = "Money"});
        sales = ledger.account({.type = AccountType::Income, .name = "Zed Sales"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Alpha Rent"});
        repairs = ledger.account({.type = AccountType::Expense, .name = "Repairs", .parent = rent});
        fees = ledger.account({.type = AccountType::Income, .name = "Fees", .association = "Work"});
        // Committed here, so that a save that fails and rolls back cannot take the accounts with
        // it.
        file.db().commit();
    }
    // The window is shared by the whole program, so it must be closed and gone before the next
    // test. TearDown runs before the members are destroyed, so the company file and the scripted
    // answers are still there while it closes.
    void TearDown() override {
        if (WinEditHistoricalData* w = WinEditHistoricalData::existing())
            w->close();
        settle();
    }

    WinEditHistoricalData* open() {
        WinEditHistoricalData* w = WinEditHistoricalData::instance();
        w->show();
        return w;
    }
    // Finds an account by the ID in its row's tag, not by name. An account that is not listed
    // gives -1, which selectAccount would pass on as the row to select.
    static int treeRow(WinEditHistoricalData* w, qint64 account) {
        for (int row = 0; row < w->ListDorivori->ListCount(); ++row)
            if (w->ListDorivori->CellTag(row, 0).toLongLong() == account)
                return row;
        return -1;
    }
    static void selectAccount(WinEditHistoricalData* w, qint64 account) {
        w->ListDorivori->setListIndex(treeRow(w, account));
    }
    // Looks a period up by its shown text, as in "March 2005", because its row number depends on
    // the chosen start.
    static int intervalRow(WinEditHistoricalData* w, const QString& text) {
        for (int row = 0; row < w->ListBox2->ListCount(); ++row)
            if (w->ListBox2->Cell(row, 0) == text)
                return row;
        return -1;
    }
    // Opens the Amount cell, types over it and confirms with Return.
    static void type(WinEditHistoricalData* w, int row, const QString& text) {
        w->ListBox2->EditCell(row, 1);
        QLineEdit* editor = w->ListBox2->cellEditor();
        // An ASSERT leaves just this helper, not the test that called it, and it needs a function
        // returning void.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Return also opens the amount of the next period, so an editor is usually still open when
        // this helper is done.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // The window as the Company menu opens it, active as a user's clicks and
    // keys find it.
    static WinEditHistoricalData* openFromMenu() {
        App::instance()->menus().refresh(true);
        App::instance()->menus().action(QStringLiteral("CompanyEditHistoricalData"))->trigger();
        WinEditHistoricalData* w = WinEditHistoricalData::existing();
        if (!w)
            return nullptr;
        w->activateWindow();
        // EXPECT and not ASSERT, since this function returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        return w;
    }
    // A click and keys through the window system.
    static void click(WinEditHistoricalData* w, LocalizedListBox* list, int row, int column) {
        const QRect cell = list->visualRect(list->rows().index(row, column));
        // The click is sent to the native window, so the cell's centre has to be turned from
        // viewport into window coordinates.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(w, cell.center()));
    }
    // Sending the keys to the window lets Qt pass them to the widget with the focus, so text lands
    // in the wrong place if the focus is wrong. The conversion limits the text to Latin-1.
    static void typeKeys(WinEditHistoricalData* w, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(w->windowHandle(), c.toLatin1());
    }
    // Bold marks an account for which history is held. The account must be listed, because the row
    // found is used unchecked.
    static bool treeBold(WinEditHistoricalData* w, qint64 account) {
        return w->ListDorivori->rows().CellBold(treeRow(w, account), 0);
    }

    // The clock is declared first and so is set before the file and the ui exist, and released
    // after them. With January 2026 as today, the last year the window offers is 2025.
    PinnedClock clock{2026, 1, 15};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    ScriptedUi ui;
    qint64 bank = 0, sales = 0, rent = 0, repairs = 0, fees = 0;
};

TEST_F(WinEditHistoricalDataTest, OpensOnStoredSettingsWithIncomeAndExpenseTree) {
    Globals::SaveCompanySetting("HistoricalDataMode", 1);
    // A start year of 1975 lies before the first year offered and a month of 13 does not exist.
    // The window opens without a message on 1980 and January.
    Globals::SaveCompanySetting("HistoricalDataStartYear", 1975);
    Globals::SaveCompanySetting("HistoricalDataStartMonth", 13);
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 5, '1990')"),
                      {repairs});
    file.db().commit();
    WinEditHistoricalData* w = open();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(w->PopupMenu1->currentIndex(), 1);
    EXPECT_FALSE(w->PopMonthSelect->isVisible());
    EXPECT_EQ(w->PopYearSelect->currentText(), "1980");
    EXPECT_EQ(w->PopYearSelect->itemText(w->PopYearSelect->count() - 1), "2025");
    EXPECT_EQ(w->PopMonthSelect->currentText(), "January");

    // The association holding only a bank account has no header; ungrouped
    // income comes before ungrouped expense whatever the names.
    QStringList tree;
    for (int row = 0; row < w->ListDorivori->ListCount(); ++row)
        tree << w->ListDorivori->Cell(row, 0) + "/" + w->ListDorivori->Cell(row, 1);
    // A group header has an empty second cell. Repairs sorts directly below its parent Alpha Rent,
    // and the grouped Fees comes before the ungrouped accounts.
    EXPECT_EQ(tree, (QStringList{"Work/", "Fees/Income", "Zed Sales/Income", "Alpha Rent/Expense", "Repairs/Expense"}));
    EXPECT_EQ(w->ListDorivori->ListIndex(), -1);
    EXPECT_EQ(w->ListBox2->ListCount(), 0);
    // An entry outside the listed range still marks its account.
    EXPECT_TRUE(treeBold(w, repairs));
    EXPECT_FALSE(treeBold(w, rent));
}

TEST_F(WinEditHistoricalDataTest, BoldingMatchesTheWholeAccountField) {
    LedgerBuilder ledger;
    const qint64 other = ledger.account({.type = AccountType::Income, .name = "Other"});
    // An ID whose text ends in another's: "x-1<sales>" must never mark sales.
    const qint64 longer = QStringLiteral("1%1").arg(sales).toLongLong();
    // A bank account: history of its own, not listed by the editor.
    file.db().execute(QStringLiteral("INSERT INTO Dorivori (ID, Name, Type) VALUES (?, 'Longer', ?)"),
                      {longer, AccountTypes::code(AccountType::Bank)});
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 5, '2005-3')"),
                      {longer});
    file.db().commit();
    WinEditHistoricalData* w = open();
    EXPECT_FALSE(treeBold(w, sales));
    EXPECT_FALSE(treeBold(w, other));
    // The entry is held although the tree has no row for its account. If sales had ID 2, the other
    // ID would be 12 and the key "2005-3-12", which ends in sales' own number; that is why the ID
    // must be compared as a whole.
    EXPECT_EQ(w->TempHistoricalDataInfo(), QStringList{QStringLiteral("2005-3-%1").arg(longer)});
}

TEST_F(WinEditHistoricalDataTest, TypedAmountsAreShownHeldAndSaved) {
    Globals::SaveCompanySetting("HistoricalDataStartYear", 2005);
    Globals::SaveCompanySetting("HistoricalDataStartMonth", 3);
    WinEditHistoricalData* w = open();
    selectAccount(w, rent);
    EXPECT_EQ(w->StaticText22->text(), "A positive amount for an Expense account is adding to the total expenses.");
    EXPECT_EQ(w->ListBox2->Cell(0, 0), "March 2005");
    // The tag is the key into entries: year, month without a leading zero, then account ID.
    EXPECT_EQ(w->ListBox2->CellTag(0, 0).toString(), QStringLiteral("2005-3-%1").arg(rent));
    EXPECT_EQ(w->ListBox2->Cell(w->ListBox2->LastIndex(), 0), "December 2025");

    struct Case {
        QString period, typed, shown;
    };
    const Case cases[] = {{"March 2005", "-25.5", "-25.50"},
                          {"December 2005", "1234.5", "1,234.50"},
                          // Kept to the cent, nothing: blank, as 0 is.
                          {"April 2005", "0.001", ""},
                          {"May 2005", "75", "75.00"}};
    for (const Case& c : cases) {
        // The Return of the case before has opened the following month, so the row is looked up
        // afresh and its editor opened there.
        type(w, intervalRow(w, c.period), c.typed);
        EXPECT_EQ(w->ListBox2->Cell(intervalRow(w, c.period), 1), c.shown) << c.typed.toStdString();
    }
    EXPECT_TRUE(treeBold(w, rent));
    // Typing over an amount text that is no amount is refused: the cell and
    // the entry keep what they held, the editor the refused text until
    // Escape drops it. 0 blanks it and zeroes the entry.
    for (const char* typed : {"abc", "12abc", "1,5"}) {
        ui.shown.clear();
        type(w, intervalRow(w, "May 2005"), typed);
        EXPECT_EQ(ui.shown.size(), 1) << typed;
        EXPECT_EQ(w->ListBox2->Cell(intervalRow(w, "May 2005"), 1), "75.00") << typed;
        EXPECT_EQ(w->entries.valueOf(QStringLiteral("2005-5-%1").arg(rent)), 75) << typed;
        ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
        EXPECT_EQ(w->ListBox2->cellEditor()->text(), typed);
        // The refused text stays in the editor, so it has to be dropped with Escape before the
        // next text is tried.
        QTest::keyClick(w->ListBox2->cellEditor(), Qt::Key_Escape);
        EXPECT_EQ(w->ListBox2->Cell(intervalRow(w, "May 2005"), 1), "75.00") << typed;
    }
    type(w, intervalRow(w, "May 2005"), "0");
    EXPECT_EQ(w->ListBox2->Cell(intervalRow(w, "May 2005"), 1), "");
    EXPECT_EQ(w->entries.valueOf(QStringLiteral("2005-5-%1").arg(rent)), 0);

    // Coming back to the account lists the amounts bold, the zeroes blank.
    selectAccount(w, sales);
    EXPECT_EQ(w->StaticText22->text(), "A positive amount for an Income account is adding to the total income.");
    selectAccount(w, rent);
    const int march = intervalRow(w, "March 2005");
    EXPECT_EQ(w->ListBox2->Cell(march, 1), "-25.50");
    EXPECT_TRUE(w->ListBox2->rows().CellBold(march, 1));
    EXPECT_EQ(w->ListBox2->Cell(intervalRow(w, "April 2005"), 1), "");

    w->PushButton1->click();
    settle();
    EXPECT_EQ(WinEditHistoricalData::existing(), nullptr);
    // April and May are held as 0 and are not written, so a period without an amount has no row in
    // the table.
    EXPECT_EQ(storedRows(), (QStringList{QStringLiteral("%1|2005-3|-25.5").arg(rent),
                                         QStringLiteral("%1|2005-12|1234.5").arg(rent)}));
}

TEST_F(WinEditHistoricalDataTest, ReturnConfirmsAndOpensTheNextAmount) {
    WinEditHistoricalData* w = open();
    selectAccount(w, sales);
    const int last = w->ListBox2->LastIndex();
    ASSERT_GT(last, 3);
    // Typing in row 2 must leave row 3 selected with its editor open.
    type(w, 2, "10");
    ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
    EXPECT_EQ(w->ListBox2->ListIndex(), 3);
    QTest::keyClick(w->ListBox2->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(w->ListBox2->cellEditor(), nullptr);
    EXPECT_EQ(w->ListBox2->Cell(2, 1), "10.00");
    // On the last row the key only confirms.
    type(w, last, "7");
    EXPECT_EQ(w->ListBox2->cellEditor(), nullptr);
    EXPECT_EQ(w->ListBox2->Cell(last, 1), "7.00");
    // Headings never sort.
    emit w->ListBox2->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(w->ListBox2->Cell(0, 0), "January 2005");
}

// The window as the Company menu opens it, driven through the window system
// as a user's clicks and keys arrive: an active window whose cell editor
// holds the focus when a key ends its edit.
TEST_F(WinEditHistoricalDataTest, EachKeyThatEndsAnAmountMovesOnOneMonthAndEscapeStays) {
    // Starting in August 2025 leaves five months up to December, one for each step below, so the
    // last step meets the end of the list.
    Globals::SaveCompanySetting("HistoricalDataStartYear", 2025);
    Globals::SaveCompanySetting("HistoricalDataStartMonth", 8);
    file.db().commit();
    // Copies all the program's hooks and puts them back when the test ends, also when an ASSERT
    // ends it early. It must come before wireServices, which replaces them.
    const auto restore = qScopeGuard([wired = AppServices::instance()] { AppServices::instance() = wired; });
    App::instance()->wireServices();
    WinEditHistoricalData* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    QWindow* window = w->windowHandle();
    const auto click = [w](LocalizedListBox* list, int row, int column) {
        WinEditHistoricalDataTest::click(w, list, row, column);
    };
    const auto typeKeys = [w](const QString& text) { WinEditHistoricalDataTest::typeKeys(w, text); };
    click(w->ListDorivori, treeRow(w, rent), 0);
    ASSERT_EQ(w->ListBox2->ListCount(), 5);  // August to December 2025
    EXPECT_EQ(w->ListBox2->Cell(0, 0), "August 2025");

    // Escape drops the typed amount and opens nothing.
    click(w->ListBox2, 0, 1);
    ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
    typeKeys("9");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(w->ListBox2->cellEditor(), nullptr);
    EXPECT_EQ(w->ListBox2->ListIndex(), 0);
    EXPECT_EQ(w->ListBox2->Cell(0, 1), "");

    struct Step {
        const char* typed;
        Qt::Key key;
        // Return, Enter, Tab and Down must all behave alike.
        int editedAfter;  // the row whose amount is open next; -1 for none
    };
    const Step steps[] = {{"100", Qt::Key_Return, 1},
                          {"200", Qt::Key_Enter, 2},
                          {"300", Qt::Key_Tab, 3},
                          {"400", Qt::Key_Down, 4},
                          {"500", Qt::Key_Return, -1}};  // the last month only confirms
    // The one click of the sequence: every later editor has to be opened by the key that ended the
    // one before, or the next digits would be lost.
    click(w->ListBox2, 0, 1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        typeKeys(step.typed);
        QTest::keyClick(window, step.key);
        if (step.editedAfter < 0) {
            EXPECT_EQ(w->ListBox2->cellEditor(), nullptr);
            continue;
        }
        EXPECT_EQ(w->ListBox2->ListIndex(), step.editedAfter);
        ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
        // The selected row could move on while the editor stays behind, so the editor's own
        // position is compared with the row as well.
        EXPECT_EQ(w->ListBox2->cellEditor()->geometry().center().y(),
                  w->ListBox2->visualRect(w->ListBox2->rows().index(step.editedAfter, 1)).center().y());
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, w->PushButton1->geometry().center());
    settle();
    EXPECT_EQ(storedRows(), (QStringList{QStringLiteral("%1|2025-8|100").arg(rent), QStringLiteral("%1|2025-9|200").arg(rent),
                                         QStringLiteral("%1|2025-10|300").arg(rent),
                                         QStringLiteral("%1|2025-11|400").arg(rent),
                                         QStringLiteral("%1|2025-12|500").arg(rent)}));
}

// An amount the cell cannot read, ended by each key that moves on or by a
// click on the next month's amount or on another account, told once in a
// real message box answered from the keyboard: the user stays in the refused
// month of the account with the refused text selected, the amount typed at
// once replaces it, and OK stores it for that month, never for another.
TEST_F(WinEditHistoricalDataTest, ARefusedAmountIsTypedAgainInItsOwnMonth) {
    Globals::SaveCompanySetting("HistoricalDataStartYear", 2005);
    Globals::SaveCompanySetting("HistoricalDataStartMonth", 1);
    file.db().commit();
    const auto restore = qScopeGuard([wired = AppServices::instance()] { AppServices::instance() = wired; });
    App::instance()->wireServices();
    // Replaces the scripted ui by the real one, since a real message box takes the focus away and
    // gives it back, which scripted answers would not show.
    QtUiService real;
    Ui::install(&real);
    // Declared after real, so it runs first when the test ends and the scripted ui is back before
    // real is destroyed.
    const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
    enum Click { NoClick, February, AnotherAccount };
    const struct {
        Qt::Key ends;  // unless a click ends it
        Qt::Key answers;
        // The cases that leave this out get zero, which is NoClick. Where a click ends the edit,
        // Key_unknown just fills the place of the key and is not sent.
        Click clicks;
    } cases[] = {{Qt::Key_Return, Qt::Key_Return}, {Qt::Key_Return, Qt::Key_Escape},
                 {Qt::Key_Enter, Qt::Key_Return},  {Qt::Key_Tab, Qt::Key_Escape},
                 {Qt::Key_Down, Qt::Key_Return},   {Qt::Key_unknown, Qt::Key_Return, February},
                 {Qt::Key_unknown, Qt::Key_Escape, February}, {Qt::Key_unknown, Qt::Key_Return, AnotherAccount}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 (click %2) answered by %3").arg(c.ends).arg(c.clicks).arg(c.answers).toStdString());
        WinEditHistoricalData* w = openFromMenu();
        ASSERT_NE(w, nullptr);
        click(w, w->ListDorivori, treeRow(w, sales), 0);
        ASSERT_EQ(w->ListBox2->Cell(0, 0), "January 2005");
        click(w, w->ListBox2, 0, 1);
        ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
        typeKeys(w, "12abc34");

        MessageBoxAnswerer boxes;
        // The answer must be waiting before the edit ends, because a modal box can hold up the
        // very click or key call that brought it up.
        boxes.keys << c.answers;
        if (c.clicks == February)
            click(w, w->ListBox2, 1, 1);
        else if (c.clicks == AnotherAccount)
            click(w, w->ListDorivori, treeRow(w, rent), 0);
        else
            QTest::keyClick(w->windowHandle(), c.ends);
        ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
        // A few more turns of the event loop, so that a second box or a late change of focus would
        // show up before the checks.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        ASSERT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        EXPECT_TRUE(boxes.seen[0].contains("The amount")) << boxes.seen[0].toStdString();
        ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
        // The case that clicked another account must find the selection still on, or back on, the
        // account whose amount was refused.
        EXPECT_EQ(w->ListDorivori->ListIndex(), treeRow(w, sales));
        EXPECT_EQ(w->ListBox2->ListIndex(), 0);
        EXPECT_EQ(w->ListBox2->cellEditor()->geometry().center().y(),
                  w->ListBox2->visualRect(w->ListBox2->rows().index(0, 1)).center().y());
        EXPECT_EQ(QApplication::focusWidget(), w->ListBox2->cellEditor());
        EXPECT_EQ(w->ListBox2->cellEditor()->selectedText(), "12abc34");
        EXPECT_EQ(w->ListBox2->Cell(1, 1), QString()) << "nothing typed in February";
        typeKeys(w, "25");
        // The refused text was selected, so the digits replace it; without the selection the
        // editor would hold the old text and the new digits together.
        EXPECT_EQ(w->ListBox2->cellEditor()->text(), "25");
        // The editor is still open when OK is pressed, so saving has to take its text first.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->PushButton1->geometry().center());
        settle();
        EXPECT_EQ(WinEditHistoricalData::existing(), nullptr);
        EXPECT_EQ(storedRows(), QStringList{QStringLiteral("%1|2005-1|25").arg(sales)});
        // Each case expects exactly one stored row, so the one just saved must go.
        file.db().execute(QStringLiteral("DELETE FROM HistoricalData"));
        file.db().commit();
    }
}

TEST_F(WinEditHistoricalDataTest, ModeChangeAsksBeforeDroppingEntries) {
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 9, '2006-2')"),
                      {sales});
    file.db().commit();
    {
        WinEditHistoricalData* w = open();
        selectAccount(w, sales);
        // The answer is queued first, because the question is asked while setCurrentIndex is still
        // running.
        ui.answers << "Cancel";
        w->PopupMenu1->setCurrentIndex(1);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].text, "Are you sure you want to change the Historical Data type?");
        EXPECT_EQ(ui.shown[0].buttons, (QStringList{"Continue", "Cancel"}));
        // Cancel puts the popup back to its old row. The single message counted above shows that
        // putting it back does not ask again.
        EXPECT_EQ(w->PopupMenu1->currentIndex(), 0);
        EXPECT_EQ(w->entries.size(), 1);
        EXPECT_EQ(w->ListDorivori->ListIndex(), treeRow(w, sales));
        EXPECT_TRUE(w->PopMonthSelect->isVisible());

        ui.answers << "Continue";
        w->PopupMenu1->setCurrentIndex(1);
        // Continue empties the held entries, not the table: the stored row survives below because
        // the window is then left with PushButton2.
        EXPECT_TRUE(w->entries.isEmpty());
        EXPECT_EQ(w->ListDorivori->ListIndex(), -1);
        EXPECT_FALSE(w->PopMonthSelect->isVisible());
        // With nothing held, switching back asks nothing.
        w->PopupMenu1->setCurrentIndex(0);
        // Still two questions in all, so the switch just made, with nothing held, asked none.
        EXPECT_EQ(ui.shown.size(), 2);
        w->PopupMenu1->setCurrentIndex(1);
        w->PushButton2->click();
        settle();
    }
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("%1|2006-2|9").arg(sales)});
    EXPECT_EQ(storedMode(), 0);

    // The same change again, this time confirmed with PushButton1: the stored amounts go and the
    // new mode is saved with them.
    WinEditHistoricalData* w = open();
    ui.answers << "Continue";
    w->PopupMenu1->setCurrentIndex(1);
    w->PushButton1->click();
    settle();
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_EQ(storedMode(), 1);
}

// A later start shortens the list of periods but does not delete what lies before it: June 2006 is
// no longer listed once the start is 2008, and is saved all the same.
TEST_F(WinEditHistoricalDataTest, LaterStartClearsTheSelectionAndKeepsEarlierEntries) {
    WinEditHistoricalData* w = open();
    // With no start stored, the window opens on 2005.
    EXPECT_EQ(w->PopYearSelect->currentText(), "2005");
    selectAccount(w, fees);
    type(w, intervalRow(w, "June 2006"), "12");
    w->PopYearSelect->setCurrentText("2008");
    EXPECT_EQ(w->ListDorivori->ListIndex(), -1);
    EXPECT_EQ(w->ListBox2->ListCount(), 0);
    EXPECT_FALSE(w->StaticText22->isVisible());
    selectAccount(w, fees);
    EXPECT_EQ(w->ListBox2->Cell(0, 0), "January 2008");
    w->PushButton1->click();
    settle();
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("%1|2006-6|12").arg(fees)});
    EXPECT_EQ(Globals::GetCompanySetting("HistoricalDataStartYear", "number", 5).toInt(), 2008);
}

TEST_F(WinEditHistoricalDataTest, AFailedSaveKeepsTheWindowAndTheStoredRows) {
    // January 2001 lies before the first listed month, so this row cannot be seen in the window
    // but must survive the failed save.
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 3, '2001-1')"),
                      {sales});
    // RAISE(ABORT) undoes the refused INSERT alone and leaves the transaction open, so anything
    // the save changed before it has to be rolled back by the save itself.
    file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON HistoricalData WHEN NEW.Amount = 66 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    file.db().commit();
    WinEditHistoricalData* w = open();
    selectAccount(w, rent);
    type(w, 0, "66");
    w->PushButton1->click();
    settle();
    ASSERT_EQ(WinEditHistoricalData::existing(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->entries.valueOf(QStringLiteral("2005-1-%1").arg(rent)), 66);
    EXPECT_FALSE(ui.messages().isEmpty());
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("%1|2001-1|3").arg(sales)});
}

// An account deleted in the main window while the editor lists it, with
// an amount typed for it: OK writes nothing, for it or for any other, keeps
// the window as typed and says which account is gone. History an older
// version left for an account it deleted is read as no account's and goes
// at the next save.
TEST_F(WinEditHistoricalDataTest, AnAccountDeletedUnderTheWindowIsToldAndNothingIsWritten) {
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 3, '2001-1')"),
                      {rent});
    // No account has this ID, which makes the row one of those left behind by a deleted account.
    file.db().execute(QStringLiteral("INSERT INTO HistoricalData (AccountFor, Amount, DateInfo) VALUES (?, 4, '2001-1')"),
                      {fees + 100});
    file.db().commit();
    WinEditHistoricalData* w = open();
    selectAccount(w, sales);
    // Noted while the account still exists, since the same key is used to check the entry after
    // the deletion.
    const QString key = w->ListBox2->CellTag(0, 0).toString();
    type(w, 0, "99");
    ASSERT_TRUE(Globals::RemoveAccount(sales));
    ui.shown.clear();

    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    settle();
    ASSERT_EQ(WinEditHistoricalData::existing(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->entries.valueOf(key), 99);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().front().startsWith("The account \"Zed Sales\" no longer exists"))
        << ui.messages().front().toStdString();
    // The refused save must leave even the row without an account alone; it may go with a save
    // that succeeds.
    EXPECT_EQ(storedRows(), (QStringList{QStringLiteral("%1|2001-1|3").arg(rent),
                                         QStringLiteral("%1|2001-1|4").arg(fees + 100)}));

    // Zero means nothing to store, so the missing account no longer stands in the way of the save.
    // The row left without an account is dropped by that same save.
    type(w, 0, "0");
    EXPECT_EQ(w->entries.valueOf(key), 0);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(WinEditHistoricalData::existing(), nullptr);
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("%1|2001-1|3").arg(rent)});
}

TEST_F(WinEditHistoricalDataTest, TheSeamBringsTheOpenWindowForwardWithItsEntries) {
    const auto restore = qScopeGuard([wired = AppServices::instance()] { AppServices::instance() = wired; });
    // Empties the hooks, so the ShowHistoricalData found below can only have been set by
    // install().
    AppServices::instance().reset();
    WinEditHistoricalData::install();
    ASSERT_TRUE(AppServices::instance().ShowHistoricalData);
    AppServices::instance().ShowHistoricalData();
    WinEditHistoricalData* w = WinEditHistoricalData::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    selectAccount(w, sales);
    type(w, 0, "5");
    AppServices::instance().ShowHistoricalData();
    EXPECT_EQ(WinEditHistoricalData::existing(), w);
    // The amount typed before the second call is still held, so the call brought the open window
    // forward and did not load it again.
    EXPECT_EQ(w->entries.size(), 1);
    // Escape does not close it; a close from the window manager is a Cancel.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    w->close();
    settle();
    EXPECT_EQ(WinEditHistoricalData::existing(), nullptr);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(WinEditHistoricalDataTest, RendersWithAnAccountSelectedAndAmountsTyped) {
    WinEditHistoricalData* w = open();
    selectAccount(w, rent);
    type(w, 0, "1234.5");
    type(w, 2, "-40");
    // Used when no folder is set in the environment; the picture is then removed together with the
    // directory at the end of the test.
    QTemporaryDir fallback;
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR")
                               ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                               : fallback.path();
    QDir().mkpath(folder);
    const QImage image = w->grab().toImage();
    // A grab is measured in device pixels, so the size is divided by the screen's ratio: at a
    // ratio of 2, an image of 1460 by 1134 is still 730 by 567.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(730, 567));
    EXPECT_TRUE(image.save(QDir(folder).filePath("WinEditHistoricalData.png")));
}

}  // namespace
