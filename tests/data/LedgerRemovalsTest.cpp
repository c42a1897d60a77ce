/*
 * Runs each removal (a transaction, an account, a person, a recurring item) against a temporary
 * company file and checks what is gone, what stays and which balances are recalculated. Rows are
 * written through the ledger builder and committed first, then a removal is called either directly
 * or through its asking form, whose buttons are answered in advance from the scripted window.
 * Results are read back with SQL. The recorder and the counting window write to one shared log, so
 * the order of recalculations and refresh can be compared. Tests that remove more than once clear
 * the recorded calls in between, since the recorders only ever append.
 */
#include "data/LedgerRemovals.h"
#include "data/ModYearSplit.h"

#include "LedgerFixture.h"

#include "data/CompanySettings.h"
#include "support/CompanyFileChecks.h"
#include "support/StatementThreads.h"

#include <QTimer>

#include <sqlite3.h>

namespace {

// Counts the statements a connection runs while it lives.
class StatementCounter {
public:
    // Registers this object's address with SQLite as the callback's context, so the counter must
    // stay where it was built. A connection holds one trace callback at a time, so a second
    // counter on the same connection would replace the first.
    explicit StatementCounter(db::Database& db) : handle_(db.handle()) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::counted, this);
    }
    // An empty mask and a null callback switch tracing off, so SQLite keeps no pointer to the
    // counter once it is gone.
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    int count = 0;

private:
    // Static because SQLite takes a plain C function; the second argument is the pointer handed
    // over at registration, which leads back to the counter. It is called as a statement starts to
    // run, so one statement counts once however many rows it touches.
    static int counted(unsigned, void* self, void*, void*) {
        ++static_cast<StatementCounter*>(self)->count;
        return 0;
    }
    // Borrowed from the database, not owned: the connection has to stay open longer than the
    // counter, whose destructor still uses it.
    sqlite3* handle_;
};

// Adds two shorthands to the fixture: one for the log's recalculation entries, one for looking a
// row up by its ID.
class LedgerRemovalsTest : public LedgerFixture {
protected:
    // Must match the text RecordingRecalculator writes to the log, because sequence() passes those
    // entries on unchanged.
    QString r(qint64 id) const { return QStringLiteral("recalc %1").arg(id); }
    // The table name is put into the text because SQL cannot bind a name as a parameter; the ID is
    // bound. Pass only literal table names.
    bool exists(const char* table, qint64 id) {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {id}) == 1;
    }
};

}  // namespace

TEST_F(LedgerRemovalsTest, NothingSelectedAsksNothingAndCancelChangesNothing) {
    // With -1 for "nothing selected", each call has to return before it asks. No answer is
    // scripted yet, and the empty list of shown questions proves that none was put.
    EXPECT_FALSE(Globals::TryDeleteTransaction(-1, {}));
    EXPECT_FALSE(Globals::TryDeleteAccount(-1));
    EXPECT_FALSE(Globals::TryDeleteRecurringTransaction(-1));
    EXPECT_TRUE(ui.shown.isEmpty());

    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 income = ledger.account(AccountType::Income);
    const qint64 tx = ledger.transaction({.from = income, .to = bank, .amount = 10});
    commit();
    // An answer is the index of the button pressed: 0 is Delete and 1 is Cancel, in the order the
    // confirmation test checks. Two are queued, one for each question below.
    ui.answers << 1 << 1;  // Cancel
    EXPECT_FALSE(Globals::TryDeleteTransaction(tx, {}));
    EXPECT_FALSE(Globals::TryDeleteAccount(bank));
    EXPECT_TRUE(exists("Transactions", tx));
    EXPECT_TRUE(exists("Dorivori", bank));
    // A cancelled removal must not touch the stored balances either.
    EXPECT_TRUE(recalc.calls.empty());
}

