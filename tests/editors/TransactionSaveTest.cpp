/*
 * Runs the editor's save against a temporary company file and checks the rows written, the
 * questions asked and the effects that follow. Most tests open a window with blank or stored, add
 * or remove lines as the user would, call DoSave and read the table back. A line's State tag links
 * the window to the table: -1 before the first save, the row's ID afterwards, which is how a
 * second save knows to update. Answers for dialogs must be queued before the save, since it asks
 * while it runs. The last tests drive real key presses and clicks through to the OK button.
 */
#include "TransactionSaveFixture.h"

#include "controls/ui/LocalizedControls.h"
#include "controls/ui/moneyfield.h"
#include "editors/TransactionSave.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>


namespace {

using TransactionSaveTest = TransactionSaveFixture;

// A small solid picture that is not null, so that encoding it and reading it back gives a result
// that can be tested.
QImage smallPicture() {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 200));
    return picture;
}

// The date that blank types, 03/10/2025, in the form the DateCreated column holds it: year first,
// with a midnight time.
const QString kStoredDate = QStringLiteral("2025-03-10 00:00:00");

}  // namespace

// ---- rows written -------------------------------------------------------------------------

TEST_F(TransactionSaveTest, ANewThreeLineSplitIsAHeadWithThePictureAndPartsSharingItsValues) {
    const qint64 person = ledger.person({.first = "Ann"});
    file.db().commit();
    WinNewTransaction* w = blank(QStringLiteral("checking"));  // case is ignored
    // The three amounts exercise different spellings: grouped digits, a minus sign and a leading
    // decimal separator. They must be stored as 1200.5, -3.25 and 0.5.
    addLine(w, {.payee = "Ann", .payeeTag = person, .amount = "1,200.50", .account = "Rent", .accountTag = rent,
                .num = "12", .memo = "first"});
    addLine(w, {.amount = "-3.25", .account = "Sales", .accountTag = sales, .num = "", .memo = "second"});
    addLine(w, {.amount = ".50", .account = "Rent", .accountTag = rent});
    // The second currency set up for the tests, EU-2, which the stored rows must all carry.
    w->PopCurrency->setCurrentIndex(1);
    w->EDexchangerate->setText(QStringLiteral("1.10000000"));
    w->EDnotes->setPlainText(QStringLiteral("shared notes"));
    w->TempImage = smallPicture();

    ASSERT_TRUE(w->DoSave(false));

    ASSERT_EQ(w->ListBox1->ListCount(), 3);  // the blank line went
    // After a save the State tag holds the row's ID, so the first line's tag is the head the other
    // two must point at.
    const qint64 head = tagOf(w, 0);
    EXPECT_EQ(count(), 3);
    struct Expected {
        qint64 attached;
        double amount;
        qint64 from;
        qint64 payee;
        qint64 check;
        const char* memo;
    };
    // The head is marked by -2 in TransactionAttachedTo and the parts hold the head's ID. A payee
    // never chosen and an empty number are both stored as 0.
    const Expected expected[] = {{-2, 1200.5, rent, person, 12, "first"},
                                 {head, -3.25, sales, 0, 0, "second"},
                                 {head, 0.5, rent, 0, 0, ""}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const db::Row stored = row(tagOf(w, r));
        // Stops if the row was not found, since an empty row would make the checks below fail one
        // after another with no clear reason.
        ASSERT_FALSE(stored.names.isEmpty());
        EXPECT_EQ(stored.value("TransactionAttachedTo").toLongLong(), expected[r].attached);
        EXPECT_DOUBLE_EQ(stored.value("Amount").toDouble(), expected[r].amount);
        EXPECT_EQ(stored.value("AccountFrom").toLongLong(), expected[r].from);
        EXPECT_EQ(stored.value("Payee").toLongLong(), expected[r].payee);
        EXPECT_EQ(stored.value("CheckNumber").toLongLong(), expected[r].check);
        EXPECT_EQ(stored.value("Memo").toString(), QString::fromUtf8(expected[r].memo));
        // From here on the values belong to the whole transaction, so they must be the same on the
        // head and on both parts.
        EXPECT_EQ(stored.value("AccountTo").toLongLong(), bank);
        EXPECT_EQ(stored.value("DateCreated").toString(), kStoredDate);
        EXPECT_EQ(stored.value("FiscalYear").toLongLong(), 2025);
        EXPECT_EQ(stored.value("Currency").toString(), QStringLiteral("EU-2"));
        EXPECT_DOUBLE_EQ(stored.value("ExchangeRate").toDouble(), 1.1);
        EXPECT_EQ(stored.value("ExtraNotes").toString(), QStringLiteral("shared notes"));
        EXPECT_TRUE(stored.value("Reconciled").isNull());
        if (r == 0) {
            EXPECT_EQ(stored.value("ImageData").typeId(), QMetaType::QByteArray);  // a blob, not text
            EXPECT_FALSE(ModDataDoers::StringToImage(stored.value("ImageData").toByteArray()).isNull());
        } else {
            // Only the head carries the picture; a copy on each part would have to be kept in
            // step.
            EXPECT_TRUE(stored.value("ImageData").isNull());
        }
    }
    EXPECT_TRUE(w->DeletedTransactions.isEmpty());
}

