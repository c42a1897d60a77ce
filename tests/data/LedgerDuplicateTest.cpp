/*
 * Checks the copying of ledger transactions, either after a question (TryDuplicateTransaction) or
 * directly (DuplicateTransaction). The tests write rows, commit, queue the user's answer in
 * ui.answers before the call that asks, and then compare the copied rows with their source. The
 * fixture also records the balance recalculations and the refresh that follow a copy, so their
 * order can be checked. A split, which is a head row with parts pointing at it, is copied as one
 * unit, and a failure anywhere leaves neither rows nor recalculations behind.
 */
#include "data/LedgerDuplicate.h"

#include "LedgerFixture.h"

namespace {

class LedgerDuplicateTest : public LedgerFixture {
protected:
    // The row must exist, as front() on an empty result is undefined.
    db::Row read(qint64 id) { return db().query(QStringLiteral("SELECT * FROM Transactions WHERE ID = ?"), {id}).front(); }
    // Finds the newest copy, since a new row gets a higher ID than those already there.
    qint64 lastId() { return count(QStringLiteral("SELECT MAX(ID) FROM Transactions")); }
};

}  // namespace

TEST_F(LedgerDuplicateTest, APlainCopyEqualsItsSourceInEveryColumnButID) {
    const qint64 bank = ledger.account(AccountType::Bank), expense = ledger.account(AccountType::Expense);
    const qint64 tx = ledger.transaction(
        {.from = bank, .to = expense, .amount = 42.25, .date = "2024-11-30 14:05:09", .payee = 9, .check = 1234});
    // The length of 16 is 4 + 11 characters plus the literal's closing zero byte. Bytes like these
    // would not survive being copied as text.
    const QByteArray picture("\xff\xd8\xff\xe0 jpeg bytes", 16);
    // Fills columns the call above does not name, so the comparison below has real values in them
    // to lose.
    db().execute(QStringLiteral("UPDATE Transactions SET Reconciled = 1, ImageData = ?, Currency = 'CU-2222', "
                                "ExchangeRate = 1.5, PaymentMethod = 'Check', BrannoscopeID = 'B1', "
                                "BrannoscopeType = 'inv', ExtraNotes = 'n' WHERE ID = ?"),
                 {picture, tx});
    commit();

    // Answers are button positions: 0 is Duplicate and 1 is Cancel.
    ui.answers << 0;
    // Named as its row shows it; a row with no payee gives no payee line.
    ASSERT_TRUE(Globals::TryDuplicateTransaction(tx, {QStringLiteral("11/30/2024"), QString(), QStringLiteral("42.25")}));
    EXPECT_EQ(ui.shown.last().text,
              QStringLiteral("Are you sure you want to duplicate this Transaction?\n\nDate: 11/30/2024\nAmount: 42.25"));
    EXPECT_EQ(ui.shown.last().buttons, (QStringList{QStringLiteral("Duplicate"), QStringLiteral("Cancel")}));
    ASSERT_EQ(transactions(), 2);
    const db::Row source = read(tx);
    const db::Row copy = read(lastId());
    // Both rows come from the same SELECT *, so position i is the same column in each, and a
    // column added to the table later is compared without a change here. Even Reconciled and the
    // check number are carried over.
    for (int i = 0; i < source.names.size(); ++i) {
        if (source.names[i] == QLatin1String("ID"))
            EXPECT_NE(copy.values[i], source.values[i]);
        else
            EXPECT_EQ(copy.values[i], source.values[i]) << source.names[i].toStdString();
    }
    EXPECT_EQ(copy.value(QStringLiteral("ImageData")).toByteArray(), picture);
    // The copy keeps its date in November 2024, so From and then To are recalculated for 2024.
    EXPECT_EQ(recalc.calls, (std::vector<RecalcCall>{{bank, 2024}, {expense, 2024}}));
    EXPECT_EQ(sequence(), (QStringList{QStringLiteral("recalc %1").arg(bank), QStringLiteral("recalc %1").arg(expense),
                                       QStringLiteral("refresh")}));
}

TEST_F(LedgerDuplicateTest, AMissingDateStaysMissingAndOtherEmptiesBecomeEmptyValues) {
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense);
    // DateCreated, Memo, CheckNumber and Reconciled are left out on purpose, to give the copy
    // missing values to deal with.
    db().execute(QStringLiteral("INSERT INTO Transactions (TransactionAttachedTo, AccountFrom, AccountTo, Amount) "
                                "VALUES (0, ?, ?, 5)"),
                 {a, b});
    const qint64 tx = db().lastInsertRowId();
    commit();
    ASSERT_TRUE(Globals::DuplicateTransaction(tx, false, true));
    const db::Row copy = read(lastId());
    // A NULL column reads as an invalid QVariant. For the memo, toString gives an empty text for
    // NULL too, so isValid is what shows that an empty text was stored.
    EXPECT_FALSE(copy.value(QStringLiteral("DateCreated")).isValid());
    EXPECT_EQ(copy.value(QStringLiteral("Memo")).toString(), QString());
    EXPECT_TRUE(copy.value(QStringLiteral("Memo")).isValid());
    EXPECT_EQ(copy.value(QStringLiteral("CheckNumber")).toLongLong(), 0);
    EXPECT_EQ(copy.value(QStringLiteral("Reconciled")).toLongLong(), 0);
    EXPECT_TRUE(recalc.calls.empty());  // skipBalanceUpdate
}