TEST_F(LedgerRemovalsTest, ConfirmationTextsAreTheProgramsOwn) {
    // All three questions are cancelled, so the ID 5 needs no row behind it and only the texts
    // matter.
    ui.answers << 1 << 1 << 1;
    Globals::TryDeleteTransaction(5, {QStringLiteral("3/7/2025"), QStringLiteral("Ann Lee"), QStringLiteral("3,233.04")});
    Globals::TryDeleteAccount(5);
    Globals::TryDeleteRecurringTransaction(5);
    // Asserted rather than expected, because the lines below index three entries and would read
    // past the end of a shorter list.
    ASSERT_EQ(ui.shown.size(), 3);
    // The transaction is named as the list it was chosen in shows it.
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("Are you sure you want to delete this Transaction?\n\nDate: 3/7/2025\n"
                                               "Payee: Ann Lee\nAmount: 3,233.04"));
    EXPECT_EQ(ui.shown[0].explanation,
              QStringLiteral("This action cannot be undone. If you are deleting a split transaction, all other parts "
                             "of the transaction will be deleted as well."));
    EXPECT_EQ(ui.shown[1].text, QStringLiteral("Are you sure you want to delete this Account"));
    EXPECT_EQ(ui.shown[1].explanation,
              QStringLiteral("This action cannot be undone. This will also delete all transactions associated with "
                             "this account. Nested accounts will become independant if their parent Account is "
                             "deleted."));
    EXPECT_EQ(ui.shown[2].text, QStringLiteral("Are you sure you want to delete this Recurring Transaction?"));
    EXPECT_EQ(ui.shown[2].explanation,
              QStringLiteral("This action cannot be undone. This will only delete the Recurring Transaction, and "
                             "will not delete any Transactions created from this Recurring Transaction."));
    for (const auto& s : ui.shown)
        EXPECT_EQ(s.buttons, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
}

TEST_F(LedgerRemovalsTest, PlainRowRecalculatesFromThenToForItsYearAndRefreshesOnce) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 expense = ledger.account(AccountType::Expense);
    // Shares both accounts with the row to be deleted, so a removal that went by account instead
    // of by ID would take it too.
    const qint64 keep = ledger.transaction({.from = bank, .to = expense, .amount = 3});
    // Dated a year before the pinned clock's 2025, so the years expected below can come only from
    // the row and not from today.
    const qint64 tx = ledger.transaction({.from = bank, .to = expense, .amount = 10, .date = "2024-06-01 00:00:00"});
    commit();
    ui.answers << 0;
    EXPECT_TRUE(Globals::TryDeleteTransaction(tx, {}));
    EXPECT_FALSE(exists("Transactions", tx));
    EXPECT_TRUE(exists("Transactions", keep));
    // The removal has to finish its own transaction; the test does not commit for it.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{bank, 2024}, {expense, 2024}}));
    // The calls alone do not show when the refresh ran. The shared log does: From, then To, then a
    // single refresh after both.
    EXPECT_EQ(sequence(), (QStringList{r(bank), r(expense), QStringLiteral("refresh")}));
}

TEST_F(LedgerRemovalsTest, AnyPartTakesTheWholeSplitUnlessRemovedAlone) {
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense),
                 c = ledger.account(AccountType::Cash), d = ledger.account(AccountType::CreditCard);
    std::vector<qint64> parts;
    // Three rows, all into b: the head from a, parts[0] from c and parts[1] from d.
    const qint64 head = split(a, b, {c, d}, &parts);
    commit();
    // With the second argument true only the named part goes. Its own From and To, d and b, are
    // the accounts recalculated; a and c keep their rows and are not asked for.
    ASSERT_TRUE(Globals::RemoveTransaction(parts[1], true, false));  // the editor drops one part
    EXPECT_TRUE(exists("Transactions", head));
    EXPECT_TRUE(exists("Transactions", parts[0]));
    EXPECT_FALSE(exists("Transactions", parts[1]));
    EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{d, 2025}, {b, 2025}}));

    recalc.calls.clear();
    // With the second argument false, naming a part removes its head and the remaining parts as
    // well, so the table ends up empty.
    ASSERT_TRUE(Globals::RemoveTransaction(parts[0], false, false));  // from a register
    EXPECT_EQ(transactions(), 0);
    // The head's From and To, then the parts' To and From not yet listed.
    EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{a, 2025}, {b, 2025}, {c, 2025}}));

    recalc.calls.clear();
    // refreshed() searches the whole log, so entries of the earlier removals have to go before the
    // check that no refresh ran.
    main.log.clear();
    const qint64 again = split(a, b, {c});
    commit();
    // With the third argument true the rows still go, but neither a recalculation nor a refresh is
    // requested.
    ASSERT_TRUE(Globals::RemoveTransaction(again, false, true));
    EXPECT_EQ(transactions(), 0);
    EXPECT_TRUE(recalc.calls.empty());
    EXPECT_FALSE(refreshed());
}

