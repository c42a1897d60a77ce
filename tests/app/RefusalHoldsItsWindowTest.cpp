/*
 * Each test goes through the same round in one window, paying bills or editing historical data: an
 * amount that cannot be read is typed into a cell, the main window's account list is clicked, and
 * the message box that follows is answered. expectHeld then checks that focus, selection and the
 * main window's page show no trace of the click, and the test types a correction and reads the
 * result from the database. A round is run for each entry of answers against the same company, so
 * what one round stores is still there for the next unless the test removes it.
 */
#include "MainWindowHomeTest.h"

#include "app/ui/QtUiService.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinPayBills.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LBmainwin.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "editors/ui/WinEditHistoricalData.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "mainwindow/ui/WinMain.h"
#include "support/Pins.h"
#include "support/Waits.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/WindowSystemInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>

namespace {

// A value refused as the user leaves its window for the main one holds its
// place: the click on the main window does nothing there, the refused cell's
// window comes back with the keys in the refused cell and its text selected,
// and the correction typed at once is what is paid or stored.
class RefusalHoldsItsWindowTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        openShown(QStringLiteral("Holds.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales Income")});
            // The payable account has to exist before the bill below can be booked from it.
            payable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
            Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
            Globals::SaveCompanySetting(QStringLiteral("HistoricalDataStartYear"), 2005);
            Globals::SaveCompanySetting(QStringLiteral("HistoricalDataStartMonth"), 1);
            // The one open bill: 80 owed for Rent, dated two weeks before the pinned day.
            ledger.transaction({.from = payable, .to = rent, .amount = 80, .date = "2025-02-01 00:00:00"});
        });
        // Drops whatever opening the company showed, so that later looks at ui.shown see only what
        // the test itself caused.
        ui.shown.clear();
    }

    // A window of the program made the active one, as a click on it makes it.
    static void activate(QWidget* w) {
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
        QCoreApplication::processEvents();
    }
    static void clickCellOf(LocalizedListBox& list, int row, int column) {
        QWidget* top = list.window();
        const QRect cell = list.visualRect(list.rows().index(row, column));
        // The click goes to the window's handle, not straight to the list, so it is routed and
        // moves the focus as a real one does. The cell's rectangle is in viewport coordinates and
        // is mapped to the window first.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(top, cell.center()));
    }
    // The user goes to the main window and clicks Company Overview in its
    // account list, where the list draws it.
    static void clickOverview() {
        WinMain* main = WinMain::instance();
        LBmainwinCanv& accounts = *main->ListDorivori;
        // Painted at once, not merely scheduled, so that the positions read from MyRows below
        // follow a finished drawing.
        accounts.repaint();
        for (size_t row = 0; row < accounts.MyRows.size(); ++row) {
            if (accounts.RowTag(int(row)).toString() != QLatin1String("OVERVIEW"))
                continue;
            // The click lands halfway down the drawn row: with Y 40 and Height 20 it is at 50.
            const CanvRow& drawn = accounts.MyRows[row];
            // Activation comes before the click, so the other window has already lost the keys
            // when the click arrives.
            QApplication::setActiveWindow(main);
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                              accounts.mapTo(main, QPoint(accounts.width() / 2, int(drawn.Y + drawn.Height / 2))));
            return;
        }
        ADD_FAILURE() << "no Company Overview row";
    }
    // The refusal told in a real message box answered by `answer` (a click
    // on OK when Qt::Key_unknown), after `leave`; then the keys are back in
    // `window` and in `field`, its text selected, and nothing reached the
    // main window.
    void expectHeld(QWidget* window, const std::function<QLineEdit*()>& field, const QString& refused, Qt::Key answer,
                    const std::function<void()>& leave) {
        WinMain* main = WinMain::instance();
        // Remembered before leave() runs; a click that got through to Company Overview could
        // change the page.
        const int page = main->PagePanel1->currentIndex();
        QtUiService real;
        Ui::install(&real);
        // Puts the scripted answers back on every way out, a failed ASSERT included. Declared
        // after real, it runs before real is destroyed, so the installed service never dangles.
        const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
        MessageBoxAnswerer boxes;
        if (answer != Qt::Key_unknown)
            boxes.keys << answer;
        leave();
        // Waits for the box to have been seen and to be gone again; the focus can return to the
        // window only after that.
        ASSERT_TRUE(waitForWork([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(waitForWork([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
        // A few more turns of the event loop give a delayed effect of the click the chance to show
        // before the checks.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        EXPECT_EQ(QApplication::activeWindow(), window);
        // The editor is looked up now, through the function, because one fetched before leave()
        // need not be the cell's editor any more. The assertion also guards the dereferences
        // below.
        ASSERT_NE(field(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), field());
        // With the whole text selected, the next typing replaces it: 24 typed over x4 gives 24,
        // not x424.
        EXPECT_EQ(field()->selectedText(), refused);
        EXPECT_EQ(main->PagePanel1->currentIndex(), page) << "the click on the main window did nothing";
        // An empty search field shows that no typed key strayed into the main window.
        EXPECT_EQ(main->NSSearchFieldControlMBS1->text(), QString());
    }
    double moved(qint64 account) {
        // Net movement of one account: amounts to it count as plus, amounts from it as minus, so a
        // payment of 24 out of Checking gives -24. TOTAL yields 0.0 for an account without rows,
        // where SUM would yield NULL.
        return core()
            .db()
            .scalar(QStringLiteral("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                   "Transactions WHERE AccountTo = ?1 OR AccountFrom = ?1"),
                    {account})
            .toDouble();
    }

    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    qint64 checking = 0, rent = 0, sales = 0, payable = 0;
    const Qt::Key answers[3] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown};
};

TEST_F(RefusalHoldsItsWindowTest, ABillsAmountRefusedAsTheMainWindowIsClickedIsTypedAgainAndPaid) {
    double paid = 0;
    for (const Qt::Key answer : answers) {
        SCOPED_TRACE(QStringLiteral("answered by %1").arg(answer).toStdString());
        auto* w = openFromMenu<WinPayBills>(QStringLiteral("CompanyPayBills"));
        ASSERT_TRUE(w);
        activate(w);
        alternatelistbox& list = *w->ListBox1;
        // Holds in all three rounds because the bill is never paid off: 3 times 24 is 72, less
        // than the 80 owed.
        ASSERT_EQ(list.ListCount(), 1);
        list.rows().setData(list.rows().index(0, 0), Qt::Checked, Qt::CheckStateRole);
        w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Checking")));
        clickCellOf(list, 0, 6);
        ASSERT_TRUE(list.isEditingCell());
        ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("x4")));
        expectHeld(w, [&list] { return list.cellEditor(); }, QStringLiteral("x4"), answer, [] { clickOverview(); });
        // An ASSERT inside expectHeld leaves only that function, so the test has to stop itself
        // here.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("24")));
        // Return ends the edit, and the cell then shows the amount in the pinned locale's format.
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(list.Cell(0, 6), QStringLiteral("24.00"));
        EXPECT_EQ(WinMain::instance()->NSSearchFieldControlMBS1->text(), QString());
        // Cleared so that the check after the button sees only messages raised by paying.
        ui.shown.clear();
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.value(0).text.toStdString();
        EXPECT_FALSE(WinPayBills::existing());
        paid += 24;
        // The payments add up over the rounds: -24, then -48, then -72.
        EXPECT_DOUBLE_EQ(moved(checking), -paid) << "24.00 paid from Checking";
    }
}

TEST_F(RefusalHoldsItsWindowTest, AHistoricalAmountRefusedAsTheMainWindowIsClickedIsTypedAgainAndStored) {
    for (const Qt::Key answer : answers) {
        SCOPED_TRACE(QStringLiteral("answered by %1").arg(answer).toStdString());
        auto* w = openFromMenu<WinEditHistoricalData>(QStringLiteral("CompanyEditHistoricalData"));
        ASSERT_TRUE(w);
        activate(w);
        int account = -1;
        // The account is found by the id in its row's tag, so the test depends on neither the
        // list's order nor its headings.
        for (int row = 0; row < w->ListDorivori->ListCount(); ++row)
            if (w->ListDorivori->CellTag(row, 0).toLongLong() == sales) account = row;
        ASSERT_NE(account, -1);
        clickCellOf(*w->ListDorivori, account, 0);
        // The first month listed follows from the start year 2005 and start month 1 saved in
        // SetUp.
        ASSERT_EQ(w->ListBox2->Cell(0, 0), QStringLiteral("January 2005"));
        clickCellOf(*w->ListBox2, 0, 1);
        ASSERT_NE(w->ListBox2->cellEditor(), nullptr);
        // Digits on both sides of the letters: a reading that stopped at the first letter would
        // take this for 12 instead of refusing it.
        ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("12abc34")));
        expectHeld(w, [w] { return w->ListBox2->cellEditor(); }, QStringLiteral("12abc34"), answer,
                   [] { clickOverview(); });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(typeThroughWindowSystem(QStringLiteral("25")));
        EXPECT_EQ(w->ListBox2->cellEditor()->text(), QStringLiteral("25"));
        // No Return is pressed first: the cell is still being edited when the button is clicked,
        // so 25 has to be taken from the open editor.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->PushButton1->geometry().center());
        settle();
        EXPECT_FALSE(WinEditHistoricalData::existing());
        auto st = core().db().prepare(QStringLiteral("SELECT AccountFor, DateInfo, Amount FROM HistoricalData"));
        QStringList stored;
        while (st.step())
            stored << QStringLiteral("%1|%2|%3").arg(st.intValue(0)).arg(st.textValue(1)).arg(st.doubleValue(2));
        // Exactly one row, for the first month and with the corrected amount; a leftover of the
        // refused text would show as a different or an additional entry.
        EXPECT_EQ(stored, QStringList{QStringLiteral("%1|2005-1|25").arg(sales)});
        EXPECT_EQ(WinMain::instance()->NSSearchFieldControlMBS1->text(), QString());
        // Emptied for the next round, which again expects a single row.
        core().db().execute(QStringLiteral("DELETE FROM HistoricalData"));
        core().db().commit();
    }
}

}  // namespace
