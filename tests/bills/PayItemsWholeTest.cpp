#include "PayBillsWindowFixture.h"

#include "app/ui/QtUiService.h"
#include "controls/ui/alternatelistbox.h"
#include "data/ModYearSplit.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/WinNewTransaction.h"
#include "support/Waits.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/WindowSystemInput.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

// A payment pays each item as a whole and only as the user saw it: every
// line of a split on the payment's date, a refused cell kept as typed, no
// amount that is no cent, every change made elsewhere told.
namespace {

class PayItemsWholeTest : public PayBillsWindowFixture {
protected:
    // What came into the account less what went out of it before `day`.
    double balanceBefore(qint64 account, const char* day) {
        return db().scalar(QStringLiteral("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                          "Transactions WHERE (AccountTo = ?1 OR AccountFrom = ?1) AND DateCreated < ?2"),
                           {account, QString::fromLatin1(day)})
            .toDouble();
    }
    // The payment window's real message boxes, each answered as a person
    // does: the mouse button held down on the window's OK is let go while
    // the box is up (the window system gives that release to no one under
    // a modal box), then the box's own OK is clicked.
    class RealBoxes : public QObject {
    public:
        RealBoxes(ScriptedUi& scripted, WinPayBills* w) : scripted_(scripted), w_(w) {
            Ui::install(&real_);
            timer_.setInterval(0);
            connect(&timer_, &QTimer::timeout, this, [this] { look(); });
            timer_.start();
        }
        ~RealBoxes() override { Ui::install(&scripted_); }
        QStringList seen;

    private:
        void look() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (++looks_ == 1 && w_) {
                QPushButton* ok = w_->PushButton1;
                QTest::mouseRelease(w_->windowHandle(), Qt::LeftButton, {}, ok->mapTo(w_, ok->rect().center()));
            }
            if (looks_ < 5) return;
            looks_ = 0;
            seen << box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok) ? static_cast<QWidget*>(box->button(QMessageBox::Ok))
                                                            : box->buttons().value(0),
                              Qt::LeftButton);
        }
        ScriptedUi& scripted_;
        QPointer<WinPayBills> w_;
        QtUiService real_;
        QTimer timer_;
        int looks_ = 0;
    };
    static void waitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static bool openWith(alternatelistbox& list, int row, int column, const QString& text) {
        return list.isEditingCell() && list.cellEditor()->text() == text &&
               list.cellEditor()->geometry() == list.visualRect(list.rows().index(row, column));
    }
};

// A split bill (and a split expected payment) ticked, a later date typed on
// one of its lines: every line shows it before OK and is written with it,
// so the bank holds on every day before the payment what it held before.
TEST_F(PayItemsWholeTest, EveryLineOfASplitIsPaidOnThePaymentsDate) {
    const qint64 hosting = ledger.account({.type = AccountType::Income, .name = "Translation"});
    ledger.transaction({.from = equity, .to = bank, .amount = 8000, .date = "2026-10-01 00:00:00"});
    commit();
    const QDateTime payDay(QDate(2026, 11, 15), QTime(0, 0));
    for (const int type : {6, 5}) {
        SCOPED_TRACE(type);
        const qint64 apar = type == 6 ? payable : receivable;
        const double sign = type == 6 ? 1 : -1;
        const QVector<std::pair<qint64, double>> lines =
            type == 6 ? QVector<std::pair<qint64, double>>{{rent, 120}, {loan, 30}, {equipment, 50}}
                      : QVector<std::pair<qint64, double>>{{sales, 300}, {hosting, 700}, {sales, 100}};
        QVector<qint64> item;
        for (const auto& [other, amount] : lines)
            item << ledger.transaction({.from = other,
                                        .to = apar,
                                        .amount = -sign * amount,
                                        .date = "2026-11-02 00:00:00",
                                        .attachedTo = item.isEmpty() ? LedgerBuilder::SplitHead : item.first()});
        commit();
        const double before = balanceBefore(bank, "2026-11-15 00:00:00");
        const double after = balanceBefore(bank, "2026-11-16 00:00:00") - sign * (type == 6 ? 200 : 1100);
        WinPayBills* w = open(type);
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_EQ(w->ListBox1->ListCount(), 3);
        tick(w, 0, true);
        choose(w, "Checking");
        typeIn(w, rowOf(w, item[1]), 1, ModDataDoers::FRMDate(payDay));
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(w->ListBox1->Cell(row, 1), ModDataDoers::FRMDate(payDay)) << "the date of every line";
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(rows("SELECT DISTINCT DateCreated, FiscalYear, ? IN (AccountFrom, AccountTo) FROM Transactions "
                       "WHERE ID = ?2 OR TransactionAttachedTo = ?2",
                       {bank, item.first()}),
                  QStringList(QStringLiteral("2026-11-15 00:00:00|%1|1").arg(ModYearSplit::GetFiscalYearForDate(payDay))));
        for (const char* day : {"2026-11-02 00:00:00", "2026-11-10 00:00:00", "2026-11-15 00:00:00"})
            EXPECT_DOUBLE_EQ(balanceBefore(bank, day), before) << day;
        EXPECT_DOUBLE_EQ(balanceBefore(bank, "2026-11-16 00:00:00"), after);
    }
}

