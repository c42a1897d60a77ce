/*
 * Opens real account windows and checks their register list, totals bar, buttons and menus against
 * a small ledger that each test writes itself. A test goes through view(), which commits, opens or
 * finds the window through Globals and waits for its load, because the rows are loaded on another
 * thread. Pop-up menus are answered by a replaced hook that reads the choice and records what was
 * offered, so no menu waits for a user. The hook and the load builder are static and outlive a
 * test, which is why the fixture puts them back after its windows are gone.
 */
#include "register/ui/WinViewDorivorIeparate.h"

#include "RegisterCommandsFixture.h"

#include "controls/ui/CANVimagebutton.h"
#include "register/ui/CANVtotalsbar.h"
#include "support/Pictures.h"
#include "support/Waits.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

class WinViewDorivorIeparateTest : public RegisterCommandsFixture {
protected:
    // Takes over the menu hook before a test can open a window. The replacement captures this
    // fixture, so the old hook is kept and has to be restored before the fixture dies.
    WinViewDorivorIeparateTest() {
        WinViewDorivorIeparate::install();
        savedPopUp = WinViewDorivorIeparate::popUpMenu;
        WinViewDorivorIeparate::popUpMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
            QStringList rows;
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                rows << action->text();
                // A choice that matches no row, the empty string included, leaves the result null,
                // which is how a dismissed menu is played.
                if (action->text() == choice)
                    chosen = action;
            }
            // Recorded whether or not a row was chosen, so a test can also count the menus that
            // came up.
            offered << rows;
            return chosen;
        };
    }
    // Runs before the base fixture is torn down, so the windows go while the base's members still
    // exist. Closing walks the list copied by open(), not the live set of top-level widgets, and
    // the hooks are reset last, when no window is left to use them.
    ~WinViewDorivorIeparateTest() override {
        for (WinViewDorivorIeparate* w : open())
            w->close();
        // Deferred deletes wait for the event loop, which a test does not return to, so they are
        // delivered by hand here; without this the windows would outlive the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WinViewDorivorIeparate::popUpMenu = savedPopUp;
        MyTransLoadThread::builder() = nullptr;
    }

    // Looks at visible windows only: a closed one that still awaits its deferred delete is a
    // top-level widget too, but must not count as open.
    static QList<WinViewDorivorIeparate*> open() {
        QList<WinViewDorivorIeparate*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<WinViewDorivorIeparate*>(w); window && window->isVisible())
                out << window;
        return out;
    }
    // Opens (or finds) the account's window the way the account list does,
    // and lets its load end.
    WinViewDorivorIeparate* view(qint64 account) {
        // The load runs on another thread, so the test's rows are committed before the window
        // starts it rather than left in an open transaction.
        file.db().commit();
        Globals::ViewAccountInNewWindow(int(account));
        for (WinViewDorivorIeparate* w : open()) {
            // Matched by account and not by title, since a title can be out of date after a
            // rename.
            if (w->myaccountviewing == account) {
                settle(*w->ListTransactions);
                return w;
            }
        }
        // Reports the failure and still returns, as a fatal assertion cannot be used in a function
        // with a result. Callers that go on to use the window assert the pointer first.
        ADD_FAILURE() << "no window for account " << account;
        return nullptr;
    }
    // The press lands at (5, 5); a release point elsewhere plays a user who drags off the button
    // before letting go.
    static void click(QWidget* button, const QPoint& releaseAt = QPoint(5, 5)) {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, releaseAt);
    }

    QString choice;               // the menu row the user picks
    QList<QStringList> offered;   // the rows of every menu shown
    decltype(WinViewDorivorIeparate::popUpMenu) savedPopUp;
};

