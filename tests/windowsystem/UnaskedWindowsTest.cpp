#include "CompanionLinked.h"
#include "RegisterCompanyTest.h"

#include "app/ui/VersionWindowServices.h"
#include "app/ui/WinNightlyBuild.h"
#include "app/ui/winupdate.h"
#include "base/EditorOpeners.h"
#include "mainwindow/MainWindowSeams.h"
#include "bills/ui/WinNewBill.h"
#include "data/RecurringDue.h"
#include "editors/ui/RecurringWindows.h"
#include "editors/ui/WinNewPerson.h"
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

// A window the program opens by itself arrives while a value is typed (the
// companion's people, an update offer, the nightly-build notice), in the
// main register, in an account's own register window and in the person
// editor's First Name: the window waits, the keys typed next go on in the
// field, and it opens once the value is stored or left, leaving the keys
// where they were.
TEST_F(UnaskedWindowsTest, AWindowOpeningByItselfWaitsForTheTypedValue) {
    CompanionLinked linked;
    ASSERT_TRUE(linked.companion.waitForClient());
    FakeCompanion::settle();
    VersionWindowServices::install();
    struct Arrival {
        const char* what;
        std::function<void()> arrive;
        std::function<QWidget*()> window;
    };
    const Arrival arrivals[] = {
        {"the companion's people",
         [&linked] {
             linked.companion.send(FakeCompanion::reply(
                 "CLIENTCONTACTS", "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Ann</FirstName/><CLIENTCONTACT0>"));
             FakeCompanion::settle();
         },
         [] { return WinImportFromBrannoscope::existing(); }},
        {"an update offer",
         [] { WinMain::instance()->TCPSocket1_PageReceived({false, 200, "<html><!--99.0--></html>"}); },
         [] { return winupdate::shared(); }},
        {"the nightly-build notice", [] { MainWindowSeams::seams().ShowNightlyBuild(); },
         [] { return WinNightlyBuild::shared(); }},
    };
    struct Field {
        const char* where;
        // Types `text` into the field and answers its window and the field.
        std::function<std::pair<QWidget*, std::function<QLineEdit*()>>(const QString&)> type;
        const char* before;
        const char* after;
        Qt::Key leave;
        double stored;  // the payment once left; 0 for no payment
    };
    const auto registerCell = [this](LBTransactionViewer& list, QWidget* window, const QString& text) {
        typedPayment(list, text);
        return std::make_pair(window, std::function<QLineEdit*()>([&list]() -> QLineEdit* { return list.textEditor(); }));
    };
    QPointer<QWidget> opened;
    const Field fields[] = {
        {"the main window's register",
         [&](const QString& text) { return registerCell(registerOf(checking), WinMain::instance(), text); }, "12", "3",
         Qt::Key_Return, 123},
        {"an account's own register window",
         [&](const QString& text) {
             Globals::ViewAccountInNewWindow(checking);
             auto* own = waitForWindow<WinViewDorivorIeparate>();
             EXPECT_TRUE(own && waitForKeys(own));
             opened = own;
             settleRegister(*own->ListTransactions);
             return registerCell(*own->ListTransactions, own, text);
         },
         "31", "4", Qt::Key_Return, 314},
        {"the person editor's First Name",
         [&](const QString& text) {
             EXPECT_TRUE(chooseFromMenu(QStringLiteral("FileNewPerson")));
             auto* editor = waitForWindow<WinNewPerson>();
             EXPECT_TRUE(editor && waitForKeys(editor));
             opened = editor;
             QLineEdit* first = editor->clientfirstnamefield;
             click(first);
             EXPECT_TRUE(waitForWork([first] { return first->hasFocus(); }));
             type(text);
             return std::make_pair(static_cast<QWidget*>(editor),
                                   std::function<QLineEdit*()>([first]() -> QLineEdit* { return first; }));
         },
         "An", "n", Qt::Key_Tab, 0},
    };
    for (const Arrival& a : arrivals) {
        for (const Field& f : fields) {
            SCOPED_TRACE(std::string(a.what) + " while typing in " + f.where);
            const QString before = QString::fromLatin1(f.before);
            const QString after = QString::fromLatin1(f.after);
            const auto up = [&a] {
                QWidget* w = a.window();
                return w && w->isVisible();
            };
            const auto [window, field] = f.type(before);
            ASSERT_TRUE(window && field());
            ASSERT_TRUE(waitForWork([&] { return field() && field()->text() == before; }));
            a.arrive();
            EXPECT_TRUE(stillNotAfter(500, up)) << "it opened while the value was typed";
            type(after);
            EXPECT_TRUE(waitForWork([&] { return field() && field()->text() == before + after; }))
                << "the keys typed after it arrived were lost";
            key(f.leave);
            if (f.stored != 0)
                EXPECT_TRUE(waitForWork([&] { return stored() == f.stored; })) << stored();
            EXPECT_TRUE(waitForWork(up)) << "it opens once the value is stored or left";
            EXPECT_TRUE(
                stillNotAfter(200, [window] { return QGuiApplication::focusWindow() != window->windowHandle(); }))
                << "it took the keys";
            if (QWidget* w = a.window())
                w->close();
            settle();
            if (opened)
                opened->close();
            settle();
        }
    }
}