TEST_F(TransactionSaveTest, OneLineIsAPlainRowAndNoCurrencyChosenGivesTheDefault) {
    WinNewTransaction* w = blank(QStringLiteral("Checking"));
    addLine(w, {.amount = "25.00", .account = "Rent", .accountTag = rent});
    // No currency selected and no rate typed: the row gets the default currency CU-1111 and a rate
    // of 0, not 1.
    w->PopCurrency->setCurrentIndex(-1);
    w->EDexchangerate->setText(QString());
    ASSERT_TRUE(w->DoSave(false));
    const db::Row stored = row(tagOf(w, 0));
    // A single line is no split, so it is stored with 0 and not with the head's mark -2.
    EXPECT_EQ(stored.value("TransactionAttachedTo").toLongLong(), 0);
    EXPECT_EQ(stored.value("Currency").toString(), QStringLiteral("CU-1111"));
    EXPECT_DOUBLE_EQ(stored.value("ExchangeRate").toDouble(), 0);
    EXPECT_EQ(stored.value("ImageData").toByteArray(), QByteArray());
    // Saving again updates the same row.
    ASSERT_TRUE(w->DoSave(false));
    // The first save left the row's ID in the line's State tag, so the second one updates that row
    // and the count stays at 1.
    EXPECT_EQ(count(), 1);
}

// A stored split of three rows to Checking: the head (with a picture) and
// two parts, one reconciled and marked by the companion.
class StoredSplitSaveTest : public TransactionSaveFixture {
protected:
    void SetUp() override {
        // The base class must run first: it creates the accounts used below and installs the save
        // under test.
        TransactionSaveFixture::SetUp();
        // The head is written before its parts because they store its ID.
        head = ledger.transaction({.from = rent, .to = bank, .amount = 10, .attachedTo = LedgerBuilder::SplitHead,
                                   .memo = "head"});
        part1 = ledger.transaction({.from = sales, .to = bank, .amount = 5, .attachedTo = head, .memo = "one",
                                    .reconciled = true});
        part2 = ledger.transaction({.from = rent, .to = bank, .amount = 7, .attachedTo = head, .memo = "two"});
        // Kept in its encoded form, so that tests can compare the stored bytes exactly and notice
        // a picture that was encoded again.
        picture = ModDataDoers::ImageToString(smallPicture());
        file.db().execute(QStringLiteral("UPDATE Transactions SET ImageData = ? WHERE ID = ?"), {picture, head});
        // The picture and the companion's mark are put in by direct updates before the window
        // loads the split.
        file.db().execute(QStringLiteral("UPDATE Transactions SET BrannoscopeID = 'B-7' WHERE ID = ?"), {part1});
        ASSERT_TRUE(file.db().commit());
        w = stored(head, static_cast<int>(bank));
        // A stored split loads as exactly its three rows, without an added blank line. The row
        // numbers in the tests below rely on that: 0 is the head, 1 and 2 the parts.
        ASSERT_EQ(w->ListBox1->ListCount(), 3);
    }
    QByteArray picture;
    qint64 head = 0, part1 = 0, part2 = 0;
    WinNewTransaction* w = nullptr;
};

TEST_F(StoredSplitSaveTest, ALineAddedJoinsTheHeadAndTheOthersAreUpdatedInPlace) {
    // Appended as row 3, after the three loaded lines, and not yet stored, so it is the one row
    // this save inserts.
    addLine(w, {.amount = "2.00", .account = "Sales", .accountTag = sales, .memo = "three"});
    w->EDnotes->setPlainText(QStringLiteral("later"));
    ASSERT_TRUE(w->DoSave(false));
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(tagOf(w, 0), head);
    EXPECT_EQ(row(tagOf(w, 3)).value("TransactionAttachedTo").toLongLong(), head);
    // Notes are shared by the whole split: the new text must reach the three old rows as well as
    // the added one.
    EXPECT_EQ(count(QStringLiteral("ExtraNotes = 'later'")), 4);
    // What the editor never writes survives; the kept picture keeps its bytes.
    EXPECT_EQ(row(part1).value("Reconciled").toLongLong(), 1);
    EXPECT_EQ(row(part1).value("BrannoscopeID").toString(), QStringLiteral("B-7"));
    EXPECT_EQ(row(head).value("ImageData").toByteArray(), picture);
}

TEST_F(StoredSplitSaveTest, EveryLineRemovedDeletesTheWholeSplit) {
    // Counts down because removing a line moves the later ones up; counting upward would skip
    // lines.
    for (int r = 2; r >= 0; --r)
        removeLine(w, r);
    ASSERT_TRUE(w->DoSave(false));
    // With no line left, the save still has work to do: it deletes the three stored rows and then
    // empties its list of removed ones.
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w->DeletedTransactions.isEmpty());
}

TEST_F(StoredSplitSaveTest, TheFirstLineRemovedMakesTheNextTheHeadWithThePicture) {
    removeLine(w, 0);
    ASSERT_TRUE(w->DoSave(false));
    EXPECT_TRUE(row(head).names.isEmpty());  // deleted after the others were re-attached
    // The first part takes over as head: it gets the mark -2 and the picture, and it keeps its own
    // reconciled flag. The other part must now point at it, since its old head no longer exists.
    const db::Row newHead = row(part1);
    EXPECT_EQ(newHead.value("TransactionAttachedTo").toLongLong(), -2);
    EXPECT_EQ(newHead.value("ImageData").toByteArray(), picture);
    EXPECT_EQ(newHead.value("Reconciled").toLongLong(), 1);
    EXPECT_EQ(row(part2).value("TransactionAttachedTo").toLongLong(), part1);
    EXPECT_EQ(row(part2).value("DateCreated").toString(), newHead.value("DateCreated").toString());
}

TEST_F(StoredSplitSaveTest, ASplitCutToOneLineIsWrittenAsAPlainRow) {
    // The last line goes first, so that the other part is still row 1 when its turn comes.
    removeLine(w, 2);
    removeLine(w, 1);
    ASSERT_TRUE(w->DoSave(false));
    EXPECT_EQ(count(), 1);
    // The surviving row was a head, stored with -2. As the only line it must go back to 0, yet
    // keep its picture.
    EXPECT_EQ(row(head).value("TransactionAttachedTo").toLongLong(), 0);
    EXPECT_EQ(row(head).value("ImageData").toByteArray(), picture);
}

