#include "CompanionLinked.h"
#include "RegisterCompanyTest.h"

#include "base/EditorOpeners.h"
#include "bills/ui/WinNewBill.h"
#include "controls/ui/moneyfield.h"
#include "data/RecurringDue.h"
#include "editors/ui/RecurringWindows.h"
#include "editors/ui/WinAlertRecur.h"
#include "register/ui/WinViewDorivorIeparate.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {

// Windows the program opens by itself (the companion's import window, the
// due items' sheet) against the user's edit as the window system delivers
// it: they wait while a value is typed, over no question, and never take
// the keys from the window the user works in.
class UnaskedWindowsTest : public RegisterCompanyTest {
protected:
    void SetUp() override {
        RegisterCompanyTest::SetUp();
        RecurringWindows::install();
    }
    void TearDown() override {
        if (WinAlertRecur* sheet = recurReminderWindow().current())
            sheet->close();
        RegisterCompanyTest::TearDown();
    }
    static bool sheetUp() {
        WinAlertRecur* sheet = recurReminderWindow().current();
        return sheet && sheet->isVisible();
    }
    static void dueItemsLookedFor() {
        ModDataDoers::LastRecurCheckTime = QDateTime();
        WinMain::instance()->TMrecurringtrans_Action();
    }
};

// The companion's people arrive while an amount is typed in the main
// register and in an account's own register window: the import window
// waits, the keys typed next go on in the cell, and the window opens once
// Return has stored the amount, leaving the keys where they were.
TEST_F(UnaskedWindowsTest, TheCompanionsWindowWaitsForTheTypedValue) {
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    const QByteArray people = FakeCompanion::reply(
        "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>");
    const auto companionUp = [] {
        WinImportFromBrannoscope* w = WinImportFromBrannoscope::existing();
        return w && w->isVisible();
    };
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "an account's own register window" : "the main window's register");
        QWidget* window = WinMain::instance();
        LBTransactionViewer* list = &registerOf(checking);
        if (separate) {
            Globals::ViewAccountInNewWindow(checking);
            auto* own = waitForWindow<WinViewDorivorIeparate>();
            ASSERT_TRUE(own);
            ASSERT_TRUE(waitForKeys(own));
            window = own;
            list = own->ListTransactions;
            settleRegister(*list);
        }
        const QString before = separate ? QStringLiteral("31") : QStringLiteral("12");
        ASSERT_TRUE(typedPayment(*list, before));
        linked.companion.send(people);
        FakeCompanion::settle();
        EXPECT_TRUE(stillNotAfter(500, companionUp)) << "it opened while the amount was typed";
        type(QStringLiteral("3"));
        EXPECT_TRUE(waitForWork([&] { return list->textEditor() && list->textEditor()->text() == before + "3"; }))
            << "the keys typed after the reply were lost";
        key(Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return stored() == (before + "3").toDouble(); })) << stored();
        EXPECT_TRUE(waitForWork(companionUp)) << "it opens once the amount is stored";
        EXPECT_TRUE(stillNotAfter(200, [window] { return QGuiApplication::focusWindow() != window->windowHandle(); }))
            << "it took the keys";
        if (WinImportFromBrannoscope* w = WinImportFromBrannoscope::existing())
            w->close();
        settle();
        if (separate)
            window->close();
    }
}

// A due item found while a payment is typed; Return asks whether to save
// the row and Escape answers Cancel: the row is still typed, so the sheet
// keeps waiting and the next key goes on in the cell. Saved, the sheet
// opens.
TEST_F(UnaskedWindowsTest, ASaveQuestionAnsweredCancelKeepsTheDueSheetWaiting) {
    ModPrefs::ConfirmSavingChanges = true;
    recurringItemDue();
    LBTransactionViewer& list = registerOf(checking);
    ASSERT_TRUE(typedPayment(list, QStringLiteral("45")));
    dueItemsLookedFor();
    EXPECT_TRUE(stillNotAfter(300, sheetUp)) << "it opened while the amount was typed";
    {
        AnswerWhenUp cancel(input, [] { return messageBoxUp() != nullptr; }, Qt::Key_Escape);
        key(Qt::Key_Return);
        ASSERT_TRUE(waitForWork([&] { return cancel.answered() && !messageBoxUp(); })) << "no save question";
    }
    EXPECT_TRUE(stillNotAfter(500, sheetUp)) << "it opened after Cancel, the row still typed";
    ASSERT_TRUE(list.textEditor());
    type(QStringLiteral("6"));
    EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == QStringLiteral("456"); }))
        << "the key after Cancel did not reach the cell";
    {
        AnswerWhenUp save(input, [] { return messageBoxUp() != nullptr; }, Qt::Key_Return);
        key(Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return save.answered(); }));
    }
    EXPECT_TRUE(waitForWork([&] { return stored() == 456.0; })) << stored();
    EXPECT_TRUE(waitForWork(sheetUp)) << "it opens once the row is saved";
}

