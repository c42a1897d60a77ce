/*
 * Drives the main window's account list over a temporary company file and checks its rows,
 * selection, pages, context menu, double clicks and balance repaints. Reloads of the other panels
 * and the opening of editors are replaced by functions and fake objects that append short texts to
 * one shared log. A test acts on the window and then compares the text list returned by take(),
 * which also empties the log, so an earlier take() marks where the observed stretch begins. Order
 * inside an expected list matters, because it is the order in which the window made its calls.
 */
#include "MainWindowFixture.h"

#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedControls.h"
#include "data/AfterChange.h"
#include "mainwindow/AccountListCommands.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/EventHelpers.h"
#include "support/ui/WindowSystemInput.h"
#include "support/Waits.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>

namespace {

struct FakeAccountEditor : QObject, EditorOpeners::AccountEditor {
    // This and the blank variant leave no entry, so the log shows an editor only once it has
    // loaded an existing account.
    void LoadAccountTypes() override {}
    void loadblankaccount() override {}
    // The ID is read at the moment of loading, so the entry also proves that the caller set
    // myaccountid before this call.
    void loadinaccount() override { log << QStringLiteral("edit account %1").arg(myaccountid); }
    // A reference to the fixture's list, so the fake must not be used after the fixture is gone;
    // TearDown() deletes the fakes while the list still exists.
    QStringList& log;
    explicit FakeAccountEditor(QStringList& l) : log(l) {}
};
struct FakeAssociationEditor : QObject, EditorOpeners::AssociationEditor {
    void loadassociation(const QString& name) override { log << "edit association " + name; }
    QStringList& log;
    explicit FakeAssociationEditor(QStringList& l) : log(l) {}
};
struct FakeAccountWindow : QObject, EditorOpeners::AccountWindow {
    void IRFLoadTransactions() override { log << QStringLiteral("view %1").arg(myaccountviewing); }
    QStringList& log;
    explicit FakeAccountWindow(QStringList& l) : log(l) {}
};

// A main window over a small company: Office (Bank with a sub-account,
// Expense) and one ungrouped Income account. Every reload of another
// subsystem is logged.
class AccountListWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The factories are global and the ones installed below capture this fixture, so the
        // previous set is kept for TearDown() to put back.
        savedFactories = EditorOpeners::factories();
        auto& s = MainWindowSeams::seams();
        s.LoadTransactions = [this] { log << "transactions"; };
        s.LoadRecurringItems = [this] { log << "recurring"; };
        s.LoadOverview = [this] { log << "overview"; };
        s.LoadPeople = [this] { log << "people"; };
        auto& f = EditorOpeners::factories();
        f.newAccountEditor = [this] { return keep(new FakeAccountEditor(log)); };
        f.sharedAssociationEditor = [this] { return keep(new FakeAssociationEditor(log)); };
        f.newAccountWindow = [this] { return keep(new FakeAccountWindow(log)); };
        LedgerBuilder ledger;
        // The starting balance of 100 is what the balance timer test later expects as "100.00".
        bank = ledger.account({.type = AccountType::Bank, .name = "Office Bank", .startingBalance = 100,
                               .association = "Office"});
        sub = ledger.account({.type = AccountType::Cash, .name = "Drawer", .parent = bank, .association = "Office"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent", .association = "Office"});
        // Without an association the account is listed under the heading "Dorivori", after the
        // Office group.
        fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
        file->db().commit();
        window = std::make_unique<WinMain>();
        window->openSteps();
    }
    // The window goes first, while the factories and fakes it may use still exist. Then the
    // factories are restored, and the fakes are deleted last. A fake that has already been
    // destroyed reads as null from its QPointer, and deleting null does nothing.
    void TearDown() override {
        window.reset();
        EditorOpeners::factories() = savedFactories;
        for (QObject* o : made)
            delete o;
        MainWindowFixture::TearDown();
    }
    template <typename T>
    T* keep(T* o) {
        // Stored as a guarded QObject pointer for TearDown(), but returned with its own type so
        // that the factory can convert it to the interface it has to return.
        made << o;
        return o;
    }
    LBmainwinCanv& list() { return *window->ListDorivori; }
    qint64 rowOf(qint64 id) { return AccountListCommands::rowOfAccount(list(), id); }
    // Returns what was logged since the last call and leaves the log empty.
    QStringList take() { return std::exchange(log, {}); }
    int page() { return window->PagePanel1->currentIndex(); }

    // Balances are compared as text such as "100.00", so the decimal separator must not follow the
    // machine's settings.
    PinnedLocale locale{"en_US"};
    // Built together with the fixture object, so a company file is already there when SetUp() adds
    // accounts.
    std::unique_ptr<TempCompanyFile> file = std::make_unique<TempCompanyFile>();
    std::unique_ptr<WinMain> window;
    EditorOpeners::Factories savedFactories;
    QList<QPointer<QObject>> made;
    QStringList log;
    qint64 bank = 0, sub = 0, rent = 0, fees = 0;
};

// Reads the first column from top to bottom. The three fixed rows come first, which is why some
// tests skip them with mid(3).
QStringList rowTexts(const AccountListRows& list) {
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.Cell(i, 0);
    return out;
}

// With no earlier selection to return to, the rebuild selects row 0. The log shows the register
// reloaded before the overview, and the recurring items last.
TEST_F(AccountListWindow, TheFirstRebuildEndsOnTheOverview) {
    window->IRFLoadDorivori();
    EXPECT_EQ(rowTexts(list()), (QStringList{"Company Overview", "Recurring Transactions", "People", "Office",
                                             "Office Bank", "Drawer", "Rent", "Dorivori", "Fees"}));
    EXPECT_EQ(take(), (QStringList{"transactions", "overview", "recurring"}));
    EXPECT_EQ(list().ListIndex(), 0);
    EXPECT_EQ(page(), 4);
    EXPECT_FALSE(list().IsLoading);
}

TEST_F(AccountListWindow, EachRowKindShowsItsPageAfterItsReload) {
    window->IRFLoadDorivori();
    // The search row becomes row 0 and moves the others down by one: the overview is 1, recurring
    // 2, people 3, the Office heading 4 and Office Bank 5. The row numbers in the table below
    // count this way.
    list().InsertSpecialRow("rent", "SEARCHROW", false);
    take();
    struct Case {
        qint64 row;
        // The value given to IsLoading before the selection, to imitate a selection made in the
        // middle of a rebuild.
        bool loading;
        int page;
        QStringList log;
    };
    const Case cases[] = {
        {0, false, 1, {}},  // the search row only switches
        {2, false, 2, {"recurring"}},
        {1, false, 4, {"overview"}},
        {3, false, 3, {"people"}},
        {4, false, 0, {"transactions"}},  // header
        {5, false, 0, {"transactions"}},  // account
        {5, false, 0, {"transactions"}},  // the same row again
        {-1, false, 0, {"transactions"}},
        {5, true, 0, {}},  // a rebuild does not reload the register
        {4, true, 0, {}},
        {2, true, 2, {"recurring"}},  // special rows still reload
    };
    for (const Case& c : cases) {
        list().IsLoading = c.loading;
        // Cleared first, so that a set flag afterwards can only come from this selection.
        window->CanvTotals->IsLoading = false;
        // Starts on a page other than the expected one, so a missing switch shows up. A case
        // expecting page 2 starts on 0, and a case expecting page 0 starts on 4.
        window->PagePanel1->setCurrentIndex(c.page == 0 ? 4 : 0);
        list().setListIndex(c.row);
        EXPECT_EQ(page(), c.page) << c.row << c.loading;
        EXPECT_EQ(take(), c.log) << c.row << c.loading;
        // A rebuild keeps the register and so the totals it shows.
        EXPECT_EQ(window->CanvTotals->IsLoading, c.page == 0 && !c.loading) << c.row << c.loading;
    }
    // The last case leaves the flag set.
    list().IsLoading = false;
}

TEST_F(AccountListWindow, ARebuildSelectsTheSameAccountByIDWithoutReloadingTheRegister) {
    window->IRFLoadDorivori();
    list().setListIndex(rowOf(sub));
    take();
    // The new name rules out finding the row again by its text; only the ID still matches.
    file->db().execute("UPDATE Dorivori SET Name = 'Till' WHERE ID = ?", {sub});
    file->db().commit();
    window->IRFLoadDorivori();
    EXPECT_EQ(list().Cell(list().ListIndex(), 0), "Till");
    // No "transactions" entry: the register already shows this account, so the rebuild leaves it
    // alone.
    EXPECT_EQ(take(), QStringList{"recurring"});
    EXPECT_EQ(page(), 0);
}

TEST_F(AccountListWindow, AnAccountNoLongerListedEndsOnTheOverviewWithAnEmptyRegister) {
    window->IRFLoadDorivori();
    // Deleted behind the list's back (another window).
    list().setListIndex(rowOf(rent));
    take();
    file->db().execute("DELETE FROM Dorivori WHERE ID = ?", {rent});
    file->db().commit();
    window->IRFLoadDorivori();
    EXPECT_EQ(take(), (QStringList{"transactions", "overview", "recurring"}));
    EXPECT_EQ(list().ListIndex(), 0);
    EXPECT_EQ(page(), 4);
    // Hidden by the filter.
    list().setListIndex(rowOf(bank));
    take();
    // Filter 2 lists income and expense accounts, so the selected bank account loses its row
    // although it is still in the file.
    window->ChooseFilter(2);
    EXPECT_EQ(take(), (QStringList{"transactions", "overview", "recurring"}));
    EXPECT_EQ(list().ListIndex(), 0);
}

TEST_F(AccountListWindow, AFailingRebuildStillEndsTheLoading) {
    // The exception has to reach the caller with the flag cleared all the same. Were it left set,
    // selecting an account would no longer reload the register, as the page test shows for its
    // loading cases.
    MainWindowSeams::seams().LoadAccountList = [] { throw std::runtime_error("refused"); };
    EXPECT_THROW(window->IRFLoadDorivori(), std::runtime_error);
    EXPECT_FALSE(list().IsLoading);
}

TEST_F(AccountListWindow, AnotherCompanyFileRemembersNothing) {
    window->IRFLoadDorivori();
    list().setListIndex(rowOf(bank));
    // The old file is closed before the next one is created, while the same window lives on and
    // could still hold the old selection.
    file.reset();
    file = std::make_unique<TempCompanyFile>();
    LedgerBuilder ledger;
    // The new account must receive the same ID as the old bank account. Otherwise a remembered ID
    // would find no row, and the test would pass without proving that it was forgotten.
    EXPECT_EQ(ledger.account({.type = AccountType::Bank, .name = "Elsewhere", .association = "Office"}), bank);
    file->db().commit();
    take();
    window->IRFLoadDorivori();
    EXPECT_EQ(list().ListIndex(), 0);
    EXPECT_EQ(take(), (QStringList{"transactions", "overview", "recurring"}));
}

// ---- context menu ---------------------------------------------------------------------------

class AccountListMenu : public AccountListWindow {
protected:
    void SetUp() override {
        AccountListWindow::SetUp();
        // Answers in place of a real popup: it records the rows, with "-" for a separator, and
        // returns the action whose text equals the wanted one. Without a match it returns null, as
        // a dismissed menu would.
        WinMain::popUpMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
            shown.clear();
            QAction* pick = nullptr;
            for (QAction* a : menu.actions()) {
                shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
                if (!a->isSeparator() && a->text() == choose)
                    pick = a;
            }
            return pick;
        };
        window->IRFLoadDorivori();
        take();
    }
    // A contextual click on the row, choosing `text` from the menu.
    void contextClick(qint64 row, const QString& text) {
        choose = text;
        list().setListIndex(row);
        // Selecting the row logs its own reloads; they are dropped here so that the log then holds
        // just what the menu command did.
        take();
        window->ListDorivori_MakeContextualMenu();
    }
    QString choose;
    QStringList shown;
};