TEST_F(WinViewDorivorIeparateTest, OneWindowPerAccountKeepsItsTitle) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 7});
    WinViewDorivorIeparate* first = view(bank);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Bank");
    // The -1 at the end is the blank row that follows the stored transactions.
    EXPECT_EQ(ids(*first->ListTransactions), (QList<qint64>{id, -1}));
    EXPECT_EQ(first->Content->size(), QSize(807, 408));
    EXPECT_EQ(first->ListTransactions->CANVtotals, first->CanvTotals);
    EXPECT_FALSE(first->ListTransactions->AutoHideScrollbars());

    // Found again without a reload (the reload would empty the list first),
    // and not retitled after a rename.
    first->ListTransactions->setCell(0, 3, "marked");
    file.db().execute(QStringLiteral("UPDATE Dorivori SET Name = 'Checking' WHERE ID = ?"), {bank});
    EXPECT_EQ(view(bank), first);
    EXPECT_EQ(first->ListTransactions->Cell(0, 3), "marked");
    EXPECT_EQ(first->windowTitle(), "Bank");

    WinViewDorivorIeparate* second = view(rent);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(open().size(), 2);

    // A QPointer turns null when its object is destroyed, so it can prove that closing really
    // deletes the window once the deferred delete is delivered.
    QPointer<WinViewDorivorIeparate> closed = first;
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    // Only a newly built window reads the name again, so the rename made above shows up here.
    EXPECT_EQ(view(bank)->windowTitle(), "Checking");
}

TEST_F(WinViewDorivorIeparateTest, TheControlsFollowTheWindowsSizeAndSoDoesAnOpenEditor) {
    WinViewDorivorIeparate* w = view(bank);
    ASSERT_TRUE(w);
    struct Placed {
        int record, row, column;
        bool keep;
    };
    QList<Placed> placed;
    LBTransactionViewer::seams().EditRecord = [&](LBTransactionViewer&, qint64 record, int row, int column, bool keep) {
        placed.append({int(record), row, column, keep});
    };
    LBTransactionViewer& list = *w->ListTransactions;
    // Puts an open editor in place by writing the list's fields directly. The account has no
    // transactions, so the blank row, record -1, is row 0.
    list.CurrentlyEditingRecord = -1;
    list.CurrentEditRow = 0;
    list.CurrentEditColumn = 3;
    // The window's height includes whatever it places around Content, so the sizes below are given
    // for Content and this difference is added back.
    const int menu = w->height() - w->Content->height();
    EXPECT_EQ(w->minimumSize(), QSize(600, 200 + menu));
    // The register above a 24-pixel strip (overlapping it by one), the
    // totals bar up to the plus button, the buttons at the right end.
    for (const QSize content : {QSize(600, 200), QSize(900, 500), QSize(697, 408)}) {
        SCOPED_TRACE(content.width());
        // Emptied for each size, so that an entry left by the previous resize cannot satisfy the
        // checks.
        placed.clear();
        w->resize(content + QSize(0, menu));
        QCoreApplication::processEvents();
        const int wide = content.width(), high = content.height();
        ASSERT_EQ(w->Content->size(), content);
        // At 600 by 200 the register is 177 high and the strip starts at 176, which gives the one
        // shared pixel. The totals bar is 493 wide and the buttons start at 492, 523 and 554;
        // being 32 wide they overlap by one as well, and 14 pixels stay free at the right.
        EXPECT_EQ(list.geometry(), QRect(0, 0, wide, high - 23));
        EXPECT_EQ(w->CanvTotals->geometry(), QRect(0, high - 24, wide - 107, 24));
        EXPECT_EQ(w->canvplusbutton1->geometry(), QRect(wide - 108, high - 24, 32, 24));
        EXPECT_EQ(w->CANVminusbutton1->geometry(), QRect(wide - 77, high - 24, 32, 24));
        EXPECT_EQ(w->CANVactions1->geometry(), QRect(wide - 46, high - 24, 32, 24));
        ASSERT_FALSE(placed.isEmpty());
        // A resize may place the editor more than once, so the last call is what counts: it must
        // name the same record and cell that were being edited, with keep set.
        EXPECT_EQ(placed.last().record, -1);
        EXPECT_EQ(placed.last().row, 0);
        EXPECT_EQ(placed.last().column, 3);
        EXPECT_TRUE(placed.last().keep);
    }
}

