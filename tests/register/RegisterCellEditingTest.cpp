/*
 * Drives the register's cell editors with clicks, typing, Tab, Return, Escape and arrows, and
 * checks what is shown, stored and asked. A click places a text or a combo editor over the cell;
 * what is typed goes into the list's cell at once and marks the row as changed, and Return or
 * leaving the row tries to write it to the Transactions table. A refused write keeps the edit
 * open. Clicks are timed by a pinned tick clock, so a test that clicks one cell again must step it
 * first or the pair counts as a double click. A few checks call the RegisterEditRules functions
 * without a list.
 */
#include "register/ui/LBTransactionViewer.h"

#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "controls/ControlKeys.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "format/DateHelper.h"
#include "format/ModDataDoers.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/RegisterEditRules.h"
#include "register/ui/TRNSComboEditor.h"

#include "RegisterCommandsFixture.h"
#include "support/Pictures.h"
#include "register/ui/TRNSTextEditor.h"
#include "data/ModPrefs.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ThirdDecimals.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stored balances are not recomputed here; only the calls are kept.
class NoRecalculation : public BalanceRecalculator {
public:
    void recalculate(qint64, qint64) override {}
};

// A register on a window of its own, over a bank, a liability, an expense
// and a person, set up as its hosts set it up.
class RegisterCellEditingTest : public ::testing::Test {
protected:
    RegisterCellEditingTest() {
        ModPrefs::DisplayOrder = 0;
        // Saves go through without a question unless a test turns it on again. The preferences are
        // process-wide, so the destructor sets this one and the arrow keys back.
        ModPrefs::ConfirmSavingChanges = false;
        ModPrefs::ArrowKeyFunction = 0;
        // Ticks stand still until a test moves them, so whether two clicks form a pair doesn't
        // depend on the speed of the machine.
        Clock::pinTicks(1000);
        AfterChange::setRecalculator(&recalc);
        // A double click opens the transaction editor: a recording one here,
        // so that no real editor window outlives the test.
        savedEditor = EditorOpeners::factories().newTransactionEditor;
        EditorOpeners::factories().newTransactionEditor = [this]() -> EditorOpeners::TransactionEditor* {
            // The vector owns the editors; the raw pointer handed out stays good while the vector
            // grows, since only the unique_ptrs are moved.
            editors.push_back(std::make_unique<FakeTransactionEditor>(editorLog));
            return editors.back().get();
        };
        bank = ledger.account({.type = AccountType::Bank, .name = "Bank"});
        loan = ledger.account({.type = AccountType::Liability, .name = "Loan"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        ann = ledger.person({.first = "Ann", .last = "Lee"});
        file.db().commit();
        host.resize(760, 420);
        list = new LBTransactionViewer(&host);
        list->setGeometry(0, 0, 760, 380);
        list->setHasHeading(true);
        list->setDefaultRowHeight(25);
        list->setColumnType(6, ListBoxModel::TypeCheckBox);
        // The editors are placed on the host and not in the viewport, so their geometry is in host
        // coordinates and the tests map cell positions before comparing.
        list->MakeCellEditors(&host);
        list->CANVtotals = &bar;
        bar.setParent(&host);
        bar.setGeometry(0, 380, 760, 24);
        // Shown and made active because Qt gives keyboard focus only within an active window, and
        // one test asks for the focus widget.
        host.show();
        QApplication::setActiveWindow(&host);
    }
    ~RegisterCellEditingTest() override {
        // The load is cancelled and both threads are waited for while the file and the list still
        // exist.
        list->CancelLoad();
        list->mythr->waitForAll();
        list->MBalThr->waitForAll();
        Clock::unpinTicks();
        ModPrefs::ConfirmSavingChanges = true;
        ModPrefs::ArrowKeyFunction = 0;
        AfterChange::reset();
        EditorOpeners::factories().newTransactionEditor = savedEditor;
    }
    // Brings the list to the state a host would give it. The account number is set before the
    // getters, which answer for that account, and the type is set before the rows load.
    void load(qint64 account) {
        AccountInfo info;
        info.AccountNumber = account;
        list->setColumnWidths(info.GetColumnWidths());
        list->MYAccountType = info.GetMyAccountType();
        list->LoadAccount(account, true, false);
        settle();
    }
    void settle() {
        for (int i = 0; i < 200 && !(list->mythr->HasEnded() && list->MBalThr->HasEnded()); ++i) {
            list->mythr->waitForAll();
            list->MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        // One more pass, for events posted while the last step was ending.
        QCoreApplication::processEvents();
    }
    // visualRect counts from the viewport, so the click goes there too. The cell must be scrolled
    // into view, or the point lies outside the widget.
    void click(int row, int column) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->rows().index(row, column)).center());
    }
    TRNSTextEditor& text() { return *list->textEditor(); }
    TRNSComboEditor& combo() { return *list->comboEditor(); }
    // Selects the old text first, so the first key replaces it. The keys are sent one at a time,
    // and the editor reacts to each as it would to a person typing.
    void type(QWidget* w, const QString& keys) {
        if (auto* field = qobject_cast<QLineEdit*>(w))
            field->selectAll();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            box->lineEdit()->selectAll();
        QTest::keyClicks(w, keys);
    }
    void tab(QWidget* w, bool back = false) { QTest::keyClick(w, back ? Qt::Key_Backtab : Qt::Key_Tab); }
    // Returns the values as one flat list, row by row and column by column within a row. NULL is
    // written out to tell it from an empty text; the default condition takes all rows.
    QStringList stored(const QString& columns, const QString& where = "1") {
        QStringList out;
        for (const db::Row& r : file.db().query("SELECT " + columns + " FROM Transactions WHERE " + where))
            for (const QVariant& v : r.values)
                out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return out;
    }
    // With DisplayOrder 0 the blank row comes last. An empty list gives -1, which is why tests
    // assert that the result is at least 0.
    int blankRow() { return list->ListCount() - 1; }