TEST_F(AccountListMenu, RowsFollowTheRowKind) {
    // The filter rows are offered for each kind of row, even with no row selected (-1); the
    // account commands come before them on account rows. Here row 3 is the Office heading.
    const QStringList filters{"-", "All Dorivori", "Bank/Cash Dorivori", "Income/Expense Dorivori"};
    const QStringList account = QStringList{"View Account In New Window", "-", "Edit Account...", "Delete Account..."} + filters;
    const std::pair<qint64, QStringList> cases[] = {
        {4, account}, {5, account},  // an account and a sub-account
        {0, filters}, {1, filters}, {3, filters}, {-1, filters},
    };
    for (const auto& [row, rows] : cases) {
        contextClick(row, "");
        EXPECT_EQ(shown, rows) << row;
    }
}

TEST_F(AccountListMenu, AccountCommandsActOnTheChosenRow) {
    contextClick(rowOf(sub), "Edit Account...");
    EXPECT_EQ(take(), QStringList{QStringLiteral("edit account %1").arg(sub)});
    contextClick(rowOf(sub), "View Account In New Window");
    EXPECT_EQ(take(), QStringList{QStringLiteral("view %1").arg(sub)});

    ScriptedUi ui;
    // The answer is queued before the command runs, since the confirmation is asked during the
    // click. Cancelling must leave both the log and the row untouched.
    ui.answers << "Cancel";
    contextClick(rowOf(bank), "Delete Account...");
    EXPECT_EQ(take(), QStringList{});
    EXPECT_NE(rowOf(bank), -1);
    ui.answers << "Delete";
    contextClick(rowOf(bank), "Delete Account...");
    EXPECT_EQ(rowOf(bank), -1);
    // Its sub-account is a top-level account now, in the association's
    // order; the overview is selected, then the register is emptied.
    EXPECT_EQ(rowTexts(list()), (QStringList{"Company Overview", "Recurring Transactions", "People", "Office",
                                             "Drawer", "Rent", "Dorivori", "Fees"}));
    EXPECT_EQ(take(), (QStringList{"transactions", "overview", "recurring", "transactions"}));
}