// The register cannot scroll sideways: at its narrowest, with a payee and an
// account too long for the room, those two columns are cut and every figure
// stays in sight and whole.
TEST_F(WinViewDorivorIeparateTest, AtItsNarrowestTheLongNamesAreCutAndEveryFigureStaysInSight) {
    const qint64 payee = ledger.person({.first = "Margaret", .last = "Harbourside-Whitfield of Wholesale Supplies"});
    const qint64 office =
        ledger.account({.type = AccountType::Expense, .name = "Office Furniture, Fixtures and Equipment Repairs"});
    // The amount is large to make the figures wide, so that they compete with the two long names
    // for the room.
    ledger.transaction({.from = bank, .to = office, .amount = 1234567.89, .payee = payee});
    WinViewDorivorIeparate* w = view(bank);
    ASSERT_TRUE(w);
    w->resize(w->minimumSize());
    QCoreApplication::processEvents();
    LBTransactionViewer& list = *w->ListTransactions;
    // The columns together fit the visible area, which means nothing lies out of sight to the
    // right.
    EXPECT_LE(list.horizontalHeader()->length(), list.viewport()->width());
    const QFontMetrics metrics(list.font());
    for (int column : {5, 7, 9}) {
        const QString figure = list.Cell(0, column);
        // A transaction fills either Payment or Deposit, so an empty figure is skipped. The others
        // need their text width plus 5 pixels.
        if (!figure.isEmpty()) {
            EXPECT_GE(list.columnWidth(column), metrics.horizontalAdvance(figure) + 5) << figure.toStdString();
        }
    }
    // Shows that the test is a real squeeze: the name in column 3 does not fit its column, so the
    // room was taken from there and not from the figures.
    EXPECT_LT(list.columnWidth(3), metrics.horizontalAdvance(list.Cell(0, 3)));
}

// A width of 0 hides a column. Income and expense accounts lose columns 6, 7 and 9 and keep column
// 5 as their one amount column, with its heading naming the account type.
TEST_F(WinViewDorivorIeparateTest, ColumnsAndHeadingsFollowTheAccountType) {
    struct Case {
        qint64 account;
        const char* widths;
        const char* five;
        const char* seven;
        int type;
    };
    for (const Case& c : {Case{bank, "0,80,50,*,*,80,28,80,40,100", "Payment", "Deposit", 0},
                          Case{fees, "0,80,50,*,*,80,0,0,40,0", "Income", "", 3},
                          Case{rent, "0,80,50,*,*,80,0,0,40,0", "Expense", "", 4}}) {
        SCOPED_TRACE(c.five);
        WinViewDorivorIeparate* w = view(c.account);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->ListTransactions->ColumnWidths(), c.widths);
        EXPECT_EQ(w->ListTransactions->Heading(5), c.five);
        EXPECT_EQ(w->ListTransactions->Heading(7), c.seven);
        EXPECT_EQ(w->ListTransactions->MYAccountType, c.type);
        // Checked for all three accounts: the heading is set even where column 6 has no width.
        EXPECT_EQ(w->ListTransactions->Heading(6), QStringLiteral("√"));
        EXPECT_EQ(w->CanvTotals->MyAccountFor, c.account);
    }
}

TEST_F(WinViewDorivorIeparateTest, NoAccountShowsNothing) {
    ledger.transaction({.from = bank, .to = rent, .amount = 7});
    WinViewDorivorIeparate* w = view(bank);
    ASSERT_TRUE(w);
    // Opening the window may already have logged a cancelled edit, so the log is emptied to hold
    // just what the reload below adds.
    cancelled.clear();
    w->myaccountviewing = -1;
    w->IRFLoadTransactions();
    settle(*w->ListTransactions);
    // Not even the blank row is left, unlike an account without transactions, which still has one.
    EXPECT_EQ(w->ListTransactions->ListCount(), 0);
    // The totals bar is given 0 for no account, not the window's own -1.
    EXPECT_EQ(w->CanvTotals->MyAccountFor, 0);
    EXPECT_EQ(cancelled, QList<bool>{true});  // the edit ends; no row is reloaded into an empty list
}