TEST_F(LedgerRemovalsTest, AccountTakesItsRowsAndWholeSplitsAndFreesItsSubAccounts) {
    const qint64 parent = ledger.account(AccountType::Bank);
    const qint64 child = ledger.account({.type = AccountType::Bank, .parent = parent});
    const qint64 grandchild = ledger.account({.type = AccountType::Bank, .parent = child});
    const qint64 income = ledger.account(AccountType::Income), cash = ledger.account(AccountType::Cash),
                 card = ledger.account(AccountType::CreditCard);
    ledger.transaction({.from = income, .to = parent, .amount = 10});
    // A split into the card whose one part comes from the removed account and
    // whose other part does not name it.
    split(cash, card, {parent, income});
    // Uses two accounts that also occur in the removed rows, but not the removed account itself,
    // so it has to stay.
    const qint64 untouched = ledger.transaction({.from = income, .to = cash, .amount = 7});
    commit();

    ui.answers << 0;
    ASSERT_TRUE(Globals::TryDeleteAccount(parent));
    EXPECT_FALSE(exists("Dorivori", parent));
    // -1 marks an account with no parent. Only direct children are freed: the grandchild below
    // still hangs on the child.
    EXPECT_EQ(count(QStringLiteral("SELECT AccountAttachedTo FROM Dorivori WHERE ID = ?"), {child}), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT AccountAttachedTo FROM Dorivori WHERE ID = ?"), {grandchild}), child);
    // Five rows were written: one plain, three of the split and the untouched one. The first four
    // go, although only two of them name the account.
    EXPECT_EQ(transactions(), 1);
    EXPECT_TRUE(exists("Transactions", untouched));
    // Every year of: the rows naming the account (To, From), then the other
    // accounts of the removed split, which changed too.
    EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{parent, ModYearSplit::EveryYear},
                                                     {income, ModYearSplit::EveryYear},
                                                     {card, ModYearSplit::EveryYear},
                                                     {cash, ModYearSplit::EveryYear}}));
    // Four accounts are recalculated but the window refreshes once, after the last of them.
    EXPECT_EQ(sequence().last(), QStringLiteral("refresh"));
    EXPECT_EQ(sequence().count(QStringLiteral("refresh")), 1);
}

// Every way a split can name the account takes the whole split, and the work
// does not grow statement by statement with the account's rows.
TEST_F(LedgerRemovalsTest, AccountRemovalTakesWholeSplitsInTheSameStatementsWhateverItsSize) {
    // One count per round, compared after the loop.
    std::vector<int> statements;
    // Both rounds use the same file. Each makes its own accounts, so what the first round kept
    // does not mix with the second's removals.
    for (const int plainRows : {2, 200}) {
        SCOPED_TRACE(plainRows);
        const qint64 gone = ledger.account(AccountType::Bank);
        const qint64 income = ledger.account(AccountType::Income), cash = ledger.account(AccountType::Cash),
                     card = ledger.account(AccountType::CreditCard);
        // split() appends to the list it is given, so parts gathers those of all three splits.
        // Together with the heads that makes nine split rows, and removed holds 11 IDs in the
        // small round and 209 in the large one.
        std::vector<qint64> removed, kept;
        for (int i = 0; i < plainRows; ++i)
            removed.push_back(ledger.transaction({.from = income, .to = gone, .amount = 1}));
        std::vector<qint64> parts;
        // Its head names the account, its parts do not.
        removed.push_back(split(gone, card, {cash, income}, &parts));
        // One part names it, the head and the other part do not.
        removed.push_back(split(cash, card, {gone, income}, &parts));
        // The head and a part both name it.
        removed.push_back(split(gone, card, {gone, cash}, &parts));
        removed.insert(removed.end(), parts.begin(), parts.end());
        // Emptied because split() appends: otherwise the removed parts would also be listed as
        // kept.
        parts.clear();
        kept.push_back(split(cash, card, {income}, &parts));
        kept.insert(kept.end(), parts.begin(), parts.end());
        kept.push_back(ledger.transaction({.from = income, .to = cash, .amount = 7}));
        commit();
        recalc.calls.clear();

        {
            // The inner block ends the counting before the checks below, whose own queries would
            // grow with the number of rows.
            StatementCounter counter(db());
            ASSERT_TRUE(Globals::RemoveAccount(gone));
            statements.push_back(counter.count);
        }
        for (qint64 id : removed)
            EXPECT_FALSE(exists("Transactions", id)) << id;
        for (qint64 id : kept)
            EXPECT_TRUE(exists("Transactions", id)) << id;
        EXPECT_FALSE(exists("Dorivori", gone));
        // The order is the same for both sizes, and each account appears once however many of its
        // rows were removed.
        EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{gone, ModYearSplit::EveryYear},
                                                         {income, ModYearSplit::EveryYear},
                                                         {card, ModYearSplit::EveryYear},
                                                         {cash, ModYearSplit::EveryYear}}));
    }
    // A single extra statement for each plain row would already make the two counts differ by 198.
    EXPECT_EQ(statements[0], statements[1]);
}