    PinnedClock clock{2025, 3, 10, 9};
    PinnedLocale locale{"en_US"};
    TempCompanyFile file;
    LedgerBuilder ledger;
    ScriptedUi ui;
    NoRecalculation recalc;
    QWidget host;
    // Declared after host and so destroyed before it. A widget leaves its parent when it is
    // destroyed; the other way round, the host would delete a member that was never allocated by
    // itself.
    CANVtotalsbar bar;
    LBTransactionViewer* list = nullptr;
    qint64 bank = 0, loan = 0, rent = 0, ann = 0;
    std::function<EditorOpeners::TransactionEditor*()> savedEditor;
    QStringList editorLog;
    std::vector<std::unique_ptr<FakeTransactionEditor>> editors;
};

TEST_F(RegisterCellEditingTest, ANewTransactionTypedWithTheKeyboardIsStoredFromEitherSide) {
    struct Case {
        const char* name;
        qint64* account;
        int amountTabs;  // Tabs from the Account cell to the amount typed
        QString amount;
        double stored;
    };
    // A bank payment is typed into the first amount cell after Account, one Tab away, and the
    // liability's increase into the next, two Tabs away.
    const Case cases[] = {
        {"bank payment", &bank, 1, "25", 25},
        {"liability increase", &loan, 2, "100", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's first click is a click of its own, not the second half
        // of a double click on the same cell of the case before.
        Clock::pinTicks(Clock::ticks() + 100);
        load(*c.account);
        const int blank = blankRow();
        ASSERT_GE(blank, 0);
        click(blank, 1);
        ASSERT_TRUE(text().isVisible());
        type(&text(), "3/5/2025");
        tab(&text());
        EXPECT_EQ(list->CurrentEditColumn, 2);
        type(&text(), "101");
        tab(&text());
        ASSERT_TRUE(combo().isVisible());
        // Two letters are enough: the combo takes the first name that begins with them, whatever
        // their case, and the list's cell gets the whole name.
        type(&combo(), "an");
        EXPECT_EQ(list->Cell(blank, 3), "Ann Lee");
        tab(&combo());
        type(&combo(), "re");
        EXPECT_EQ(list->Cell(blank, 4), "Rent");
        // The first Tab leaves the combo and a later one leaves the text editor, so each key goes
        // to the editor in use at that moment.
        for (int i = 0; i < c.amountTabs; ++i)
            tab(&combo() == QApplication::focusWidget() || combo().isVisible() ? static_cast<QWidget*>(&combo())
                                                                               : &text());
        type(&text(), c.amount);
        QTest::keyClick(&text(), Qt::Key_Return);
        settle();
        // In both registers the account shown is stored as AccountFrom, and the amount as typed,
        // without a sign. The typed date is stored at midnight and its year becomes the fiscal
        // year.
        EXPECT_EQ(stored("AccountFrom, AccountTo, Payee, CheckNumber, Amount, DateCreated, FiscalYear",
                         QStringLiteral("AccountFrom = %1").arg(*c.account)),
                  (QStringList{QString::number(*c.account), QString::number(rent), QString::number(ann), "101",
                               QString::number(c.stored), "2025-03-05 00:00:00", "2025"}));
        // The register shows it, with a new blank row whose date is open.
        EXPECT_EQ(list->Cell(0, 3), "Ann Lee");
        // The save moves the edit on to the new blank row, record -1, in its date cell.
        EXPECT_EQ(list->CurrentlyEditingRecord, -1);
        EXPECT_EQ(list->CurrentEditColumn, 1);
        EXPECT_TRUE(ui.shown.isEmpty());
    }
}

// An amount typed with a third decimal is kept to the cent by one rule of
// the digits typed, half away from zero, whatever double lies nearest them
// (1.005 lies just under its digits, 0.125 exactly on them), in an English
// and a German register.
TEST_F(RegisterCellEditingTest, AThirdDecimalTypedRoundsByOneRuleOfTheDigits) {
    for (const bool german : {false, true}) {
        // Pinned over the fixture's locale for one pass of the loop; its scope ends before the
        // next locale is pinned.
        const PinnedLocale pinned(german ? "de_DE" : "en_US");
        for (const ThirdDecimal& c : kThirdDecimals) {
            const QString typed = QString::fromLatin1(german ? c.german : c.english);
            SCOPED_TRACE(typed.toStdString());
            // Emptied so that the query below finds the row of this case alone, and row 0 is the
            // blank row again.
            file.db().execute(QStringLiteral("DELETE FROM Transactions"));
            file.db().commit();
            Clock::pinTicks(Clock::ticks() + 100);
            load(bank);
            const int blank = blankRow();
            ASSERT_GE(blank, 0);
            click(blank, 1);
            ASSERT_TRUE(text().isVisible());
            // Written in the current locale's own form, since one fixed text would not read as a
            // date in both languages.
            type(&text(), DateHelper::shortDateText(QDate(2025, 3, 5)));
            // From the date to Num and from Num to the payee, both left as they are. The third
            // Tab, in the combo, goes from the payee to the account.
            tab(&text());
            tab(&text());
            ASSERT_TRUE(combo().isVisible());
            tab(&combo());
            type(&combo(), "re");
            tab(&combo());
            ASSERT_EQ(list->CurrentEditColumn, 5);
            type(&text(), typed);
            QTest::keyClick(&text(), Qt::Key_Return);
            settle();
            const QStringList amounts = stored("Amount");
            ASSERT_EQ(amounts.size(), 1);
            // The very double of the cents, not one a hair beside it.
            EXPECT_EQ(amounts.first().toDouble(), c.kept);
            EXPECT_TRUE(ui.shown.isEmpty());
        }
    }
}

// Follows repeated moves through a row. When one amount cell is filled the empty one is skipped:
// with 9.00 in column 7 the path goes from 4 straight to 7, with 9.00 in column 5 from 5 back to
// 1. When neither is filled, a bank row visits both. The types called income, expense, receivable
// and payable stop at column 5 alone.
TEST(RegisterMoves, TabAndShiftTabFollowTheAmounts) {
    const PinnedLocale locale("en_US");
    struct Case {
        const char* name;
        int type;
        QString five;
        QString seven;
        QString direction;
        QList<int> path;
    };
    // The capitals in the last case show that the direction is read whatever its case.
    const Case cases[] = {
        {"bank, amount in 7", 0, "", "9.00", "right", {1, 2, 3, 4, 7, 1}},
        {"bank, amount in 5", 0, "9.00", "", "right", {1, 2, 3, 4, 5, 1}},
        {"bank, no amount", 0, "", "", "right", {1, 2, 3, 4, 5, 7, 1}},
        {"bank, no amount, back", 0, "", "", "left", {1, 7, 5, 4, 3}},
        {"bank, amount in 7, back", 0, "", "9.00", "left", {1, 7, 4}},
        {"income", 3, "", "", "right", {1, 2, 3, 4, 5, 1}},
        {"expense, back", 4, "", "", "left", {1, 5, 4}},
        {"receivable", 5, "", "", "right", {1, 2, 3, 4, 5, 1}},
        {"payable, back", 6, "", "", "LEFT", {1, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each result is fed in as the next starting column, so one wrong step spoils the rest of
        // the path. The path's length sets the number of moves.
        QList<int> path{c.path.first()};
        while (path.size() < c.path.size())
            path << RegisterEditRules::columnAfterMove(c.direction, c.type, path.last(), c.five, c.seven);
        EXPECT_EQ(path, c.path);
    }
    // Two inputs outside the table: an unknown direction gives -1, while a column that is none of
    // the row's cells gives 0.
    EXPECT_EQ(RegisterEditRules::columnAfterMove("sideways", 0, 1, "", ""), -1);
    EXPECT_EQ(RegisterEditRules::columnAfterMove("right", 0, 9, "", ""), 0);
    // Rows wrap round. With three rows, up from row 0 gives 2 and down from row 2 gives 0.
    EXPECT_EQ(RegisterEditRules::rowAfterMove("up", 0, 3), 2);
    EXPECT_EQ(RegisterEditRules::rowAfterMove("down", 2, 3), 0);
    EXPECT_EQ(RegisterEditRules::rowAfterMove("down", 0, 3), 1);
}

TEST_F(RegisterCellEditingTest, ArrowKeysChangeCellsAsThePreferenceSays) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5});
    file.db().commit();
    load(bank);
    // The codes under which CellEditorKey is given the arrows. Other tests here pass 30 and 31 as
    // bare numbers for up and down.
    enum Key { Left = 28, Right = 29, Up = 30, Down = 31 };
    struct Case {
        int preference;
        QList<bool> text;   // Left, Right, Up, Down move in the text editor
        QList<bool> combo;  // the same in the combo editor
    };
    // With 0 no arrow moves and with 1 only up and down do. With 2 all four move, except down in a
    // combo, which stays with the combo; 3 takes that one too.
    const Case cases[] = {
        {0, {false, false, false, false}, {false, false, false, false}},
        {1, {false, false, true, true}, {false, false, true, true}},
        {2, {true, true, true, true}, {true, true, true, false}},
        {3, {true, true, true, true}, {true, true, true, true}},
    };
    const Key keys[] = {Left, Right, Up, Down};
    for (const Case& c : cases) {
        ModPrefs::ArrowKeyFunction = c.preference;
        for (const bool isCombo : {false, true}) {
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(QStringLiteral("pref %1 combo %2 key %3").arg(c.preference).arg(isCombo).arg(k)
                                 .toStdString());
                list->setListIndex(0);
                // Each key starts afresh from row 0, column 2, with nothing changed, so no save
                // stands in the way and no earlier move carries over. Column 2 serves both kinds,
                // because the editor's kind is passed as a flag.
                list->EditRecord(list->CellTag(0, 0).toLongLong(), 0, 2, false);
                const bool moved = list->CellEditorKey(keys[k], false, false, isCombo, true);
                EXPECT_EQ(moved, (isCombo ? c.combo : c.text).at(k));
                // Compares the answer with the position: true must mean that the row or the column
                // did change, and false that neither did.
                EXPECT_EQ(moved, list->CurrentEditRow != 0 || list->CurrentEditColumn != 2);
            }
        }
        // Tab always asks to move.
        EXPECT_TRUE(list->CellEditorKey(ControlKeys::Tab.unicode(), false, false, true, true));
    }
}