TEST_F(WinViewDorivorIeparateTest, ChangesElsewhereReachTheWindows) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 7});
    WinViewDorivorIeparate* ofBank = view(bank);
    WinViewDorivorIeparate* ofRent = view(rent);
    WinViewDorivorIeparate* ofFees = view(fees);
    ASSERT_TRUE(ofBank && ofRent && ofFees);
    // A load empties the list before filling it, so a marker that survives shows that the window
    // was not reloaded, and a lost one that it was.
    const auto mark = [](WinViewDorivorIeparate* w) { w->ListTransactions->setCell(0, 2, "marked"); };
    const auto marked = [](WinViewDorivorIeparate* w) { return w->ListTransactions->Cell(0, 2) == "marked"; };

    // A stored row is rewritten in place; the rest of the list stays.
    file.db().execute(QStringLiteral("UPDATE Transactions SET Amount = 9 WHERE ID = ?"), {id});
    mark(ofBank);
    // Row 1 is the blank row here. Its marker must outlive the broadcast, while row 0 loses its
    // own to the rewritten transaction.
    ofBank->ListTransactions->setCell(1, 2, "kept");
    Globals::BroadCastTransaction(id);
    // Read without settling first: the stored row has to be rewritten within the broadcast call
    // itself.
    EXPECT_EQ(ofBank->ListTransactions->Cell(rowOf(*ofBank->ListTransactions, id), 5), "9.00");
    EXPECT_EQ(ofBank->ListTransactions->Cell(1, 2), "kept");

    // A new row reaches only the windows of its two accounts.
    const qint64 added = ledger.transaction({.from = rent, .to = bank, .amount = 3});
    // Committed before the broadcast, since the windows concerned are settled afterwards and may
    // read the row on the load thread.
    commit();
    for (WinViewDorivorIeparate* w : {ofBank, ofRent, ofFees})
        mark(w);
    Globals::BroadCastTransaction(added);
    for (WinViewDorivorIeparate* w : {ofBank, ofRent})
        settle(*w->ListTransactions);
    EXPECT_NE(rowOf(*ofBank->ListTransactions, added), -1);
    EXPECT_NE(rowOf(*ofRent->ListTransactions, added), -1);
    EXPECT_TRUE(marked(ofFees));

    // Every window reloads after a ledger change; an open edit goes unasked.
    for (WinViewDorivorIeparate* w : {ofBank, ofRent, ofFees})
        mark(w);
    // Plays an edit with unsaved changes, the state in which a question to the user would be most
    // likely.
    ofFees->ListTransactions->IsEditing = true;
    ofFees->ListTransactions->ChangedCurrent = true;
    cancelled.clear();
    Globals::UpdateAllTotals();
    // One cancelled edit per window, three in all, and the check at the end that nothing was shown
    // proves that the changed one was dropped without a question.
    EXPECT_EQ(cancelled, (QList<bool>{true, true, true}));
    for (WinViewDorivorIeparate* w : {ofBank, ofRent, ofFees}) {
        settle(*w->ListTransactions);
        EXPECT_FALSE(marked(w));
    }
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(WinViewDorivorIeparateTest, TheMinusButtonDeletesTheSelectedTransaction) {
    // The head moves money from bank to rent and so does not appear in the fees window; just its
    // part does. Deleting the part there must still remove a row that this window never listed.
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction({.from = fees, .to = rent, .amount = 5, .attachedTo = head});
    const qint64 plain = ledger.transaction({.from = fees, .to = bank, .amount = 4});
    WinViewDorivorIeparate* w = view(fees);
    ASSERT_TRUE(w);
    LBTransactionViewer& list = *w->ListTransactions;
    ASSERT_NE(rowOf(list, part), -1);
    const QList<qint64> before = ids(list);

    struct Case {
        const char* name;
        int row;
        QPoint release;
    };
    // An answer is at hand in case a question comes up after all, so a failure would show in
    // ui.shown and delete nothing.
    ui.answers << "Cancel";
    // The three clicks that must do nothing. The buttons are 32 pixels wide, so a release at x =
    // 60 is off the button although a valid row is selected.
    for (const Case& c : {Case{"no row selected", -1, {5, 5}}, Case{"the blank row", rowOf(list, -1), {5, 5}},
                          Case{"released outside", rowOf(list, part), {60, 5}}}) {
        SCOPED_TRACE(c.name);
        list.setListIndex(c.row);
        click(w->CANVminusbutton1, c.release);
        EXPECT_TRUE(ui.shown.isEmpty());
        EXPECT_EQ(ids(list), before);
    }
    // The unused Cancel has to go, or it would still be waiting ahead of Delete.
    ui.answers.clear();

    // One part of a split: the whole split goes, and the refresh that already
    // emptied this register brings it back without the split.
    ui.answers << "Delete";
    list.setListIndex(rowOf(list, part));
    click(w->CANVminusbutton1);
    EXPECT_EQ(ui.shown.size(), 1);
    // Asked of the database and not of the list, because the head has no row here to look for.
    EXPECT_EQ(count("ID IN (?, ?)", {head, part}), 0);
    settle(list);
    EXPECT_EQ(ids(list), (QList<qint64>{plain, -1}));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(WinViewDorivorIeparateTest, TheActionsAndPlusMenus) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 7});
    WinViewDorivorIeparate* w = view(bank);
    ASSERT_TRUE(w);
    LBTransactionViewer& list = *w->ListTransactions;
    struct Case {
        const char* name;
        QWidget* button;
        const char* choice;
        int row;
        QStringList opened;
    };
    // The Actions menu is expected to offer both rows whatever is selected, in this order.
    const QStringList actions{"Edit Transaction...", "Delete Transaction..."};
    // Editing with nothing selected still shows the menu but opens no editor, while an empty
    // choice dismisses it. A new transaction needs no selected row and is opened with this
    // window's account as its To side.
    for (const Case& c :
         {Case{"edit with no selection", w->CANVactions1, "Edit Transaction...", -1, {}},
          Case{"edit", w->CANVactions1, "Edit Transaction...", rowOf(list, id),
               {QStringLiteral("edit %1 for %2").arg(id).arg(bank)}},
          Case{"dismissed", w->CANVactions1, "", rowOf(list, id), {}},
          Case{"new", w->canvplusbutton1, "New Transaction", -1, {"new", QStringLiteral("to %1").arg(bank)}}}) {
        SCOPED_TRACE(c.name);
        editorLog.clear();
        offered.clear();
        choice = c.choice;
        list.setListIndex(c.row);
        QTest::mousePress(c.button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(c.button, Qt::LeftButton, {}, QPoint(5, 5));
        // One click, one menu; this also guards the read of the first entry below.
        ASSERT_EQ(offered.size(), 1);
        EXPECT_EQ(offered.at(0), c.button == w->CANVactions1 ? actions : QStringList{"New Transaction"});
        EXPECT_EQ(editorLog, c.opened);
    }
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(WinViewDorivorIeparateTest, ClosingWhileItLoadsStopsTheLoad) {
    ledger.transaction({.from = bank, .to = rent, .amount = 7});
    commit();
    // Atomic because the load thread writes them while the test's thread reads them.
    std::atomic<bool> started{false}, stopped{false};
    // Replaces the load by a loop that ends only on cancellation, so the close below is certain to
    // meet a load in progress.
    MyTransLoadThread::builder() = [&](db::Database&, const RegisterRows::LoadInputs&, RegisterRows::RowSink&,
                                       const std::function<bool()>& isCancelled) -> qint64 {
        started = true;
        while (!isCancelled())
            QThread::msleep(1);
        stopped = true;
        return -1;
    };
    // Opened without view(), which would settle the list and wait for a load that does not end by
    // itself.
    Globals::ViewAccountInNewWindow(int(bank));
    ASSERT_EQ(open().size(), 1);
    QPointer<WinViewDorivorIeparate> w = open().at(0);
    // Closing earlier could cancel the load before the builder was entered, and stopped would then
    // stay false.
    while (!started)
        QThread::msleep(1);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    // Already true once the window is gone, so its deletion waits for the thread. That matters
    // beyond this check: the builder refers to local variables of this test.
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(AfterChange::separateWindows().isEmpty());
    // Whatever was queued for the closed window finds nothing to write to.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    Globals::UpdateAllTotals();
}

// The window deleted while its register has the keyboard, however the window
// came to the front, and also while a pop-up menu is up (the focus then stays
// on the register as the window goes): the focus leaves a window still whole,
// and nothing of it is reached once it is gone.
TEST_F(WinViewDorivorIeparateTest, DeletedWhileItsRegisterHasTheFocus) {
    ledger.transaction({.from = bank, .to = rent, .amount = 7});
    // Deletes at once, without close() and without the event loop, so the window is destroyed
    // while the focus is still inside it.
    const auto deleteNow = [](QPointer<WinViewDorivorIeparate>& w) { delete w.data(); };
    const auto deleteUnderAMenu = [](QPointer<WinViewDorivorIeparate>& w) {
        QMenu menu;
        menu.addAction(QStringLiteral("Row"));
        // The timer cannot fire until exec() runs its own event loop, so the window is deleted
        // with the menu open. Closing the menu afterwards lets exec() return; the captured
        // references stay valid because this function waits there.
        QTimer::singleShot(0, &menu, [&] {
            delete w.data();
            menu.close();
        });
        menu.exec(QPoint(10, 10));
    };
    // Pairs a way of bringing the window to the front with a way of removing it. setActiveWindow
    // settles activation inside Qt, whereas the third case asks the window system and waits for
    // its answer.
    const struct {
        const char* name;
        std::function<void(QWidget*)> activate;
        std::function<void(QPointer<WinViewDorivorIeparate>&)> remove;
    } cases[] = {
        {"opened", [](QWidget*) {}, deleteNow},
        {"made active", [](QWidget* w) { QApplication::setActiveWindow(w); }, deleteNow},
        {"activated by the window system",
         [](QWidget* w) {
             w->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWorkDeadlineMs));
         },
         deleteNow},
        {"under a menu", [](QWidget* w) { QApplication::setActiveWindow(w); }, deleteUnderAMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case deleted its window, so this opens a new one for the same account.
        QPointer<WinViewDorivorIeparate> w = view(bank);
        ASSERT_TRUE(w);
        c.activate(w);
        w->ListTransactions->setFocus(Qt::OtherFocusReason);
        // The case proves nothing unless the register really holds the focus at the moment of
        // deletion.
        ASSERT_EQ(QApplication::focusWidget(), w->ListTransactions);
        c.remove(w);
        EXPECT_FALSE(w);
        EXPECT_EQ(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(AfterChange::separateWindows().isEmpty());
        // Delivers what was queued during the deletion, then a ledger change refreshes what is
        // open; neither may touch the deleted window.
        QCoreApplication::processEvents();
        Globals::UpdateAllTotals();
    }
}

TEST_F(WinViewDorivorIeparateTest, Picture) {
    const qint64 ann = ledger.person({.first = "Ann", .last = "Lee"});
    // The rows cover what a register can show: a payee with a check number, a split with its part
    // and a reconciled deposit.
    ledger.transaction({.from = bank, .to = rent, .amount = 850, .date = "2025-03-01 00:00:00", .payee = ann, .check = 101});
    const qint64 head = ledger.transaction({.from = fees, .to = bank, .amount = 120, .date = "2025-03-05 00:00:00",
                                            .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = rent, .to = bank, .amount = 30, .date = "2025-03-05 00:00:00", .attachedTo = head});
    ledger.transaction({.from = fees, .to = bank, .amount = 40, .date = "2025-03-20 00:00:00", .reconciled = true});
    WinViewDorivorIeparate* w = view(bank);
    ASSERT_TRUE(w);
    // The payment, the split and the reconciled deposit, plus the blank row, make at least four.
    EXPECT_GE(w->ListTransactions->ListCount(), 4);
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    // Holds at a device pixel ratio of 1, since a grabbed picture is measured in device pixels.
    EXPECT_EQ(image.size(), w->size());
    // Samples every third pixel both ways. A window that failed to paint its contents would show a
    // handful of colours, not more than eight.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
    EXPECT_TRUE(image.save(picturePath("WinViewDorivorIeparate.png")));
}

}  // namespace