TEST_F(LedgerRemovalsTest, AccountWithoutRowsRecalculatesNothing) {
    const qint64 parent = ledger.account(AccountType::Asset);
    const qint64 child = ledger.account({.type = AccountType::Asset, .parent = parent});
    commit();
    // The account is referred to only by its child. That link still has to be cleared, but with no
    // transaction removed no balance changed, so there is no recalculation and no refresh.
    ASSERT_TRUE(Globals::RemoveAccount(parent));
    EXPECT_EQ(count(QStringLiteral("SELECT AccountAttachedTo FROM Dorivori WHERE ID = ?"), {child}), -1);
    EXPECT_TRUE(recalc.calls.empty());
    EXPECT_FALSE(refreshed());
}

TEST_F(LedgerRemovalsTest, PersonLeavesTheirRowsAndRecurringItemsWithNoPayeeAndRecurringItemsLeaveTheirRows) {
    ledger.person({.id = 7, .first = "Ann"});
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense);
    // Given a check number and a fractional amount so that the column by column comparison has
    // values to lose.
    const qint64 tx = ledger.transaction({.from = a, .to = b, .amount = 12.5, .payee = 7, .check = 101});
    db().execute(QStringLiteral("INSERT INTO RecurringTransactions (ID, Payee) VALUES (3, 7)"));
    commit();
    // Reads all columns, so one added to the table later is compared as well. The row is copied
    // out of the result and stays valid after the removal.
    const auto before = db().query(QStringLiteral("SELECT * FROM Transactions WHERE ID = ?"), {tx}).front();

    ASSERT_TRUE(Globals::RemovePerson(7));
    EXPECT_FALSE(exists("People", 7));
    const auto after = db().query(QStringLiteral("SELECT * FROM Transactions WHERE ID = ?"), {tx}).front();
    // Payee must read as 0 afterwards; each other column must hold exactly what it held before.
    for (int i = 0; i < before.names.size(); ++i) {
        if (before.names[i] == QLatin1String("Payee"))
            EXPECT_EQ(after.values[i].toLongLong(), 0);
        else
            EXPECT_EQ(after.values[i], before.values[i]) << before.names[i].toStdString();
    }
    // Left naming the person, the item would enter whoever came to hold
    // the ID; it keeps everything else, as the rows do.
    EXPECT_EQ(count(QStringLiteral("SELECT Payee FROM RecurringTransactions WHERE ID = 3")), 0);

    ui.answers << 0;
    ASSERT_TRUE(Globals::TryDeleteRecurringTransaction(3));
    EXPECT_FALSE(exists("RecurringTransactions", 3));
    // Deleting a recurring item leaves alone the transaction that is already entered, and no
    // balance is asked for.
    EXPECT_TRUE(exists("Transactions", tx));
    EXPECT_TRUE(recalc.calls.empty());
}