TEST_F(RegisterCellEditingTest, EscapeRestoresAStoredRowAndLeavesTheBlankRowsText) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = 7});
    file.db().commit();
    load(bank);
    click(0, 2);
    type(&text(), "99");
    EXPECT_EQ(list->Cell(0, 2), "99");
    EXPECT_TRUE(list->ChangedCurrent);
    QTest::keyClick(&text(), Qt::Key_Escape);
    // Escape brings back the number stored in the file, not merely an empty cell.
    EXPECT_EQ(list->Cell(0, 2), "7");
    EXPECT_FALSE(list->IsEditing);
    EXPECT_FALSE(text().isVisible());

    const int blank = blankRow();
    click(blank, 5);
    type(&text(), "12");
    QTest::keyClick(&text(), Qt::Key_Escape);
    // The blank row has no stored record to go back to, so the typed 12 stays, formatted as an
    // amount, and the count below shows that nothing was written.
    EXPECT_EQ(list->Cell(blank, 5), "12.00");
    EXPECT_FALSE(list->IsEditing);
    EXPECT_EQ(stored("COUNT(*)"), QStringList{"1"});
}

TEST_F(RegisterCellEditingTest, ASplitRowOpensReadOnlyAndOnlyMoves) {
    // A split is a head transaction with others attached to its ID. The register shows it as one
    // row, which is row 0 here.
    const qint64 head = ledger.transaction({.from = bank, .to = rent, .amount = 5, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = loan, .amount = 2, .attachedTo = head});
    file.db().commit();
    load(bank);
    // Tag 1 holds whether the row may be edited in place; it is true for the blank row and false
    // for a split.
    ASSERT_FALSE(list->CellTag(0, 1).toBool());
    const QStringList before{list->Cell(0, 3), list->Cell(0, 4)};
    click(0, 3);
    QTest::keyClicks(&combo(), "x");
    EXPECT_EQ(ui.messages(), QStringList{"You cannot edit split transactions here!\r\rDouble click the transaction "
                                         "to edit it in a separate window."});
    // The refused key must leave both combo cells as they were and the row unmarked, or leaving it
    // would try to save it.
    EXPECT_EQ((QStringList{list->Cell(0, 3), list->Cell(0, 4)}), before);
    EXPECT_FALSE(list->ChangedCurrent);
    tab(&combo());
    EXPECT_EQ(list->CurrentEditColumn, 4);
    QTest::keyClick(&combo(), Qt::Key_Return);
    EXPECT_FALSE(list->IsEditing);
    // The count is still one: Tab and Return on a split row bring no further message.
    EXPECT_EQ(ui.messages().size(), 1);
}