TEST_F(AccountListMenu, FilterRowsChooseSaveAndRebuild) {
    // A heading appears only while one of its accounts is listed. With the bank and cash filter
    // Fees is hidden, so its heading "Dorivori" goes too, while Office stays for its bank account
    // and drawer.
    const std::tuple<const char*, int, QStringList> cases[] = {
        {"Income/Expense Dorivori", 2, {"Office", "Rent", "Dorivori", "Fees"}},
        {"Income/Expense Dorivori", 2, {"Office", "Rent", "Dorivori", "Fees"}},  // the same again
        {"Bank/Cash Dorivori", 1, {"Office", "Office Bank", "Drawer"}},
        {"All Dorivori", 0, {"Office", "Office Bank", "Drawer", "Rent", "Dorivori", "Fees"}},
    };
    for (const auto& [text, k, rows] : cases) {
        // The saved preference files are removed before each case, so a file found afterwards was
        // written by this choice, even when the same filter is chosen twice.
        for (const QString& f : QDir(prefsDir.path()).entryList(QDir::Files))
            QFile::remove(QDir(prefsDir.path()).filePath(f));
        // A value that none of the menu rows sets, so finding k afterwards proves that the choice
        // assigned it.
        ModPrefs::AccountFilterMode = 9;
        contextClick(0, text);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window->AccountFilter(i)->isChecked(), i == k) << text << i;
        EXPECT_EQ(ModPrefs::AccountFilterMode, k);
        EXPECT_FALSE(QDir(prefsDir.path()).entryList(QDir::Files).isEmpty()) << "saved: " << text;
        EXPECT_EQ(rowTexts(list()).mid(3), rows) << text;
    }
}

