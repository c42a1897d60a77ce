/*
 * Presses Ctrl chords in the cell editors of the register, the transaction editor, the two bill
 * windows and the historical data window, and checks that each acts on the text field alone. The
 * fixture fills a company file, loads it again and shows the main window. The test then crosses
 * two tables: a place knows how to open its cell and whether it is still open, and a chord knows
 * the text and clipboard it should leave. After each chord the whole Transactions table is
 * compared with a snapshot, so an unwanted save shows up. Each place is closed again before the
 * next one opens.
 */
#include "MainWindowHomeTest.h"

#include "base/Clock.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinPayBills.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/LBmainwin.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "data/ModPrefs.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinEditHistoricalData.h"
#include "editors/ui/WinNewTransaction.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "support/LedgerBuilder.h"
#include "support/ui/TopLevels.h"
#include "support/ui/WindowSystemInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// The texts of the key presses of one key, as the widgets received them.
class PressedTexts : public QObject {
public:
    // Installed on the application object, so it sees a key press before the receiving object
    // does, whichever that is. QObject's destructor takes the filter off again.
    explicit PressedTexts(Qt::Key key) : key_(key) { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_)
            texts.insert(static_cast<QKeyEvent*>(event)->text());
        // False lets the event travel on; true would swallow the chord under test.
        return false;
    }
    // A set, because one press passes the filter again for each object it is delivered to. Equal
    // texts collapse into one entry, and an empty set means that the key never arrived.
    QSet<QString> texts;

private:
    Qt::Key key_;
};

// The Ctrl+letter chords a desktop user presses in a cell being typed in,
// delivered as the window system delivers them (Ctrl+C carrying the control
// character 3, the program's Enter), in every kind of cell of the program, in
// a company opened the program's way: each is the text field's own command;
// the cell stays open, nothing is written and nothing asked.
class ChordsInCellsTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        const QString file = path(QStringLiteral("Chords.rudo"));
        ASSERT_TRUE(core().LoadDataBase(file, false, false));
        LedgerBuilder ledger(core().db());
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        const qint64 sales = ledger.account({.type = AccountType::Income, .name = "Sales"});
        const qint64 payable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
        const qint64 receivable = APARAccounts::CheckForAndCreateAPAR(BillEntry::Receivable);
        // Both settings are saved before the company is loaded again below, so that it opens with
        // them in place.
        Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
        Globals::SaveCompanySetting(QStringLiteral("UseDorivoriReceivable"), true);
        const qint64 alder = ledger.person({.first = "Alder", .last = "Payee"});
        const QString date = Clock::now().date().addDays(-3).toString("yyyy-MM-dd 00:00:00");
        // The one transaction that the register and editor places work on; its ID is how they find
        // it.
        payment = ledger.transaction(
            {.from = checking, .to = rent, .amount = 50, .date = date, .payee = alder, .check = 101, .memo = "rent"});
        ledger.transaction({.from = payable, .to = rent, .amount = 60, .date = date, .payee = alder});
        // The minus turns the row round: 70 goes from Sales to the receivable account, while the
        // row above is 60 owed by the company. Each of the two gives its bill window the single
        // line the test expects.
        ledger.transaction({.from = receivable, .to = sales, .amount = -70, .date = date, .payee = alder});
        // The rows are committed first, because the open database is then dropped and the company
        // loaded again from its file.
        core().db().commit();
        core().OrdersDB.reset();
        ASSERT_TRUE(core().LoadDataBase(file, true, false));
        main = WinMain::instance();
        main->show();
        // Mouse and key events are sent to the native window, which has to be on screen to take
        // them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        QApplication::setActiveWindow(main);
        // The test switches this global preference, so the value found here is put back in
        // TearDown.
        confirmSaving = ModPrefs::ConfirmSavingChanges;
    }
    void TearDown() override {
        ModPrefs::ConfirmSavingChanges = confirmSaving;
        MainWindowHomeTest::TearDown();
    }
    // Each row becomes one string of its columns joined by "|", so a change in any column alters
    // the result. The order by ID makes two snapshots comparable with a plain ==.
    QStringList stored() {
        QStringList out;
        for (const db::Row& r : core().db().query(QStringLiteral("SELECT * FROM Transactions ORDER BY ID"))) {
            QStringList cells;
            for (const QVariant& v : r.values) cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static void click(LocalizedListBox& list, int row, int column) { clickCell(list, row, column); }
    // Selects the account and loads its rows anew, so callers start from a fresh list and not from
    // what the last place left there.
    LBTransactionViewer& registerOfChecking() {
        main->SelectAccount(checking);
        main->IRFLoadTransactions();
        settleRegister(*main->ListTransactions);
        return *main->ListTransactions;
    }
    // Looks the payment up by the ID in its first cell's tag, so no test depends on its position.
    // Gives -1 when it isn't listed.
    int registerRow() {
        LBTransactionViewer& list = *main->ListTransactions;
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() == payment) return row;
        return -1;
    }
    // The payment opened in its editor with a double click on its register row.
    WinNewTransaction* editorOfPayment() {
        LBTransactionViewer& list = registerOfChecking();
        // visualRect gives viewport coordinates, but the double click goes to the main window, so
        // the point is mapped before use.
        const QPoint cell = list.visualRect(list.rows().index(registerRow(), 2)).center();
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(main, cell));
        settle();
        // Only a visible editor counts, and null tells the caller that the double click opened
        // none.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible()) return found;
        return nullptr;
    }

    WinMain* main = nullptr;
    qint64 checking = 0, rent = 0, payment = 0;
    bool confirmSaving = false;
};