TEST_F(RegisterCellEditingTest, AFailedWriteKeepsTheEditOpenWithItsText) {
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 5});
    // Triggers that abort make the write fail in the database itself, after the register's own
    // checks have passed. The first meets the stored row 0, the second the blank row 1, which is
    // saved with an INSERT.
    file.db().execute("CREATE TRIGGER refuse BEFORE UPDATE ON Transactions BEGIN SELECT RAISE(ABORT, 'no'); END");
    file.db().execute("CREATE TRIGGER refuse2 BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'no'); END");
    file.db().commit();
    load(bank);
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        click(row, 5);
        type(&text(), "8");
        // The blank row has no account yet. The name goes into the cell and the ID into its tag,
        // so the row gets past the checks and as far as the INSERT.
        if (row == 1) {
            list->setCell(1, 4, "Rent");
            list->setCellTag(1, 4, rent);
        }
        QTest::keyClick(&text(), Qt::Key_Return);
        EXPECT_TRUE(list->IsEditing);
        EXPECT_TRUE(list->ChangedCurrent);
        EXPECT_TRUE(text().isVisible());
        // The editor keeps the text as it was typed while the cell has the formatted amount; the
        // failed write must disturb neither.
        EXPECT_EQ(text().text(), "8");
        EXPECT_EQ(list->Cell(row, 5), "8.00");
        // Ends the open edit, so that the click on the next row starts a new one and doesn't try
        // to save this one.
        QTest::keyClick(&text(), Qt::Key_Escape);
    }
    EXPECT_EQ(stored("Amount", QStringLiteral("ID = %1").arg(id)), QStringList{"5"});
    EXPECT_EQ(stored("COUNT(*)"), QStringList{"1"});
}

