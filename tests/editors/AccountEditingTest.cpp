/*
 * Drives account saving, loading, renaming and the choice lists against a temporary company file,
 * then compares the stored rows with what is expected. A typical test builds accounts through
 * ledger, commits, makes entries with entries() or asShown(), calls save() and reads the result
 * back through row() or everything(). Messages and beeps pile up in ui for the length of a test,
 * so loops that check them per case clear ui.shown first. The checks on inTransaction() hold
 * save() and renameAssociation() to ending their own transaction, whether they succeed or not.
 */
#include "editors/AccountEditing.h"

#include "AccountEditorFixture.h"

#include "format/ModCurrency.h"

using namespace AccountEditing;

namespace {

class AccountEditingTest : public AccountEditorFixture {
protected:
    // A complete new Bank account as the window would hand it over.
    static Entries entries(const QString& name, qint64 type = 0) {
        // The parent is left unset, which a save stores as AccountAttachedTo -1. With type 0 the
        // date and balance end up as 2026-05-14 00:00:00 and 100.
        Entries e;
        e.name = name;
        e.association = QStringLiteral("None");
        e.type = type;
        e.openingDate = QStringLiteral("5/14/2026");
        e.openingBalance = QStringLiteral("100.00");
        e.currency = QStringLiteral("none");
        return e;
    }
    // What the editor shows for a stored account, turned back into entries.
    static Entries asShown(qint64 id) {
        Loaded l;
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // recorded here and the test goes on with whatever l holds.
        EXPECT_EQ(load(id, l), LoadStatus::Loaded);
        Entries e;
        e.name = l.name;
        e.association = l.association;
        e.type = l.type;
        // Only the parent's id is carried over. A test that needs the parent's name in a message
        // sets parentName itself.
        e.parent = l.parent;
        e.description = l.description;
        e.notes = l.notes;
        e.bankNo = l.bankNo;
        // Dates and balances travel as the text the editor shows, so saving them back also tests
        // that this text is read as the same stored value.
        e.openingDate = l.openingDate;
        e.openingBalance = l.openingBalance;
        e.taxable = l.taxable;
        e.taxAccount = l.taxAccount;
        e.currency = l.currency;
        return e;
    }
};

TEST_F(AccountEditingTest, NameChecks) {
    const qint64 checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    commit();
    const QString taken = QStringLiteral(
        "That name is already in use!\r\rAnother Account in this file already has the name \"Checking.\" Please "
        "choose a different name for this Account.");
    struct Case {
        const char* name;
        qint64 account;
        SaveResult result;
        int beeps;
        QStringList messages;
    };
    // The cases share one database and depend on their order: the first empty name is saved, which
    // is why the second is refused as taken. The placeholder "Account..." is refused in any case,
    // but the duplicate check is case sensitive, so "CHECKING" is accepted beside "Checking". An
    // account may keep its own name.
    const Case cases[] = {
        {"Account...", -1, SaveResult::Refused, 1, {}},
        {"aCCOUNT...", -1, SaveResult::Refused, 1, {}},
        {"Checking", -1, SaveResult::Refused, 0, {taken}},
        {"Checking", checking, SaveResult::Saved, 0, {}},
        {"CHECKING", -1, SaveResult::Saved, 0, {}},
        {"", -1, SaveResult::Saved, 0, {}},
        {"", -1, SaveResult::Refused, 0,
         {QStringLiteral("That name is already in use!\r\rAnother Account in this file already has the name \".\" "
                         "Please choose a different name for this Account.")}},
    };
    for (const Case& c : cases) {
        ui.shown.clear();
        const qint64 before = accounts();
        const SaveOutcome out = save(c.account, entries(QString::fromUtf8(c.name)));
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(ui.beeps(), c.beeps) << c.name;
        EXPECT_EQ(ui.messages(), c.messages) << c.name;
        // Only a saved insert adds a row; saving over the stored account must leave the count
        // alone, as must a refusal.
        EXPECT_EQ(accounts(), before + (c.result == SaveResult::Saved && c.account == -1 ? 1 : 0)) << c.name;
        // newID is set for an insert only. An update reports -1 even though it succeeded.
        EXPECT_EQ(out.newID != -1, c.result == SaveResult::Saved && c.account == -1) << c.name;
    }
}

TEST_F(AccountEditingTest, NoTypeChosenBeepsAndWritesNothing) {
    const qint64 checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    commit();
    const QStringList before = everything();
    // The name is already taken when the target is -1. A taken name refuses with a message and no
    // beep, so the two beeps expected below also show that the missing type is noticed first.
    Entries e = entries("Checking");
    // An empty type is not the same as type 0, which is Bank.
    e.type.reset();
    for (qint64 target : {qint64(-1), checking}) {
        EXPECT_EQ(save(target, e).result, SaveResult::Refused);
        EXPECT_EQ(everything(), before);
    }
    // ui.shown is not cleared in the loop, so this is the total of one beep for each target.
    EXPECT_EQ(ui.beeps(), 2);
}

// The opening fields are stored only for a type whose window shows them; the
// other types' hidden fields are neither read nor written.
TEST_F(AccountEditingTest, AnInsertStoresTheEntries) {
    struct Case {
        qint64 type;
        const char* date;
        const char* currency;
        const char* stored;  // TotalsFields|StartDate|Currency|Inactive|StartingBalance
    };
    // Every case is given the balance "100.00", yet only types 0 and 9 store it; the others get
    // NULL. Type 4 is saved in spite of an unreadable date because that field is hidden for it.
    // The currency is stored as given for each type, so "NULL||0" reads as no date, an empty
    // currency and not inactive.
    const Case cases[] = {
        {0, "5/14/2026", "none", "0,2,3,5,7,4,|2026-05-14 00:00:00|none|0|100"},
        {9, "", "", "0,2,3,5,7,4,|NULL||0|100"},
        {3, "5/14/2026", "CU-1111", "7,17,13,20,9,18,|NULL|CU-1111|0|NULL"},
        {4, "no date", "", "7,17,13,20,9,18,|NULL||0|NULL"},
        {7, "1/2/2020", "none", "0,2,3,5,7,4,|NULL|none|0|NULL"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter keeps the names apart, from "New 1" to "New 5", since a repeated name would
        // be refused. It also tells which case failed.
        Entries e = entries(QStringLiteral("New %1").arg(++n), c.type);
        e.openingDate = QString::fromUtf8(c.date);
        e.currency = QString::fromUtf8(c.currency);
        const SaveOutcome out = save(-1, e);
        ASSERT_EQ(out.result, SaveResult::Saved) << n;
        EXPECT_EQ(row(out.newID, "TotalsFields, StartDate, Currency, Inactive, StartingBalance").toStdString(), c.stored)
            << n;
        EXPECT_EQ(row(out.newID, "Type, AccountAttachedTo"), QStringLiteral("%1|-1").arg(c.type));
    }
}

TEST_F(AccountEditingTest, AnUpdateKeepsTheMarksTheWindowDoesNotShow) {
    const qint64 old = ledger.account({.type = AccountType::Income, .name = "Old", .inactive = true});
    // This list differs from both lists an insert writes, so finding it again after the save
    // proves that the update did not replace it.
    db().execute("UPDATE Dorivori SET TotalsFields = '1,2,' WHERE ID = ?", {old});
    commit();
    Entries e = asShown(old);
    // A new account of type 0 would get "0,2,3,5,7,4,"; changing an existing one to that type must
    // not bring that list in.
    e.type = 0;
    e.notes = QStringLiteral("now a bank");
    ASSERT_EQ(save(old, e).result, SaveResult::Saved);
    EXPECT_EQ(row(old, "Type, Notes, TotalsFields, Inactive"), "0|now a bank|1,2,|1");
}

TEST_F(AccountEditingTest, WhichSavesRecalculateTheBalance) {
    struct Case {
        const char* what;
        std::function<void(Entries&)> change;
        bool recalculates;
    };
    // Each change is applied to a freshly loaded account that opens with 100 on 3/1/2026. Dates
    // are compared by value and not by text, so "03/01/2026" counts as unchanged while "3/2/2026"
    // does not.
    const Case cases[] = {
        {"notes", [](Entries& e) { e.notes = "x"; }, false},
        {"description", [](Entries& e) { e.description = "x"; }, false},
        {"bank number", [](Entries& e) { e.bankNo = "x"; }, false},
        {"tax boxes", [](Entries& e) { e.taxAccount = true; }, false},
        {"same day typed another way", [](Entries& e) { e.openingDate = "03/01/2026"; }, false},
        {"opening balance", [](Entries& e) { e.openingBalance = "150"; }, true},
        {"another day", [](Entries& e) { e.openingDate = "3/2/2026"; }, true},
        {"type", [](Entries& e) { e.type = 1; }, true},
        // The stored figures are in the account's currency.
        {"currency", [](Entries& e) { e.currency = "CU-1111"; }, true},
    };
    for (const Case& c : cases) {
        // The cached 999 cannot come from an opening balance of 100 with no transactions, so it
        // survives only if nothing was recalculated. A new account for each case keeps one change
        // from leaking into the next.
        const qint64 id = ledger.account({.type = AccountType::Bank,
                                          .startingBalance = 100,
                                          .startDate = "2026-03-01 00:00:00",
                                          .currentBalance = 999});
        commit();
        Entries e = asShown(id);
        c.change(e);
        const SaveOutcome out = save(id, e);
        ASSERT_EQ(out.result, SaveResult::Saved) << c.what;
        EXPECT_EQ(out.recalculated, c.recalculates) << c.what;
        const double cached = db().scalar("SELECT CurrentBalance FROM Dorivori WHERE ID = ?", {id}).toDouble();
        // Checks the stored figure as well as the flag, so a save that reports a recalculation
        // without writing it would fail here.
        EXPECT_EQ(cached != 999, c.recalculates) << c.what << " cached " << cached;
    }
}

TEST_F(AccountEditingTest, AFirstOpeningDateAndEveryInsertRecalculate) {
    // There is an opening balance but no opening date. Entering the first date counts as a change,
    // and with no transactions the cached 999 becomes the opening 40.
    const qint64 undated = ledger.account({.type = AccountType::Bank, .startingBalance = 40, .currentBalance = 999});
    commit();
    Entries e = asShown(undated);
    EXPECT_TRUE(e.openingDate.isEmpty());
    e.openingDate = "1/1/2026";
    EXPECT_TRUE(save(undated, e).recalculated);
    EXPECT_EQ(row(undated, "StartDate, CurrentBalance"), "2026-01-01 00:00:00|40");

    const SaveOutcome inserted = save(-1, entries("Fresh"));
    EXPECT_TRUE(inserted.recalculated);
    EXPECT_EQ(row(inserted.newID, "CurrentBalance"), "100");
}

TEST_F(AccountEditingTest, SubAccountsTakeTheAssociationButNotTheType) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Parent", .association = "Home"});
    const qint64 child = ledger.account({.type = AccountType::Bank, .name = "Child", .parent = parent, .association = "Home"});
    // Shares the association but is not attached to the parent. It must keep "Home", which shows
    // that the change follows AccountAttachedTo and not a matching association.
    const qint64 grandchildless = ledger.account({.type = AccountType::Bank, .name = "Other", .association = "Home"});
    commit();
    Entries e = asShown(parent);
    e.association = "Work";
    e.type = 8;
    ASSERT_EQ(save(parent, e).result, SaveResult::Saved);
    EXPECT_EQ(row(parent, "Type, Association"), "8|Work");
    // The type stays 0 although the parent moved to 8, and the link to the parent is untouched.
    EXPECT_EQ(row(child, "Type, Association, AccountAttachedTo"), QStringLiteral("0|Work|%1").arg(parent));
    EXPECT_EQ(row(grandchildless, "Association"), "Home");
    EXPECT_FALSE(db().inTransaction());
}

// A parent deleted in another window while this one still lists it: a new
// account and a stored one are refused whole, and the message names it.
TEST_F(AccountEditingTest, AParentDeletedMeanwhileIsRefusedAndNamed) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Parent", .association = "Home"});
    const qint64 stored = ledger.account({.type = AccountType::Bank, .name = "Stored", .association = "Home"});
    commit();
    // The row is removed directly and committed, so save() finds the parent gone and starts with
    // no transaction open.
    db().execute("DELETE FROM Dorivori WHERE ID = ?", {parent});
    commit();
    for (const qint64 target : {qint64(-1), stored}) {
        SCOPED_TRACE(target);
        const QStringList before = everything();
        ui.shown.clear();
        Entries e = target == -1 ? entries("New") : asShown(stored);
        e.parent = parent;
        // The deleted row can no longer supply the name, so the message has to take it from the
        // entries.
        e.parentName = "Parent";
        const SaveOutcome out = save(target, e);
        EXPECT_EQ(out.result, SaveResult::Refused);
        EXPECT_EQ(out.newID, -1);
        // Stops the test here if there is no message, because first() must not be called on an
        // empty list.
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().first().contains("\"Parent\" no longer exists")) << ui.messages().first().toStdString();
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(AccountEditingTest, AFailedWriteLeavesEverythingAsItWas) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Parent", .association = "Home"});
    ledger.account({.type = AccountType::Bank, .name = "Child", .parent = parent, .association = "Home"});
    commit();
    struct Case {
        const char* trigger;
        qint64 target;
    };
    // The second trigger tests a failure halfway through a save. The parent has AccountAttachedTo
    // -1, so the WHEN clause lets its row through, then the child's row aborts. The parent's
    // update must be undone too.
    const Case cases[] = {
        {"CREATE TRIGGER refuse BEFORE INSERT ON Dorivori BEGIN SELECT RAISE(ABORT, 'refused'); END", -1},
        // The account's own row passes; its sub-account's association does not.
        {"CREATE TRIGGER refuse BEFORE UPDATE OF Association ON Dorivori WHEN OLD.AccountAttachedTo <> -1 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         parent},
    };
    for (const Case& c : cases) {
        db().execute(QString::fromUtf8(c.trigger));
        commit();
        const QStringList before = everything();
        ui.shown.clear();
        Entries e = c.target == -1 ? entries("New") : asShown(parent);
        // A changed association is what makes the save reach the sub-account and so the second
        // trigger. The changed balance would normally cause a recalculation, which gives the check
        // that recalculated is false its meaning.
        e.association = "Work";
        e.openingBalance = "5";
        const SaveOutcome out = save(c.target, e);
        EXPECT_EQ(out.result, SaveResult::Failed) << c.trigger;
        EXPECT_EQ(out.newID, -1);
        EXPECT_FALSE(out.recalculated);
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().first().startsWith("Database Error: ")) << ui.messages().first().toStdString();
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(everything(), before);
        // Both triggers are called refuse, so the first must be gone before the next can be
        // created.
        db().execute("DROP TRIGGER refuse");
        commit();
    }
}