// Text a cell cannot take, then OK pressed with the mouse while a real
// message box tells of it: the text stays in its cell after the box, open
// to mend, and nothing is written; neither a later OK nor Return pays what
// was listed in its place. Escape drops it, and OK then pays as listed.
TEST_F(PayItemsWholeTest, ARefusedCellKeepsWhatWasTypedHoweverOKIsPressed) {
    const struct {
        int column;
        const char* typed;
    } cases[] = {{6, "12abc"}, {6, "12345678901234567890"}, {4, "12abc"}, {1, "31/31/2025"}, {6, "0.004"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.column).arg(c.typed).toStdString());
        const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 80, .date = "2026-12-01 00:00:00"});
        commit();
        const QStringList before = allRows();
        WinPayBills* w = openTicked(6);
        ASSERT_TRUE(w);
        alternatelistbox& list = *w->ListBox1;
        const QString listed = list.Cell(0, c.column);
        // The press on OK takes the focus, as it does on a window the user
        // works in.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(0, c.column)).center());
        ASSERT_TRUE(list.isEditingCell());
        ASSERT_EQ(QApplication::focusWidget(), list.cellEditor());
        QTest::keyClicks(list.cellEditor(), c.typed);
        {
            RealBoxes boxes(ui, w);
            QTest::mousePress(w->PushButton1, Qt::LeftButton);
            waitUntil([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); });
            for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
            EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
        }
        ASSERT_FALSE(closed());
        EXPECT_TRUE(openWith(list, 0, c.column, c.typed)) << "the typed text is still in its cell";
        EXPECT_EQ(allRows(), before) << "nothing was written";

        // OK clicked again, and Return: told again, still nothing paid.
        ui.shown.clear();
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(closed());
        EXPECT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(openWith(list, 0, c.column, c.typed));
        if (list.isEditingCell()) QTest::keyClick(list.cellEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.messages().size(), 2);
        EXPECT_TRUE(openWith(list, 0, c.column, c.typed));
        EXPECT_EQ(allRows(), before) << "nothing was written";

        // Dropped with Escape: the cell shows what was listed, which OK pays.
        if (list.isEditingCell()) QTest::keyClick(list.cellEditor(), Qt::Key_Escape);
        EXPECT_EQ(list.Cell(0, c.column), listed);
        ui.shown.clear();
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(closed());
        EXPECT_EQ(paid(bill).section('|', 0, 4), QStringLiteral("%1|%2|80|0|2026-12-01 00:00:00").arg(bank).arg(rent));
        db().execute("DELETE FROM Transactions");
        commit();
    }
}

