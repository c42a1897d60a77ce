#include "RegisterCompanyTest.h"

#include "base/EditorOpeners.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "controls/ui/CANVimagebutton.h"

#include <QPushButton>

namespace {

// The roads out of a typed register cell that the window system gives:
// keys and clicks made by the server.
class RegisterEditRoadsTest : public RegisterCompanyTest {
protected:
    // "42" typed in the list's cell, then a press on a control that opens a
    // menu: what was stored when the menu came up, -1 when none did.
    double storedWhenItsMenuOpens(LBTransactionViewer& list, QWidget* control) {
        EXPECT_TRUE(typedPayment(list, QStringLiteral("42")));
        double storedThen = -1;
        AnswerWhenUp menu(input, []() -> QWidget* { return menuUp(); }, Qt::Key_Escape, [&] { storedThen = stored(); });
        click(control);
        EXPECT_TRUE(waitForWork([&] { return menu.answered(); })) << "the press opened no menu";
        EXPECT_TRUE(waitForWork([] { return menuUp() == nullptr; }));
        return storedThen;
    }
    // `unreadable` typed in the list's cell, then a press on the control: it
    // is refused and the press does nothing (no menu, no row); the keys are
    // back in the cell, and the correction typed next is stored by Return.
    void refusedThenCorrected(LBTransactionViewer& list, QWidget* control, const QString& unreadable, double correction) {
        const double before = stored();
        const int rows = list.ListCount();
        ASSERT_TRUE(typedPayment(list, unreadable));
        bool actedUnderRefusal = false;
        {
            AnswerWhenUp refusal(input, []() -> QWidget* { return messageBoxUp(); }, Qt::Key_Return,
                                 [&] { actedUnderRefusal = menuUp() != nullptr; });
            AnswerWhenUp menu(input, []() -> QWidget* { return messageBoxUp() ? nullptr : menuUp(); }, Qt::Key_Escape);
            click(control);
            EXPECT_TRUE(waitForWork([&] { return refusal.answered() || menu.answered(); }));
            EXPECT_TRUE(refusal.answered()) << unreadable.toStdString() << " was not refused";
            EXPECT_FALSE(menu.answered()) << "the press acted: its menu opened";
            EXPECT_TRUE(waitForWork([] { return !messageBoxUp(); }));
            EXPECT_TRUE(stillNotAfter(200, [] { return menuUp() != nullptr; })) << "the press acted after the refusal";
        }
        EXPECT_FALSE(actedUnderRefusal);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(list.ListCount(), rows) << "the press added a row";
        ASSERT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->hasFocus(); }))
            << "the keys are not back in the cell";
        const QString typed = QString::number(correction);
        type(typed);
        EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == typed; }))
            << "the correction replaces the refused text";
        key(Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return stored() == correction; })) << stored();
        settle();
    }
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
    const struct {
        const char* name;
        QPushButton* button;
    } buttons[] = {{"...", main->BTNOther}, {"+", main->BTNNew}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.button && b.button->isVisible());
        LBTransactionViewer& list = registerOf(checking);
        ASSERT_EQ(storedWhenItsMenuOpens(list, b.button), 42.0)
            << "the menu acted with the amount neither stored nor refused";
        // The cell's editor stays made, hidden, with the text it last had.
        EXPECT_FALSE(list.textEditor() && list.textEditor()->isVisible() &&
                     list.textEditor()->text() == QStringLiteral("42"))
            << "the cell stayed open";
        // The keys are back in the register, not with the button.
        EXPECT_TRUE(waitForWork([&] { QWidget* f = QApplication::focusWidget(); return f && (f == &list || list.isAncestorOf(f)); }));
        refusedThenCorrected(list, b.button, QStringLiteral("8q8"), 7);
    }
}

// The image buttons of an account's own register window: the gear's menu
// acts on the amount stored, "3x" is refused by the gear and the plus alike
// and neither acts, and the correction goes into the cell.
TEST_F(RegisterEditRoadsTest, TheSeparateRegistersImageButtonsEndTheTypedCell) {
    Globals::ViewAccountInNewWindow(checking);
    auto* window = waitForWindow<WinViewDorivorIeparate>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitForKeys(window));
    LBTransactionViewer& list = *window->ListTransactions;
    settleRegister(list);
    ASSERT_EQ(storedWhenItsMenuOpens(list, window->CANVactions1), 42.0)
        << "the gear's menu acted with the amount neither stored nor refused";
    const struct {
        const char* name;
        QWidget* button;
    } buttons[] = {{"gear", window->CANVactions1}, {"plus", window->canvplusbutton1}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        refusedThenCorrected(list, b.button, QStringLiteral("3x"), 9);
    }
    window->close();
}

}  // namespace