// Nothing the file keeps goes on naming a deleted account: its historical
// data and the recurring items that would write its rows go with it, and a
// setting that chose it reads as in a file that never chose one. The other
// accounts keep theirs.
TEST_F(LedgerRemovalsTest, AnAccountTakesItsHistoryItsRecurringItemsAndTheSettingsThatChoseIt) {
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 sales = ledger.account(AccountType::Income);
    const qint64 fees = ledger.account(AccountType::Income);
    ledger.historical({.account = sales, .amount = 500, .period = "2020-1"});
    ledger.historical({.account = fees, .amount = 30, .period = "2020-1"});
    // Writes the row directly, with just the accounts and an amount, which is all this test needs.
    const auto recurring = [&](qint64 from, qint64 to) {
        db().execute(QStringLiteral("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Amount) VALUES (?, ?, 5)"),
                     {from, to});
    };
    // The three rows name the account as From, as To and not at all, so a removal that looked at
    // one column only would leave two rows behind.
    recurring(sales, bank);
    recurring(bank, sales);
    recurring(fees, bank);
    Globals::WriteCompanySetting(db(), QStringLiteral("BRNSYNCdefaultincome"), sales);
    Globals::WriteCompanySetting(db(), QStringLiteral("BRNSYNCdefaultbank"), bank);
    commit();

    ASSERT_TRUE(Globals::RemoveAccount(sales));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HistoricalData WHERE AccountFor = ?"), {sales}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HistoricalData WHERE AccountFor = ?"), {fees}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RecurringTransactions")), 1);
    // No WHERE is needed, as the line above has shown that a single row is left: the one from
    // fees.
    EXPECT_EQ(count(QStringLiteral("SELECT AccountFrom FROM RecurringTransactions")), fees);
    // The setting that chose the deleted account must read as 0, while the one naming the bank
    // still returns its ID.
    EXPECT_EQ(Globals::GetCompanySetting(QStringLiteral("BRNSYNCdefaultincome"), QStringLiteral("number"), 10).toLongLong(), 0);
    EXPECT_EQ(Globals::GetCompanySetting(QStringLiteral("BRNSYNCdefaultbank"), QStringLiteral("number"), 10).toLongLong(),
              bank);
    EXPECT_EQ(CompanyFileChecks::rowsNamingWhatIsGone(db()), std::vector<QString>{});
}