// A due item found while a payment is typed; Return asks whether to save
// the row and Escape answers Cancel: the row is still typed, so the sheet
// keeps waiting and the next key goes to the cell, whose text Cancel left
// selected for the correction. Saved, the sheet opens.
TEST_F(UnaskedWindowsTest, ASaveQuestionAnsweredCancelKeepsTheDueSheetWaiting) {
    ModPrefs::ConfirmSavingChanges = true;
    recurringItemDue();
    LBTransactionViewer& list = registerOf(checking);
    ASSERT_TRUE(typedPayment(list, QStringLiteral("45")));
    dueItemsLookedFor();
    EXPECT_TRUE(stillNotAfter(300, sheetUp)) << "it opened while the amount was typed";
    {
        AnswerWhenUp cancel(input, []() -> QWidget* { return messageBoxUp(); }, Qt::Key_Escape);
        key(Qt::Key_Return);
        ASSERT_TRUE(waitForWork([&] { return cancel.answered() && !messageBoxUp(); })) << "no save question";
    }
    EXPECT_TRUE(stillNotAfter(500, sheetUp)) << "it opened after Cancel, the row still typed";
    const auto typed = [&list] { return list.textEditor() ? list.textEditor()->text().toStdString() : "no cell"; };
    ASSERT_TRUE(waitForWork([&] {
        QLineEdit* cell = list.textEditor();
        return cell && cell->hasFocus() && cell->text().startsWith(QStringLiteral("45")) &&
               cell->selectedText() == cell->text();
    })) << "Cancel left the cell without the keys or its text selected: " << typed();
    type(QStringLiteral("6"));
    EXPECT_TRUE(waitForWork([&] { return list.textEditor() && list.textEditor()->text() == QStringLiteral("6"); }))
        << "the key after Cancel did not reach the cell: " << typed();
    {
        AnswerWhenUp save(input, []() -> QWidget* { return messageBoxUp(); }, Qt::Key_Return);
        key(Qt::Key_Return);
        EXPECT_TRUE(waitForWork([&] { return save.answered(); }));
    }
    EXPECT_TRUE(waitForWork([&] { return stored() == 6.0; })) << stored();
    EXPECT_TRUE(waitForWork(sheetUp)) << "it opens once the row is saved";
}

// In a bill window, Tab from the last text field to a control that is no
// text field, with a due item waiting: the sheet does not take the keys
// from the bill window, and the keys typed next reach its control. Once
// the bill is closed, the sheet opens over the main window.
TEST_F(UnaskedWindowsTest, TheDueSheetLeavesTheKeysWithTheBillWindowWhateverControlHasThem) {
    recurringItemDue();
    WinNewBill* bill = newBill();
    ASSERT_TRUE(bill);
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
    // Shift+Tab goes back to the memo, its text selected as Tab leaves a
    // field, and what is typed there lands.
    key(Qt::Key_Backtab);
    EXPECT_TRUE(waitForWork([&] { return bill->EditField11->hasFocus(); })) << "the key did not reach the bill";
    key(Qt::Key_End);
    type(QStringLiteral("s"));
    EXPECT_TRUE(waitForWork([&] { return bill->EditField11->text() == QStringLiteral("Leases"); }))
        << bill->EditField11->text().toStdString();
    EXPECT_FALSE(sheetUp()) << "it opened over the bill window";
    bill->close();
    EXPECT_TRUE(waitForWork([] { return sheetUp() && QApplication::activeWindow() == recurReminderWindow().current(); }))
        << "it opens once the bill is closed";
}

}  // namespace
