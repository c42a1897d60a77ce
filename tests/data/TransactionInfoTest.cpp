/*
 * Reads ledger rows back through TransactionInfo and checks what it answers when there is nothing
 * to read. A handle is aimed at a row by assigning TransactionID, and its accessors then answer
 * for that row. The failure test goes from a missing row to a refused query to a closed file;
 * these steps damage the file further and further, so their order matters.
 */
#include "data/TransactionInfo.h"

#include "app/AppCore.h"
#include "support/LedgerBuilder.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

class TransactionInfoTest : public ::testing::Test {
protected:
    TempCompanyFile file;
    LedgerBuilder ledger;
};

TEST_F(TransactionInfoTest, ReadsAccountsSplitLinkAndMemo) {
    const qint64 head = ledger.transaction(
        {.from = 2, .to = 1, .amount = 10, .attachedTo = LedgerBuilder::SplitHead, .memo = "  rent, May "});
    const qint64 part = ledger.transaction({.from = 3, .to = 1, .amount = 10, .attachedTo = head});
    const qint64 plain = ledger.transaction({.from = 4, .to = 4, .amount = 10});

    TransactionInfo info;
    info.TransactionID = head;
    EXPECT_EQ(info.AccountTo(), 1);
    EXPECT_EQ(info.AccountFrom(), 2);
    EXPECT_EQ(info.TransactionAttachedTo(), -2);
    EXPECT_EQ(info.GetMemo(), QStringLiteral("  rent, May "));
    EXPECT_TRUE(info.IsAttachedToAccount(1));
    EXPECT_TRUE(info.IsAttachedToAccount(2));
    EXPECT_FALSE(info.IsAttachedToAccount(3));  // another part's account

    // One handle re-pointed from row to row carries nothing over.
    info.TransactionID = part;
    EXPECT_EQ(info.TransactionAttachedTo(), head);
    EXPECT_EQ(info.AccountFrom(), 3);
    EXPECT_EQ(info.GetMemo(), QString());
    info.TransactionID = plain;
    EXPECT_EQ(info.TransactionAttachedTo(), 0);
    EXPECT_TRUE(info.IsAttachedToAccount(4));
    EXPECT_FALSE(info.IsAttachedToAccount(1));
}

TEST_F(TransactionInfoTest, FailureValues) {
    struct Expect {
        qint64 to, from, attached;
        // Expected answer of IsAttachedToAccount(0). A missing row reads as accounts 0 and 0, so 0
        // matches; a refused query also gives 0 from AccountTo(), yet matches no account.
        bool touchesZero;
    };
    auto check = [](const TransactionInfo& info, const Expect& e, const char* situation) {
        SCOPED_TRACE(situation);
        EXPECT_EQ(info.AccountTo(), e.to);
        EXPECT_EQ(info.AccountFrom(), e.from);
        EXPECT_EQ(info.TransactionAttachedTo(), e.attached);
        EXPECT_EQ(info.IsAttachedToAccount(0), e.touchesZero);
        EXPECT_FALSE(info.IsAttachedToAccount(5));
        EXPECT_EQ(info.GetMemo(), QString());
    };
    TransactionInfo fresh;  // never pointed at a row
    check(fresh, {0, 0, 0, true}, "missing row");

    TransactionInfo info;
    info.TransactionID = ledger.transaction({.from = 6, .to = 5, .amount = 10, .memo = "memo"});
    // The row really has 5 as its To account, so the false for account 5 in check shows that the
    // query failed.
    file.db().execute(QStringLiteral("ALTER TABLE Transactions RENAME TO Elsewhere"));
    check(info, {0, 0, 0, false}, "refused query");

    // With no database the numbers are -1, which tells this state from the 0 of a failed read.
    AppCore::instance().OrdersDB.reset();
    check(info, {-1, -1, -1, false}, "no company file open");
}

}  // namespace
