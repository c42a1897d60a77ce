#include "data/AccountInfo.h"

#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "base/localizations.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

class AccountInfoTest : public ::testing::Test {
protected:
    qint64 addAccount(const QString& name, int type, qint64 parent = -1, const QString& association = "None",
                      const QVariant& startDate = {}, const QString& currency = {}) {
        file.db().execute(QStringLiteral("INSERT INTO Dorivori (Name, Type, AccountAttachedTo, Association, StartDate, "
                                         "Currency) VALUES (?, ?, ?, ?, ?, ?)"),
                          {name, type, parent, association, startDate, currency});
        return file.db().lastInsertRowId();
    }
    QString associationOf(qint64 id) {
        return file.db().scalar(QStringLiteral("SELECT Association FROM Dorivori WHERE ID = ?"), {id}).toString();
    }
    AccountInfo handle(qint64 id) {
        AccountInfo info;
        info.AccountNumber = id;
        return info;
    }
    TempCompanyFile file;
};

TEST_F(AccountInfoTest, ReadsTheRowAsStored) {
    const qint64 id = addAccount(QStringLiteral(" Visa Card "), 2, -1, QStringLiteral(" Cards "),
                                 QStringLiteral("2021-03-04 05:06:07"), QStringLiteral("CU-2222"));
    const AccountInfo info = handle(id);
    EXPECT_EQ(info.GetMyName(), QStringLiteral(" Visa Card "));
    EXPECT_EQ(info.GetAssociation(), QStringLiteral(" Cards "));
    EXPECT_EQ(info.GetMyType(), 2);
    EXPECT_EQ(info.GetMyAccountType(), 2);
    EXPECT_EQ(info.GetMyCurrencyID(), QStringLiteral("CU-2222"));
    EXPECT_EQ(info.GetStartDate(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(Globals::GetAccountName(id), QStringLiteral(" Visa Card "));

    // Re-pointing the handle reads the other row.
    AccountInfo moving = info;
    moving.AccountNumber = addAccount(QStringLiteral("Rent"), 4);
    EXPECT_EQ(moving.GetMyName(), QStringLiteral("Rent"));
    EXPECT_EQ(moving.GetMyType(), 4);
    EXPECT_FALSE(moving.GetStartDate().isValid());
}

TEST_F(AccountInfoTest, RegisterColumnsByType) {
    struct Case {
        int type;
        const char* widths;
        const char* five;
        const char* seven;
    };
    const Case cases[] = {
        {0, "0,80,50,*,*,80,28,80,40,100", "Payment", "Deposit"},
        {1, "0,80,50,*,*,80,28,80,40,100", "Payment", "Deposit"},
        {2, "0,80,50,*,*,80,28,80,40,100", "Charge", "Payment"},
        {3, "0,80,50,*,*,80,0,0,40,0", "Income", ""},
        {4, "0,80,50,*,*,80,0,0,40,0", "Expense", ""},
        {5, "0,80,50,*,*,80,0,0,40,0", "You're Owed", ""},
        {6, "0,80,50,*,*,80,0,0,40,0", "You Owe", ""},
        {7, "0,80,50,*,*,80,28,80,40,100", "Decrease", "Increase"},
        {8, "0,80,50,*,*,80,28,80,40,100", "Decrease", "Increase"},
        {9, "0,80,50,*,*,80,28,80,40,100", "Decrease", "Increase"},
        {12, "", "", ""},
    };
    const AccountInfo info = handle(addAccount(QStringLiteral("A"), 0));
    for (const Case& c : cases) {
        file.db().execute(QStringLiteral("UPDATE Dorivori SET Type = ? WHERE ID = ?"), {c.type, info.AccountNumber});
        EXPECT_EQ(info.GetMyType(), c.type);
        EXPECT_EQ(info.GetColumnWidths(), QString::fromLatin1(c.widths)) << c.type;
        EXPECT_EQ(info.GetColumnFiveName(), QString::fromLatin1(c.five)) << c.type;
        EXPECT_EQ(info.GetColumnSevenName(), QString::fromLatin1(c.seven)) << c.type;
    }
}

TEST_F(AccountInfoTest, HeadingsPassThroughTheTextLookup) {
    localizations::setlocalstrings({{QStringLiteral("Payment"), QStringLiteral("Zahlung")}});
    const AccountInfo info = handle(addAccount(QStringLiteral("Bank"), 0));
    EXPECT_EQ(info.GetColumnFiveName(), QStringLiteral("Zahlung"));
    EXPECT_EQ(info.GetColumnSevenName(), QStringLiteral("Deposit"));
    localizations::clearlocalstrings();
}

TEST_F(AccountInfoTest, MissingRowReadsAsAnEmptyBankAccount) {
    for (qint64 id : {qint64(0), qint64(4711), qint64(-1)}) {
        const AccountInfo info = handle(id);
        EXPECT_EQ(info.GetMyName(), QString());
        EXPECT_EQ(info.GetAssociation(), QString());
        EXPECT_EQ(info.GetMyType(), 0);
        EXPECT_EQ(info.GetMyAccountType(), 0);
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
        handle(addAccount(QStringLiteral("A"), 0, -1, "None", QStringLiteral("2020-01-31 00:00:00")));
    QDateTime first = dated.GetStartDate();
    first = first.addDays(5);
    EXPECT_EQ(dated.GetStartDate(), QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    EXPECT_FALSE(handle(addAccount(QStringLiteral("B"), 0, -1, "None", QStringLiteral(""))).GetStartDate().isValid());
    EXPECT_FALSE(
        handle(addAccount(QStringLiteral("C"), 0, -1, "None", QStringLiteral("soon"))).GetStartDate().isValid());
}

TEST_F(AccountInfoTest, RefusedQueryGivesTheNoResultValues) {
    const qint64 id = addAccount(QStringLiteral("A"), 4);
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
    const qint64 parent = addAccount(QStringLiteral("Parent"), 0, -1, QStringLiteral("Old"));
    const qint64 child = addAccount(QStringLiteral("Child"), 0, parent, QStringLiteral("Old"));
    const qint64 grandChild = addAccount(QStringLiteral("Grandchild"), 0, child, QStringLiteral("Old"));
    const qint64 other = addAccount(QStringLiteral("Other"), 0, -1, QStringLiteral("Old"));
    ASSERT_TRUE(file.db().commit());

    // A quote in the typed association is just a character.
    const QString association = QStringLiteral("Joe's 'Shop'");
    handle(parent).UpdateNestedAssociations(association);
    EXPECT_FALSE(file.db().inTransaction());
    db::Database reader;
    ASSERT_TRUE(reader.open(file.path(), db::Database::Mode::ReadOnly));
    auto committed = [&](qint64 id) {
        return reader.scalar(QStringLiteral("SELECT Association FROM Dorivori WHERE ID = ?"), {id}).toString();
    };
    EXPECT_EQ(committed(child), association);
    EXPECT_EQ(committed(parent), QStringLiteral("Old"));
    EXPECT_EQ(committed(grandChild), QStringLiteral("Old"));
    EXPECT_EQ(committed(other), QStringLiteral("Old"));
}

TEST_F(AccountInfoTest, FailedNestedUpdateIsShownAndRolledBack) {
    ScriptedUi ui;
    const qint64 parent = addAccount(QStringLiteral("Parent"), 0);
    ASSERT_TRUE(file.db().commit());
    const qint64 pending = addAccount(QStringLiteral("Pending"), 0, parent);
    // A trigger stands in for any statement failure.
    file.db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Dorivori BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    handle(parent).UpdateNestedAssociations(QStringLiteral("New"));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("refused")));
    EXPECT_FALSE(file.db().inTransaction());
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE ID = ?"), {pending}).toInt(), 0);
}

}  // namespace