TEST_F(AccountListWindow, StoredFilterValuesThreeAndSeven) {
    for (auto [mode, pressed, rows] :
         {std::tuple{3, 3, QStringList{"Office", "Office Bank", "Drawer", "Dorivori", "Fees"}},
          std::tuple{7, 0, QStringList{"Office", "Office Bank", "Drawer", "Rent", "Dorivori", "Fees"}}}) {
        // Set before the window is built. Mode 3 checks button 3 and leaves out the expense
        // account Rent; mode 7 checks button 0 and lists everything. The stored number must
        // survive as it was: 7 is not rewritten to 0.
        ModPrefs::AccountFilterMode = mode;
        WinMain w;
        w.openSteps();
        w.IRFLoadDorivori();
        EXPECT_TRUE(w.AccountFilter(pressed)->isChecked()) << mode;
        EXPECT_EQ(rowTexts(*w.ListDorivori).mid(3), rows) << mode;
        EXPECT_EQ(ModPrefs::AccountFilterMode, mode);
    }
}

// ---- double clicks, selecting by ID, the badge count, the balance timer ---------------------

TEST_F(AccountListWindow, DoubleClicksOpenTheRowsEditor) {
    window->IRFLoadDorivori();
    list().InsertSpecialRow("x", "SEARCHROW", false);
    const std::pair<QString, QStringList> cases[] = {
        {"Office", {"edit association Office"}},
        {"Drawer", {QStringLiteral("edit account %1").arg(sub)}},
        {"Dorivori", {"edit association Dorivori"}},  // the heading as shown
        {"Company Overview", {}}, {"Recurring Transactions", {}}, {"People", {}}, {"Search \"x\"", {}},
    };
    for (const auto& [text, expected] : cases) {
        // Writes the field directly instead of calling setListIndex(), which would also switch
        // pages and reload.
        list().mListIndex = rowTexts(list()).indexOf(text);
        // A text that is not found would give -1, and the cases expecting no editor would then
        // pass without testing their row.
        ASSERT_NE(list().ListIndex(), -1) << text.toStdString();
        take();
        window->ListDorivori_WasDoubleClick();
        EXPECT_EQ(take(), expected) << text.toStdString();
    }
    list().mListIndex = -1;
    window->ListDorivori_WasDoubleClick();
    EXPECT_TRUE(take().isEmpty());
}

