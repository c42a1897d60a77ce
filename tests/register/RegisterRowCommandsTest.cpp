/*
 * The tests write transactions into the file, load the bank's register and call a row command on
 * the list, then compare the stored rows with what the list, the scripted questions and the
 * recorders show. The commands set the reconciled mark, open the editor, delete and duplicate; the
 * last test compares balances after an in-place row change with those of a full reload. Where a
 * refresh has to come through a main window, ReloadingMain is registered and sends it back to the
 * same list.
 */
#include "RegisterCommandsFixture.h"

#include "base/UserLocale.h"
#include "format/NumberMask.h"
#include "register/ui/CANVtotalsbar.h"

namespace {

// A main window whose refresh reloads the register under test, as the
// ledger's refresh after a change does.
class ReloadingMain : public MainWindowView, public RegisterView {
public:
    explicit ReloadingMain(LBTransactionViewer& list) : list_(list) {}
    // One object stands for both the window and its register, so a refresh asked of the window's
    // list arrives at IRFLoadTransactions below and is counted there.
    RegisterView& ListTransactions() override { return *this; }
    qint64 MyAccountFrom() const override { return list_.MyAccountFrom; }
    void LoadRecordBack(qint64, bool) override {}
    // A test may put its own refresh in reload. Without one, a real load of the same account is
    // started, and the test has to settle the list before reading it.
    void IRFLoadTransactions() override {
        ++reloads;
        if (reload)
            reload();
        else
            list_.LoadAccount(list_.MyAccountFrom, true, false);
    }
    void UpdateListBalances() override {}
    void RepaintList() override {}
    void LoadTotals(bool) override {}
    void RepaintTotals() override {}
    std::function<void()> reload;
    int reloads = 0;

private:
    LBTransactionViewer& list_;
};

class RegisterRowCommandsTest : public RegisterCommandsFixture {
protected:
    RegisterRowCommandsTest() { list.CANVtotals = &bar; }
    ~RegisterRowCommandsTest() override {
        // The load has to be over before list and the file beneath it are destroyed.
        list.CancelLoad();
        list.mythr->waitForAll();
    }
    // Commits first, so the load finds the new rows whichever connection it reads through. Loading
    // itself reports cancelled input, so that record is emptied last and a test sees only the
    // calls its command causes.
    void load() {
        commit();
        list.LoadAccount(bank, true, false);
        settle(list);
        cancelled.clear();
    }
    // The row must still exist, as front() is taken without a check.
    bool checked(qint64 id) {
        return file.db().query(QStringLiteral("SELECT Reconciled FROM Transactions WHERE ID = ?"), {id})
            .front().value(QStringLiteral("Reconciled")).toBool();
    }

