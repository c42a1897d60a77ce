#include "PayBillsWindowFixture.h"

#include "controls/ui/alternatelistbox.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewTransaction.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

// What the user types in the payment window, and what is typed elsewhere
// while it is open: each reaches the file as typed, or is told.
namespace {

class PayBillsTypingTest : public PayBillsWindowFixture {};

// A ticked item's Num and Memo changed in its editor while the list is
// open, then paid in part: the payment keeps what was typed there, save a
// Memo the user typed in the list, and the payment method the item held
// when the window's box is left empty; the rest keeps the item's own.
TEST_F(PayBillsTypingTest, ANumOrMemoTypedElsewhereIsWhatAPaymentKeeps) {
    const struct {
        int type;
        qint64 apar, other;
        double stored;
        const char* memoInList;  // typed in the list, or nothing
    } cases[] = {
        {6, payable, rent, 60, nullptr}, {6, payable, rent, 60, "typed here"}, {5, receivable, sales, -60, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.memoInList).toStdString());
        const qint64 bill = ledger.transaction(
            {.from = c.apar, .to = c.other, .amount = c.stored, .payee = ann, .check = 5, .memo = "as listed"});
        db().execute("UPDATE Transactions SET PaymentMethod = 'Check' WHERE ID = ?", {bill});
        commit();
        WinPayBills* w = open(c.type);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        tick(w, 0, true);
        changeInEditor(bill, c.other, LBSplitEditor::Memo, "typed elsewhere");
        changeInEditor(bill, c.other, LBSplitEditor::Num, "77");
        ASSERT_EQ(rows("SELECT CheckNumber, Memo FROM Transactions WHERE ID = ?", {bill}),
                  QStringList("77|typed elsewhere"));
        QApplication::setActiveWindow(w);
        typeAmount(w, 0, "40");
        if (c.memoInList) typeIn(w, 0, 5, c.memoInList);
        choose(w, "Checking");
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT CheckNumber, Memo, PaymentMethod, ABS(Amount) FROM Transactions WHERE ID = ?", {bill}),
                  QStringList(QStringLiteral("77|%1|Check|40").arg(c.memoInList ? c.memoInList : "typed elsewhere")));
        EXPECT_EQ(rows("SELECT CheckNumber, Memo, ABS(Amount) FROM Transactions WHERE ? IN (AccountFrom, AccountTo)",
                       {c.apar}),
                  QStringList("77|typed elsewhere|20"))
            << "the rest";
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

// An amount typed in the list, its item changed elsewhere before OK: the
// change is told and nothing written; the row keeps the typed amount while
// the item still owes that much, and is left unticked with a word where it
// no longer does. OK again pays what was typed, or nothing of that item;
// never more than the user typed. A plain bill, and a line of a split
// expected payment whose other line changed.
TEST_F(PayBillsTypingTest, AnAmountTypedIsNeverRaisedAfterAChangeIsTold) {
    ledger.person({.first = "Bob", .last = "Stone"});
    const qint64 consulting = ledger.account({.type = AccountType::Income, .name = "Consulting"});
    const qint64 products = ledger.account({.type = AccountType::Income, .name = "Products"});
    commit();
    const struct {
        const char* name;
        int type;
        // Other account and amount as listed, the first typed on. One line:
        // a bill as its window stores it, changed in the editor opened from
        // the other account; several: a split as the editor stores it,
        // opened from the payable or receivable account.
        QVector<std::pair<qint64, double>> lines;
        const char* typed;
        int changedLine;  // changed in the editor: the line's cell in `column`
        int column;
        const char* changedTo;
        const char* told;
        const char* shownAfter;  // on the typed line
        bool tickedAfter;
        double paid;  // by OK again, in all
    } cases[] = {
        {"its person", 6, {{rent, 80}}, "30", 0, LBSplitEditor::Payee, "Bob Stone", "its person", "30.00",
         true, 30},
        {"its amount, below the typed", 6, {{rent, 80}}, "30", 0, LBSplitEditor::Amount, "20", "its amount",
         "20.00", false, 0},
        {"another line of a split", 5, {{sales, 50}, {consulting, 30}, {products, 20}}, "20", 1,
         LBSplitEditor::Payee, "Bob Stone", "its person", "20.00", true, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 apar = c.type == 6 ? payable : receivable;
        const bool split = c.lines.size() > 1;
        const double sign = c.type == 6 ? 1 : -1;
        QVector<qint64> item;
        for (const auto& [other, amount] : c.lines)
            item << ledger.transaction({.from = split ? other : apar,
                                        .to = split ? apar : other,
                                        .amount = split ? -sign * amount : sign * amount,
                                        .date = "2026-12-17 00:00:00",
                                        .attachedTo = !split           ? 0
                                                      : item.isEmpty() ? LedgerBuilder::SplitHead
                                                                       : item.first()});
        commit();
        const double bankBefore = moved(bank);
        WinPayBills* w = open(c.type);
        w->show();
        ASSERT_EQ(w->ListBox1->ListCount(), c.lines.size());
        tick(w, 0, true);
        typeAmount(w, rowOf(w, item.first()), c.typed);
        choose(w, "Checking");
        changeInEditor(item.first(), split ? apar : c.lines.first().first, c.column, c.changedTo, c.changedLine);
        QApplication::setActiveWindow(w);
        const QStringList stored = allRows();

        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_FALSE(closed());
        EXPECT_EQ(allRows(), stored) << "nothing was written";
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages().front().contains(c.told)) << ui.messages().front().toStdString();
        EXPECT_EQ(ui.messages().front().contains("left unticked"), !c.tickedAfter)
            << ui.messages().front().toStdString();
        EXPECT_EQ(w->ListBox1->Cell(rowOf(w, item.first()), 6), c.shownAfter);
        EXPECT_EQ(ticks(w), QVector<bool>(c.lines.size(), c.tickedAfter));

        ui.shown.clear();
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_DOUBLE_EQ(moved(bank) - bankBefore, c.type == 6 ? -c.paid : c.paid);
        db().execute("DELETE FROM Transactions WHERE ? IN (AccountFrom, AccountTo)", {apar});
        commit();
        ui.shown.clear();
    }
}

// A split bill changed elsewhere is told in one entry that names every
// change found in it: a line changed, a line removed, the bill deleted. A
// bill moved off the payable account is told by its account alone.
TEST_F(PayBillsTypingTest, EachChangedBillIsToldOnceWithWhatChangedInIt) {
    const struct {
        const char* name;
        bool split;
        std::function<void(const QVector<qint64>& bill)> change;
        QStringList told;     // in the one entry
        QStringList notTold;  // nowhere in it
    } cases[] = {
        {"a line's amount", true,
         [this](const QVector<qint64>& bill) { changeInEditor(bill[0], payable, LBSplitEditor::Amount, "-25", 1); },
         {"after the list was shown: its line \"", "Loan, 20.00\": its amount."}, {"its lines", "its account"}},
        {"a line removed", true,
         [this](const QVector<qint64>& bill) {
             QPointer<WinNewTransaction> editor = openEditor(bill[0], payable);
             ASSERT_TRUE(editor);
             LBSplitEditor& list = *editor->ListBox1;
             ASSERT_EQ(list.ListCount(), 3);
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualRect(list.rows().index(2, LBSplitEditor::State)).center());
             ASSERT_EQ(list.ListCount(), 2);
             saveEditor(editor);
         },
         {"equipment, 10.00\" was removed."}, {"no longer exists"}},
        {"deleted", true,
         [this](const QVector<qint64>& bill) {
             db().execute("DELETE FROM Transactions WHERE ? IN (ID, TransactionAttachedTo)", {bill[0]});
             commit();
         },
         {"Rent, 30.00\" no longer exists"}, {"was changed"}},
        {"moved off the payable", false,
         [this](const QVector<qint64>& bill) { changeInEditor(bill[0], rent, LBSplitEditor::FromAccount, "Checking"); },
         {"after the list was shown: its account. It is no longer waiting to be paid."}, {"its amount"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<qint64> bill;
        if (c.split)
            for (const auto& [other, amount] : {std::pair{rent, 30.0}, std::pair{loan, 20.0}, std::pair{equipment, 10.0}})
                bill << ledger.transaction({.from = other,
                                            .to = payable,
                                            .amount = -amount,
                                            .attachedTo = bill.isEmpty() ? LedgerBuilder::SplitHead : bill.first()});
        else
            bill << ledger.transaction({.from = rent, .to = payable, .amount = -80});
        commit();
        WinPayBills* w = open(6);
        w->show();
        tick(w, 0, true);
        choose(w, "Checking");
        c.change(bill);
        if (HasFatalFailure()) return;
        QApplication::setActiveWindow(w);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        ASSERT_EQ(ui.messages().size(), 1);
        const QString told = ui.messages().front();
        EXPECT_EQ(told.count("The bill \""), 1) << told.toStdString();
        for (const QString& text : c.told) EXPECT_TRUE(told.contains(text)) << told.toStdString();
        for (const QString& text : c.notTold) EXPECT_FALSE(told.contains(text)) << told.toStdString();
        w->close();
        ASSERT_TRUE(closed());
        db().execute("DELETE FROM Transactions");
        commit();
        ui.shown.clear();
    }
}

// Keys typed in the list reach a cell: Tab and Shift+Tab end the cell being
// edited and open the next editable one, row after row and round; the text
// typed in each is what OK writes. A character typed on the list with no
// cell open goes into the selected row's cell last edited. Both windows.
TEST_F(PayBillsTypingTest, TabAndShiftTabOpenTheNextEditableCell) {
    const QString firstDay = ModDataDoers::FRMDate(QDateTime(QDate(2027, 3, 1), QTime(0, 0)));
    for (const int type : {6, 5}) {
        SCOPED_TRACE(type);
        const auto [first, second] = twoItems(type, 80, 50);
        WinPayBills* w = open(type);
        w->show();
        QApplication::setActiveWindow(w);
        alternatelistbox& list = *w->ListBox1;
        ASSERT_EQ(list.ListCount(), 2);
        ASSERT_EQ(list.CellTag(0, 0).toLongLong(), first);
        const auto openAt = [&list](int row, int column) {
            return list.isEditingCell() && list.cellEditor()->geometry() == list.visualRect(list.rows().index(row, column));
        };
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, 1)).center());
        ASSERT_TRUE(openAt(0, 1));
        const std::pair<int, int> walk[] = {{0, 4}, {0, 5}, {0, 6}, {1, 1}, {1, 4}, {1, 5}, {1, 6}, {0, 1}};
        for (const auto& [row, column] : walk) {
            QTest::keyClick(list.cellEditor(), Qt::Key_Tab);
            EXPECT_TRUE(openAt(row, column)) << "Tab to " << row << ", " << column;
        }
        for (int step = std::size(walk) - 2; step >= -1; --step) {
            const auto [row, column] = step >= 0 ? walk[step] : std::pair{0, 1};
            QTest::keyClick(list.cellEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(openAt(row, column)) << "Shift+Tab to " << row << ", " << column;
        }
        // The date typed, Tab, a number, Tab, a memo, Return.
        ASSERT_TRUE(openAt(0, 1));
        QTest::keyClicks(list.cellEditor(), firstDay);
        QTest::keyClick(list.cellEditor(), Qt::Key_Tab);
        QTest::keyClicks(list.cellEditor(), "1006");
        QTest::keyClick(list.cellEditor(), Qt::Key_Tab);
        QTest::keyClicks(list.cellEditor(), "March rent");
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
        EXPECT_FALSE(list.isEditingCell());
        // The second row picked by its payee, a number typed on the list.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(1, 3)).center());
        // Each key goes where the focus is, as a user's keys go.
        for (const QChar key : QStringLiteral("Second")) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        ASSERT_TRUE(openAt(1, 5));
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
        EXPECT_EQ(list.Cell(1, 5), "Second");

        w->CheckBox1->setChecked(true);
        choose(w, "Checking");
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT CheckNumber, DateCreated, Memo FROM Transactions WHERE ID IN (?, ?) ORDER BY ID",
                       {first, second}),
                  QStringList({"1006|2027-03-01 00:00:00|March rent", "0|2026-12-02 00:00:00|Second"}));
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

