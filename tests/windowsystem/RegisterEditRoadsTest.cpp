#include "WindowSystemTest.h"

#include "data/RecurringDue.h"
#include "editors/ui/RecurringWindows.h"
#include "editors/ui/WinAlertRecur.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSTextEditor.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// The main window's register with a typed Payment cell, and the roads out
// of it that the window system gives: keys and clicks made by the server.
class RegisterEditRoadsTest : public WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        openCompany(QStringLiteral("Roads.rudo"), [this](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
            rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
            first = ledger.transaction({.from = checking, .to = rent, .amount = 850, .date = "2025-02-01 00:00:00"});
            ledger.transaction({.from = checking, .to = rent, .amount = 60, .date = "2025-02-05 00:00:00"});
        });
    }
    double stored() {
        return core().db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {first}).toDouble();
    }
    // The first row's Payment cell opened by a click and its text typed anew
    // by keys the server made.
    QLineEdit* typedPayment(const QString& text) {
        LBTransactionViewer& list = registerOf(checking);
        clickCell(list, rowOf(list, first), 5);
        QLineEdit* cell = nullptr;
        EXPECT_TRUE(waitForWork([&] { return (cell = list.textEditor()) && cell->hasFocus(); }))
            << "the click opened no Payment cell with the keys";
        if (!cell)
            return nullptr;
        key(Qt::Key_A, Qt::ControlModifier);
        type(text);
        EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == text; }))
            << "the keys never reached the cell";
        return list.textEditor();
    }
    static QMenu* menuUp() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    qint64 checking = 0, rent = 0, first = 0;
};

TEST_F(RegisterEditRoadsTest, KeysTypedThroughTheServerReachTheCellAndReturnStoresThem) {
    ASSERT_TRUE(typedPayment(QStringLiteral("42")));
    key(Qt::Key_Return);
    EXPECT_TRUE(waitForWork([&] { return stored() == 42.0; })) << stored();
}

// "..." and "+" beside the register open menus. A finished amount is stored
// before the menu shows; an unreadable one is refused, the menu does not
// open, and the keys are back in the cell for the correction.
TEST_F(RegisterEditRoadsTest, TheButtonsBesideTheRegisterEndTheTypedCell) {
    WinMain* main = WinMain::instance();
    LBTransactionViewer& list = *main->ListTransactions;
    const struct {
        const char* name;
        QPushButton* button;
    } buttons[] = {{"...", main->BTNOther}, {"+", main->BTNNew}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.button && b.button->isVisible());

        ASSERT_TRUE(typedPayment(QStringLiteral("42")));
        double storedWhenMenuUp = -1;
        {
            AnswerWhenUp menu(input, [] { return menuUp() != nullptr; }, Qt::Key_Escape,
                              [&] { storedWhenMenuUp = stored(); });
            click(b.button);
            EXPECT_TRUE(waitForWork([&] { return menu.answered(); })) << "the press opened no menu";
        }
        ASSERT_EQ(storedWhenMenuUp, 42.0) << "the menu acted with the amount neither stored nor refused";
        EXPECT_TRUE(waitForWork([] { return menuUp() == nullptr; }));
        EXPECT_FALSE(list.textEditor()) << "the cell stayed open";

        ASSERT_TRUE(typedPayment(QStringLiteral("8q8")));
        bool menuOverRefusal = false;
        {
            AnswerWhenUp refusal(input, [] { return messageBoxUp() != nullptr; }, Qt::Key_Return,
                                 [&] { menuOverRefusal = menuUp() != nullptr; });
            AnswerWhenUp menu(input, [] { return menuUp() != nullptr && !messageBoxUp(); }, Qt::Key_Escape);
            click(b.button);
            EXPECT_TRUE(waitForWork([&] { return refusal.answered() || menu.answered(); }));
            EXPECT_TRUE(refusal.answered()) << "the unreadable amount was not refused";
            EXPECT_FALSE(menu.answered()) << "the press acted: its menu opened";
            EXPECT_TRUE(waitForWork([] { return !messageBoxUp(); }));
            EXPECT_TRUE(stillNotAfter(200, [] { return menuUp() != nullptr; })) << "the press acted after the refusal";
        }
        EXPECT_FALSE(menuOverRefusal);
        EXPECT_EQ(stored(), 42.0);
        ASSERT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->hasFocus(); }))
            << "the keys are not back in the cell";
        type(QStringLiteral("7"));
        EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == QStringLiteral("7"); }))
            << "the correction replaces the refused text";
        key(Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return stored() == 7.0; })) << stored();
        settle();
    }
}

}  // namespace