    // Declared before list, which holds a pointer to it, so the bar is destroyed after the list.
    CANVtotalsbar bar;
    LBTransactionViewer list;
};

TEST_F(RegisterRowCommandsTest, TheReconciledMarkIsWrittenOnItsRowAlone) {
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction({.from = bank, .to = fees, .amount = 5, .attachedTo = head});
    const qint64 plain = ledger.transaction({.from = bank, .to = rent, .amount = 7, .reconciled = true});
    load();
    // Each pass guards against a write that reaches too far: with true, the unmarked part would
    // show an update spilling over to the rest of the split; with false, the marked plain row
    // would show one clearing other rows.
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        list.rows().setCellCheck(rowOf(list, head), 6, mark);
        list.DoSaveRec(head, mark);
        EXPECT_EQ(checked(head), mark);
        EXPECT_FALSE(checked(part));
        EXPECT_TRUE(checked(plain));
        EXPECT_EQ(list.rows().CellCheck(rowOf(list, head), 6), mark);
    }
    // A mark changes no amount, so no account's balance is asked for again.
    EXPECT_TRUE(balances.accounts.isEmpty());
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(RegisterRowCommandsTest, AReconciledMarkThatIsNotStoredIsSetBack) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 7});
    load();
    refuseWrites("UPDATE");
    const int row = rowOf(list, id);
    list.rows().setCellCheck(row, 6, true);
    list.DoSaveRec(id, true);
    EXPECT_FALSE(checked(id));
    EXPECT_FALSE(list.rows().CellCheck(row, 6));
    ASSERT_EQ(ui.messages().size(), 1);
    // Only the prefix is compared, since the rest of the message comes from the database.
    EXPECT_TRUE(ui.messages().at(0).startsWith("Database Error: ")) << ui.messages().at(0).toStdString();
    // A row deleted elsewhere: nothing is stored, nothing is said.
    ui.shown.clear();
    // With the trigger gone the update itself can succeed but matches no row. The list is not
    // reloaded, so row still points at the deleted transaction's line and its mark can be checked
    // there.
    file.db().execute(QStringLiteral("DROP TRIGGER refuse"));
    file.db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {id});
    commit();
    list.rows().setCellCheck(row, 6, true);
    list.DoSaveRec(id, true);
    EXPECT_FALSE(list.rows().CellCheck(row, 6));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(RegisterRowCommandsTest, OpeningARowInTheEditor) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 7});
    load();
    struct Case {
        const char* name;
        int row;  // -1 none, -2 the blank row, else the stored row
        bool editing;
        QStringList opened;
    };
    const QString edit = QStringLiteral("edit %1 for %2").arg(id).arg(bank);
    const QString to = QStringLiteral("to %1").arg(bank);
    // The blank row must give a new editor first and its account second, as the log is compared in
    // order. With no row selected nothing opens, yet the edit state must still be reset.
    for (const Case& c : {Case{"untouched blank row", -2, false, {"new", to}},
                          Case{"open edit of the blank row", -2, true, {"new", to}},
                          Case{"stored row", 0, false, {edit}},
                          Case{"open, unchanged edit", 0, true, {edit}},
                          Case{"no row selected", -1, true, {}}}) {
        SCOPED_TRACE(c.name);
        editorLog.clear();
        // The codes in Case are turned into real list positions here; 0 stands for the stored row
        // wherever the list has put it.
        list.setListIndex(c.row == -2 ? rowOf(list, -1) : c.row == 0 ? rowOf(list, id) : -1);
        list.IsEditing = c.editing;
        list.ChangedCurrent = false;
        // Mimics the state of an edit in progress. The column and record numbers only need to
        // differ from the idle value -2, so that the checks after the call prove a reset.
        list.CurrentEditRow = c.editing ? list.ListIndex() : -2;
        list.CurrentEditColumn = c.editing ? 3 : -2;
        list.CurrentlyEditingRecord = c.editing ? 5 : -2;
        list.EditSelectedTransactionInSeparateWindow();
        EXPECT_EQ(editorLog, c.opened);
        EXPECT_FALSE(list.IsEditing);
        EXPECT_EQ(list.CurrentEditRow, -2);
        EXPECT_EQ(list.CurrentEditColumn, -2);
        EXPECT_EQ(list.CurrentlyEditingRecord, -2);
    }
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(RegisterRowCommandsTest, DeletingAskedOnlyForAStoredRow) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 7});
    load();
    const QList<qint64> before = ids(list);
    struct Case {
        const char* name;
        int row;
        const char* answer;
        int questions;
    };
    for (const Case& c : {Case{"nothing selected", -1, nullptr, 0}, Case{"the blank row", rowOf(list, -1), nullptr, 0},
                          Case{"cancelled", rowOf(list, id), "Cancel", 1}}) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        if (c.answer)
            ui.answers << c.answer;
        list.setListIndex(c.row);
        list.TellDeleteTransaction();
        EXPECT_EQ(ui.shown.size(), c.questions);
        EXPECT_EQ(ids(list), before);
        EXPECT_EQ(count("ID = ?", {id}), 1);
    }
    // Each case empties ui.shown before it starts, so what remains is the question of the last
    // one. The cancelled case must therefore stay at the end of the list.
    ASSERT_FALSE(ui.shown.isEmpty());
    // Named as its row shows it: a row with no payee gives no payee line.
    EXPECT_EQ(ui.shown.at(0).text, "Are you sure you want to delete this Transaction?\n\nDate: 1/10/2025\nAmount: 7.00");
    // A declined delete must stop before it touches the entry row or asks for balances.
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_TRUE(balances.accounts.isEmpty());
}

