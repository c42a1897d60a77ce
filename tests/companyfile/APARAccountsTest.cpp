/*
 * Checks how AppCore finds or creates the two accounts for receivables and payables. One call
 * makes sure both exist, whatever code it is given, and returns the ID for that code, or 0 for
 * code 0. The tests start from a fresh company file, add accounts through the ledger builder where
 * some should exist already, and compare returned IDs with the rows of Dorivori.
 */
#include "app/AppCore.h"
#include "base/Exceptions.h"
#include "support/LedgerBuilder.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

class APARAccountsTest : public ::testing::Test {
protected:
    int accountCount() { return file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Dorivori")).toInt(); }
    AppCore& app = AppCore::instance();
    TempCompanyFile file;
    LedgerBuilder ledger;
    static constexpr int receivableCode = AccountTypes::code(AccountType::DorivoriReceivable);
    static constexpr int payableCode = AccountTypes::code(AccountType::DorivoriPayable);
};

TEST_F(APARAccountsTest, NewFileGetsReceivableThenPayableWithExactlyTheirColumns) {
    // Asks only for the payable account, yet both are created. The receivable one goes in first
    // and so has the lower ID.
    const qint64 payable = app.CheckForAndCreateAPAR(payableCode);
    const auto rows = file.db().query(QStringLiteral("SELECT * FROM Dorivori ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(QStringLiteral("ID")).toLongLong(), payable);
    EXPECT_GT(payable, rows[0].value(QStringLiteral("ID")).toLongLong());

    const QStringList set = {"ID", "Type", "AccountAttachedTo", "Association", "Name", "Inactive", "Taxable"};
    const struct {
        int type;
        const char* name;
    } expected[] = {{receivableCode, "Dorivori Receivable"}, {payableCode, "Dorivori Payable"}};
    for (int i = 0; i < 2; ++i) {
        const db::Row& row = rows[size_t(i)];
        EXPECT_EQ(row.value(QStringLiteral("Type")).toInt(), expected[i].type);
        EXPECT_EQ(row.value(QStringLiteral("Name")).toString(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(row.value(QStringLiteral("AccountAttachedTo")).toInt(), -1);
        EXPECT_EQ(row.value(QStringLiteral("Association")).toString(), QStringLiteral("None"));
        EXPECT_EQ(row.value(QStringLiteral("Inactive")).toInt(), 0);
        EXPECT_EQ(row.value(QStringLiteral("Taxable")).toInt(), 0);
        // Every column outside the set must be null, so a column that starts to be filled in fails
        // here by name.
        for (int c = 0; c < row.names.size(); ++c)
            if (!set.contains(row.names[c])) {
                EXPECT_TRUE(row.values[c].isNull()) << row.names[c].toStdString() << " is set";
            }
    }
    // No commit of its own: the caller's commit makes them durable.
    EXPECT_TRUE(file.db().inTransaction());
    // A second call finds both.
    EXPECT_EQ(app.CheckForAndCreateAPAR(payableCode), payable);
    EXPECT_EQ(app.CheckForAndCreateAPAR(receivableCode), rows[0].value(QStringLiteral("ID")).toLongLong());
    EXPECT_EQ(accountCount(), 2);
}

TEST_F(APARAccountsTest, AnyAccountOfTheTypeCountsAndTheLowestIsReturned) {
    const qint64 lowReceivable = ledger.account({.type = AccountType::DorivoriReceivable, .name = "Sub receivable"});
    ledger.account({.type = AccountType::DorivoriReceivable, .name = "Main receivable"});
    // An inactive account counts as well, so no second payable account is made beside it.
    const qint64 payable =
        ledger.account({.type = AccountType::DorivoriPayable, .name = "Old bills", .inactive = true});
    EXPECT_EQ(app.CheckForAndCreateAPAR(0), 0);
    EXPECT_EQ(app.CheckForAndCreateAPAR(receivableCode), lowReceivable);
    EXPECT_EQ(app.CheckForAndCreateAPAR(payableCode), payable);
    EXPECT_EQ(accountCount(), 3);
}

TEST_F(APARAccountsTest, ZeroOnlyMakesSureBothExist) {
    const qint64 receivable = ledger.account({.type = AccountType::DorivoriReceivable, .name = "Receivable"});
    EXPECT_EQ(app.CheckForAndCreateAPAR(0), 0);
    EXPECT_EQ(accountCount(), 2);
    // Only the payable account was lacking; it takes the next ID after the existing receivable
    // one.
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ?"), {payableCode}).toLongLong(),
              receivable + 1);
}

TEST_F(APARAccountsTest, FailuresPassOn) {
    // Refuses every insert, so creating the first account fails and the database error must reach
    // the caller.
    file.db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Dorivori BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(app.CheckForAndCreateAPAR(receivableCode), db::DatabaseError);
    // Drops the app's database, so this step has to come last. Without one the call throws instead
    // of returning 0.
    app.OrdersDB.reset();
    EXPECT_THROW(app.CheckForAndCreateAPAR(receivableCode), NilObjectException);
}

}  // namespace