// A statement that fails half-way through each removal: everything done
// before it is rolled back, the database error is shown, nothing is
// recalculated and the caller hears false.
TEST_F(LedgerRemovalsTest, AFailureHalfWayLeavesNothingHalfDone) {
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense),
                 c = ledger.account(AccountType::Cash);
    std::vector<qint64> parts;
    // Both parts come from c and the plain row goes into c, so removing c touches all four rows
    // before its account row is reached.
    const qint64 head = split(a, b, {c, c}, &parts);
    const qint64 plain = ledger.transaction({.from = a, .to = c, .amount = 4});
    ledger.person({.id = 7, .first = "Ann"});
    // A row trigger fires only for rows a statement really changes. Without a transaction naming
    // person 7 the injected payee failure would never happen; the sub-account added below serves
    // the same purpose for its case.
    db().execute(QStringLiteral("UPDATE Transactions SET Payee = 7 WHERE ID = ?"), {plain});
    db().execute(QStringLiteral("INSERT INTO RecurringTransactions (ID) VALUES (3)"));
    ledger.account({.type = AccountType::Bank, .parent = a});
    commit();
    const qint64 rowsBefore = transactions();

    // A case pairs the trigger that makes one statement fail with the removal that meets it and
    // the checks that the data is as before. The functions capture the local variables by
    // reference, so they are valid only inside this test.
    struct Case {
        const char* name;
        const char* trigger;
        std::function<bool()> act;
        std::function<void()> unchanged;
    };
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open with the
    // earlier work in it. The data therefore comes back only if the removal itself rolls back,
    // which is what these cases prove.
    const std::vector<Case> cases{
        {"split head after its parts",
         "CREATE TRIGGER injected BEFORE DELETE ON Transactions WHEN OLD.TransactionAttachedTo = -2 "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] {
             // The removal starts from a part, and the trigger lets parts go and stops at the row
             // attached to -2, the head. Any parts deleted by then have to return.
             ui.answers << 0;
             return Globals::TryDeleteTransaction(parts[0], {});
         },
         [&] {
             EXPECT_EQ(transactions(), rowsBefore);
             EXPECT_TRUE(exists("Transactions", head));
         }},
        {"account row after its transactions",
         "CREATE TRIGGER injected BEFORE DELETE ON Dorivori BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] {
             // The transactions are deleted before the account row, so all four must be restored
             // when the account row is refused.
             ui.answers << 0;
             return Globals::TryDeleteAccount(c);
         },
         [&] {
             EXPECT_EQ(transactions(), rowsBefore);
             EXPECT_TRUE(exists("Transactions", plain));
             EXPECT_TRUE(exists("Dorivori", c));
         }},
        {"sub-accounts after the account row",
         "CREATE TRIGGER injected BEFORE UPDATE OF AccountAttachedTo ON Dorivori "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] { return Globals::RemoveAccount(a); },
         [&] {
             EXPECT_TRUE(exists("Dorivori", a));
             EXPECT_EQ(transactions(), rowsBefore);
         }},
        {"payees after the person",
         "CREATE TRIGGER injected BEFORE UPDATE OF Payee ON Transactions BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] { return Globals::RemovePerson(7); },
         [&] {
             EXPECT_TRUE(exists("People", 7));
             EXPECT_EQ(count(QStringLiteral("SELECT Payee FROM Transactions WHERE ID = ?"), {plain}), 7);
         }},
        {"recurring item",
         "CREATE TRIGGER injected BEFORE DELETE ON RecurringTransactions BEGIN SELECT RAISE(ABORT, 'injected'); END",
         [&] {
             ui.answers << 0;
             return Globals::TryDeleteRecurringTransaction(3);
         },
         [&] { EXPECT_TRUE(exists("RecurringTransactions", 3)); }},
    };
    // The loop variable hides the account also named c, but the functions above were bound to the
    // account and still use it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger is committed before the action, otherwise the rollback under test would
        // remove it along with the rest.
        inject(QString::fromLatin1(c.trigger));
        ui.shown.clear();
        recalc.calls.clear();
        main.log.clear();
        EXPECT_FALSE(c.act());
        // Checked before the data, since the rows could look restored in a transaction that was
        // never closed.
        EXPECT_FALSE(db().inTransaction());
        c.unchanged();
        EXPECT_TRUE(recalc.calls.empty());
        EXPECT_FALSE(refreshed());
        // Asserted because last() needs at least one message.
        ASSERT_FALSE(ui.messages().isEmpty());
        EXPECT_TRUE(ui.messages().last().startsWith(QStringLiteral("Database Error: ")));
        EXPECT_TRUE(ui.messages().last().contains(QStringLiteral("injected")));
        // Each case creates its trigger under the same name, so it must be dropped and the drop
        // committed before the next one.
        db().execute(QStringLiteral("DROP TRIGGER injected"));
        commit();
    }
}

