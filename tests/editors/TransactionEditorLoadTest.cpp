/*
 * Writes rows through a ledger builder into a temporary company file, asks
 * TransactionEditorLoad::load for one row as seen from one account, and checks what comes back.
 * The cases cover turning a row toward the caller's account, gathering a split from whichever part
 * was opened, and stopping on chains that loop or lead nowhere. Rows that cannot be built through
 * the ledger are made by updating the table directly afterwards. The scripted UI records messages,
 * so a test can also prove that loading stayed silent.
 */
#include "editors/TransactionEditorLoad.h"

#include "base/OpenCompany.h"
#include "support/LedgerBuilder.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

namespace {

using TransactionEditorLoad::Loaded;

class TransactionEditorLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        food = ledger.account({.type = AccountType::Expense, .name = "Food"});
    }

    // Folds each line into one string so that a single comparison checks the number of lines,
    // their order, IDs, signs and accounts. A line of 30 from account 2 on row 7 reads "7:30 from
    // 2 (Rent)".
    static QStringList describe(const Loaded& loaded) {
        QStringList lines;
        for (const auto& line : loaded.lines)
            lines << QStringLiteral("%1:%2 from %3 (%4)").arg(line.id).arg(line.amount).arg(line.fromAccount).arg(
                         line.fromName);
        return lines;
    }

    // Declared before the ledger, so the temporary company is constructed first and destroyed
    // last.
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
    qint64 bank = 0, rent = 0, food = 0;
};

TEST_F(TransactionEditorLoadTest, PlainRowIsTurnedToTheEditorsToAccount) {
    // 50 moves from rent to bank.
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 50});
    struct Case {
        qint64 to;
        double amount;
        qint64 from;
    };
    // The one stored movement read from three sides. Bank receives, so it sees 50 from rent; rent
    // pays, so it sees -50 from bank. With -1, no account, the row reads as it does from rent, and
    // accountToID stays -1.
    const Case cases[] = {{bank, 50, rent}, {rent, -50, bank}, {-1, -50, bank}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const Loaded loaded = TransactionEditorLoad::load(id, c.to);
        ASSERT_EQ(loaded.outcome, Loaded::Outcome::Loaded);
        // Stops the test here if there is no line, because lines[0] below would otherwise read
        // past the end.
        ASSERT_EQ(loaded.lines.size(), 1);
        EXPECT_FALSE(loaded.split);
        EXPECT_EQ(loaded.accountToID, c.to);
        EXPECT_DOUBLE_EQ(loaded.lines[0].amount, c.amount);
        EXPECT_EQ(loaded.lines[0].fromAccount, c.from);
    }
}

TEST_F(TransactionEditorLoadTest, AnyPartOpensTheWholeSplitHeadFirst) {
    const qint64 head = ledger.transaction(
        {.from = rent, .to = bank, .amount = 30, .attachedTo = LedgerBuilder::SplitHead, .memo = "head"});
    const qint64 second = ledger.transaction({.from = food, .to = bank, .amount = 20, .attachedTo = head});
    // This part runs the other way, from bank to food. Shown against the head's To account, bank,
    // it must turn into -5 from food.
    const qint64 third = ledger.transaction({.from = bank, .to = food, .amount = 5, .attachedTo = head});
    const QStringList expected{QStringLiteral("%1:30 from %2 (Rent)").arg(head).arg(rent),
                               QStringLiteral("%1:20 from %2 (Food)").arg(second).arg(food),
                               QStringLiteral("%1:-5 from %2 (Food)").arg(third).arg(food)};
    for (qint64 opened : {head, second, third}) {
        SCOPED_TRACE(opened);
        // Whatever account opened it, the split is shown against its head's To account.
        const Loaded loaded = TransactionEditorLoad::load(opened, food);
        EXPECT_EQ(loaded.shownID, head);
        EXPECT_TRUE(loaded.split);
        EXPECT_EQ(loaded.accountToID, bank);
        EXPECT_EQ(describe(loaded), expected);
    }
}

TEST_F(TransactionEditorLoadTest, HeadWithoutPartsIsOneLineForTheCallersAccount) {
    const qint64 head =
        ledger.transaction({.from = rent, .to = bank, .amount = 30, .attachedTo = LedgerBuilder::SplitHead});
    // Without parts the split rule does not apply: the caller's rent is kept instead of the head's
    // own To account, and the 30 turns into -30 from bank.
    const Loaded loaded = TransactionEditorLoad::load(head, rent);
    EXPECT_FALSE(loaded.split);
    EXPECT_EQ(loaded.accountToID, rent);
    EXPECT_EQ(describe(loaded), QStringList{QStringLiteral("%1:-30 from %2 (Bank)").arg(head).arg(bank)});
}

TEST_F(TransactionEditorLoadTest, DamagedPartChainsAreFollowedOnceOnly) {
    // A part that points at itself, and two parts that point at each other:
    // either would send a loader that follows heads without end round forever.
    const qint64 self = ledger.transaction({.from = rent, .to = bank, .amount = 1});
    // Done by an update because a row's own ID is known only after it has been inserted.
    file.db().execute(QStringLiteral("UPDATE Transactions SET TransactionAttachedTo = ? WHERE ID = ?"), {self, self});
    const qint64 a = ledger.transaction({.from = rent, .to = bank, .amount = 2});
    const qint64 b = ledger.transaction({.from = food, .to = bank, .amount = 3, .attachedTo = a});
    // The second part already points at the first; this update closes the ring.
    file.db().execute(QStringLiteral("UPDATE Transactions SET TransactionAttachedTo = ? WHERE ID = ?"), {b, a});

    const Loaded looped = TransactionEditorLoad::load(self, bank);
    EXPECT_EQ(looped.outcome, Loaded::Outcome::Loaded);
    EXPECT_EQ(looped.shownID, self);

    const Loaded pair = TransactionEditorLoad::load(a, bank);
    EXPECT_EQ(pair.outcome, Loaded::Outcome::Loaded);
    // The first row leads to the second, and the loader stops there although that row points back.
    // The second is therefore shown as the head and heads the lines.
    EXPECT_EQ(pair.shownID, b);
    EXPECT_EQ(pair.lines.first().id, b);
}

TEST_F(TransactionEditorLoadTest, MissingRowsGiveNothingAndNoMessage) {
    const qint64 orphan = ledger.transaction({.from = rent, .to = bank, .amount = 4, .attachedTo = 9999});
    // Two ways to find nothing: an ID that has no row, and an existing row whose head, 9999, has
    // none.
    for (qint64 id : {qint64(4242), orphan}) {
        SCOPED_TRACE(id);
        const Loaded loaded = TransactionEditorLoad::load(id, bank);
        EXPECT_EQ(loaded.outcome, Loaded::Outcome::Missing);
        EXPECT_TRUE(loaded.lines.isEmpty());
    }
    // A part whose head is gone leaves the editor on the missing head.
    EXPECT_EQ(TransactionEditorLoad::load(orphan, bank).shownID, 9999);
    // The outcome alone reports the missing row; telling the user is left to the caller.
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(TransactionEditorLoadTest, EmptyPictureColumnsAreNoPicture) {
    const qint64 id = ledger.transaction({.from = rent, .to = bank, .amount = 4});
    // A database null, a null string and an empty blob are different stored values, and each must
    // load as no picture.
    for (const QVariant& stored : {QVariant(), QVariant(QString()), QVariant(QByteArray(""))}) {
        file.db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID = ?"), {stored, id});
        EXPECT_TRUE(TransactionEditorLoad::load(id, bank).imageData.isEmpty());
    }
}

}  // namespace