TEST_F(RegisterCellEditingTest, TextInTheDateCellThatIsNoDateRefusesTheRowOnThatCell) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5});
    file.db().commit();
    load(bank);
    const QStringList before = stored("DateCreated, Amount");
    // Return in the date cell itself, and after moving on to the Num cell.
    for (const bool moveOn : {false, true}) {
        SCOPED_TRACE(moveOn);
        ui.shown.clear();
        Clock::pinTicks(Clock::ticks() + 100);  // no double click
        click(0, 1);
        // The cell accepts any text while it is being typed; the date is judged when the row is to
        // be saved.
        type(&text(), "12.50");
        if (moveOn) {
            tab(&text());
            ASSERT_EQ(list->CurrentEditColumn, 2);
        }
        QTest::keyClick(&text(), Qt::Key_Return);
        EXPECT_EQ(ui.messages(), QStringList{"The date you entered is not valid. Please enter a valid date."});
        EXPECT_TRUE(list->IsEditing);
        // When Return was pressed in the Num cell, the refusal has to take the edit back from
        // column 2 to the cell at fault.
        EXPECT_EQ(list->CurrentEditColumn, 1);
        EXPECT_TRUE(text().isVisible());
        EXPECT_EQ(text().text(), "12.50");
        // The rejected text stays in the cell and the editor, so that it can be corrected instead
        // of typed again.
        EXPECT_EQ(list->Cell(0, 1), "12.50");
        QTest::keyClick(&text(), Qt::Key_Escape);
        EXPECT_FALSE(list->IsEditing);
    }
    EXPECT_EQ(stored("DateCreated, Amount"), before);
}

TEST_F(RegisterCellEditingTest, ClicksDecideBetweenEditingSavingAndTheCheckBox) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5});
    ledger.transaction({.from = bank, .to = rent, .amount = 6});
    file.db().commit();
    load(bank);
    // The check box column never opens an editor.
    click(0, 6);
    EXPECT_FALSE(list->IsEditing);
    // A changed row whose save is refused keeps its editor on another click.
    click(2, 3);
    type(&combo(), "Nobody");
    click(0, 2);
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(list->CurrentEditRow, 2);
    EXPECT_EQ(list->ListIndex(), 2);
    EXPECT_TRUE(combo().isVisible());
    // An unchanged edit ends with a click below the rows.
    QTest::keyClick(&combo(), Qt::Key_Escape);
    click(1, 2);
    EXPECT_TRUE(list->IsEditing);
    // Three rows of 25 pixels fill only the top of the list, so a point 3 pixels above the lower
    // edge hits no row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, list->viewport()->height() - 3));
    EXPECT_FALSE(list->IsEditing);
    EXPECT_FALSE(text().isVisible());
}

TEST_F(RegisterCellEditingTest, TwoClicksWithinThirtyTicksMakeADoubleClick) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5});
    file.db().commit();
    load(bank);
    click(0, 2);
    // The editor is given the time of the click that placed it, so that a second click landing on
    // the editor can complete the pair.
    EXPECT_EQ(text().lastClickTicks, 1000);
    // A click on the freshly placed editor within 30 ticks is the second click.
    Clock::stepTicks(30);
    QTest::mouseClick(&text(), Qt::LeftButton);
    // Exactly 30 ticks still count. The time goes back to 0 after a pair, which keeps a third
    // click from pairing with the second.
    EXPECT_EQ(text().lastClickTicks, 0);
    EXPECT_EQ(editorLog, QStringList{QStringLiteral("edit 1 for %1").arg(bank)});
    // A third quick click starts a new pair; 31 ticks later is no double click.
    QTest::mouseClick(&text(), Qt::LeftButton);
    EXPECT_EQ(text().lastClickTicks, 1030);
    Clock::stepTicks(31);
    QTest::mouseClick(&text(), Qt::LeftButton);
    // 1030 + 31 = 1061 is one tick too late, so this click becomes the first of a new pair.
    EXPECT_EQ(text().lastClickTicks, 1061);
    EXPECT_TRUE(RegisterEditRules::isDoubleClick(130, 100));
    EXPECT_FALSE(RegisterEditRules::isDoubleClick(131, 100));
}