TEST_F(TransactionSaveTest, ARowLoadedFromItsFromSideIsSavedBackAsTheSameMovement) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 50, .reconciled = true});
    file.db().commit();
    // Opened from the paying side, so the editor shows -50 from Rent instead of 50 to Rent.
    WinNewTransaction* w = stored(id, static_cast<int>(bank));
    ASSERT_EQ(w->ListBox1->Cell(0, LBSplitEditor::FromAccount), QStringLiteral("Rent"));
    ASSERT_TRUE(w->DoSave(false));
    const db::Row saved = row(id);
    // The accounts have changed places and the sign has turned with them. Minus 50 from Rent to
    // Checking is the same movement as 50 from Checking to Rent, so no balance changes.
    EXPECT_EQ(saved.value("AccountFrom").toLongLong(), rent);
    EXPECT_EQ(saved.value("AccountTo").toLongLong(), bank);
    EXPECT_DOUBLE_EQ(saved.value("Amount").toDouble(), -50);
    EXPECT_EQ(saved.value("Reconciled").toLongLong(), 1);
}

// ---- refusals -------------------------------------------------------------------------------

TEST_F(TransactionSaveTest, EveryRefusalComesBeforeAnyWrite) {
    const qint64 equity = ledger.account({.type = AccountType::Equity, .name = "Owner"});
    // The one row on file during all the cases. It gives the check number case its clash, since
    // Checking has already paid with number 101, and it makes the expected count 1 after each
    // refusal.
    const qint64 used = ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = 101});
    file.db().commit();
    const QString noAccount = QStringLiteral(
        "You must select an account for this transaction.\r\rA transaction must move money from from one account "
        "to another. Please select an account for this transaction.");
    struct Case {
        const char* name;
        const char* to;
        LineText line;
        QList<ScriptedUi::Answer> answers;
        QString shown;     // the last message or question
        bool dateUnreadable = false;
    };
    // An account tag of -1 stands for a typed name that matched no account. Where a case answers
    // Yes or Quick Add, no result is queued for the editor that opens, so it returns -1 like a
    // window closed without saving.
    const Case cases[] = {
        {"empty To account", "", {.account = "Rent", .accountTag = rent}, {}, noAccount},
        {"No to a new To account", "Savings", {.account = "Rent", .accountTag = rent}, {"No"},
         "The Account named \"Savings\" does not exist?"},
        {"To account editor cancelled", "Savings", {.account = "Rent", .accountTag = rent}, {"Yes"},
         "The Account named \"Savings\" does not exist?"},
        {"Quick Add refused", "Checking", {.payee = "Bob", .account = "Rent", .accountTag = rent}, {"Cancel"},
         "The Payee named \"Bob\" does not exist?"},
        {"Quick Add closed without adding", "Checking", {.payee = "Bob", .account = "Rent", .accountTag = rent},
         {"Quick Add"}, "The Payee named \"Bob\" does not exist?"},
        // A name that matched no account and was then cleared.
        {"line without an account", "Checking", {.account = "", .accountTag = -1}, {}, noAccount},
        {"No to a new line account", "Checking", {.account = "Fuel", .accountTag = -1}, {"No"},
         "The Account named \"Fuel\" does not exist?"},
        {"line account editor cancelled", "Checking", {.account = "Fuel", .accountTag = -1}, {"Yes"},
         "The Account named \"Fuel\" does not exist?"},
        {"pairing", "Sales", {.account = "Owner", .accountTag = equity}, {},
         "This transaction cannot be saved!\r\rYou must select Dorivori for all parts of this transaction that "
         "are compatible with \"Sales.\""},
        {"check number in use, cancelled", "Rent", {.amount = "5.00", .account = "Checking", .accountTag = bank,
                                                     .num = "101"},
         {"Cancel"}, "The check number \"101\" has already been used for this Account."},
        {"unreadable date", "Checking", {.account = "Rent", .accountTag = rent}, {},
         QString::fromUtf8(ModDataDoers::UnreadableDateMessage), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and effects are cleared for each case, so that the checks below see only what
        // this save caused.
        ui.shown.clear();
        effects.log.clear();
        WinNewTransaction* w = blank(QString::fromUtf8(c.to));
        addLine(w, c.line);
        if (c.dateUnreadable)
            w->DateField->setText(QStringLiteral("soon"));
        for (const auto& a : c.answers)
            ui.answers << a;
        EXPECT_FALSE(w->DoSave(false));
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(row(used).value("Amount").toDouble(), 5);
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_EQ(ui.shown.last().text, c.shown);
        // An answer left over would mean that the save stopped before it asked the expected
        // question.
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_TRUE(effects.log.isEmpty());
        // The line must still count as unsaved, or a later save would try to update a row that was
        // never written.
        EXPECT_EQ(tagOf(w, 0), -1);
        // The pairing rule also marks the offending line in the list, so the user can find it
        // among several.
        if (QString::fromUtf8(c.name) == QLatin1String("pairing")) {
            EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::State), QStringLiteral("error"));
        }
        // An unreadable date puts the cursor where it has to be corrected.
        if (c.dateUnreadable) {
            EXPECT_EQ(w->focusWidget(), w->DateField);
        }
        w->close();
    }
}