TEST_F(LedgerDuplicateTest, ASplitIsCopiedWholeFromAnyOfItsParts) {
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense),
                 c = ledger.account(AccountType::Cash), d = ledger.account(AccountType::CreditCard);
    std::vector<qint64> parts;
    // The third part repeats account c, so the four recalculations expected at the end show that
    // an account is not recalculated twice.
    const qint64 head = split(a, b, {c, d, c}, &parts);
    commit();
    const qint64 before = lastId();

    ui.answers << 0;
    // The middle part is chosen, so the copy has to find the head and the other parts from it. The
    // split has 4 rows, which makes 8 after the copy.
    ASSERT_TRUE(Globals::TryDuplicateTransaction(parts[1], {}));
    ASSERT_EQ(transactions(), 8);
    const auto copies = db().query(
        QStringLiteral("SELECT ID, TransactionAttachedTo, AccountFrom, Memo FROM Transactions WHERE ID > ? ORDER BY ID"),
        {before});
    ASSERT_EQ(copies.size(), 4u);
    // The head has the lowest new ID because it must be inserted first: its parts store that ID.
    const qint64 newHead = copies[0].value(QStringLiteral("ID")).toLongLong();
    // A head is marked by -2 in this column, where a part holds the ID of its head.
    EXPECT_EQ(copies[0].value(QStringLiteral("TransactionAttachedTo")).toLongLong(), -2);
    EXPECT_EQ(copies[0].value(QStringLiteral("Memo")), read(head).value(QStringLiteral("Memo")));
    for (size_t i = 0; i < parts.size(); ++i) {
        // The parts must point at the new head; pointing at the old one would add them to the
        // source split. The memos show that they keep their order.
        EXPECT_EQ(copies[i + 1].value(QStringLiteral("TransactionAttachedTo")).toLongLong(), newHead);
        EXPECT_EQ(copies[i + 1].value(QStringLiteral("Memo")), read(parts[i]).value(QStringLiteral("Memo")));
    }
    // The source split is untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE TransactionAttachedTo = ?"), {head}), 3);
    // Head From and To, then each part's To and From when new; one refresh last.
    EXPECT_EQ(sequence(), (QStringList{QStringLiteral("recalc %1").arg(a), QStringLiteral("recalc %1").arg(b),
                                       QStringLiteral("recalc %1").arg(c), QStringLiteral("recalc %1").arg(d),
                                       QStringLiteral("refresh")}));
}

TEST_F(LedgerDuplicateTest, CancelAndNothingSelectedCopyNothing) {
    const qint64 tx = ledger.transaction(
        {.from = ledger.account(AccountType::Bank), .to = ledger.account(AccountType::Expense), .amount = 1});
    commit();
    // -1 means that no row is selected, and the call returns before asking anything.
    EXPECT_FALSE(Globals::TryDuplicateTransaction(-1, {}));
    EXPECT_TRUE(ui.shown.isEmpty());
    ui.answers << 1;
    EXPECT_FALSE(Globals::TryDuplicateTransaction(tx, {}));
    EXPECT_EQ(transactions(), 1);
    EXPECT_TRUE(recalc.calls.empty());
}

TEST_F(LedgerDuplicateTest, AFailedInsertHalfWayLeavesNoPartialCopy) {
    const qint64 a = ledger.account(AccountType::Bank), b = ledger.account(AccountType::Expense),
                 c = ledger.account(AccountType::Cash);
    const qint64 head = split(a, b, {c, c, c});
    // Created after the split, so its ID is the highest so far. The trigger uses it as a limit:
    // only parts of a head inserted later have a larger TransactionAttachedTo.
    const qint64 plain = ledger.transaction({.from = a, .to = b, .amount = 3});
    commit();
    const qint64 before = transactions();
    // Rejects the second part inserted for any new head.
    inject(QStringLiteral(
        "CREATE TRIGGER injected BEFORE INSERT ON Transactions WHEN NEW.TransactionAttachedTo > ? AND "
        "(SELECT COUNT(*) FROM Transactions WHERE TransactionAttachedTo = NEW.TransactionAttachedTo) >= 1 "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END").replace(QLatin1Char('?'), QString::number(plain)));

    ui.answers << 0;
    // The new head goes in, as its -2 is below the limit, and so does the first part, which finds
    // no other part there. The second finds one and is refused, so two rows have to be undone.
    EXPECT_FALSE(Globals::TryDuplicateTransaction(head, {}));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(transactions(), before);
    EXPECT_TRUE(recalc.calls.empty());
    EXPECT_FALSE(refreshed());
    ASSERT_FALSE(ui.messages().isEmpty());
    EXPECT_TRUE(ui.messages().last().startsWith(QStringLiteral("Database Error: ")));

    // Nothing stays pending for a later, unrelated commit to make permanent.
    db().execute(QStringLiteral("UPDATE Dorivori SET Name = 'x' WHERE ID = ?"), {a});
    commit();
    EXPECT_EQ(transactions(), before);

    // A plain row whose single insert fails: the same.
    db().execute(QStringLiteral("DROP TRIGGER injected"));
    // This trigger has no condition, so even the insert of a plain row is refused.
    inject(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'x'); END"));
    // The last argument is false, so balance updates are not skipped by request: the empty list of
    // calls below is due to the failure.
    EXPECT_FALSE(Globals::DuplicateTransaction(plain, false, false));
    EXPECT_EQ(transactions(), before);
    EXPECT_TRUE(recalc.calls.empty());
}
