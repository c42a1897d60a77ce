#include "OpeningFixture.h"

#include "checks/CheckForTransaction.h"
#include "companyfile/APARAccounts.h"
#include "data/BalancesPending.h"
#include "data/CompanySettings.h"
#include "data/PartPayments.h"
#include "data/RecordIds.h"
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
    // The file opened, with Checking, Rent, Fees, Sales, the payable and
    // receivable accounts and Ann Lee.
    void openCompany(const QString& file) {
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        fees = ledger.account({.type = AccountType::Expense, .name = "Fees"});
        sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        payable = APARAccounts::CheckForAndCreateAPAR(6);
        receivable = APARAccounts::CheckForAndCreateAPAR(5);
        ann = ledger.person({.first = "Ann", .last = "Lee"});
    }
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0, fees = 0, sales = 0, payable = 0, receivable = 0, ann = 0;
};

TEST_F(PartPaymentRestsOpeningTest, RestsKeptInAPaymentsSplitAreMadeItemsOfTheirOwnOnce) {
    const QString file = makeCompany(QStringLiteral("Rests.rudo"));
    openCompany(file);
    if (HasFatalFailure()) return;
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
    // Each rest copied its bill line's picture: the head's.
    db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID IN (?, ?)"),
                 {QByteArray("receipt"), paid, rentOwed});
    // An expected payment of two lines, one received whole, one in part; the
    // rest kept the bill's own date, the lines received the day listed.
    const qint64 received = line(bank, sales, -100, 0);
    const qint64 partly = line(bank, sales, -40, received);
    const qint64 stillExpected = line(receivable, sales, -20, received);
    db().execute(QStringLiteral("UPDATE Transactions SET DateCreated = '2025-01-10 16:45:00' WHERE ID = ?"),
                 {stillExpected});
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