// A double click as the window system delivers it: the first press and
// release reach the list, which places a cell editor under the mouse; Qt
// then hands the second press to that editor (or the combo's line edit) as
// a double-click event only.
TEST_F(RegisterCellEditingTest, ADoubleClickOnAnyCellOpensItsTransaction) {
    const qint64 plain = ledger.transaction({.from = bank, .to = rent, .amount = 5, .payee = ann, .check = 3});
    const qint64 head =
        ledger.transaction({.from = bank, .to = rent, .amount = 7, .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = loan, .amount = 2, .attachedTo = head});
    file.db().commit();
    load(bank);
    ASSERT_EQ(list->CellTag(0, 0).toLongLong(), plain);
    ASSERT_EQ(list->CellTag(1, 0).toLongLong(), head);
    // Both kinds of editor are covered, on a plain row and on a split row; the split opens under
    // the ID of its head.
    const struct {
        int row;
        int column;
        qint64 opened;
    } cases[] = {{0, 1, plain}, {0, 2, plain}, {0, 3, plain}, {0, 4, plain}, {0, 5, plain},
                 {1, 1, head},  {1, 3, head},  {1, 4, head},  {1, 5, head}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(c.row).arg(c.column).toStdString());
        // Each case stands apart from the clicks of the case before.
        Clock::stepTicks(100);
        editorLog.clear();
        const QPoint cell = list->visualRect(list->rows().index(c.row, c.column)).center();
        // Sent to the window and not to a widget, so that Qt itself picks the receiver of each
        // press. The position must therefore be in host coordinates.
        QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(&host, cell));
        EXPECT_EQ(editorLog, QStringList{QStringLiteral("edit %1 for %2").arg(c.opened).arg(bank)});
        // The first press has opened a cell editor, which the second must close again. On the
        // split row no message about read-only cells may appear.
        EXPECT_FALSE(list->IsEditing);
        EXPECT_TRUE(ui.shown.isEmpty());
    }
}

TEST_F(RegisterCellEditingTest, APickedPersonKeepsItsOwnIDWhileTypedTextTakesTheFirstMatch) {
    // A second person with the same name, so the text alone can't tell them apart and the ID in
    // the cell's tag has to.
    const qint64 twin = ledger.person({.first = "Ann", .last = "Lee"});
    file.db().commit();
    load(bank);
    const int blank = blankRow();
    click(blank, 3);
    ASSERT_EQ(combo().count(), 2);
    EXPECT_EQ(combo().currentText(), "");
    type(&combo(), "aN");
    EXPECT_EQ(list->Cell(blank, 3), "Ann Lee");
    // The order of the two in the box is not taken for granted: the test reads which ID comes
    // first and expects the other one for the second entry.
    const qint64 first = combo().itemData(0).toLongLong();
    EXPECT_EQ(list->CellTag(blank, 3).toLongLong(), first);
    const qint64 second = first == ann ? twin : ann;
    combo().setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
    // sent by hand.
    emit combo().activated(1);
    EXPECT_EQ(list->CellTag(blank, 3).toLongLong(), second);
    type(&combo(), "Zed");
    EXPECT_EQ(list->Cell(blank, 3), "Zed");
    // -1 stands for text that matches no person. The tag of the earlier match must go, or the row
    // would be saved for a person it no longer names; an emptied cell is treated the same way.
    EXPECT_EQ(list->CellTag(blank, 3).toLongLong(), -1);
    combo().lineEdit()->clear();
    EXPECT_EQ(list->Cell(blank, 3), "");
    EXPECT_EQ(list->CellTag(blank, 3).toLongLong(), -1);
}

