#pragma once

// The payment window opened the program's way over the bill tests' small
// company, with what its tests do as a user does it.

#include "BillsFixture.h"

#include "bills/BillCommands.h"
#include "bills/ui/WinPayBills.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/TransactionSaveSteps.h"
#include "editors/ui/WinNewTransaction.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

class PayBillsWindowFixture : public BillsFixture {
protected:
    WinPayBills* open(int type) {
        Globals::PayBillsOrPayments(type);
        WinPayBills* window = WinPayBills::existing();
        EXPECT_NE(window, nullptr);
        return window;
    }
    static bool closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !WinPayBills::existing();
    }
    static QStringList texts(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static void choose(WinPayBills* w, const QString& name) { w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(name)); }
    // A tick by the user: through the list's model, as a click on the box.
    static void tick(WinPayBills* w, int row, bool on) {
        ListBoxModel& model = w->ListBox1->rows();
        model.setData(model.index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    static QVector<bool> ticks(WinPayBills* w) {
        QVector<bool> out;
        for (int row = 0; row < w->ListBox1->ListCount(); ++row)
            out << w->ListBox1->rows().CellCheck(row, 0);
        return out;
    }
    QStringList allRows() { return rows("SELECT * FROM Transactions ORDER BY ID"); }
    // What came into the account less what went out of it.
    double moved(qint64 account) {
        return db().scalar(QStringLiteral("SELECT TOTAL(CASE WHEN AccountTo = ?1 THEN Amount ELSE -Amount END) FROM "
                                          "Transactions WHERE AccountTo = ?1 OR AccountFrom = ?1"),
                           {account})
            .toDouble();
    }
    // A cell as the user changes it: a click on it, keys, Return.
    static void typeIn(WinPayBills* w, int row, int column, const QString& keys) {
        alternatelistbox& list = *w->ListBox1;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
        ASSERT_TRUE(list.isEditingCell());
        QTest::keyClicks(list.cellEditor(), keys);
        QTest::keyClick(list.cellEditor(), Qt::Key_Return);
    }
    static void typeAmount(WinPayBills* w, int row, const QString& keys) { typeIn(w, row, 6, keys); }
    // The row listing the transaction.
    static int rowOf(WinPayBills* w, qint64 id) {
        for (int row = 0; row < w->ListBox1->ListCount(); ++row)
            if (w->ListBox1->CellTag(row, 0).toLongLong() == id) return row;
        ADD_FAILURE() << "not listed: " << id;
        return 0;
    }
    // A stored transaction opened in its editor from `account`, as the
    // register opens it.
    QPointer<WinNewTransaction> openEditor(qint64 id, qint64 account) {
        const EditorOpeners::Factories saved = EditorOpeners::factories();
        TransactionSaveSteps::install();
        Globals::EditTransaction(id, int(account));
        EditorOpeners::factories() = saved;
        // The fixture's window service shows nothing: the editor made is
        // shown here.
        QPointer<WinNewTransaction> editor;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->TransIDHere == id) editor = found;
        EXPECT_TRUE(editor);
        if (!editor) return editor;
        editor->show();
        QApplication::setActiveWindow(editor);
        return editor;
    }
    // OK in the editor: saved and closed without a word.
    void saveEditor(QPointer<WinNewTransaction> editor) {
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        QStringList told;
        for (const ScriptedUi::Shown& shown : ui.shown) told << shown.text;
        ASSERT_TRUE(!editor || !editor->isVisible()) << told.join(" | ").toStdString();
    }
    // A line of a stored transaction changed in its editor, as a user changes
    // it: the editor opened from `account`, the cell's text typed over, OK.
    void changeInEditor(qint64 id, qint64 account, int column, const QString& typed, int line = 0) {
        QPointer<WinNewTransaction> editor = openEditor(id, account);
        ASSERT_TRUE(editor);
        typeInEditor(*editor, line, column, typed);
        saveEditor(editor);
    }
    // A cell of a line in an open editor typed over, then Tab.
    static void typeInEditor(WinNewTransaction& editor, int line, int column, const QString& typed) {
        editor.ListBox1->EditSpot(line, column, false);
        QLineEdit* field = column == LBSplitEditor::FromAccount || column == LBSplitEditor::Payee
                               ? editor.SPLCOMB->lineEdit()
                               : editor.SPLTEXT;
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // Two open items of the window's kind (6 bills, 5 expected payments) of
    // `first` and `second`, the first a day earlier, committed.
    std::pair<qint64, qint64> twoItems(int type, double first, double second) {
        const qint64 apar = type == 6 ? payable : receivable;
        const qint64 other = type == 6 ? rent : sales;
        const double sign = type == 6 ? 1 : -1;
        const std::pair<qint64, qint64> made{
            ledger.transaction({.from = apar, .to = other, .amount = sign * first, .date = "2026-12-01 00:00:00"}),
            ledger.transaction({.from = apar, .to = other, .amount = sign * second, .date = "2026-12-02 00:00:00"})};
        commit();
        return made;
    }
    // The window opened, shown and active, its first row ticked and
    // Checking chosen to pay from.
    WinPayBills* openTicked(int type) {
        WinPayBills* w = open(type);
        if (!w) return w;
        w->show();
        QApplication::setActiveWindow(w);
        tick(w, 0, true);
        choose(w, "Checking");
        return w;
    }
    // The balance line's Resulting Balance.
    static QString resultingBalance(WinPayBills* w) { return w->STbalance->text().section(QStringLiteral(": "), -1); }
    // The cells a user reads in a row: date, payee, account, memo, amount.
    static QStringList shown(WinPayBills* w, int row) {
        return {w->ListBox1->Cell(row, 1), w->ListBox1->Cell(row, 2), w->ListBox1->Cell(row, 3),
                w->ListBox1->Cell(row, 5), w->ListBox1->Cell(row, 6)};
    }
};