TEST_F(RegisterRowCommandsTest, DeletingAPartRemovesTheWholeSplitAndRefreshes) {
    // Here the bank is on the To side with negative amounts. The head's row is the one selected,
    // and its part must go with it.
    const qint64 head = ledger.transaction({.from = rent, .to = bank, .amount = -30, .attachedTo = LedgerBuilder::SplitHead});
    const qint64 part = ledger.transaction({.from = fees, .to = bank, .amount = -5, .attachedTo = head});
    const qint64 other = ledger.transaction({.from = bank, .to = rent, .amount = 12});
    load();
    // A missing row would give index -1, which selects nothing, and the delete would then fail for
    // a misleading reason.
    ASSERT_NE(rowOf(list, head), -1);
    ReloadingMain main(list);
    AfterChange::setMainWindow(&main);
    ui.answers << "Delete";
    list.setListIndex(rowOf(list, head));
    list.TellDeleteTransaction();
    EXPECT_EQ(count("ID IN (?, ?)", {head, part}), 0);
    EXPECT_EQ(main.reloads, 1);
    EXPECT_EQ(cancelled, (QList<bool>{true, false}));  // the reload's, then the command's
    EXPECT_TRUE(balances.accounts.contains(bank));
    // The refresh has only started a load by now; the rows and balances below need it finished.
    settle(list);
    EXPECT_EQ(ids(list), (QList<qint64>{other, -1}));
    // Column 9 holds the running balance: the starting 100 less the remaining payment of 12 is
    // 88.00.
    EXPECT_EQ(list.Cell(0, 9), "88.00");
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(RegisterRowCommandsTest, AfterADeleteOnlyTheDeletedTransactionsRowLeavesTheList) {
    const qint64 gone = ledger.transaction({.from = bank, .to = rent, .amount = 30});
    const qint64 kept = ledger.transaction({.from = bank, .to = rent, .amount = 12});
    load();
    ReloadingMain main(list);
    struct Case {
        const char* name;
        bool refreshSelectsAnother;
        QList<qint64> left;
    };
    // The order matters: the first case needs no main window registered, so the command has to
    // remove the row itself, while the second registers one that stays for the rest of the test.
    for (const Case& c : {Case{"no refresh reached the list", false, {kept, -1}},
                          Case{"the refresh selected another row", true, {kept, -1}}}) {
        SCOPED_TRACE(c.name);
        if (c.refreshSelectsAnother) {
            // A refresh that refilled the list at once and selected the
            // row where the deleted one was.
            const qint64 again = ledger.transaction({.from = bank, .to = rent, .amount = 1});
            load();
            // The IDs are captured by value because again goes out of scope before the delete
            // calls this. It takes the deleted row out and selects kept, so a command that then
            // removed the selected row would lose the wrong one.
            main.reload = [this, again, kept] {
                list.RemoveRow(rowOf(list, again));
                list.setListIndex(rowOf(list, kept));
            };
            AfterChange::setMainWindow(&main);
            list.setListIndex(rowOf(list, again));
        } else {
            list.setListIndex(rowOf(list, gone));
        }
        ui.answers << "Delete";
        list.TellDeleteTransaction();
        EXPECT_EQ(ids(list), c.left);
    }
}

TEST_F(RegisterRowCommandsTest, DuplicatingAsksOnceAndCopiesTheRow) {
    const qint64 payee = ledger.person({.first = "Ann", .last = "Lee"});
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 42, .date = "2025-02-03 00:00:00",
                                          .payee = payee});
    load();
    // The blank row has nothing stored to copy, so not even the question may appear.
    list.setListIndex(rowOf(list, -1));
    list.DoDuplicate();
    EXPECT_TRUE(ui.shown.isEmpty());

    list.setListIndex(rowOf(list, id));
    ui.answers << "Cancel";
    list.DoDuplicate();
    // The condition holds for every row, so this counts the whole table: the original and no copy.
    EXPECT_EQ(count("1 = 1"), 1);

    ui.shown.clear();
    ui.answers << "Duplicate";
    list.DoDuplicate();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown.at(0).text,
              "Are you sure you want to duplicate this Transaction?\n\nDate: 2/3/2025\nPayee: Ann Lee\nAmount: 42.00");
    // The copy is found by its fields under another ID. It keeps the original's date of 2025-02-03
    // and does not take the day of the pinned clock.
    const auto copies = file.db().query(
        QStringLiteral("SELECT ID FROM Transactions WHERE ID <> ? AND AccountFrom = ? AND AccountTo = ? AND Amount = 42 "
                       "AND Payee = ? AND DateCreated = '2025-02-03 00:00:00'"),
        {id, bank, rent, payee});
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_EQ(cancelled, QList<bool>{false});
    EXPECT_TRUE(balances.accounts.contains(bank));
    EXPECT_TRUE(balances.accounts.contains(rent));
}

}  // namespace