// A bill's (an expected payment's) amount refused, then a click on the
// other item's amount or on its tick box, told in a real message box: told
// once, the editor and the keys stay in the refused cell with the refused
// text selected, no cell shows another item's amount, the other item stays
// ticked, and the amount typed at once is paid, as the list shows it, with
// the other item's as listed.
TEST_F(PayItemsWholeTest, AClickOnAnotherItemAfterARefusalStaysInTheRefusedCell) {
    for (const int type : {6, 5})
        for (const int clicked : {6, 0}) {
            SCOPED_TRACE(QStringLiteral("type %1, a click in column %2").arg(type).arg(clicked).toStdString());
            const auto [first, second] = twoItems(type, 80, 45);
            WinPayBills* w = openTicked(type);
            ASSERT_TRUE(w);
            alternatelistbox& list = *w->ListBox1;
            const int one = rowOf(w, first), two = rowOf(w, second);
            tick(w, one, true);
            // The window system's keys go to it, not to one an earlier window
            // left them with.
            w->activateWindow();
            ASSERT_TRUE(waitForWork([w] { return QGuiApplication::focusWindow() == w->windowHandle(); }));
            QCoreApplication::processEvents();
            // At the middle of an amount, on a tick box where the list draws it.
            const auto clickCell = [&](int row, int column) {
                QStyleOptionViewItem cell;
                cell.rect = list.visualRect(list.rows().index(row, column));
                cell.features |= QStyleOptionViewItem::HasCheckIndicator;
                const QPoint at =
                    column == 0
                        ? list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, &list).center()
                        : cell.rect.center();
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(w, at));
            };
            clickCell(two, 0);
            ASSERT_EQ(ticks(w), QVector<bool>({true, true}));
            clickCell(one, 6);
            ASSERT_TRUE(list.isEditingCell());
            ASSERT_TRUE(typeThroughWindowSystem("12abc"));
            ASSERT_EQ(list.cellEditor()->text(), "12abc");
            {
                QtUiService real;
                Ui::install(&real);
                const auto scripted = qScopeGuard([this] { Ui::install(&ui); });
                MessageBoxAnswerer boxes;
                clickCell(two, clicked);
                waitUntil([&] { return !boxes.seen.isEmpty() && !QApplication::activeModalWidget(); });
                for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
                EXPECT_EQ(boxes.seen.size(), 1) << boxes.seen.join(" | ").toStdString();
            }
            EXPECT_TRUE(openWith(list, one, 6, "12abc")) << "the refused cell keeps the editor";
            EXPECT_EQ(QApplication::focusWidget(), list.cellEditor());
            EXPECT_EQ(list.cellEditor() ? list.cellEditor()->selectedText() : QString(), "12abc");
            int editors = 0;
            for (const QLineEdit* editor : list.viewport()->findChildren<QLineEdit*>()) editors += editor->isVisible();
            EXPECT_EQ(editors, 1) << "no stray editor";
            EXPECT_EQ(list.Cell(one, 6), "80.00");
            EXPECT_EQ(list.Cell(two, 6), "45.00");
            EXPECT_EQ(ticks(w), QVector<bool>({true, true}));

            ASSERT_TRUE(typeThroughWindowSystem("30"));
            QTest::keyClick(w->windowHandle(), Qt::Key_Return);
            EXPECT_EQ(list.Cell(one, 6), "30.00");
            EXPECT_EQ(list.Cell(two, 6), "45.00");
            ui.shown.clear();
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
            EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
            EXPECT_TRUE(closed());
            EXPECT_DOUBLE_EQ(std::abs(paid(first).section('|', 2, 2).toDouble()), 30);
            EXPECT_DOUBLE_EQ(std::abs(paid(second).section('|', 2, 2).toDouble()), 45);
            db().execute("DELETE FROM Transactions");
            commit();
        }
}