TEST_F(AccountEditingTest, TheLoadedRowAsTheControlsShowIt) {
    const qint64 id = ledger.account({.type = AccountType::Expense,
                                      .name = "Rent",
                                      .startingBalance = -1234.5,
                                      .startDate = "2025-12-31 00:00:00",
                                      .currency = "CU-1111",
                                      .association = "Home"});
    // The C++ escape puts a real line break into the SQL text, so this checks that notes of
    // several lines come back intact.
    db().execute("UPDATE Dorivori SET Taxable = 1, Notes = 'two\nlines' WHERE ID = ?", {id});
    commit();
    Loaded l;
    ASSERT_EQ(load(id, l), LoadStatus::Loaded);
    EXPECT_EQ(l.name, "Rent");
    EXPECT_EQ(l.type, 4);
    EXPECT_EQ(l.association, "Home");
    EXPECT_EQ(l.parent, -1);
    EXPECT_EQ(l.notes, "two\nlines");
    EXPECT_EQ(l.openingDate, "12/31/2025");
    // Grouping and the two decimals follow the pinned en_US locale: -1234.5 is shown as -1,234.50.
    EXPECT_EQ(l.openingBalance, "-1,234.50");
    EXPECT_TRUE(l.taxable);
    EXPECT_EQ(l.currency, "CU-1111");
    EXPECT_EQ(load(id + 100, l), LoadStatus::Missing);
}