TEST_F(ChordsInCellsTest, EveryChordInEveryCellIsTheFieldsOwnCommand) {
    // Where a cell is typed in: how the user opens it (the field typed in,
    // null when it did not open), and whether it is still open.
    struct Place {
        const char* name;
        std::function<QLineEdit*()> open;
        std::function<bool()> stillOpen;
    };
    // These become null when their window is destroyed, so the stillOpen functions can be asked at
    // any time. The functions below capture them by reference and must not outlive this test body.
    QPointer<WinNewTransaction> editor;
    QPointer<WinPayBills> payBills;
    QPointer<WinEditHistoricalData> historical;
    LBTransactionViewer& reg = *main->ListTransactions;
    const auto registerCell = [&](int column, bool confirm) {
        // The column and the flag are captured by value, since they are parameters that end when
        // registerCell returns.
        return [&, column, confirm]() -> QLineEdit* {
            ModPrefs::ConfirmSavingChanges = confirm;
            registerOfChecking();
            click(reg, registerRow(), column);
            if (!reg.IsEditing) return nullptr;
            // Column 3, the payee, is edited in a combo box, whose line edit takes the typing; the
            // other column used here has a plain text field.
            return column == 3 ? reg.comboEditor()->lineEdit() : static_cast<QLineEdit*>(reg.textEditor());
        };
    };
    // The row is compared too: an edit that moved on to another row doesn't count as the same cell
    // still open.
    const auto registerOpen = [&] { return reg.IsEditing && reg.CurrentEditRow == registerRow(); };
    const auto splitCell = [&](int column) {
        return [&, column]() -> QLineEdit* {
            // Opens the payment's editor anew for each split cell, as the windows are closed after
            // every place.
            editor = editorOfPayment();
            if (!editor) return nullptr;
            click(*editor->ListBox1, 0, column);
            if (!editor->ListBox1->IsEditing) return nullptr;
            return column == LBSplitEditor::FromAccount ? editor->SPLCOMB->lineEdit()
                                                        : static_cast<QLineEdit*>(editor->SPLTEXT);
        };
    };
    const auto splitOpen = [&] { return editor && editor->ListBox1->IsEditing; };
    const auto billCell = [&](const char* command) {
        return [&, command]() -> QLineEdit* {
            payBills = openFromMenu<WinPayBills>(QString::fromLatin1(command));
            if (!payBills) return nullptr;
            EXPECT_EQ(payBills->ListBox1->ListCount(), 1) << "the bill listed";
            // The expectation above only reports; this return keeps the click off a row that isn't
            // there.
            if (payBills->ListBox1->ListCount() == 0) return nullptr;
            click(*payBills->ListBox1, 0, 6);
            return payBills->ListBox1->isEditingCell() ? payBills->ListBox1->cellEditor() : nullptr;
        };
    };
    const auto billOpen = [&] { return payBills && payBills->ListBox1->isEditingCell(); };
    const Place places[] = {
        // Two clicks on one cell in a row would be a double click.
        {"register Num cell, confirmation on", registerCell(2, true), registerOpen},
        {"register Payee cell, confirmation on", registerCell(3, true), registerOpen},
        {"register Num cell, confirmation off", registerCell(2, false), registerOpen},
        {"register Payee cell, confirmation off", registerCell(3, false), registerOpen},
        {"transaction editor's split Memo cell", splitCell(LBSplitEditor::Memo), splitOpen},
        {"transaction editor's split account cell", splitCell(LBSplitEditor::FromAccount), splitOpen},
        {"Pay Bills amount cell", billCell("CompanyPayBills"), billOpen},
        {"Receive Payments amount cell", billCell("CompanyReceivePayments"), billOpen},
        {"historical data amount cell",
         [&]() -> QLineEdit* {
             historical = openFromMenu<WinEditHistoricalData>(QStringLiteral("CompanyEditHistoricalData"));
             if (!historical) return nullptr;
             // The click on Rent's row comes first, since the periods in ListBox2 are expected to
             // be Rent's.
             for (int row = 0; row < historical->ListDorivori->ListCount(); ++row)
                 if (historical->ListDorivori->CellTag(row, 0).toLongLong() == rent)
                     click(*historical->ListDorivori, row, 0);
             EXPECT_GT(historical->ListBox2->ListCount(), 0) << "Rent's periods listed";
             if (historical->ListBox2->ListCount() == 0) return nullptr;
             click(*historical->ListBox2, 0, 1);
             return historical->ListBox2->isEditingCell() ? historical->ListBox2->cellEditor() : nullptr;
         },
         [&] { return historical && historical->ListBox2->isEditingCell(); }},
    };
    // Each chord from "55" typed and selected, with "77" on the clipboard:
    // the cell's text after it and what the clipboard holds (null: either).
    const struct Chord {
        const char* name;
        Qt::Key key;
        // With "55" selected, cut leaves an empty field and "55" on the clipboard, while paste
        // replaces it with "77". The chords that share a code with Backspace, Tab, Escape or an
        // arrow must leave both as they were.
        const char* text;
        const char* clipboard;
    } chords[] = {
        {"Ctrl+C (copy; its text is Enter's code)", Qt::Key_C, "55", "55"},
        {"Ctrl+X (cut)", Qt::Key_X, "", "55"},
        {"Ctrl+V (paste)", Qt::Key_V, "77", "77"},
        {"Ctrl+A (select all)", Qt::Key_A, "55", "77"},
        {"Ctrl+Z (undo)", Qt::Key_Z, nullptr, "77"},
        {"Ctrl+H (Backspace's code)", Qt::Key_H, "55", "77"},
        {"Ctrl+I (Tab's code)", Qt::Key_I, "55", "77"},
        {"Ctrl+[ (Escape's code)", Qt::Key_BracketLeft, "55", "77"},
        {"Ctrl+] (an arrow's code)", Qt::Key_BracketRight, "55", "77"},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QLineEdit* field = place.open();
        ASSERT_TRUE(field) << "the cell did not open";
        ASSERT_TRUE(place.stillOpen());
        // Turns null if a chord destroys the field; the raw pointer may be used only while this
        // one is set.
        const QPointer<QLineEdit> alive(field);
        ui.shown.clear();
        // Taken once the cell is open, so it shows what the chords write and not what opening did.
        const QStringList before = stored();
        for (const Chord& chord : chords) {
            SCOPED_TRACE(chord.name);
            // Once a chord has closed the cell, the rest have nothing to act on. The failure is
            // not fatal, so the next place still runs.
            if (!alive || !place.stillOpen()) {
                ADD_FAILURE() << "the cell is no longer open";
                break;
            }
            // Selecting first makes the typed "55" replace what the last chord left; the second
            // selection gives copy and cut something to take.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("55"));
            field->selectAll();
            // Differs from the typed text, so the clipboard shows whether the chord copied or left
            // it alone.
            clipboard->setText(QStringLiteral("77"));
            // Lives for one pass only, so it holds this chord's texts and none from earlier.
            PressedTexts pressed(chord.key);
            // Sent to the window and not to the field, so that shortcuts and event filters get
            // their chance at it as in real use.
            pressControlChord(field->window()->windowHandle(), chord.key);
            EXPECT_EQ(pressed.texts, QSet<QString>{controlChordText(chord.key)}) << "as the window system gives it";
            // Checked again straight after the chord, because the expectations below read from the
            // field.
            if (!alive) {
                ADD_FAILURE() << "the cell's field is gone";
                break;
            }
            EXPECT_TRUE(place.stillOpen());
            EXPECT_TRUE(field->isVisible());
            // An editable combo box keeps the focus for its line edit.
            EXPECT_TRUE(QApplication::focusWidget() == field || QApplication::focusWidget() == field->parentWidget());
            if (chord.text) {
                EXPECT_EQ(field->text(), QString::fromLatin1(chord.text));
            }
            EXPECT_EQ(clipboard->text(), QString::fromLatin1(chord.clipboard));
            EXPECT_TRUE(ui.shown.isEmpty()) << ui.messages().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(stored(), before) << "nothing written";
        }
        // The cell given up; the windows the place opened closed unsaved.
        if (alive && place.stillOpen()) QTest::keyClick(field, Qt::Key_Escape);
        settle();
        EXPECT_EQ(stored(), before);
        // The main window is spared, as the next place needs it.
        closeTopLevels([this](QWidget* w) { return w->isVisible() && w != main; });
        settle();
        ui.shown.clear();
        ui.answers.clear();
        // Closing other windows can leave none active, and the next place starts from the main
        // window.
        QApplication::setActiveWindow(main);
    }
}

}  // namespace
