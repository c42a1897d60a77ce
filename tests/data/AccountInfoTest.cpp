/*
 * Tests the account handle, a small value that holds an account number and looks up its row when a
 * getter is called. The fixture opens a temporary company file, the ledger builder writes accounts
 * into it, and the tests then read them back through the handle or through plain SQL. Three ways
 * of having no data are kept apart: a missing row, a refused query and no open file give different
 * answers. The last tests cover the one writing call, which commits or rolls back the connection's
 * transaction by itself.
 */
#include "data/AccountInfo.h"

#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "base/localizations.h"
#include "support/LedgerBuilder.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

class AccountInfoTest : public ::testing::Test {
protected:
    QString associationOf(qint64 id) {
        return file.db().scalar(QStringLiteral("SELECT Association FROM Dorivori WHERE ID = ?"), {id}).toString();
    }
    // Only the number is set and no row is checked, so a handle can be made for an account that
    // does not exist. Because the getters read the row at each call, a test may change the row
    // after making the handle.
    AccountInfo handle(qint64 id) {
        AccountInfo info;
        info.AccountNumber = id;
        return info;
    }
    // Members are built in this order and destroyed in reverse, so the company file is open before
    // the ledger builder starts and outlives it.
    TempCompanyFile file;
    LedgerBuilder ledger;
};