TEST_F(TransactionSaveTest, APersonAndAccountMadeBeforeARefusalAreNotAskedForAgain) {
    // Quick Add makes Eve; until then she is not on file.
    qint64 eve = 0;
    WinNewTransaction* w = blank(QStringLiteral("Checking"));
    addLine(w, {.payee = "Eve", .account = "Fuel", .accountTag = -1});
    // This line has no account and makes the save refuse after the first line's person and account
    // have already been created.
    addLine(w, {.account = "Account...", .accountTag = -1});
    // Captured by reference because the person gets an ID only when Quick Add runs, in the middle
    // of the save.
    newPeople << [&] { return eve = ledger.person({.first = "Eve"}); };
    // The account comes back under another name than the one typed, to show that the line takes
    // the created account's name and does not keep "Fuel".
    newAccounts << [this] { return ledger.account({.type = AccountType::Expense, .name = "Fuel costs"}); };
    // Taken in this order: a line's payee is settled before its account.
    ui.answers << "Quick Add" << "Yes";
    EXPECT_FALSE(w->DoSave(false));  // stops on the second line
    EXPECT_EQ(typedPeople, QStringList{"Eve"});
    EXPECT_EQ(typedAccounts, QStringList{"Fuel"});
    // The blank line was dropped even though the save was refused, so the line for Eve is row 0
    // here and the bad line is row 1 below.
    EXPECT_EQ(w->ListBox1->CellTag(0, LBSplitEditor::Payee).toLongLong(), eve);
    EXPECT_EQ(w->ListBox1->Cell(0, LBSplitEditor::FromAccount), QStringLiteral("Fuel costs"));

    removeLine(w, 1);
    ui.shown.clear();
    ASSERT_TRUE(w->DoSave(false));
    // No answers are queued for this save and none are needed, because the first line now holds
    // the person and the account made earlier.
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(row(tagOf(w, 0)).value("Payee").toLongLong(), eve);
}

// Two lines of one save that name the same new payee: the first asks and
// Quick Add makes the person; the second takes that person without a second
// question or a twin.
TEST_F(TransactionSaveTest, LinesNamingOneNewPayeeMakeOnePerson) {
    WinNewTransaction* w = blank(QStringLiteral("Checking"));
    addLine(w, {.payee = "Dana Fox", .account = "Rent", .accountTag = rent});
    addLine(w, {.payee = "dana fox", .amount = "5.00", .account = "Rent", .accountTag = rent});
    // Two people and two answers are queued although one of each should be used. A second question
    // would then really create a twin, which the checks on people and payees would catch.
    for (int i = 0; i < 2; ++i)
        newPeople << [this] {
            const qint64 id = ledger.person({.first = "Dana", .last = "Fox"});
            file.db().commit();
            return id;
        };
    ui.answers << "Quick Add" << "Quick Add";
    // Goes through the OK button rather than calling DoSave, so the whole path of a user's save is
    // covered.
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_EQ(typedPeople, QStringList{"Dana Fox"});
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE FirstName = 'Dana'")).toLongLong(), 1);
    // One distinct payee above 0 over two rows shows that the second line, typed in lower case,
    // got the same person and was not left without one.
    const auto payees = file.db().query(QStringLiteral("SELECT DISTINCT Payee FROM Transactions"));
    ASSERT_EQ(payees.size(), 1u);
    EXPECT_GT(payees.front().values[0].toLongLong(), 0);
    EXPECT_EQ(count(), 2);
}

// ---- the To account ------------------------------------------------------------------------