// In a bill window, Tab from the last text field to a control that is no
// text field, with a due item waiting: the sheet does not take the keys
// from the bill window, and the keys typed next reach its control.
TEST_F(UnaskedWindowsTest, TheDueSheetLeavesTheKeysWithTheBillWindowWhateverControlHasThem) {
    recurringItemDue();
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("CompanyNewPayableBill")));
    WinNewBill* bill = waitForWindow<WinNewBill>();
    ASSERT_TRUE(bill);
    ASSERT_TRUE(waitForKeys(bill));
    click(bill->EditField11);
    ASSERT_TRUE(waitForWork([&] { return bill->EditField11->hasFocus(); }));
    type(QStringLiteral("Lease"));
    key(Qt::Key_Tab);
    QWidget* control = nullptr;
    ASSERT_TRUE(waitForWork([&] {
        control = QApplication::focusWidget();
        return control && control != bill->EditField11;
    }));
    ASSERT_EQ(control->window(), bill);
    ASSERT_FALSE(qobject_cast<QLineEdit*>(control)) << control->metaObject()->className();
    dueItemsLookedFor();
    EXPECT_TRUE(stillNotAfter(500, [bill] { return QGuiApplication::focusWindow() != bill->windowHandle(); }))
        << "the sheet took the keys from the bill window";
    EXPECT_EQ(QApplication::focusWidget(), control);
    // Shift+Tab goes back to the memo, and what is typed there lands.
    key(Qt::Key_Backtab);
    EXPECT_TRUE(waitForWork([&] { return bill->EditField11->hasFocus(); })) << "the key did not reach the bill";
    type(QStringLiteral("s"));
    EXPECT_TRUE(waitForWork([&] { return bill->EditField11->text() == QStringLiteral("Leases"); }))
        << bill->EditField11->text().toStdString();
    bill->close();
}

// An amount typed with digits past the cent in a bill: Tab refuses it,
// naming it, and the keys are back in the field; nothing is dropped.
TEST_F(UnaskedWindowsTest, ABillsAmountWithDigitsPastTheCentIsRefusedNamingIt) {
    ASSERT_TRUE(chooseFromMenu(QStringLiteral("CompanyNewPayableBill")));
    WinNewBill* bill = waitForWindow<WinNewBill>();
    ASSERT_TRUE(bill);
    ASSERT_TRUE(waitForKeys(bill));
    click(bill->EditField1);
    ASSERT_TRUE(waitForWork([&] { return bill->EditField1->hasFocus(); }));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral(".0012345"));
    ASSERT_TRUE(waitForWork([&] { return bill->EditField1->text() == QStringLiteral(".0012345"); }));
    QString refusal;
    {
        AnswerWhenUp answer(input, [] { return messageBoxUp() != nullptr; }, Qt::Key_Return,
                            [&] { refusal = messageBoxUp()->text(); });
        key(Qt::Key_Tab);
        EXPECT_TRUE(waitForWork([&] { return answer.answered(); })) << "no refusal";
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral(".0012345"))) << refusal.toStdString();
    EXPECT_TRUE(waitForWork([&] { return bill->EditField1->hasFocus(); })) << "the keys are not back in Amount";
    EXPECT_EQ(bill->EditField1->text(), QStringLiteral(".0012345"));
    bill->close();
}

}  // namespace