// Two clicks on a row as soon after each other as a double click open its
// editor, unless a press elsewhere (here a button of another window) came
// between them: then they are two clicks.
TEST_F(AccountListWindow, APressElsewhereBetweenTwoClicksOnARowMakesThemNoDoubleClick) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWorkDeadlineMs));
    window->IRFLoadDorivori();
    QPushButton elsewhere(QStringLiteral("Elsewhere"));
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere, kWorkDeadlineMs));
    // Time now moves only through stepTicks(), so the gap between two clicks does not depend on
    // the speed of the machine.
    Clock::pinTicks(1000);
    // Unpins on leaving the test by whichever path, so later tests get the running clock back.
    const auto unpin = qScopeGuard([] { Clock::unpinTicks(); });
    const auto clickOffice = [&] {
        const int row = int(rowTexts(list()).indexOf(QStringLiteral("Office")));
        ASSERT_NE(row, -1);
        const CanvRow& drawn = list().MyRows[size_t(row)];
        // The vertical middle of the row as last laid out: a row at Y 60 with height 20 is clicked
        // at 70. The point is in list coordinates and is mapped below, because the click goes to
        // the window's handle.
        const QPoint at(10, drawn.Y + drawn.Height / 2);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, list().mapTo(window.get(), at));
    };
    const std::pair<bool, QStringList> cases[] = {{false, {"edit association Office"}}, {true, {}}};
    for (const auto& [pressBetween, expected] : cases) {
        SCOPED_TRACE(pressBetween ? "a press between" : "no press between");
        Clock::stepTicks(100);  // apart from the clicks of the case before
        clickOffice();
        if (pressBetween)
            clickThroughWindowSystem(&elsewhere);
        // In the first case the clicks fall at ticks 1100 and 1105, in the second at 1205 and
        // 1210. The gap is 5 in both, so only the press between them can make the difference.
        Clock::stepTicks(5);
        clickOffice();
        // The clicks also select the row and log reloads, so just the editor entries are compared.
        QStringList edits;
        for (const QString& entry : take())
            if (entry.startsWith(QStringLiteral("edit")))
                edits << entry;
        EXPECT_EQ(edits.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
    }
}

