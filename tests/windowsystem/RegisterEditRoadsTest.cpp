#include "RegisterCompanyTest.h"

#include "base/EditorOpeners.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "controls/ui/CANVimagebutton.h"

#include <QPushButton>

namespace {

// The roads out of a typed register cell that the window system gives:
// keys and clicks made by the server.
using RegisterEditRoadsTest = RegisterCompanyTest;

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
            AnswerWhenUp menu(input, []() -> QWidget* { return menuUp(); }, Qt::Key_Escape,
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
            AnswerWhenUp refusal(input, []() -> QWidget* { return messageBoxUp(); }, Qt::Key_Return,
                                 [&] { menuOverRefusal = menuUp() != nullptr; });
            AnswerWhenUp menu(input, []() -> QWidget* { return messageBoxUp() ? nullptr : menuUp(); }, Qt::Key_Escape);
            click(b.button);
            EXPECT_TRUE(waitForWork([&] { return refusal.answered() || menu.answered(); }));
            EXPECT_TRUE(refusal.answered()) << "the unreadable amount was not refused";
            EXPECT_FALSE(menu.answered()) << "the press acted: its menu opened";
            EXPECT_TRUE(waitForWork([] { return !messageBoxUp(); }));
            EXPECT_TRUE(stillNotAfter(200, []() -> QWidget* { return menuUp(); })) << "the press acted after the refusal";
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

    ASSERT_TRUE(typedPayment(list, QStringLiteral("42")));
    double storedWhenMenuUp = -1;
    {
        AnswerWhenUp menu(input, []() -> QWidget* { return menuUp(); }, Qt::Key_Escape,
                          [&] { storedWhenMenuUp = stored(); });
        click(static_cast<QWidget*>(window->CANVactions1));
        EXPECT_TRUE(waitForWork([&] { return menu.answered(); })) << "the gear opened no menu";
    }
    EXPECT_EQ(storedWhenMenuUp, 42.0) << "the gear's menu acted with the amount neither stored nor refused";

    const struct {
        const char* name;
        QWidget* button;
    } buttons[] = {{"gear", static_cast<QWidget*>(window->CANVactions1)},
                   {"plus", static_cast<QWidget*>(window->canvplusbutton1)}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        const int rowsBefore = list.ListCount();
        ASSERT_TRUE(typedPayment(list, QStringLiteral("3x")));
        bool actedOverRefusal = false;
        {
            AnswerWhenUp refusal(input, []() -> QWidget* { return messageBoxUp(); }, Qt::Key_Return,
                                 [&] { actedOverRefusal = menuUp() != nullptr; });
            AnswerWhenUp menu(input, []() -> QWidget* { return messageBoxUp() ? nullptr : menuUp(); }, Qt::Key_Escape);
            click(b.button);
            EXPECT_TRUE(waitForWork([&] { return refusal.answered() || menu.answered(); }));
            EXPECT_TRUE(refusal.answered()) << "\"3x\" was not refused";
            EXPECT_FALSE(menu.answered()) << "the press acted: the menu opened";
            EXPECT_TRUE(waitForWork([] { return !messageBoxUp(); }));
            EXPECT_TRUE(stillNotAfter(200, []() -> QWidget* { return menuUp(); })) << "the press acted after the refusal";
        }
        EXPECT_FALSE(actedOverRefusal);
        EXPECT_EQ(list.ListCount(), rowsBefore) << "the press added a row";
        ASSERT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->hasFocus(); }))
            << "the keys are not back in the cell";
        type(QStringLiteral("9"));
        EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == QStringLiteral("9"); }));
        key(Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return stored() == 9.0; })) << stored();
        settle();
    }
    window->close();
}

}  // namespace