// An amount that rounds to no cent is refused with a word like 0, on a bill
// and on an expected payment: OK pays nothing, and the item's expense or
// income keeps its whole amount.
TEST_F(PayItemsWholeTest, AnAmountOfNoCentPaysNothing) {
    for (const int type : {6, 5})
        for (const char* typed : {"0.004", "0.001"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(type).arg(typed).toStdString());
            const qint64 apar = type == 6 ? payable : receivable;
            const qint64 other = type == 6 ? rent : sales;
            const double whole = type == 6 ? 80 : -60;
            ledger.transaction({.from = apar, .to = other, .amount = whole});
            commit();
            const QStringList before = allRows();
            WinPayBills* w = openTicked(type);
            ASSERT_TRUE(w);
            // The activation the platform sends for the show comes in before
            // any key: later, it would take the focus from the cell opened
            // again and tell the refusal twice.
            QCoreApplication::processEvents();
            ui.shown.clear();
            typeAmount(w, 0, QString::fromLatin1(typed));
            QCoreApplication::processEvents();
            EXPECT_EQ(ui.messages(),
                      QStringList(QStringLiteral("The amount %1 is less than a cent: a payment takes at least .01.")
                                      .arg(typed)));
            QTest::mouseClick(w->PushButton1, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_FALSE(closed());
            EXPECT_EQ(ui.messages().size(), 2) << "told again";
            EXPECT_TRUE(openWith(*w->ListBox1, 0, 6, QString::fromLatin1(typed)));
            EXPECT_EQ(allRows(), before) << "nothing was written";
            EXPECT_DOUBLE_EQ(moved(other), whole) << "the whole item";
            w->close();
            ASSERT_TRUE(closed());
            db().execute("DELETE FROM Transactions");
            commit();
        }
}

// A EUR bill with 40 typed on it, its rate changed elsewhere where rates
// are kept per item: OK tells it before anything is written, and the balance
// line shows what the payment will now move; OK again pays 40 at that rate.
TEST_F(PayItemsWholeTest, ARateChangedElsewhereIsTold) {
    ModCurrency::setuseindividualexchangerates(true);
    ledger.transaction({.from = equity, .to = bank, .amount = 1000});
    const qint64 bill = ledger.transaction(
        {.from = payable, .to = rent, .amount = 100, .date = "2026-12-01 00:00:00", .currency = "EU-2", .rate = 1.1});
    commit();
    WinPayBills* w = openTicked(6);
    ASSERT_TRUE(w);
    typeAmount(w, 0, "40");
    EXPECT_EQ(resultingBalance(w), "956.00");
    db().execute("UPDATE Transactions SET ExchangeRate = 1.25 WHERE ID = ?", {bill});
    commit();
    const QStringList stored = allRows();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_FALSE(closed());
    EXPECT_EQ(allRows(), stored) << "nothing was written";
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().front().contains("after the list was shown: its rate.")) << ui.messages().front().toStdString();
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "40.00") << "the typed amount stays";
    EXPECT_EQ(resultingBalance(w), "950.00");
    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(closed());
    EXPECT_EQ(rows("SELECT AccountFrom, Amount, Currency, ExchangeRate FROM Transactions WHERE ID = ?", {bill}),
              QStringList(QStringLiteral("%1|40|EU-2|1.25").arg(bank)))
        << "40 at the rate the window showed when OK paid";
}

// An amount typed equal to the one listed is typed all the same: the bill
// raised elsewhere is told, and the row keeps the 11.00 the user typed.
TEST_F(PayItemsWholeTest, AnAmountTypedEqualToTheListedOneStaysTyped) {
    const qint64 bill = ledger.transaction({.from = payable, .to = rent, .amount = 11, .date = "2026-12-01 00:00:00"});
    commit();
    WinPayBills* w = openTicked(6);
    ASSERT_TRUE(w);
    typeAmount(w, 0, "11");
    db().execute("UPDATE Transactions SET Amount = 15 WHERE ID = ?", {bill});
    commit();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(w->ListBox1->Cell(0, 6), "11.00");
    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_DOUBLE_EQ(moved(bank), -11);
    EXPECT_DOUBLE_EQ(moved(payable), -4) << "the rest stays owed";
}