TEST_F(AccountInfoTest, ReadsTheRowAsStored) {
    const qint64 id = ledger.account({.type = AccountType::CreditCard,
                                      .name = " Visa Card ",
                                      .startDate = "2021-03-04 05:06:07",
                                      .currency = "CU-2222",
                                      .association = " Cards "});
    const AccountInfo info = handle(id);
    EXPECT_EQ(info.GetMyName(), QStringLiteral(" Visa Card "));
    EXPECT_EQ(info.GetAssociation(), QStringLiteral(" Cards "));
    EXPECT_EQ(info.GetMyType(), AccountTypes::code(AccountType::CreditCard));
    EXPECT_EQ(info.GetMyAccountType(), AccountTypes::code(AccountType::CreditCard));
    EXPECT_EQ(info.GetMyCurrencyID(), QStringLiteral("CU-2222"));
    EXPECT_EQ(info.GetStartDate(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(Globals::GetAccountName(id), QStringLiteral(" Visa Card "));

    // Re-pointing the handle reads the other row.
    AccountInfo moving = info;
    moving.AccountNumber = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    EXPECT_EQ(moving.GetMyName(), QStringLiteral("Rent"));
    EXPECT_EQ(moving.GetMyType(), AccountTypes::code(AccountType::Expense));
    // Rent was written without a start date, so an invalid date here also shows that nothing of
    // the first row is carried over.
    EXPECT_FALSE(moving.GetStartDate().isValid());
}

TEST_F(AccountInfoTest, RegisterColumnsByType) {
    using AccountTypes::code;
    // Counted from zero, entry 7 of the widths belongs to the seventh heading: it is 80 where that
    // heading has text and 0 for the four types whose heading is empty. A number that is no type
    // gets empty text for all three.
    struct Case {
        int type;
        const char* widths;
        const char* five;
        const char* seven;
    };
    const Case cases[] = {
        {code(AccountType::Bank), "0,80,50,*,*,80,28,80,40,100", "Payment", "Deposit"},
        {code(AccountType::Cash), "0,80,50,*,*,80,28,80,40,100", "Payment", "Deposit"},
        {code(AccountType::CreditCard), "0,80,50,*,*,80,28,80,40,100", "Charge", "Payment"},
        {code(AccountType::Income), "0,80,50,*,*,80,0,0,40,0", "Income", ""},
        {code(AccountType::Expense), "0,80,50,*,*,80,0,0,40,0", "Expense", ""},
        {code(AccountType::DorivoriReceivable), "0,80,50,*,*,80,0,0,40,0", "You're Owed", ""},
        {code(AccountType::DorivoriPayable), "0,80,50,*,*,80,0,0,40,0", "You Owe", ""},
        {code(AccountType::Asset), "0,80,50,*,*,80,28,80,40,100", "Decrease", "Increase"},
        {code(AccountType::Liability), "0,80,50,*,*,80,28,80,40,100", "Decrease", "Increase"},
        {code(AccountType::Equity), "0,80,50,*,*,80,28,80,40,100", "Decrease", "Increase"},
        {12, "", "", ""},  // no type
    };
    const AccountInfo info = handle(ledger.account({.type = AccountType::Bank, .name = "A"}));
    for (const Case& c : cases) {
        // One account is retyped for each case, and the same const handle has to follow the row.
        file.db().execute(QStringLiteral("UPDATE Dorivori SET Type = ? WHERE ID = ?"), {c.type, info.AccountNumber});
        EXPECT_EQ(info.GetMyType(), c.type);
        EXPECT_EQ(info.GetColumnWidths(), QString::fromLatin1(c.widths)) << c.type;
        EXPECT_EQ(info.GetColumnFiveName(), QString::fromLatin1(c.five)) << c.type;
        EXPECT_EQ(info.GetColumnSevenName(), QString::fromLatin1(c.seven)) << c.type;
    }
}

TEST_F(AccountInfoTest, HeadingsPassThroughTheTextLookup) {
    // Only one of the two headings has a translation, so the other shows that a text missing from
    // the table comes back unchanged.
    localizations::setlocalstrings({{QStringLiteral("Payment"), QStringLiteral("Zahlung")}});
    const AccountInfo info = handle(ledger.account({.type = AccountType::Bank, .name = "Bank"}));
    EXPECT_EQ(info.GetColumnFiveName(), QStringLiteral("Zahlung"));
    EXPECT_EQ(info.GetColumnSevenName(), QStringLiteral("Deposit"));
    // The table is shared by the whole process. Left filled, it would turn the headings of later
    // tests into the translated ones.
    localizations::clearlocalstrings();
}

TEST_F(AccountInfoTest, MissingRowReadsAsAnEmptyBankAccount) {
    // Zero, a number no row has and a negative number all take the same path: no row found, which
    // reads as type Bank with Bank's widths and headings but without name, currency or date.
    for (qint64 id : {qint64(0), qint64(4711), qint64(-1)}) {
        const AccountInfo info = handle(id);
        EXPECT_EQ(info.GetMyName(), QString());
        EXPECT_EQ(info.GetAssociation(), QString());
        EXPECT_EQ(info.GetMyType(), AccountTypes::code(AccountType::Bank));
        EXPECT_EQ(info.GetMyAccountType(), AccountTypes::code(AccountType::Bank));
        EXPECT_EQ(info.GetMyCurrencyID(), QString());
        EXPECT_FALSE(info.GetStartDate().isValid());
        EXPECT_EQ(info.GetColumnWidths(), QStringLiteral("0,80,50,*,*,80,28,80,40,100"));
        EXPECT_EQ(info.GetColumnFiveName(), QStringLiteral("Payment"));
        EXPECT_EQ(info.GetColumnSevenName(), QStringLiteral("Deposit"));
        EXPECT_EQ(Globals::GetAccountName(id), QString());
    }
}

TEST_F(AccountInfoTest, StartDateIsACopyOrNothing) {
    const AccountInfo dated =
        handle(ledger.account({.type = AccountType::Bank, .name = "A", .startDate = "2020-01-31 00:00:00"}));
    QDateTime first = dated.GetStartDate();
    first = first.addDays(5);
    EXPECT_EQ(dated.GetStartDate(), QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    // An empty text and a text that is no date both read as an invalid date instead of raising an
    // error.
    EXPECT_FALSE(
        handle(ledger.account({.type = AccountType::Bank, .name = "B", .startDate = ""})).GetStartDate().isValid());
    EXPECT_FALSE(
        handle(ledger.account({.type = AccountType::Bank, .name = "C", .startDate = "soon"})).GetStartDate().isValid());
}

TEST_F(AccountInfoTest, RefusedQueryGivesTheNoResultValues) {
    const qint64 id = ledger.account({.type = AccountType::Expense, .name = "A"});
    // With the table renamed the file is still open but the lookups fail. The result differs from
    // a missing row: the widths and headings are empty here, where a missing row gets those of a
    // Bank account.
    file.db().execute(QStringLiteral("ALTER TABLE Dorivori RENAME TO Elsewhere"));
    const AccountInfo info = handle(id);
    EXPECT_EQ(info.GetMyName(), QString());
    EXPECT_EQ(info.GetMyType(), 0);
    EXPECT_EQ(info.GetColumnWidths(), QString());
    EXPECT_EQ(info.GetColumnFiveName(), QString());
    EXPECT_EQ(info.GetColumnSevenName(), QString());
    EXPECT_FALSE(info.GetStartDate().isValid());
    EXPECT_EQ(Globals::GetAccountName(id), QString());
}

TEST_F(AccountInfoTest, WithoutAnOpenFileOnlyTheSwallowingReadersAnswer) {
    // Dropping the shared database separates two getters that otherwise agree: GetMyAccountType
    // answers 0, while GetMyType lets the exception through. Callers that may run without an open
    // file depend on that difference.
    AppCore::instance().OrdersDB.reset();
    const AccountInfo info = handle(1);
    EXPECT_EQ(info.GetMyAccountType(), 0);
    EXPECT_FALSE(info.GetStartDate().isValid());
    EXPECT_THROW(info.GetMyType(), NilObjectException);
    EXPECT_THROW(info.GetMyName(), NilObjectException);
    EXPECT_THROW(info.GetColumnWidths(), NilObjectException);
    EXPECT_THROW(Globals::GetAccountName(1), NilObjectException);
    EXPECT_THROW(info.UpdateNestedAssociations(QStringLiteral("X")), NilObjectException);
}

TEST_F(AccountInfoTest, NestedAssociationsReachDirectSubAccountsAndAreCommitted) {
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Parent", .association = "Old"});
    const qint64 child =
        ledger.account({.type = AccountType::Bank, .name = "Child", .parent = parent, .association = "Old"});
    const qint64 grandChild =
        ledger.account({.type = AccountType::Bank, .name = "Grandchild", .parent = child, .association = "Old"});
    const qint64 other = ledger.account({.type = AccountType::Bank, .name = "Other", .association = "Old"});
    // The setup is committed first, so a closed transaction after the update shows that the update
    // ended its own.
    ASSERT_TRUE(file.db().commit());

    // A quote in the typed association is just a character.
    const QString association = QStringLiteral("Joe's 'Shop'");
    handle(parent).UpdateNestedAssociations(association);
    EXPECT_FALSE(file.db().inTransaction());
    // A second connection sees committed rows only. Reading through the writer's own connection
    // would also show a change that was still pending.
    db::Database reader;
    ASSERT_TRUE(reader.open(file.path(), db::Database::Mode::ReadOnly));
    auto committed = [&](qint64 id) {
        return reader.scalar(QStringLiteral("SELECT Association FROM Dorivori WHERE ID = ?"), {id}).toString();
    };
    // Only the direct child takes the new text. The account itself, the grandchild and the
    // unrelated account keep the old one, so the update goes exactly one level down.
    EXPECT_EQ(committed(child), association);
    EXPECT_EQ(committed(parent), QStringLiteral("Old"));
    EXPECT_EQ(committed(grandChild), QStringLiteral("Old"));
    EXPECT_EQ(committed(other), QStringLiteral("Old"));
}

TEST_F(AccountInfoTest, FailedNestedUpdateIsShownAndRolledBack) {
    ScriptedUi ui;
    const qint64 parent = ledger.account({.type = AccountType::Bank, .name = "Parent"});
    ASSERT_TRUE(file.db().commit());
    // This row stays uncommitted on purpose and is a child of the parent. As a child it gives the
    // update a row to match, without which the row trigger would not fire; as a pending row it
    // shows how far the rollback reaches.
    const qint64 pending = ledger.account({.type = AccountType::Bank, .name = "Pending", .parent = parent});
    // A trigger stands in for any statement failure.
    file.db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Dorivori BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    handle(parent).UpdateNestedAssociations(QStringLiteral("New"));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("refused")));
    EXPECT_FALSE(file.db().inTransaction());
    // The pending account is gone too: the rollback drops the whole open transaction, including
    // rows written before the update was called.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE ID = ?"), {pending}).toInt(), 0);
}

}  // namespace