TEST_F(AccountEditingTest, ParentChoicesAreTopLevelAccountsOfTheTypeInIdOrder) {
    const qint64 zed = ledger.account({.type = AccountType::Bank, .name = "Zed"});
    const qint64 self = ledger.account({.type = AccountType::Bank, .name = "Self"});
    ledger.account({.type = AccountType::Bank, .name = "Sub", .parent = zed});
    ledger.account({.type = AccountType::Cash, .name = "Wallet"});
    const qint64 alpha = ledger.account({.type = AccountType::Bank, .name = "Alpha"});
    commit();
    QStringList got;
    // The first argument is the type, here Bank, and the second is the account being edited, which
    // must not be offered as its own parent. Sub drops out because it has a parent and Wallet
    // because it is Cash. Zed comes before Alpha because it was created first.
    for (const Choice& c : parentChoices(0, self))
        got << QStringLiteral("%1=%2").arg(c.text).arg(c.id);
    EXPECT_EQ(got, (QStringList{QStringLiteral("Zed=%1").arg(zed), QStringLiteral("Alpha=%1").arg(alpha)}));
}

TEST_F(AccountEditingTest, CurrencyRowsAndMatching) {
    // Two ids differ only in case. Matching ignores case and the later row wins, so "Cu-2" gives
    // row 2 and not row 1. The default "cu-1" likewise marks "CU-1". Anything without a match,
    // "none" and the empty text included, gives -1.
    ModCurrency::setcurrencies({{"CU-1", "$", "USD", "1"}, {"cu-2", "€", "EUR", "1"}, {"CU-2", "£", "GBP", "1"}});
    ModCurrency::setdefaultcurrency("cu-1");
    const QVector<CurrencyRow> rows = currencyRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].text, "$ (USD) DEFAULT");
    EXPECT_EQ(rows[1].text, "€ (EUR)");
    struct Case {
        const char* id;
        int row;
    };
    for (const Case& c : {Case{"CU-1", 0}, Case{"Cu-2", 2}, Case{"none", -1}, Case{"", -1}, Case{"CU-9", -1}})
        EXPECT_EQ(currencyMatch(rows, QString::fromUtf8(c.id)), c.row) << c.id;
    // Currencies made without a tag read apart by the same rule as the
    // register's Cur column: "None" is never shown as if it were a name.
    ModCurrency::setcurrencies({{"CU-1", "$", "USD", "1"}, {"226816", "$", "None", "1"}, {"555555", "$", "None", "1"}});
    // The default set above still applies, so the first row keeps its mark. The two untagged
    // currencies share a symbol and are told apart by their ids.
    QStringList texts;
    for (const CurrencyRow& row : currencyRows())
        texts << row.text;
    EXPECT_EQ(texts, (QStringList{"$ (USD) DEFAULT", "$ (226816)", "$ (555555)"}));
    // The currency list is shared state outside the fixture and would otherwise carry over into
    // later tests.
    ModCurrency::reset();
}

