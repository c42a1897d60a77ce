#include "MainWindowHomeTest.h"

#include "bills/BillEntry.h"
#include "bills/ui/WinNewBill.h"
#include "companyfile/APARAccounts.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinNewPerson.h"
#include "editors/ui/WinNewTransaction.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "support/Pins.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

// Where the program moves the focus into a field (Create Another, a refusal,
// a question answered, a window opened), the keys the user types next at
// once replace the field's text: they are never added to what was there.
// A company opened the program's way with its main window.
class TypingAfterMovedFocusTest : public MainWindowHomeTest {
protected:
    void SetUp() override {
        MainWindowHomeTest::SetUp();
        openShown(QStringLiteral("Typing.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Office Supplies")});
            ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales Income")});
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Payable);
            APARAccounts::CheckForAndCreateAPAR(BillEntry::Receivable);
            Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
            stored = ledger.transaction({.from = checking, .to = rent, .amount = 850, .date = "2025-02-01 00:00:00"});
        });
        ui.shown.clear();
    }
    void TearDown() override {
        if (WinNewBill* bill = WinNewBill::existing())
            bill->close();
        MainWindowHomeTest::TearDown();
    }

    // Keys typed at once into whatever holds the focus, as a user types them.
    static void typeNow(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no control holds the focus";
        QTest::keyClicks(focus, text);
    }
    static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    qint64 rows() { return core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(); }
    QString told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown) out << s.text;
        return out.join(QStringLiteral(" | "));
    }

    // The new transaction's To account typed where the window opened the
    // focus, then a line of 12.00 from Checking typed in the split list.
    static void typeTransaction(WinNewTransaction* w, const QString& to) {
        typeNow(to);
        tab();
        w->ListBox1->EditSpot(0, LBSplitEditor::Payee, false);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        QTest::keyClicks(w->SPLTEXT, QStringLiteral("12"));
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
        QTest::keyClicks(w->SPLCOMB, QStringLiteral("Checking"));
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
    }
    WinNewTransaction* newTransaction() {
        auto* w = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
        EXPECT_TRUE(w);
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }
    WinNewBill* newBill(const QString& command) {
        auto* w = openFromMenu<WinNewBill>(command);
        EXPECT_TRUE(w);
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }
    // The bill window the command opens, an account typed where the focus
    // is, Tab over the payee to the amount, 40 typed, Create Another: the
    // bill is saved and the account kept.
    QComboBox* billSavedWithCreateAnother(const QString& command, const QString& account) {
        WinNewBill* w = newBill(command);
        if (!w) return nullptr;
        typeNow(account);
        tab();
        tab();
        typeNow(QStringLiteral("40"));
        const qint64 before = rows();
        QTest::mouseClick(w->PushButton3, Qt::LeftButton);
        EXPECT_GT(rows(), before) << told().toStdString();
        EXPECT_EQ(w->CombAccountTo->currentText(), account) << "the account is kept";
        return w->CombAccountTo;
    }
    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    qint64 checking = 0, rent = 0, stored = 0;
};

// Each road that moves the focus into an account field, followed at once by
// a name typed with the keys: the field holds the typed name alone.
TEST_F(TypingAfterMovedFocusTest, AnAccountNameTypedAtOnceReplacesTheOneKept) {
    struct Road {
        const char* name;
        // Reaches the moment and answers the field the focus was moved into.
        std::function<QComboBox*()> reach;
    };
    const Road roads[] = {
        {"transaction editor, Save and Create Another",
         [this]() -> QComboBox* {
             WinNewTransaction* w = newTransaction();
             if (!w) return nullptr;
             typeTransaction(w, QStringLiteral("Rent"));
             const qint64 before = rows();
             QTest::mouseClick(w->PushButton3, Qt::LeftButton);
             EXPECT_EQ(rows(), before + 1) << told().toStdString();
             EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Rent")) << "the account is kept";
             return w->CombAccountTo;
         }},
        {"transaction editor, a new account declined",
         [this]() -> QComboBox* {
             WinNewTransaction* w = newTransaction();
             if (!w) return nullptr;
             typeTransaction(w, QStringLiteral("Rentals"));
             ui.answers << QStringLiteral("No");
             QTest::mouseClick(w->PushButton1, Qt::LeftButton);
             EXPECT_TRUE(ui.answers.isEmpty()) << "asked to set the account up";
             EXPECT_TRUE(w->isVisible());
             return w->CombAccountTo;
         }},
        {"transaction editor, a stored transaction opened by a double click",
         [this]() -> QComboBox* {
             QApplication::setActiveWindow(WinMain::instance());
             WinNewTransaction* w = openInEditor(checking, stored);
             if (!w) return nullptr;
             EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Checking"));
             return w->CombAccountTo;
         }},
        {"bill window, Create Another",
         [this] { return billSavedWithCreateAnother(QStringLiteral("CompanyNewPayableBill"), QStringLiteral("Rent")); }},
        {"expected-payment window, Create Another",
         [this] {
             return billSavedWithCreateAnother(QStringLiteral("CompanyNewReceivablePayment"),
                                               QStringLiteral("Sales Income"));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ui.shown.clear();
        QComboBox* field = road.reach();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), field);
        typeNow(QStringLiteral("Office Supplies"));
        EXPECT_EQ(field->currentText(), QStringLiteral("Office Supplies"));
        closeTopLevels([](QWidget* w) { return w->isVisible() && w != WinMain::existing(); });
        ui.answers.clear();
        settle();
    }
}