// A split ticked with a date typed, then a line added to it in the
// transaction editor: OK tells of the change and pays nothing, and the list
// then shows the added line on the typed date with the others, the date the
// next OK pays it on.
TEST_F(PayItemsWholeTest, ALineAddedElsewhereShowsTheDateTypedForItsItem) {
    const qint64 head = ledger.transaction(
        {.from = rent, .to = payable, .amount = -60, .date = "2026-11-02 00:00:00", .attachedTo = LedgerBuilder::SplitHead});
    ledger.transaction({.from = loan, .to = payable, .amount = -40, .date = "2026-11-02 00:00:00", .attachedTo = head});
    commit();
    const QString payDay = ModDataDoers::FRMDate(QDateTime(QDate(2026, 11, 15), QTime(0, 0)));
    WinPayBills* w = openTicked(6);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ListBox1->ListCount(), 2);
    typeIn(w, 0, 1, payDay);

    QPointer<WinNewTransaction> editor = openEditor(head, payable);
    ASSERT_TRUE(editor);
    LBSplitEditor& list = *editor->ListBox1;
    const QRect last = list.visualRect(list.rows().index(list.LastIndex(), 0));
    for (int press = 0; press < 2 && list.ListCount() == 2; ++press)
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 15));
    ASSERT_EQ(list.ListCount(), 3);
    typeInEditor(*editor, 2, LBSplitEditor::Amount, "-15");
    typeInEditor(*editor, 2, LBSplitEditor::FromAccount, "equipment");
    saveEditor(editor);

    QApplication::setActiveWindow(w);
    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_FALSE(ui.shown.isEmpty()) << "the change told";
    ASSERT_FALSE(closed());
    ASSERT_EQ(w->ListBox1->ListCount(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(w->ListBox1->Cell(row, 1), payDay) << row;
    ui.shown.clear();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(closed());
    EXPECT_EQ(rows("SELECT DISTINCT DateCreated FROM Transactions WHERE ID = ?1 OR TransactionAttachedTo = ?1", {head}),
              QStringList{"2026-11-15 00:00:00"});
}

// A line added in the transaction editor to a EUR split opened from the
// payable account: the Currency box keeps EUR and every line is stored in
// EUR at the split's rate.
TEST_F(PayItemsWholeTest, ALineAddedToAForeignSplitKeepsItsCurrency) {
    const qint64 head = ledger.transaction({.from = rent, .to = payable, .amount = -60,
                                            .attachedTo = LedgerBuilder::SplitHead, .currency = "EU-2", .rate = 1.1});
    ledger.transaction({.from = loan, .to = payable, .amount = -40, .attachedTo = head, .currency = "EU-2", .rate = 1.1});
    commit();
    QPointer<WinNewTransaction> editor = openEditor(head, payable);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->PopCurrency->currentData().toString(), "EU-2");
    LBSplitEditor& list = *editor->ListBox1;
    ASSERT_EQ(list.ListCount(), 2);
    // A click below the last line adds one (a first click may only close a
    // cell left open).
    const auto belowLast = [&list] {
        const QRect last = list.visualRect(list.rows().index(list.LastIndex(), 0));
        return QPoint(last.center().x(), last.bottom() + 15);
    };
    for (int press = 0; press < 2 && list.ListCount() == 2; ++press)
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, belowLast());
    ASSERT_EQ(list.ListCount(), 3);
    typeInEditor(*editor, 2, LBSplitEditor::Payee, "Ann Lee");
    typeInEditor(*editor, 2, LBSplitEditor::Amount, "15");
    typeInEditor(*editor, 2, LBSplitEditor::FromAccount, "equipment");
    EXPECT_EQ(editor->PopCurrency->currentData().toString(), "EU-2") << editor->PopCurrency->currentText().toStdString();
    saveEditor(editor);
    EXPECT_EQ(rows("SELECT ABS(Amount), Currency, ExchangeRate FROM Transactions WHERE ID = ?1 OR "
                   "TransactionAttachedTo = ?1 ORDER BY ID",
                   {head}),
              QStringList({"60|EU-2|1.1", "40|EU-2|1.1", "15|EU-2|1.1"}));
}

}  // namespace
