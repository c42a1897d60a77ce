/*
 * Builds a three-row bank register in memory and checks what reloading one row from the stored
 * transaction does to its cells. The fixture stores one payment of 80 and points the list at the
 * bank account. Each test then changes the database directly, calls DoActualAccountLoad with a row
 * number, and reads the cells, tags or AddedFuturesLine back. DisplayOrder is global, so the
 * fixture sets it to 0 before and after every test.
 */
#include "register/ui/LBTransactionViewer.h"

#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

// A bank register with three rows, rewritten one at a time from the file.
class RowReloadTest : public ::testing::Test {
protected:
    RowReloadTest() {
        ModPrefs::DisplayOrder = 0;
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        fees = ledger.account({.type = AccountType::Income, .name = "Fees"});
        id = ledger.transaction({.from = bank, .to = rent, .amount = 80, .check = 101});
        list.MyAccountFrom = bank;
        list.MYAccountType = 0;
        for (int i = 0; i < 3; ++i) {
            // Columns 0 and 9 hold marker text, so a reload that touched them would show up in the
            // comparisons.
            list.AddRow(QStringList{"keep", "", "", "", "", "", "", "", "", "balance"});
            // All three rows carry the same transaction, so only the row number passed to the
            // reload tells them apart.
            list.setCellTag(i, 0, id);
        }
    }
    ~RowReloadTest() override { ModPrefs::DisplayOrder = 0; }
    QStringList cells(int row) {
        QStringList out;
        for (int c = 0; c < 10; ++c)
            out << list.Cell(row, c);
        return out;
    }

    // Members are built in this order, so the clock and locale are pinned before the file and list
    // exist.
    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    LBTransactionViewer list;
    qint64 bank = 0, rent = 0, fees = 0, id = 0;
};

TEST_F(RowReloadTest, ARowIsRewrittenFromItsTransaction) {
    list.DoActualAccountLoad(-1, id, 1);
    EXPECT_EQ(cells(1), (QStringList{"keep", "1/10/2025", "101", "", "Rent", "80.00", "", "", "USD", "balance"}));
    // The check number is cleared and the payment becomes a deposit.
    file.db().execute(QStringLiteral("UPDATE Transactions SET CheckNumber = 0, AccountFrom = ?, AccountTo = ? WHERE ID = ?"),
                      {fees, bank, id});
    list.DoActualAccountLoad(-1, id, 1);
    EXPECT_EQ(cells(1), (QStringList{"keep", "1/10/2025", "", "", "Fees", "", "", "80.00", "USD", "balance"}));
    EXPECT_EQ(list.CellTag(1, 4).toLongLong(), fees);
    // A split part added to it: the summed amount and the label.
    file.db().execute(QStringLiteral("UPDATE Transactions SET TransactionAttachedTo = -2 WHERE ID = ?"), {id});
    // The part runs the same way as the head, into the bank, so the deposit cell shows 80 + 5 =
    // 85.00.
    ledger.transaction({.from = fees, .to = bank, .amount = 5, .attachedTo = id});
    list.DoActualAccountLoad(-1, id, 1);
    EXPECT_EQ(list.Cell(1, 4), "Fees [split]");
    EXPECT_EQ(list.Cell(1, 7), "85.00");
    EXPECT_FALSE(list.CellTag(1, 1).toBool());
    EXPECT_EQ(cells(0), cells(2));  // no other row changed
}

TEST_F(RowReloadTest, ATransactionThatGivesNoRowLeavesTheRow) {
    const QStringList before = cells(0);
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 9, .attachedTo = LedgerBuilder::SplitHead});
    // A part attached to another transaction gets no row of its own, so row 0 must keep its seeded
    // text.
    const qint64 part = ledger.transaction({.from = bank, .to = fees, .amount = 1, .attachedTo = head});
    list.DoActualAccountLoad(-1, part, 0);
    EXPECT_EQ(cells(0), before);
    file.db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {id});
    list.DoActualAccountLoad(-1, id, 0);
    EXPECT_EQ(cells(0), before);
}

TEST_F(RowReloadTest, OnlyOldestFirstCanPlaceTheCurrentDateLine) {
    // April 1 lies after the pinned March 10, which makes the row a future one.
    file.db().execute(QStringLiteral("UPDATE Transactions SET DateCreated = '2025-04-01 00:00:00' WHERE ID = ?"), {id});
    struct Case {
        int order;
        int row;
        int line;
    };
    for (const Case c : {Case{0, 2, 1}, Case{0, 0, -1}, Case{1, 2, -1}}) {
        ModPrefs::DisplayOrder = c.order;
        // The list is shared by the cases; without this reset the 1 from the first would carry
        // into the second.
        list.AddedFuturesLine = -1;
        list.DoActualAccountLoad(-1, id, c.row);
        EXPECT_EQ(list.AddedFuturesLine, c.line) << c.order << " " << c.row;
    }
}

}  // namespace
