/*
 * Tries every combination of six cells, five ways of pasting or cutting and three ways of ending
 * the edit on a split transaction's row, and compares the stored transactions with a copy taken
 * before the first. Each round opens the cell by a click, selects its text, brings the clipboard
 * in or cuts, ends the edit and lets the register settle before reading the database. Questions
 * are answered with Save, so an edit that was wrongly accepted would be written and noticed.
 */
#include "MainWindowHomeTest.h"

#include "base/Clock.h"
#include "data/ModPrefs.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "support/LedgerBuilder.h"
#include "support/ui/WindowSystemInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>

namespace {

// A split transaction shown in a register as one row (a payment of its total)
// is written only whole, by its editor: whatever road brings text into one of
// the row's cells, and however the edit then ends, every part keeps its
// account and amount, in a company opened the program's way.
class SplitRowTakesNoTextTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        openShown(QStringLiteral("SplitRow.rudo"), [&](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
            const qint64 insurance = ledger.account({.type = AccountType::Expense, .name = "Insurance"});
            const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
            const qint64 alder = ledger.person({.first = "Alder", .last = "Payee"});
            const QDate today = Clock::now().date();
            const auto day = [&](int back) { return today.addDays(-back).toString("yyyy-MM-dd 00:00:00"); };
            // The head carries 30 and the part below 20, so the register shows one payment of 50.
            // The id returned here is what ties the second part to the first.
            split = ledger.transaction({.from = checking, .to = insurance, .amount = 30, .date = day(3),
                                        .attachedTo = LedgerBuilder::SplitHead, .payee = alder, .check = 101});
            ledger.transaction({.from = checking, .to = rent, .amount = 20, .date = day(3), .attachedTo = split});
            // An ordinary row to click on: it takes the selection away from the split before a
            // round and ends the edit in one of the endings.
            plain = ledger.transaction({.from = checking, .to = rent, .amount = 5, .date = day(2), .payee = alder});
        });
        main = WinMain::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        QApplication::setActiveWindow(main);
        // The preference is global, so its value is kept for TearDown to put back.
        confirmSaving = ModPrefs::ConfirmSavingChanges;
        ModPrefs::ConfirmSavingChanges = true;
    }
    void TearDown() override {
        ModPrefs::ConfirmSavingChanges = confirmSaving;
        MainWindowHomeTest::TearDown();
    }
    // Each row as "ID|AccountFrom|AccountTo|Amount|TransactionAttachedTo".
    std::string stored() {
        QStringList out;
        // Sorted by ID, so two of these texts are equal only if no row was added, removed or
        // altered in the five columns.
        for (const db::Row& r : core().db().query(QStringLiteral(
                 "SELECT ID, AccountFrom, AccountTo, Amount, TransactionAttachedTo FROM Transactions ORDER BY ID"))) {
            QStringList cells;
            for (const QVariant& v : r.values) cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    }

    WinMain* main = nullptr;
    qint64 checking = 0, split = 0, plain = 0;
    bool confirmSaving = false;
};

// Makes 6 x 5 x 3 = 90 rounds on one company, without reopening it between them.
TEST_F(SplitRowTakesNoTextTest, NoRoadRewritesTheSplitWhateverEndsTheEdit) {
    LBTransactionViewer& reg = registerOf(checking);
    ASSERT_FALSE(reg.CellTag(rowOf(reg, split), 1).toBool()) << "the split's row opens read-only";
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto window = [&] { return main->windowHandle(); };
    const struct Road {
        const char* name;
        std::function<void()> bring;
    } roads[] = {
        {"Ctrl+V", [&] { pressControlChord(window(), Qt::Key_V); }},
        {"Shift+Insert", [&] { QTest::keyClick(window(), Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+X", [&] { pressControlChord(window(), Qt::Key_X); }},
        {"Edit > Paste", [] { chooseFromMenu(QStringLiteral("EditPaste")); }},
        {"Edit > Cut", [] { chooseFromMenu(QStringLiteral("EditCut")); }},
    };
    const struct Ending {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"Return", [&] { QTest::keyClick(window(), Qt::Key_Return); }},
        // Tab moves within the row; Return then leaves whatever it left.
        {"Tab", [&] {
             // Tab may leave another cell of the row open or end the edit, so Return is sent only
             // while an edit is still running.
             QTest::keyClick(window(), Qt::Key_Tab);
             if (reg.IsEditing) QTest::keyClick(window(), Qt::Key_Return);
         }},
        // The Balance cell opens no editor of its own.
        {"a click on another row", [&] { clickCell(reg, rowOf(reg, plain), 9); }},
    };
    const struct Cell {
        const char* name;
        int column;
    } cells[] = {{"Date", 1}, {"Num", 2}, {"Payee", 3}, {"Account", 4}, {"Payment", 5}, {"Deposit", 7}};
    // Taken once, not per round: a change made in one round also fails the later ones, so the
    // first failure reported is the one to look at.
    const std::string before = stored();
    for (const Cell& cell : cells) {
        for (const Road& road : roads) {
            for (const Ending& ending : endings) {
                SCOPED_TRACE(std::string(cell.name) + " cell, " + road.name + ", ended by " + ending.name);
                // Another cell clicked first: two clicks on one cell would
                // open the transaction's editor.
                clickCell(reg, rowOf(reg, plain), 8);
                clickCell(reg, rowOf(reg, split), cell.column);
                // Without an open editor in the intended cell the keys below would go elsewhere
                // and the round would pass without testing anything.
                ASSERT_TRUE(reg.IsEditing && reg.CurrentEditRow == rowOf(reg, split) &&
                            reg.CurrentEditColumn == cell.column)
                    << "the cell did not open";
                // Payee and Account are edited in the combo's line edit, the other columns in the
                // plain text editor. The cast gives both branches the same type.
                QLineEdit* field = cell.column == 3 || cell.column == 4 ? reg.comboEditor()->lineEdit()
                                                                        : static_cast<QLineEdit*>(reg.textEditor());
                // With everything selected, a paste would replace the whole text and a cut would
                // have something to take.
                field->selectAll();
                // Set anew in each round, since a cut in an earlier one may have replaced it. As
                // an amount, 77 differs from the split's total of 50 and from both its parts.
                clipboard->setText(QStringLiteral("77"));
                ui.answers.clear();
                // Three answers are queued so that a round raising more than one question still
                // gets Save each time.
                for (int i = 0; i < 3; ++i) ui.answers << QStringLiteral("Save");
                road.bring();
                QCoreApplication::processEvents();
                ending.end();
                // Any saving set off by the ending has to be finished before the database is
                // compared.
                settleRegister(reg);
                EXPECT_EQ(stored(), before) << "every part keeps its account and amount; none added or removed";
                // Closes an edit the ending left open, so that the next round starts from a
                // register at rest.
                if (reg.IsEditing) QTest::keyClick(window(), Qt::Key_Escape);
                settle();
                ui.shown.clear();
            }
        }
    }
}

}  // namespace