// A cell's text refused when Return, Tab or Shift+Tab ends its edit: the
// cell is open again at once with the refused text selected, so the amount
// typed next, key by key where the focus is, replaces it in that cell, and
// OK pays that amount.
TEST_F(PayBillsTypingTest, TheKeysAfterARefusalReplaceTheRefusedTextInItsCell) {
    for (const Qt::Key ends : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(ends);
        ui.shown.clear();
        const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 80, .date = "2026-12-01 00:00:00"});
        commit();
        WinPayBills* w = openTicked(6);
        ASSERT_TRUE(w);
        alternatelistbox& list = *w->ListBox1;
        const auto typeWhereTheFocusIs = [](const QString& keys) {
            for (const QChar key : keys) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        };
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, 6)).center());
        ASSERT_TRUE(list.isEditingCell());
        typeWhereTheFocusIs("12abc");
        QTest::keyClick(QApplication::focusWidget(), ends, ends == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(ui.messages().size(), 1);
        ASSERT_TRUE(list.isEditingCell());
        EXPECT_EQ(list.cellEditor()->geometry(), list.visualRect(list.rows().index(0, 6)));
        EXPECT_EQ(QApplication::focusWidget(), list.cellEditor());
        EXPECT_EQ(list.cellEditor()->selectedText(), "12abc");
        typeWhereTheFocusIs("30");
        EXPECT_EQ(list.cellEditor()->text(), "30");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(list.Cell(0, 6), "30.00");
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(paid(bill).section('|', 2, 2), "30");
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

// OK with a cell still open takes the cell first; a cell whose text it
// cannot take is told and opened again with that text, and nothing is saved until the user mends it or drops the
// edit with Escape.
TEST_F(PayBillsTypingTest, OKTakesAnOpenCellAndNeverSavesPastOneItCannotRead) {
    const struct {
        int column;
        const char* typed;
        bool taken;
        const char* stored;  // CheckNumber, Amount after OK
    } cases[] = {{4, "1006", true, "1006|80"},  {6, "30", true, "0|30"},   {1, "not a date", false, "0|80"},
                 {6, "abc", false, "0|80"},      {4, "0", false, "0|80"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.column).arg(c.typed).toStdString());
        ui.shown.clear();
        const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 80});
        commit();
        const QStringList before = allRows();
        WinPayBills* w = open(6);
        w->show();
        QApplication::setActiveWindow(w);
        alternatelistbox& list = *w->ListBox1;
        tick(w, 0, true);
        choose(w, "Checking");
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, c.column)).center());
        ASSERT_TRUE(list.isEditingCell());
        QTest::keyClicks(list.cellEditor(), c.typed);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_EQ(ui.shown.size(), c.taken ? 0 : 1) << ui.messages().join(" | ").toStdString();
        if (!c.taken) {
            ASSERT_FALSE(closed());
            EXPECT_EQ(allRows(), before) << "nothing was saved";
            ASSERT_TRUE(list.isEditingCell()) << "the cell is open again";
            EXPECT_EQ(list.cellEditor()->text(), c.typed);
            EXPECT_EQ(list.cellEditor()->geometry(), list.visualRect(list.rows().index(0, c.column)));
            QTest::keyClick(list.cellEditor(), Qt::Key_Escape);
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        }
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT CheckNumber, Amount FROM Transactions WHERE ID = ?", {bill}), QStringList(c.stored));
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

}  // namespace
