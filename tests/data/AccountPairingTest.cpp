/*
 * Tests which account types may be paired in a transaction and how the neighbour of a transaction
 * is found in an account's register. Accounts and transactions are written through the fixture's
 * ledger and committed before the global functions are asked. The neighbour search depends on the
 * account, on the shared display order and on the split group being edited, and answers -1 when
 * there is none.
 */
#include "data/AccountPairing.h"

#include "data/ModPrefs.h"

#include "LedgerFixture.h"

namespace {

class AccountPairingTest : public LedgerFixture {
protected:
    // DisplayOrder is shared by all tests, so it is put back here, where it also happens after a
    // failed assertion.
    ~AccountPairingTest() override { ModPrefs::DisplayOrder = 0; }
};

}  // namespace

TEST_F(AccountPairingTest, TheWholeMatrixIsSymmetricWithTheKnownPairs) {
    std::vector<qint64> ids;
    // Accounts are created in type order, so an index into ids is also the type number used for
    // the matrix.
    for (int type = 0; type < 10; ++type) ids.push_back(ledger.account(static_cast<AccountType>(type)));
    commit();
    // Rows are types 0-9; '1' marks an allowed partner.
    const char* matrix[10] = {"1111100111", "1111100111", "1111100111", "1110011110", "1110011110",
                              "0001100110", "0001100110", "1111111001", "1111111001", "1110000110"};
    // Row 0, for example, is 1111100111: type 0 may be paired with types 0 to 4 and 7 to 9, but
    // not with 5 or 6.
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            SCOPED_TRACE(QStringLiteral("%1 with %2").arg(a).arg(b).toStdString());
            EXPECT_EQ(Globals::CheckAccountToAccount(ids[a], ids[b], -1), matrix[a][b] == '1');
            // The partner can be given as an account or, with -1 in its place, as a bare type.
            // Both forms must agree.
            EXPECT_EQ(Globals::CheckAccountToAccount(ids[a], -1, b), matrix[a][b] == '1');
        }
    const qint64 odd = ledger.account(static_cast<AccountType>(12));
    commit();
    EXPECT_FALSE(Globals::CheckAccountToAccount(odd, ids[0], -1));
}

TEST_F(AccountPairingTest, ARecordNeedsTwoRealAccounts) {
    const qint64 bank = ledger.account(AccountType::Bank), income = ledger.account(AccountType::Income);
    commit();
    EXPECT_FALSE(Globals::checkTransactionRecDorivori(nullptr));
    db::Row rec{{QStringLiteral("AccountTo"), QStringLiteral("AccountFrom")}, {bank, income}};
    EXPECT_TRUE(Globals::checkTransactionRecDorivori(&rec));
    // Neither 0 nor -1 counts as an account, whichever side of the record it stands on.
    rec.values = {bank, 0};
    EXPECT_FALSE(Globals::checkTransactionRecDorivori(&rec));
    rec.values = {-1, income};
    EXPECT_FALSE(Globals::checkTransactionRecDorivori(&rec));
}

TEST_F(AccountPairingTest, NeighboursFollowTheRegisterOrderInBothDisplayOrders) {
    const qint64 bank = ledger.account(AccountType::Bank), other = ledger.account(AccountType::Expense);
    const qint64 t1 = ledger.transaction({.from = bank, .to = other, .amount = 1, .date = "2025-01-01 00:00:00"});
    // Written before both rows of 3 January, this later-dated row has the lower ID, which shows
    // that the date outranks the ID. The order is t1, t2a, t2b, t3.
    const qint64 t3 = ledger.transaction({.from = bank, .to = other, .amount = 1, .date = "2025-01-05 00:00:00"});
    const qint64 t2a = ledger.transaction({.from = other, .to = bank, .amount = 1, .date = "2025-01-03 00:00:00"});
    // The same date, a higher ID.
    const qint64 t2b = ledger.transaction({.from = bank, .to = other, .amount = 1, .date = "2025-01-03 00:00:00"});
    ledger.transaction({.from = other, .to = other, .amount = 1, .date = "2025-01-04 00:00:00"});  // not the account's
    commit();

    ModPrefs::DisplayOrder = 0;
    // The last argument names the split being edited, and -10 matches none here. The direction is
    // read without regard to case; an unknown direction, an unknown transaction and either end of
    // the register give -1.
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), t1, bank, -10), t2a);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("NEXT"), t2a, bank, -10), t2b);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), t2b, bank, -10), t3);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), t3, bank, -10), -1);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("Previous"), t1, bank, -10), -1);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("previous"), t3, bank, -10), t2b);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("sideways"), t2a, bank, -10), -1);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), 9999, bank, -10), -1);

    ModPrefs::DisplayOrder = 1;  // newest first: "next" goes to the older row
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), t3, bank, -10), t2b);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), t2b, bank, -10), t2a);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), t1, bank, -10), -1);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("previous"), t1, bank, -10), t2a);
}

TEST_F(AccountPairingTest, SplitPartsAndTheEditedGroupAreSteppedOver) {
    const qint64 to = ledger.account(AccountType::Expense), from = ledger.account(AccountType::Bank),
                 partFrom = ledger.account(AccountType::Cash);
    const qint64 before = ledger.transaction({.from = from, .to = to, .amount = 1, .date = "2025-01-01 00:00:00"});
    std::vector<qint64> parts;
    const qint64 head = ledger.transaction(
        {.from = from, .to = to, .amount = 1, .date = "2025-01-02 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    // The part shares the To account with its head but has another From account, so the two
    // registers see the split differently.
    parts.push_back(ledger.transaction(
        {.from = partFrom, .to = to, .amount = 1, .date = "2025-01-02 00:00:00", .attachedTo = head}));
    const qint64 after = ledger.transaction({.from = from, .to = to, .amount = 1, .date = "2025-01-03 00:00:00"});
    // Gives the part's From account a later row outside the split, from which the search can step
    // back to the part.
    const qint64 partOwn = ledger.transaction(
        {.from = partFrom, .to = ledger.account(AccountType::CreditCard), .amount = 1, .date = "2025-01-04 00:00:00"});
    commit();

    // From the To account only the head stands for the split.
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), before, to, -10), head);
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("previous"), after, to, -10), head);
    // While that split is edited, none of its rows is a neighbour.
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), before, to, head), after);
    // From the part's From account the part itself is a row of its own.
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("previous"), partOwn, partFrom, -10), parts[0]);
    // Starting from a row of the edited split still works; only the rows it could land on are
    // filtered.
    EXPECT_EQ(Globals::findNextTransaction(QStringLiteral("next"), parts[0], partFrom, head), partOwn);
}