TEST_F(RegisterCellEditingTest, UpAndDownSaveFirstAndMoveOnlyWhenNothingWasWritten) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = 7});
    ledger.transaction({.from = bank, .to = rent, .amount = 6});
    file.db().commit();
    load(bank);
    // With this setting up and down change rows, and with the next one leaving a changed row asks
    // first. The replies put into ui.answers are used up in order.
    ModPrefs::ArrowKeyFunction = 1;
    ModPrefs::ConfirmSavingChanges = true;
    // The row's account before the edit survives moves between its cells.
    click(0, 4);
    type(&combo(), "lo");
    EXPECT_EQ(list->CellTag(0, 4).toLongLong(), loan);
    tab(&combo());
    // Both values come from the row as it was loaded: the account is still Rent although the
    // cell's tag already holds the loan.
    EXPECT_EQ(list->PreviousAccountFrom, rent);
    EXPECT_EQ(list->PreviousFiscalYear, 2025);
    // A refused save: the key is not consumed and the editor stays.
    ui.answers << "Cancel";
    EXPECT_FALSE(list->CellEditorKey(30, false, false, false, true));
    EXPECT_EQ(list->CurrentEditRow, 0);
    EXPECT_TRUE(list->ChangedCurrent);
    // "Don't Save": the row comes back from the file and the edit moves.
    ui.answers << "Don't Save";
    EXPECT_TRUE(list->CellEditorKey(31, false, false, false, true));
    // The unsaved loan is gone, and since nothing was written the down key may still move the edit
    // from row 0 to row 1.
    EXPECT_EQ(list->Cell(0, 4), "Rent");
    EXPECT_EQ(list->CurrentEditRow, 1);
    EXPECT_FALSE(list->ChangedCurrent);
    // Up from the first row wraps to the last; a written row ends the edit.
    list->EditRecord(list->CellTag(0, 0).toLongLong(), 0, 2, false);
    EXPECT_TRUE(list->CellEditorKey(30, false, false, false, true));
    EXPECT_EQ(list->CurrentEditRow, blankRow());
    list->EditRecord(list->CellTag(0, 0).toLongLong(), 0, 2, false);
    type(&text(), "8");
    ui.answers << "Save";
    EXPECT_TRUE(list->CellEditorKey(31, false, false, false, true));
    // -2 stands for no row being edited. Unlike the moves above, a key that wrote the row ends the
    // edit there and does not open row 1, though it still returns true.
    EXPECT_EQ(list->CurrentEditRow, -2);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_EQ(stored("CheckNumber", "Amount = 5"), QStringList{"8"});
    // The three replies were all asked for, so no save went through without its question.
    EXPECT_TRUE(ui.answers.isEmpty());
}

TEST_F(RegisterCellEditingTest, AnEditorFollowsItsRowOutOfViewAndBack) {
    // Forty rows of 25 pixels are 1000 high against a list of 380, so row 1 is out of view when
    // the list is scrolled to its end.
    for (int i = 0; i < 40; ++i)
        ledger.transaction({.from = bank, .to = rent, .amount = 1.0 + i});
    file.db().commit();
    load(bank);
    list->scrollToTop();
    // The scroll is on the screen before the click aimed at its rows.
    list->viewport()->repaint();
    click(1, 5);
    type(&text(), "3");
    ASSERT_TRUE(text().isVisible());
    list->scrollToBottom();
    // The editor is only hidden, not closed: the edit goes on, and the typed 3 is back with the
    // row.
    EXPECT_FALSE(text().isVisible());
    list->scrollToTop();
    EXPECT_TRUE(text().isVisible());
    EXPECT_EQ(text().text(), "3");
    // visualRect counts from the viewport and the editor's geometry from the host, so the cell's
    // corner is mapped before the two are compared.
    const QRect cell = list->visualRect(list->rows().index(1, 5));
    EXPECT_EQ(text().geometry().left(), list->viewport()->mapTo(&host, cell.topLeft()).x());
    // A heading press never sorts the rows.
    const QString first = list->Cell(0, 5);
    // The signal is sent directly, as a press on the amount heading would send it; the amount in
    // row 0 must stay where it is.
    emit list->horizontalHeader()->sectionClicked(5);
    EXPECT_EQ(list->Cell(0, 5), first);
}

TEST_F(RegisterCellEditingTest, TheBlankRowsNumCellOffersTheNextCheckWithoutChangingTheRow) {
    ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = 41});
    ledger.transaction({.from = bank, .to = rent, .amount = 5});
    file.db().commit();
    load(bank);
    click(blankRow(), 2);
    // The stored number is 41, so 42 is offered, although a transaction without a number was
    // stored after it.
    EXPECT_EQ(text().text(), "42");
    EXPECT_EQ(list->Cell(blankRow(), 2), "42");
    // An offered number doesn't count as a change. Return therefore just ends the edit, and the
    // count stays at 2 instead of a nearly empty transaction being saved.
    EXPECT_FALSE(list->ChangedCurrent);
    QTest::keyClick(&text(), Qt::Key_Return);
    EXPECT_FALSE(list->IsEditing);
    EXPECT_EQ(stored("COUNT(*)"), QStringList{"2"});
    // A stored row's empty Num cell stays empty.
    click(1, 2);
    EXPECT_EQ(text().text(), "");
}

TEST_F(RegisterCellEditingTest, TheNextCheckOfferedIsOneMoreOrNoneNeverAnotherNumber) {
    // The values sit at the edges of number types. 2147483647 + 1 no longer fits a signed 32-bit
    // integer and 4294967295 + 1 no unsigned one, so a narrower type on the way would offer a
    // wrong or negative number. The last is 2^53 - 1, up to which a double holds every whole
    // number.
    const struct {
        qint64 stored;
        QString offered;
    } cases[] = {
        {2147483647, "2147483648"},
        {3000000000, "3000000001"},
        {4294967295, "4294967296"},
        {9007199254740990, "9007199254740991"},
        {9007199254740991, ""},  // the largest the file holds exactly: nothing after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // One stored check at a time, so the number offered can only come from this case.
        file.db().execute("DELETE FROM Transactions");
        ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = c.stored});
        file.db().commit();
        load(bank);
        click(blankRow(), 2);
        EXPECT_EQ(text().text(), c.offered);
        EXPECT_EQ(list->Cell(blankRow(), 2), c.offered);
        QTest::keyClick(&text(), Qt::Key_Escape);
    }
}

