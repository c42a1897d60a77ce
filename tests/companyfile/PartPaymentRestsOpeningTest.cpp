#include "OpeningFixture.h"

#include "companyfile/APARAccounts.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/PartPayments.h"
#include "support/LedgerBuilder.h"

namespace {

// Rests of part payments that an earlier version kept as lines of the
// payment's split, as it wrote them: the paid lines now from the bank, the
// rests still owed, all attached to the paid head.
class PartPaymentRestsOpeningTest : public OpeningFixture {
protected:
    static db::Database& db() { return core().db(); }
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        for (const db::Row& r : db().query(sql, values)) {
            QStringList cells;
            for (const QVariant& v : r.values) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every row but its split link, which is all the step may change.
    QStringList everythingButTheLinks() {
        return rows(
            QStringLiteral("SELECT ID, FiscalYear, AccountFrom, AccountTo, Payee, DateCreated, Amount, "
                           "Currency, Reconciled, Memo FROM Transactions ORDER BY ID"));
    }
    QStringList links() {
        return rows(QStringLiteral("SELECT ID, TransactionAttachedTo FROM Transactions ORDER BY ID"));
    }
    bool separated() {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CompanySettings WHERE SettingName = ?"),
                           {PartPayments::kSeparatedName})
                   .toInt() == 1;
    }
    void reopen(const QString& file) {
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
    }
    LedgerBuilder ledger;
};

TEST_F(PartPaymentRestsOpeningTest, RestsKeptInAPaymentsSplitAreMadeItemsOfTheirOwnOnce) {
    const QString file = makeCompany(QStringLiteral("Rests.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    const qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    const qint64 fees = ledger.account({.type = AccountType::Expense, .name = "Fees"});
    const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
    const qint64 payable = APARAccounts::CheckForAndCreateAPAR(6);
    const qint64 receivable = APARAccounts::CheckForAndCreateAPAR(5);
    const qint64 ann = ledger.person({.first = "Ann", .last = "Lee"});
    const auto line = [&](qint64 from, qint64 to, double amount, qint64 head) {
        return ledger.transaction({.from = from,
                                   .to = to,
                                   .amount = amount,
                                   .attachedTo = head == 0 ? LedgerBuilder::SplitHead : head,
                                   .payee = ann});
    };
    // A split bill of 200.00 into the payable account, 125.00 of it paid.
    const qint64 paid = line(rent, bank, -75, 0);
    line(fees, bank, -50, paid);
    const qint64 rentOwed = line(rent, payable, -45, paid);
    const qint64 feesOwed = line(fees, payable, -30, paid);
    db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID = ?"), {QByteArray("receipt"), paid});
    // An expected payment of two lines, one received whole, one in part.
    const qint64 received = line(bank, sales, -100, 0);
    const qint64 partly = line(bank, sales, -40, received);
    const qint64 stillExpected = line(receivable, sales, -20, received);
    // Left as they are: a split bill not paid yet, and a split of the bank.
    const qint64 open = line(rent, payable, -10, 0);
    const qint64 openPart = line(fees, payable, -5, open);
    const qint64 shop = line(rent, bank, -7, 0);
    const qint64 shopPart = line(fees, bank, -3, shop);
    db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"), {PartPayments::kSeparatedName});
    // The rows were written behind the stored balances: the opening computes
    // every one, as after a run cut short.
    Globals::WriteCompanySetting(db(), BalancesPending::kSettingName, true);
    ASSERT_TRUE(db().commit());
    const QStringList before = everythingButTheLinks();

    // A first opening refused by the file changes nothing and is asked again.
    db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Transactions BEGIN SELECT RAISE(ABORT, "
                       "'locked'); END"));
    ASSERT_TRUE(db().commit());
    const QStringList linked = links();
    reopen(file);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().front().startsWith("Database Error: ")) << ui.messages().front().toStdString();
    EXPECT_EQ(links(), linked);
    EXPECT_FALSE(separated());
    db().execute(QStringLiteral("DROP TRIGGER refuse"));
    ASSERT_TRUE(db().commit());

    ui.shown.clear();
    reopen(file);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(everythingButTheLinks(), before) << "amounts and accounts as they were";
    const auto link = [this](qint64 id) {
        return db()
            .scalar(QStringLiteral("SELECT TransactionAttachedTo FROM Transactions WHERE ID = ?"), {id})
            .toLongLong();
    };
    EXPECT_EQ(link(rentOwed), LedgerBuilder::SplitHead) << "the rests are a split of their own";
    EXPECT_EQ(link(feesOwed), rentOwed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ImageData FROM Transactions WHERE ID = ?"), {rentOwed}).toByteArray(),
              QByteArray("receipt"));
    EXPECT_EQ(link(stillExpected), 0) << "a lone rest is a plain item";
    EXPECT_EQ(link(partly), received);
    for (const qint64 kept : {openPart, shopPart}) EXPECT_NE(link(kept), 0);
    EXPECT_EQ(link(openPart), open);
    EXPECT_EQ(link(shopPart), shop);
    EXPECT_TRUE(separated());
    CompanyFileChecks::expectEveryStoredBalanceCurrent(db());

    // Once done, never again: a line made since stays where it was put.
    const qint64 later = line(rent, payable, -1, shop);
    ASSERT_TRUE(db().commit());
    reopen(file);
    EXPECT_EQ(link(later), shop);
    core().OrdersDB.reset();
}

}  // namespace