// A first opening meets, beside one real rest as the earlier version wrote
// it, splits the user wrote in the transaction editor of the same shape: a
// check paying rent and what is owed to the same person (reconciled, with
// memos, a number and a picture), and a bare deposit of a sale and a
// customer's payment. The user's splits keep every row and the check they
// print; the real rest becomes an item of its own, still owed.
TEST_F(PartPaymentRestsOpeningTest, AUsersOwnSplitsAreLeftExactlyAndOnlyARealRestIsSeparated) {
    const QString file = makeCompany(QStringLiteral("Users.rudo"));
    openCompany(file);
    if (HasFatalFailure()) return;
    const qint64 bob = ledger.person({.first = "Bob", .last = "Stone"});
    const auto picture = [this](qint64 id, const char* bytes) {
        db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID = ?"), {QByteArray(bytes), id});
    };
    // As the editor writes a split: every line into one account, on one
    // date, the picture on the head.
    const QString day = QStringLiteral("2025-03-01 00:00:00");
    const qint64 check = ledger.transaction({.from = rent, .to = bank, .amount = -60, .date = day,
                                             .attachedTo = LedgerBuilder::SplitHead, .payee = ann, .check = 1001,
                                             .memo = "March rent", .reconciled = true});
    ledger.transaction({.from = payable, .to = bank, .amount = -40, .date = day, .attachedTo = check, .payee = ann,
                        .check = 1001, .memo = "February, owed", .reconciled = true});
    picture(check, "check scan");
    const qint64 deposit = ledger.transaction(
        {.from = sales, .to = bank, .amount = 70, .date = day, .attachedTo = LedgerBuilder::SplitHead, .payee = bob});
    ledger.transaction({.from = receivable, .to = bank, .amount = 30, .date = day, .attachedTo = deposit, .payee = bob});

    // A split bill into the payable account, its 120.00 line paid 100.00 and
    // its 80.00 line whole by the earlier version's Pay Bills: the rest
    // copied from the bill line first, then the line moved onto the bank at
    // the day listed.
    const qint64 bill = ledger.transaction({.from = rent, .to = payable, .amount = -120,
                                            .date = "2025-02-20 09:15:00", .attachedTo = LedgerBuilder::SplitHead,
                                            .payee = ann, .memo = "invoice 7"});
    const qint64 billFees = ledger.transaction({.from = fees, .to = payable, .amount = -80,
                                                .date = "2025-02-20 09:15:00", .attachedTo = bill, .payee = ann});
    picture(bill, "invoice");
    const auto payAsBefore = [&](qint64 line, double paid) {
        db().execute(
            QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, FiscalYear, AccountFrom, AccountTo, "
                           "Payee, DateCreated, Amount, ExchangeRate, Currency, Reconciled, CheckNumber, Memo, "
                           "PaymentMethod, ExtraNotes, ImageData, ID) SELECT CASE TransactionAttachedTo WHEN -2 "
                           "THEN ID ELSE TransactionAttachedTo END, FiscalYear, AccountFrom, AccountTo, Payee, "
                           "DateCreated, Amount - ?1, ExchangeRate, Currency, 0, CheckNumber, Memo, PaymentMethod, "
                           "ExtraNotes, ImageData, ?2 FROM Transactions WHERE ID = ?3 AND Amount <> ?1"),
            {paid, RecordIds::Next(db(), RecordIds::Table::Transactions), line});
        db().execute(QStringLiteral("UPDATE Transactions SET AccountTo = ?, Amount = ?, DateCreated = '2025-02-20 "
                                    "00:00:00', PaymentMethod = 'Check' WHERE ID = ?"),
                     {bank, paid, line});
    };
    payAsBefore(bill, -100);
    const qint64 rest = db().scalar(QStringLiteral("SELECT MAX(ID) FROM Transactions")).toLongLong();
    payAsBefore(billFees, -80);
    db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"), {PartPayments::kSeparatedName});
    Globals::WriteCompanySetting(db(), BalancesPending::kSettingName, true);
    ASSERT_TRUE(db().commit());
    ASSERT_EQ(rows(QStringLiteral("SELECT TransactionAttachedTo, AccountFrom, AccountTo, Amount FROM Transactions "
                                  "WHERE ID = ?"),
                   {rest}),
              QStringList(QStringLiteral("%1|%2|%3|-20").arg(bill).arg(rent).arg(payable)));

    const auto usersRows = [&] {
        return rows(QStringLiteral("SELECT * FROM Transactions WHERE ? IN (ID, TransactionAttachedTo) OR ? IN (ID, "
                                   "TransactionAttachedTo) ORDER BY ID"),
                    {check, deposit});
    };
    // The check printed from the bank's split, every line chosen.
    const auto printed = [&] {
        const CheckForTransaction::Plan plan = CheckForTransaction::plan(check, [this](qint64 head) {
            QList<qint64> parts;
            for (const QString& id : rows(QStringLiteral("SELECT ID FROM Transactions WHERE ? IN (ID, "
                                                         "TransactionAttachedTo) ORDER BY ID"),
                                          {head}))
                parts << id.toLongLong();
            return parts;
        });
        return QStringLiteral("%1|%2|%3|%4").arg(int(plan.outcome)).arg(plan.check.Amount).arg(plan.check.Memo)
            .arg(plan.check.CheckNumber);
    };
    const QStringList users = usersRows();
    const QString printedBefore = printed();
    ASSERT_TRUE(printedBefore.startsWith(QStringLiteral("%1|100|").arg(int(CheckForTransaction::Plan::Outcome::Print))))
        << printedBefore.toStdString();
    const QStringList before = everythingButTheLinks();

    reopen(file);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(separated());
    EXPECT_EQ(usersRows(), users) << "the user's splits exactly as written";
    EXPECT_EQ(printed(), printedBefore);
    EXPECT_EQ(everythingButTheLinks(), before) << "no amount, account, date, memo or mark changed";
    EXPECT_EQ(rows(QStringLiteral("SELECT TransactionAttachedTo, ImageData FROM Transactions WHERE ID = ?"), {rest}),
              QStringList(QStringLiteral("0|invoice")))
        << "the real rest an item of its own";
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ? IN (AccountFrom, AccountTo) AND "
                                  "TransactionAttachedTo = ?"),
                   {payable, bill}),
              QStringList{"0"})
        << "the payment holds no line still owed";
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TOTAL(Amount) FROM Transactions WHERE AccountTo = ? AND "
                                                "AccountFrom <> ?"),
                                 {payable, bank})
                         .toDouble(),
                     -20)
        << "still owed";
    CompanyFileChecks::expectEveryStoredBalanceCurrent(db());
    core().OrdersDB.reset();
}

}  // namespace