TEST_F(TransactionSaveTest, TheToAccountIsTheRowEqualToTheText) {
    ledger.account({.type = AccountType::Bank, .name = "CHECKING"});  // later, differs only in case
    file.db().commit();
    struct Case {
        const char* typed;
        bool asks;
    };
    // Case is ignored but nothing else is: the start of a name or a trailing space is not the
    // account, so the user is asked.
    const Case cases[] = {{"checking", false}, {"Check", true}, {"Checking ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.shown.clear();
        WinNewTransaction* w = blank(QString::fromUtf8(c.typed));
        // Queued for each case and cleared again when no question came, so that it cannot answer
        // the next one.
        ui.answers << "No";
        EXPECT_EQ(w->checkaccountforto(), !c.asks);
        EXPECT_EQ(!ui.shown.isEmpty(), c.asks);
        if (!c.asks) {
            int first = 0;
            // Finds the first item equal to the name without regard to case. The loop has no other
            // end, so it relies on the Checking account made in SetUp.
            while (w->CombAccountTo->itemText(first).compare(QStringLiteral("checking"), Qt::CaseInsensitive) != 0)
                ++first;
            EXPECT_EQ(w->CombAccountTo->currentIndex(), first);  // the first of the two
            EXPECT_EQ(w->chosenAccountTo(), w->CombAccountTo->itemData(first).toLongLong());
            ui.answers.clear();
        } else {
            // After No nothing is selected, and the typed text stays as it was for the user to
            // correct.
            EXPECT_EQ(w->CombAccountTo->currentIndex(), -1);
            EXPECT_EQ(w->CombAccountTo->currentText(), QString::fromUtf8(c.typed));
        }
        w->close();
    }
}

TEST_F(TransactionSaveTest, ANewBankBesideBankFeesIsTheOneBookedTo) {
    // A longer name that begins with the typed one. A match by prefix would book to it without
    // asking.
    ledger.account({.type = AccountType::Bank, .name = "Bank Fees"});
    file.db().commit();
    WinNewTransaction* w = blank(QStringLiteral("Bank"));
    addLine(w, {.account = "Rent", .accountTag = rent});
    qint64 created = 0;
    newAccounts << [&] { return created = ledger.account({.type = AccountType::Bank, .name = "Bank"}); };
    ui.answers << "Yes";
    ASSERT_TRUE(w->DoSave(false));
    EXPECT_EQ(row(tagOf(w, 0)).value("AccountTo").toLongLong(), created);
    // The new account is added at the end of the box and selected there, so the save uses the
    // created row and not the similar name.
    EXPECT_EQ(w->CombAccountTo->itemText(w->CombAccountTo->count() - 1), QStringLiteral("Bank"));
    EXPECT_EQ(w->CombAccountTo->currentIndex(), w->CombAccountTo->count() - 1);
}

// ---- failures while writing ---------------------------------------------------------------

TEST_F(TransactionSaveTest, AFailedWriteKeepsNothingAndTheRetryWritesOnce) {
    struct Case {
        const char* name;
        const char* trigger;
    };
    // The first trigger fails while the lines are inserted, with line one already written. The
    // second lets inserts through and fails on the delete of the removed row. Both must undo the
    // whole save.
    const Case cases[] = {
        {"second line", "CREATE TRIGGER fail BEFORE INSERT ON Transactions WHEN NEW.Memo = 'two' "
                        "BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"removed part", "CREATE TRIGGER fail BEFORE DELETE ON Transactions BEGIN SELECT RAISE(ABORT, 'injected'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = count();
        const qint64 gone = ledger.transaction({.from = rent, .to = bank, .amount = 1, .memo = "gone"});
        // Committed so that the rollback of the failed save cannot take this row away too.
        file.db().commit();
        WinNewTransaction* w = blank(QStringLiteral("Checking"));
        addLine(w, {.account = "Rent", .accountTag = rent, .memo = "one"});
        addLine(w, {.account = "Sales", .accountTag = sales, .memo = "two"});
        addLine(w, {.account = "Rent", .accountTag = rent, .memo = "three"});
        // Put in the list directly: the row belongs to no line of this window, yet the save has to
        // delete it.
        w->DeletedTransactions << gone;
        // The trigger is committed as well; left pending, it would be undone together with the
        // first failed save.
        inject(QString::fromUtf8(c.trigger));
        effects.log.clear();
        ui.shown.clear();

        EXPECT_FALSE(w->DoSave(false));
        // The one extra row is the row that was to be deleted; none of the three lines remain.
        EXPECT_EQ(count(), before + 1);
        EXPECT_FALSE(file.db().inTransaction());
        // IDs given during the failed attempt must not stay on the lines, or the retry would
        // update rows that the rollback removed.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(tagOf(w, r), -1);
        // The removed row must still be listed after the failure, so that the retry deletes it.
        EXPECT_EQ(w->DeletedTransactions, QList<qint64>{gone});
        EXPECT_TRUE(effects.log.isEmpty());
        EXPECT_EQ(ui.messages().size(), 1);  // the database error, once

        file.db().execute(QStringLiteral("DROP TRIGGER fail"));
        ASSERT_TRUE(file.db().commit());
        ASSERT_TRUE(w->DoSave(false));
        // From before + 1, three lines are inserted and one row is deleted, which gives before +
        // 3.
        EXPECT_EQ(count(), before + 3);
        EXPECT_TRUE(row(gone).names.isEmpty());
        w->close();
        // Leaves an empty table for the next case, which takes its own count at the start.
        file.db().execute(QStringLiteral("DELETE FROM Transactions"));
        ASSERT_TRUE(file.db().commit());
    }
}

TEST_F(StoredSplitSaveTest, UpdatingARowDeletedElsewhereWritesNothing) {
    // Removes a row behind the window's back; the window still holds its ID and will try to update
    // it.
    file.db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID = ?"), {part2});
    ASSERT_TRUE(file.db().commit());
    addLine(w, {.account = "Rent", .accountTag = rent, .memo = "new"});
    w->EDnotes->setPlainText(QStringLiteral("changed"));
    EXPECT_FALSE(w->DoSave(false));
    // Only the head and the first part remain: the new line was not kept either. An update that
    // finds no row fails the whole save, including changes that could have been written.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(QStringLiteral("ExtraNotes = 'changed'")), 0);
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(effects.log.isEmpty());
}

// ---- after the commit ---------------------------------------------------------------------

TEST_F(StoredSplitSaveTest, BalanceRequestsThenBroadcastsFollowTheCommit) {
    // The date moved into the next fiscal year: every year is recalculated,
    // each account once, as the action owes them.
    w->DateField->setText(DateHelper::shortDateText(QDate(2026, 2, 1)));
    // The removed part was booked from Rent, but so is the head, so Rent appears once in the list
    // below.
    removeLine(w, 2);
    ASSERT_TRUE(w->DoSave(false));
    // A year of -2 asks for all years. The requests come first, then the refresh, then one
    // broadcast for each remaining row, with none for the removed part. The log would also show
    // "uncommitted" if a request arrived while writes were still pending.
    const QStringList expected{QStringLiteral("recalc %1/-2").arg(bank), QStringLiteral("recalc %1/-2").arg(rent),
                               QStringLiteral("recalc %1/-2").arg(sales), QStringLiteral("refresh"),
                               QStringLiteral("broadcast %1").arg(head), QStringLiteral("broadcast %1").arg(part1)};
    EXPECT_EQ(effects.log, expected);
}

TEST_F(TransactionSaveTest, EarlierSavesStayInTheRecalculationAndTheYearIsTheDatesOwn) {
    WinNewTransaction* w = blank(QStringLiteral("Checking"));
    addLine(w, {.account = "Rent", .accountTag = rent});
    ASSERT_TRUE(w->DoSave(false));
    w->loadblanktransaction(true);  // Save and Create Another
    addLine(w, {.account = "Sales", .accountTag = sales});
    // The To text is entered again for the second transaction, because the save looks up the
    // account from what the box shows.
    typeTo(w, QStringLiteral("Checking"));
    effects.log.clear();
    ASSERT_TRUE(w->DoSave(false));
    // Rent belongs only to the first save, yet it is requested again: accounts gather over the
    // window's life. The broadcast names just the row written now, and the year is 2025 because
    // both dates lie in it.
    const QStringList expected{QStringLiteral("recalc %1/2025").arg(bank), QStringLiteral("recalc %1/2025").arg(rent),
                               QStringLiteral("recalc %1/2025").arg(sales), QStringLiteral("refresh"),
                               QStringLiteral("broadcast %1").arg(tagOf(w, 0))};
    EXPECT_EQ(effects.log, expected);
}

TEST_F(TransactionSaveTest, OnlyTheUntouchedBlankLineWritesNothingButRecalculatesTheToAccount) {
    WinNewTransaction* w = blank(QStringLiteral("Checking"));
    // Saving nothing counts as success, so the window can close as after any other save.
    ASSERT_TRUE(w->DoSave(false));
    EXPECT_EQ(w->ListBox1->ListCount(), 0);
    EXPECT_EQ(count(), 0);
    // No broadcast, as no row was written, but the To account's balance is still requested.
    EXPECT_EQ(effects.log, (QStringList{QStringLiteral("recalc %1/2025").arg(bank), QStringLiteral("refresh")}));
}

// ---- the rules -------------------------------------------------------------------------------

TEST_F(TransactionSaveTest, PairingFollowsThePartnerListsAndRefusesTagsZeroAndTheToAccount) {
    QList<qint64> ids;
    // One account for each type, so that an index into the list is also the type's number in the
    // matrix.
    for (int type = 0; type < 10; ++type)
        ids << ledger.account(static_cast<AccountType>(type));
    file.db().commit();
    // Rows are the To account's type, columns the line's; '1' pairs.
    const char* matrix[10] = {"1111100111", "1111100111", "1111100111", "1110011110", "1110011110",
                              "0001100110", "0001100110", "1111111001", "1111111001", "1110000110"};
    // A 1 in the matrix is not enough on the diagonal: there both sides are the same account, and
    // an account never pairs with itself.
    for (int to = 0; to < 10; ++to) {
        for (int line = 0; line < 10; ++line)
            EXPECT_EQ(TransactionSave::linePairs(ids[line], ids[to]), matrix[to][line] == '1' && line != to)
                << to << " " << line;
        // Tag 0 means that no account was set, and it is refused whatever the To account is.
        EXPECT_FALSE(TransactionSave::linePairs(0, ids[to])) << to;
        // A name of no account reads as a Bank.
        EXPECT_EQ(TransactionSave::linePairs(-1, ids[to]), matrix[to][0] == '1') << to;
    }
    const qint64 secondBank = ledger.account(AccountType::Bank);
    // Two different Banks do pair. The refusal of a Bank with itself above therefore comes from
    // the account being the same, not from its type.
    EXPECT_TRUE(TransactionSave::linePairs(secondBank, ids[0]));
}

TEST(TransactionSaveRules, CheckNumbersAreTestedOnThePayingAccount) {
    PinnedLocale locale{"en_US"};
    struct Case {
        double amount;
        qint64 tested;
    };
    // Account 7 is the line's From account and 9 the To account. A positive amount is paid by 7, a
    // negative one by 9, and with 0 nobody pays, so the answer 0 means that no account is tested.
    for (const Case c : {Case{25, 7}, Case{-25, 9}, Case{0, 0}})
        EXPECT_EQ(TransactionSave::checkNumberAccount(c.amount, 7, 9), c.tested) << c.amount;
    // The first argument is the year before the change, 0 for a new transaction. If both years
    // agree, that year is enough; if 2024 becomes 2025, both are affected and -2 asks for all
    // years.
    EXPECT_EQ(TransactionSave::recalculationYear(0, 2025), 2025);
    EXPECT_EQ(TransactionSave::recalculationYear(2025, 2025), 2025);
    EXPECT_EQ(TransactionSave::recalculationYear(2024, 2025), -2);
    // The arguments are the number of lines, the line's index and the head's ID. One line gives 0,
    // the first of three gives -2, and a later line gives the head, here 41.
    EXPECT_EQ(TransactionSave::attachedTo(1, 0, -1), 0);
    EXPECT_EQ(TransactionSave::attachedTo(3, 0, -1), -2);
    EXPECT_EQ(TransactionSave::attachedTo(3, 2, 41), 41);
}

TEST_F(TransactionSaveTest, ACheckNumberIsTestedOnTheAccountThatPays) {
    const qint64 paid = ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = 12});  // from Checking
    file.db().commit();
    struct Case {
        const char* to;
        const char* account;
        const char* amount;
        const char* num;
        bool asks;
    };
    // The account that pays depends on the amount's sign as well as on the side it stands on, so
    // the same number 12 clashes in the first two cases only.
    const Case cases[] = {
        {"Rent", "Checking", "5.00", "12", true},      // Checking pays
        {"Checking", "Rent", "-5.00", "12", true},     // Checking, the To account, pays
        {"Checking", "Rent", "5.00", "12", false},     // Checking receives
        {"Rent", "Checking", "-5.00", "12", false},    // Rent pays, an Expense account
        {"Rent", "Checking", ".00", "12", false},      // nothing paid
        {"Rent", "Checking", "5.00", "0", false},      // no check number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.to, c.account, c.num).toStdString());
        ui.shown.clear();
        WinNewTransaction* w = blank(QString::fromUtf8(c.to));
        const QString account = QString::fromUtf8(c.account);
        addLine(w, {.amount = QString::fromUtf8(c.amount), .account = account,
                    .accountTag = account == QLatin1String("Rent") ? rent : bank, .num = QString::fromUtf8(c.num)});
        // A question answered with Cancel makes the save fail, so DoSave returns false in exactly
        // the cases that ask. An unused answer is dropped afterwards.
        ui.answers << "Cancel";
        EXPECT_EQ(w->DoSave(false), !c.asks);
        EXPECT_EQ(ui.shown.size(), c.asks ? 1 : 0);
        ui.answers.clear();
        w->close();
        // Keeps only the original check. Rows saved by one case also carry number 12 and could
        // clash with the next.
        file.db().execute(QStringLiteral("DELETE FROM Transactions WHERE ID <> ?"), {paid});
        ASSERT_TRUE(file.db().commit());
    }
}

TEST_F(TransactionSaveTest, ACheckNumberTooLargeForItsColumnIsRefusedNotStoredAs0) {
    // Tried with Checking paying and then with Rent paying, because the size limit must hold
    // whichever account the number is tested on.
    for (const bool paying : {true, false}) {
        SCOPED_TRACE(paying);
        ui.shown.clear();
        WinNewTransaction* w = blank(QStringLiteral("Rent"));
        addLine(w, {.amount = paying ? "5.00" : "-5.00", .account = "Checking", .accountTag = bank,
                    .num = "123456789012345678901234567890"});
        const qint64 before = file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong();
        EXPECT_FALSE(w->DoSave(false));
        ASSERT_EQ(ui.messages().size(), 1);
        // The limit is 2 to the power 53 less 1, the end of the range in which a double holds each
        // whole number exactly.
        EXPECT_EQ(ui.messages().first(), QStringLiteral("The number 123456789012345678901234567890 is too large. A "
                                                        "number here can be at most 9,007,199,254,740,991."));
        EXPECT_EQ(file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(), before);
        w->close();
    }
}

TEST_F(TransactionSaveTest, ALineSavedAgainWithItsOwnCheckNumberIsNoClash) {
    WinNewTransaction* w = blank(QStringLiteral("Rent"));
    addLine(w, {.amount = "5.00", .account = "Checking", .accountTag = bank, .num = "300"});
    ASSERT_TRUE(w->DoSave(false));
    ui.shown.clear();
    // The stored 300 now belongs to this very line. The search for used numbers has to leave out
    // the row being saved, or each second save would ask.
    ASSERT_TRUE(w->DoSave(false));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// ---- through the keyboard ----------------------------------------------------------------------

TEST_F(TransactionSaveTest, ASplitTypedByKeyboardIsStoredWhenOKIsPressed) {
    // A guarded pointer, because OK closes the window and the deferred deletes sent below may
    // destroy it; it then reads as null.
    QPointer<WinNewTransaction> w = blank(QStringLiteral("Checking"));
    // Key presses depend on focus, which a window gets only while it is the active one.
    QApplication::setActiveWindow(w);
    LBSplitEditor* list = w->ListBox1;
    // Types one line starting in its payee cell. One combo box serves the payee and account cells
    // and one text field the amount, number and memo, so the widget changes as Tab moves on. The
    // last Tab leaves the editor on the column after the memo.
    auto typeLine = [&](const char* amount, const char* account, const char* memo) {
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);  // past the payee
        w->SPLTEXT->selectAll();
        QTest::keyClicks(w->SPLTEXT, QString::fromUtf8(amount));
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
        QTest::keyClicks(w->SPLCOMB, QString::fromUtf8(account));
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);  // no number
        QTest::keyClicks(w->SPLTEXT, QString::fromUtf8(memo));
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
    };
    // Row 0 is the blank line of a new transaction, which becomes the first typed line.
    list->EditSpot(0, LBSplitEditor::Payee, false);
    typeLine("30", "Rent", "first");
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);  // the end of the last line adds one
    // The Tab before only added the line; this one opens its payee cell, where typing the second
    // line has to begin.
    QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    typeLine("-4", "Sales", "second");
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(w.isNull() || !w->isVisible());
    // Sorted by ID because the head is inserted first and so has the lower one.
    const auto rows = file.db().query(
        QStringLiteral("SELECT TransactionAttachedTo, Amount, AccountFrom, Memo FROM Transactions ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value("TransactionAttachedTo").toLongLong(), -2);
    EXPECT_DOUBLE_EQ(rows[0].value("Amount").toDouble(), 30);
    EXPECT_EQ(rows[0].value("AccountFrom").toLongLong(), rent);
    EXPECT_EQ(rows[0].value("Memo").toString(), QStringLiteral("first"));
    EXPECT_GT(rows[1].value("TransactionAttachedTo").toLongLong(), 0);
    EXPECT_DOUBLE_EQ(rows[1].value("Amount").toDouble(), -4);
    EXPECT_EQ(rows[1].value("AccountFrom").toLongLong(), sales);
}

// A stored bill of 220.00 EUR at 1.25 between accounts kept in dollars,
// opened in the editor: its payee, memo, date, number or a line's account
// changed with the keys and OK leave it a euro bill at its own rate and
// amount; a cell's text left by Tab or Shift+Tab reaches no other cell.
TEST_F(TransactionSaveTest, AChangeBesideTheAccountsKeepsAForeignRowsCurrencyRateAndAmount) {
    // Lets a transaction keep its own rate; the rest of the test depends on this setting.
    ModCurrency::setuseindividualexchangerates(true);
    const qint64 payable = ledger.account({.type = AccountType::DorivoriPayable, .name = "Payable"});
    const qint64 ann = ledger.person({.first = "Ann", .last = "Lee"});
    const qint64 bo = ledger.person({.first = "Bo", .last = "Reed"});
    struct Case {
        const char* name;
        int column;       // the line's cell typed over; -1 for the date field
        QString typed;
        Qt::Key leave;    // the key that leaves the cell
        QString storedColumn;
        QString stored;
    };
    // Each case types over one cell and leaves it with Tab or Shift+Tab. The payee and the account
    // are typed as names but stored as IDs, and the date is stored year first.
    const Case cases[] = {
        {"payee", LBSplitEditor::Payee, "Bo Reed", Qt::Key_Tab, "Payee", QString::number(bo)},
        {"memo", LBSplitEditor::Memo, "new note", Qt::Key_Tab, "Memo", "new note"},
        {"number", LBSplitEditor::Num, "77", Qt::Key_Backtab, "CheckNumber", "77"},
        {"date", -1, "3/12/2025", Qt::Key_Tab, "DateCreated", "2025-03-12 00:00:00"},
        {"account, Shift+Tab", LBSplitEditor::FromAccount, "sales", Qt::Key_Backtab, "AccountFrom",
         QString::number(sales)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.db().execute(QStringLiteral("DELETE FROM Transactions"));
        // Amount 220, currency EU-2 and rate 1.25 differ from the dollar defaults of the accounts,
        // so a value filled in again from an account would show.
        const qint64 id = ledger.transaction({.from = rent, .to = payable, .amount = 220, .date = kStoredDate,
                                              .payee = ann, .memo = "note", .currency = "EU-2", .rate = 1.25});
        file.db().commit();
        QPointer<WinNewTransaction> w = stored(id, static_cast<int>(payable));
        QApplication::setActiveWindow(w);
        LBSplitEditor* list = w->ListBox1;
        ASSERT_EQ(list->Cell(0, LBSplitEditor::Amount), QStringLiteral("220.00"));
        QWidget* editor = w->DateField;
        if (c.column >= 0) {
            // A real click in the middle of the cell opens its editor, and the widget that then
            // has focus receives the keys.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->rows().index(0, c.column)).center());
            ASSERT_EQ(list->CurrentEditColumn, c.column);
            editor = QApplication::focusWidget();
        }
        // Selects the old text so that typing replaces it. A combo box keeps its text in an inner
        // line edit, so it needs a branch of its own.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->lineEdit()->selectAll();
        else if (auto* field = qobject_cast<QLineEdit*>(editor))
            field->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, c.leave);
        // Tab from the payee and Shift+Tab from the account both land in the amount cell. Text
        // carried over from the cell just left would overwrite 220.00 here.
        EXPECT_EQ(list->Cell(0, LBSplitEditor::Amount), QStringLiteral("220.00"));
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(w.isNull() || !w->isVisible());
        const db::Row saved = row(id);
        EXPECT_EQ(saved.value(c.storedColumn).toString(), c.stored);
        // The four values that must not change are joined into one text, such as "220 EU-2 1.25 5"
        // for account 5, so a failure shows them together.
        EXPECT_EQ(QStringList({saved.value("Amount").toString(), saved.value("Currency").toString(),
                               saved.value("ExchangeRate").toString(), saved.value("AccountTo").toString()})
                      .join(' ')
                      .toStdString(),
                  QStringLiteral("220 EU-2 1.25 %1").arg(payable).toStdString());
        if (w)
            w->close();
    }

    // Its To account changed for another kept in dollars, as the payable
    // is: a euro bill at its own rate still, the Cur pop-up saying so
    // before the save, as a register gives it for the same change.
    file.db().execute(QStringLiteral("DELETE FROM Transactions"));
    const qint64 id = ledger.transaction({.from = rent, .to = payable, .amount = 220, .date = kStoredDate,
                                          .currency = "EU-2", .rate = 1.25});
    file.db().commit();
    QPointer<WinNewTransaction> w = stored(id, static_cast<int>(payable));
    QApplication::setActiveWindow(w);
    // Types the account's name over the old one and leaves with Tab, since the window reacts to
    // the new account when the box is left.
    const auto chooseTo = [&](const QString& name) {
        w->CombAccountTo->setFocus(Qt::MouseFocusReason);
        w->CombAccountTo->lineEdit()->selectAll();
        QTest::keyClicks(w->CombAccountTo, name);
        QTest::keyClick(w->CombAccountTo, Qt::Key_Tab);
    };
    const auto savedAs = [&](qint64 row) {
        // The parameter hides the method of the same name, so the call needs this.
        const db::Row saved = this->row(row);
        return QStringList({saved.value("Amount").toString(), saved.value("Currency").toString(),
                            saved.value("ExchangeRate").toString(), saved.value("AccountTo").toString()})
            .join(' ')
            .toStdString();
    };
    chooseTo(QStringLiteral("Checking"));
    // Looked at before OK, so that the window itself is shown to keep the euro currency and rate,
    // not only the saved row.
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("EU-2"));
    EXPECT_EQ(w->EDexchangerate->text(), QStringLiteral("1.25"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(savedAs(id), QStringLiteral("220 EU-2 1.25 %1").arg(bank).toStdString());
    if (w)
        w->close();

    // A euro row between a euro bank and Rent, its To account moved to one
    // kept in dollars: no account is kept in euros any more, so it shows
    // dollars; chosen back, it is a euro row at its own rate again.
    const qint64 euroBank = ledger.account({.type = AccountType::Bank, .name = "Euro Bank", .currency = "EU-2"});
    const qint64 euroRow = ledger.transaction({.from = rent, .to = euroBank, .amount = 220, .date = kStoredDate,
                                               .currency = "EU-2", .rate = 1.25});
    file.db().commit();
    w = stored(euroRow, static_cast<int>(euroBank));
    QApplication::setActiveWindow(w);
    chooseTo(QStringLiteral("Checking"));
    // Unlike the payable bill, this row had a euro account that has now been replaced, so the
    // pop-up turns to the dollar currency.
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("CU-1111"));
    chooseTo(QStringLiteral("Euro Bank"));
    EXPECT_EQ(w->PopCurrency->currentData().toString(), QStringLiteral("EU-2"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The change to dollars and back left no mark: the amount is still 220 and the row's own rate
    // 1.25 has returned, not the currency's general rate of 1.1.
    EXPECT_EQ(savedAs(euroRow), QStringLiteral("220 EU-2 1.25 %1").arg(euroBank).toStdString());
}