TEST_F(AccountEditingTest, RenameMatchesOnlyTheOldNameInAnyCase) {
    struct Case {
        const char* oldName;
        QStringList stored;  // the associations before
        QStringList renamed; // and after
    };
    // The old name is matched as plain text. Read as LIKE patterns, "50%" would also take "50%
    // off" and "500", and "a_b" would take "axb". The quote in "O'Neil" must not break the
    // statement. The last case matches no row and still returns true.
    const Case cases[] = {
        {"bank", {"bank", "Bank", "BANK", "Bank Fees", "Banks"}, {"New", "New", "New", "Bank Fees", "Banks"}},
        {"50%", {"50%", "50% off", "500"}, {"New", "50% off", "500"}},
        {"a_b", {"a_b", "axb", "A_B"}, {"New", "axb", "New"}},
        {"O'Neil", {"O'Neil", "ONeil"}, {"New", "ONeil"}},
        {"Dorivori", {"None", "none"}, {"None", "none"}},
    };
    for (const Case& c : cases) {
        // Leaves only this case's rows in the table. Their ids are then collected in the order of
        // stored, so after lines up with renamed.
        db().execute("DELETE FROM Dorivori");
        QVector<qint64> ids;
        for (const QString& a : c.stored)
            ids << ledger.account({.type = AccountType::Bank, .association = a});
        commit();
        ASSERT_TRUE(renameAssociation(QString::fromUtf8(c.oldName), "New")) << c.oldName;
        QStringList after;
        for (qint64 id : ids)
            after << row(id, "Association");
        EXPECT_EQ(after, c.renamed) << c.oldName;
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(AccountEditingTest, RenameStoresTheNewNameAsTypedAndLasts) {
    const qint64 a = ledger.account({.type = AccountType::Bank, .association = "Home"});
    const qint64 b = ledger.account({.type = AccountType::Bank, .association = "home"});
    commit();
    // An empty new name is accepted, and the old name is found although neither account spells it
    // in capitals.
    ASSERT_TRUE(renameAssociation("HOME", ""));
    // A second connection sees only committed data, so this fails if the rename was left in an
    // open transaction.
    db::Database reopened;
    ASSERT_TRUE(reopened.open(file.path(), db::Database::Mode::ReadOnly));
    for (qint64 id : {a, b})
        EXPECT_EQ(reopened.scalar("SELECT Association FROM Dorivori WHERE ID = ?", {id}).toString(), "") << id;
}

TEST_F(AccountEditingTest, AFailedRenameRenamesNothing) {
    ledger.account({.type = AccountType::Bank, .association = "Home"});
    ledger.account({.type = AccountType::Cash, .association = "Home"});
    // Type 1 is Cash, so the Bank row could be renamed and only the other one is refused. The
    // rename must still change neither.
    db().execute("CREATE TRIGGER refuse BEFORE UPDATE ON Dorivori WHEN NEW.Type = 1 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    commit();
    const QStringList before = everything();
    EXPECT_FALSE(renameAssociation("Home", "Away"));
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(db().inTransaction());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Database Error: "));
}

TEST_F(AccountEditingTest, PickerPrompts) {
    struct Case {
        int mode;
        const char* name;
        const char* prompt;
    };
    // Only mode -1 puts the name into the prompt, even when it is empty; modes 1 to 3 ignore the
    // "x". The ampersand must come through single, not doubled as Qt needs for a literal one in
    // label text.
    const Case cases[] = {
        {-1, "Gas & Oil",
         "The Account named \"Gas & Oil\" could not be found. Which Account would you like to use instead?"},
        {-1, "", "The Account named \"\" could not be found. Which Account would you like to use instead?"},
        {1, "x", "Please select an Account From for this import."},
        {2, "x", "Please select an Account To for this import."},
        {3, "x", "Please select the default Account for this import."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickerPrompt(c.mode, QString::fromUtf8(c.name)), QString::fromUtf8(c.prompt)) << c.mode;
    // Mode 0 has no prompt at all, which is a result without a value and not an empty text.
    EXPECT_FALSE(pickerPrompt(0, "x"));
}

}  // namespace