// A check number typed over a stored one that is no whole number the file
// holds exactly is refused with a word naming the field, and the stored
// number stays.
TEST_F(RegisterCellEditingTest, ACheckNumberThatDoesNotReadIsRefusedAndTheOldOneKept) {
    // The stored number is itself the largest allowed, so a refused edit that still wrote a
    // rounded or cut value would show in the last check.
    const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = 5, .check = 9007199254740991});
    file.db().commit();
    load(bank);
    const QString takes = "The check number takes a whole number from 0 to 9,007,199,254,740,991.";
    // Four hundred digits are too many even for a double, whose range ends near 1.8 times 10 to
    // the 308th. The message shortens them to the first 30 and the last 29 with an ellipsis
    // between.
    const QString digits400(400, QLatin1Char('9'));
    // One case for each way to fail: far too long, one above the limit, not whole, and below zero.
    // Each has its own message, while the explanation is the same for all four.
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {digits400, "The number " + digits400.left(30) + QStringLiteral("\u2026") + digits400.right(29) +
                        " is too large. A number here can be at most 9,007,199,254,740,991."},
        {"9007199254740992",
         "The number 9007199254740992 is too large. A number here can be at most 9,007,199,254,740,991."},
        {"1001.7", "The number 1001.7 is not a whole number."},
        {"-5", "The number -5 is too small. A number here must be at least 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        ui.shown.clear();
        Clock::pinTicks(Clock::ticks() + 100);  // no double click
        click(0, 2);
        text().selectAll();
        // Pasted, so that the whole text arrives in one step. The ASSERT after it makes sure the
        // field let all of it in and that the refusal comes from the save.
        QApplication::clipboard()->setText(c.typed);
        QTest::keyClick(&text(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(text().text(), c.typed);
        QTest::keyClick(&text(), Qt::Key_Return);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.shown[0].text, c.message);
        EXPECT_EQ(ui.shown[0].explanation, takes);
        EXPECT_TRUE(list->IsEditing);
        // Closes the refused edit, so the next case again starts from the stored number.
        QTest::keyClick(&text(), Qt::Key_Escape);
        EXPECT_EQ(stored("CheckNumber", QStringLiteral("ID = %1").arg(id)), QStringList{"9007199254740991"});
    }
}

TEST_F(RegisterCellEditingTest, RowsAreDrawnInTheirColoursWithTheCurrentDateLine) {
    ModPrefs::LoadDefaultOtherColors();
    // In force only while the rows load and set back right after, before any check that could
    // leave the test early.
    ModPrefs::ColorMode = 3;
    ledger.transaction({.from = bank, .to = rent, .amount = 5, .date = "2025-03-01 00:00:00"});
    const qint64 head = ledger.transaction(
        {.from = bank, .to = rent, .amount = 5, .date = "2025-03-02 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = bank, .to = loan, .amount = 2, .date = "2025-03-02 00:00:00", .attachedTo = head});
    ledger.transaction({.from = rent, .to = bank, .amount = 50, .date = "2025-04-01 00:00:00"});
    file.db().commit();
    load(bank);
    ModPrefs::ColorMode = 0;
    // The pinned day is 10 March. The rows are dated 1 March, 2 March and 1 April, so row 1 is the
    // last before today and the line lies under it.
    ASSERT_EQ(list->AddedFuturesLine, 1);
    list->setListIndex(0);
    // Opens an editor on row 2, so the picture shows one in place, and leaves row 1 unselected,
    // where the line has its own colour.
    click(2, 3);
    QApplication::processEvents();
    const QImage picture = host.grab().toImage();
    picture.save(picturePath(QStringLiteral("register-main.png")));
    // The line under row 1 (not selected) in its preference colour.
    const QRect line = list->visualRect(list->rows().index(1, 3));
    // The middle of the cell, one pixel above its lowest row of pixels, mapped to the host because
    // the picture is of the whole host.
    const QPoint at = list->viewport()->mapTo(&host, QPoint(line.center().x(), line.bottom() - 1));
    EXPECT_EQ(picture.pixelColor(at), ModPrefs::GetColor("currentdateline"));
    // The untouched blank row is grey and italic; a balance below 0 is red.
    EXPECT_TRUE(RegisterEditRules::untouchedBlankRow("", "Payee...", "Account...", "", ""));
    EXPECT_FALSE(RegisterEditRules::untouchedBlankRow("", "Ann", "Account...", "", ""));
    // The limit is strict: -0.01 is red, while 0.00 and an empty balance share the normal grey.
    EXPECT_EQ(RegisterEditRules::balanceColor("-0.01"), QColor(178, 0, 25));
    EXPECT_EQ(RegisterEditRules::balanceColor("0.00"), QColor(85, 85, 85));
    EXPECT_EQ(RegisterEditRules::balanceColor(""), QColor(85, 85, 85));
}

}  // namespace