// An account of some thousands of rows goes a bounded part a pass: the rows
// are gathered and committed on a thread of their own, and between the parts
// the waiting window is told how many rows are gone and takes its events,
// so a timer due meanwhile fires while rows are still being deleted. Cancel,
// pressed while the rows go, leaves everything as it was; from the commit
// on, the window offers no Cancel.
TEST_F(LedgerRemovalsTest, ALargeAccountGoesWithItsProgressShownTakingEventsAndMayBeCancelled) {
    constexpr qint64 kAccountRows = 5000;
    const qint64 bank = ledger.account(AccountType::Bank);
    const qint64 income = ledger.account(AccountType::Income), cash = ledger.account(AccountType::Cash),
                 card = ledger.account(AccountType::CreditCard);
    // One statement writes all 5000 rows by counting up in the recursive part. They are plain
    // rows, attached to nothing (0), from income to the bank.
    db().execute(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
                     "Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, DateCreated, Amount) "
                     "SELECT 0, 2025, ?, ?, '2025-01-02 00:00:00', 1 FROM n"),
                 {kAccountRows, income, bank});
    // A split one part of which names the account goes whole.
    std::vector<qint64> parts;
    const qint64 head = split(cash, card, {bank, income}, &parts);
    const qint64 untouched = ledger.transaction({.from = income, .to = cash, .amount = 7});
    commit();
    const qint64 rowsBefore = transactions();
    // 5000 plain rows, the split's head and its two parts: 5003.
    const qint64 removedRows = kAccountRows + 1 + qint64(parts.size());
    // Progress may be reported against other totals too. Only moves out of 5003 are about the
    // rows, and that total tells them apart.
    const auto rowMoves = [&] {
        QList<std::pair<qint64, qint64>> out;
        for (const auto& move : std::as_const(ui.progressMoves))
            if (move.second == removedRows) out << move;
        return out;
    };

    // The first run is cancelled and must leave the file ready for the second, which removes the
    // same account for good.
    ui.pressCancel = true;
    EXPECT_FALSE(Globals::RemoveAccount(bank));
    EXPECT_EQ(ui.progressShown, 1);
    EXPECT_FALSE(ui.progressVisible);
    // Taken while the rows were gathered (a busy machine gathers them
    // slowly) or between the parts, before the last one.
    EXPECT_TRUE(rowMoves().isEmpty() || rowMoves().back().first < rowMoves().back().second);
    EXPECT_EQ(transactions(), rowsBefore);
    EXPECT_TRUE(exists("Dorivori", bank));
    EXPECT_TRUE(exists("Transactions", head));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(recalc.calls.empty());
    // Cancelling is the user's choice and not a failure, so no message is shown.
    EXPECT_TRUE(ui.messages().isEmpty());

    ui.pressCancel = false;
    // The moves of the cancelled run would otherwise be counted with those of the second.
    ui.progressMoves.clear();
    // Created after the cancelled run, so that run's statements are not among those examined
    // below.
    const StatementThreads threads(db());
    // Stays -1 if the timer never gets its turn, which the check for at least one move then
    // reports.
    qsizetype movesWhenTheTimerFired = -1;
    bool cancellableThen = false;
    // Held until the rows are going: a timer due at every turn of the loop
    // looks once the first part has been told.
    QTimer whileRemoved;
    // An interval of 0 makes the timer due on each turn of the event loop. It can fire during the
    // removal only if the removal lets events through.
    whileRemoved.setInterval(0);
    QObject::connect(&whileRemoved, &QTimer::timeout, [&] {
        // Turns before the first reported part are ignored; at the first one after it the timer
        // stops, so the values noted are not overwritten later.
        if (rowMoves().isEmpty()) return;
        whileRemoved.stop();
        movesWhenTheTimerFired = rowMoves().size();
        cancellableThen = ui.progressCancellable;
    });
    whileRemoved.start();
    ASSERT_TRUE(Globals::RemoveAccount(bank));
    EXPECT_EQ(transactions(), rowsBefore - removedRows);
    EXPECT_TRUE(exists("Transactions", untouched));
    EXPECT_FALSE(exists("Dorivori", bank));
    // A thousand rows first, then parts twice as large at most.
    const auto moves = rowMoves();
    // If each part is at most double the one before, the fastest course is 1000, 3000, 5003, hence
    // at least three moves.
    ASSERT_GE(moves.size(), 3);
    for (qsizetype i = 1; i < moves.size(); ++i) EXPECT_GT(moves[i].first, moves[i - 1].first);
    EXPECT_EQ(moves.back().first, moves.back().second);
    // The timer fired after the first reported part and before the last one, so events were taken
    // while rows were still going.
    EXPECT_GE(movesWhenTheTimerFired, 1);
    EXPECT_LT(movesWhenTheTimerFired, moves.size());
    // Cancel was offered when the timer looked and is no longer offered at the end.
    EXPECT_TRUE(cancellableThen);
    EXPECT_FALSE(ui.progressCancellable);
    EXPECT_FALSE(ui.progressVisible);
    // The count covers both runs: one window for the cancelled removal and one for this.
    EXPECT_EQ(ui.progressShown, 2);
    // The gathering query is found once, in the second list, and not at all in the first. For
    // COMMIT only the second list is checked, so commits in the first one would not fail the test.
    EXPECT_EQ(threads.byThread(QStringLiteral("WITH Heads")).first, QStringList());
    EXPECT_EQ(threads.byThread(QStringLiteral("WITH Heads")).second.size(), 1);
    EXPECT_GE(threads.byThread(QStringLiteral("COMMIT")).second.size(), 1) << "the removal's commit";
    // Removing in parts does not change the requests: the same order as for a small account, and
    // none repeated for each part.
    EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{bank, ModYearSplit::EveryYear},
                                                     {income, ModYearSplit::EveryYear},
                                                     {card, ModYearSplit::EveryYear},
                                                     {cash, ModYearSplit::EveryYear}}));
    EXPECT_TRUE(ui.messages().isEmpty());
}