// A row rewritten in place (its transaction written elsewhere, as the
// transaction editor does) is followed by balances summed behind from the
// stored amounts, in the list's order: they are what a reload gives, payments,
// deposits and splits alike, the blank entry row left without one.
TEST_F(RegisterRowCommandsTest, ARowRewrittenInPlaceGetsTheBalancesAReloadGives) {
    // The changed deposit has one row before it, whose balance must stay, and a split and a
    // deposit after it, whose balances must move.
    ledger.transaction({.from = bank, .to = rent, .amount = 30, .date = "2025-01-02 00:00:00"});
    const qint64 changed = ledger.transaction({.from = fees, .to = bank, .amount = 12.5, .date = "2025-01-03 00:00:00"});
    const qint64 head = ledger.transaction(
        {.from = bank, .to = rent, .amount = 20, .date = "2025-01-04 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = rent, .amount = 15, .date = "2025-01-04 00:00:00", .attachedTo = head});
    ledger.transaction({.from = bank, .to = fees, .amount = 5, .date = "2025-01-04 00:00:00", .attachedTo = head});
    ledger.transaction({.from = fees, .to = bank, .amount = 7.25, .date = "2025-01-05 00:00:00"});
    load();
    // Keyed by transaction ID, so two loads can be compared whole. The name hides the fixture's
    // recorder of the same name within this test.
    const auto balances = [this] {
        QMap<qint64, QString> byID;
        for (int row = 0; row < list.ListCount(); ++row)
            byID.insert(list.CellTag(row, 0).toLongLong(), list.Cell(row, 9));
        return byID;
    };
    // The blank entry row is the last one, so the last stored transaction is at ListCount() - 2.
    const auto last = [this] { return list.Cell(list.ListCount() - 2, 9); };
    const QString before = last();
    // Written straight to the file, so the list knows nothing of it until LoadRecordBack is
    // called.
    file.db().execute(QStringLiteral("UPDATE Transactions SET Amount = 40 WHERE ID = ?"), {changed});
    commit();
    list.LoadRecordBack(changed, true);
    settle(list);
    const QMap<qint64, QString> inPlace = balances();
    EXPECT_EQ(list.Cell(rowOf(list, changed), 7), "40.00");
    // The deposit grew from 12.5 to 40, so the final balance must rise by 27.5. The cells hold
    // formatted text, hence the locale's reader before subtracting.
    EXPECT_DOUBLE_EQ(LocaleNumber::Reader(UserLocale::get()).read(last()) -
                         LocaleNumber::Reader(UserLocale::get()).read(before),
                     27.5);
    // A full load supplies the reference that the in-place balances are held against.
    list.LoadAccount(bank, true, false);
    settle(list);
    EXPECT_EQ(inPlace, balances());
    EXPECT_EQ(inPlace.value(-1), "");
}