// "Please enter an Amount." answered, then 120 typed at once: the amount
// reads 120, and the next Create Another saves the bill.
TEST_F(TypingAfterMovedFocusTest, TheAmountTypedAfterARefusalReplacesTheRefusedOne) {
    WinNewBill* w = newBill(QStringLiteral("CompanyNewPayableBill"));
    ASSERT_TRUE(w);
    typeNow(QStringLiteral("Rent"));
    const QString zero = w->EditField1->text();
    const qint64 before = rows();
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    ASSERT_EQ(ui.messages(), QStringList{QStringLiteral("Please enter an Amount.")});
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(QApplication::focusWidget(), w->EditField1);
    typeNow(QStringLiteral("120"));
    EXPECT_EQ(w->EditField1->text(), QStringLiteral("120")) << "was " << zero.toStdString();
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    EXPECT_EQ(ui.messages().size(), 1) << told().toStdString();
    EXPECT_GT(rows(), before);
    EXPECT_DOUBLE_EQ(core().db()
                         .scalar(QStringLiteral("SELECT ABS(Amount) FROM Transactions WHERE AccountFrom = ? OR "
                                                "AccountTo = ? ORDER BY ID DESC LIMIT 1"),
                                 {rent, rent})
                         .toDouble(),
                     120.0);
}

// A date the transaction editor cannot read is refused with a word and the
// focus goes back to it: the date typed at once replaces it, and OK saves.
TEST_F(TypingAfterMovedFocusTest, TheDateTypedAfterARefusedDateReplacesIt) {
    QPointer<WinNewTransaction> w = newTransaction();
    ASSERT_TRUE(w);
    typeTransaction(w, QStringLiteral("Rent"));
    QTest::mouseClick(w->DateField, Qt::LeftButton);
    QTest::keyClick(w->DateField, Qt::Key_A, Qt::ControlModifier);
    typeNow(QStringLiteral("soon"));
    const qint64 before = rows();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(QApplication::focusWidget(), w->DateField);
    typeNow(QStringLiteral("2/14/2025"));
    EXPECT_EQ(w->DateField->text(), QStringLiteral("2/14/2025"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(ui.messages().size(), 1) << told().toStdString();
    EXPECT_EQ(rows(), before + 1);
}

// The person editor opens with the focus in a field: a name typed at once
// lands there, none of its keys lost on the tab bar.
TEST_F(TypingAfterMovedFocusTest, ThePersonEditorTakesANameTypedAtOnce) {
    auto* w = openFromMenu<WinNewPerson>(QStringLiteral("FileNewPerson"));
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    typeNow(QStringLiteral("Harbour Books"));
    QStringList holding;
    for (QLineEdit* field : w->findChildren<QLineEdit*>())
        if (field->text() == QLatin1String("Harbour Books")) holding << field->objectName();
    EXPECT_EQ(holding.size(), 1) << "the name lands in one field";
    EXPECT_EQ(w->CombCompany->currentText(), QStringLiteral("Harbour Books"));
}

// The Edit menu follows the focused text into an editable combo box: Undo,
// Cut, Copy and Paste are enabled there and act on its text.
TEST_F(TypingAfterMovedFocusTest, TheEditMenuActsOnAnEditableComboBoxText) {
    WinNewTransaction* w = newTransaction();
    ASSERT_TRUE(w);
    typeNow(QStringLiteral("Rent"));
    ASSERT_EQ(QApplication::focusWidget(), w->CombAccountTo);
    w->CombAccountTo->lineEdit()->selectAll();
    AppMenuBar& menus = App::instance()->menus();
    menus.refresh(true);
    for (const char* command : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditSelectAll"})
        EXPECT_TRUE(menus.action(QString::fromLatin1(command))->isEnabled()) << command;
    QApplication::clipboard()->clear();
    menus.action(QStringLiteral("EditCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Rent"));
    menus.action(QStringLiteral("EditCut"))->trigger();
    EXPECT_EQ(w->CombAccountTo->currentText(), QString());
    menus.action(QStringLiteral("EditPaste"))->trigger();
    EXPECT_EQ(w->CombAccountTo->currentText(), QStringLiteral("Rent"));
}

}  // namespace