TEST_F(AccountListWindow, SelectAccountFindsSubAccountsAndIgnoresHiddenOnes) {
    // Filter 1 keeps Drawer, a cash account, and hides Rent.
    window->ChooseFilter(1);
    take();
    window->SelectAccount(sub);
    EXPECT_EQ(list().Cell(list().ListIndex(), 0), "Drawer");
    EXPECT_EQ(take(), QStringList{"transactions"});
    // Rent has no row under this filter, so the call must keep the selection on Drawer and reload
    // nothing.
    window->SelectAccount(rent);
    EXPECT_EQ(list().Cell(list().ListIndex(), 0), "Drawer");
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(AccountListWindow, TheRecurringCountRepaintsOnlyWhenItChanges) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWorkDeadlineMs));
    window->IRFLoadDorivori();
    PaintCounter counter(window->ListDorivori);
    // The count is already 0, so setting it again must not paint.
    window->setCachedRecurringCount(0);
    EXPECT_EQ(counter.paints, 0);
    window->setCachedRecurringCount(3);
    // Read straight after the call, without the test running the event loop, so the repaint has to
    // happen inside setCachedRecurringCount().
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(window->ListDorivori_WantsRecurAmount(), 3);
}

TEST_F(AccountListWindow, TheBalanceTimerRepaintsOnceForEveryReportedAccount) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWorkDeadlineMs));
    window->IRFLoadDorivori();
    // Nothing is stored for the bank yet: its balance is summed in the
    // background, and its repaint comes before the counting.
    list().waitForBalances();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int row = int(rowOf(bank));
    EXPECT_EQ(list().CachedBalances.value(row), "100.00");
    // Changes the stored balance behind the list, whose cached text is still "100.00" until the
    // check below refreshes it.
    file->db().execute("UPDATE Dorivori SET StartingBalance = 80, CurrentBalance = 80 WHERE ID = ?", {bank});
    file->db().commit();
    PaintCounter counter(window->ListDorivori);
    // Three reports are collected before a single check, which must answer with one paint and an
    // empty set of pending IDs. The second check then finds nothing to do and returns false.
    for (qint64 id : {bank, sub, rent})
        Globals::ListAccountBalanceUpdated(id);
    EXPECT_TRUE(Globals::CheckUpdateAccountListBalances());
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
    EXPECT_EQ(list().CachedBalances.value(row), "80.00");
    EXPECT_FALSE(Globals::CheckUpdateAccountListBalances());
    EXPECT_EQ(counter.paints, 1);
    // Rows without an account keep no balance.
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(list().CachedBalances.value(i), "") << i;
}

// Built on the base fixture, so this test provides its own company file and restores the factories
// itself. The hooks are installed before a main window exists, and the selection must stay null
// until instance() creates one.
TEST_F(MainWindowFixture, OtherWindowsReadTheListsSelectionAndItsBalanceTimer) {
    TempCompanyFile file;
    const EditorOpeners::Factories saved = EditorOpeners::factories();
    WinMain::installHooks();
    EditorOpeners::AccountListSelection* none = EditorOpeners::factories().mainAccountList();
    EXPECT_EQ(none, nullptr) << "no main window yet";
    WinMain::instance()->IRFLoadDorivori();
    EditorOpeners::AccountListSelection* selection = EditorOpeners::factories().mainAccountList();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->ListIndex(), 0);
    // Row 0 is the overview, which belongs to no account and so carries no ID.
    EXPECT_FALSE(selection->CellTag(0, 0).isValid());
    Globals::ListAccountBalanceUpdated(1);
    // The hook is called as a timer would call it, and must take the reported ID off the pending
    // set.
    MainWindowSeams::seams().AccountListBalanceTick();
    EXPECT_TRUE(Globals::AccountBalanceUpdatedID().isEmpty());
    // The window is destroyed while the company file is still open and before the factories are
    // put back.
    WinMain::destroyInstance();
    EditorOpeners::factories() = saved;
}

}  // namespace
