// The completing boxes of the editors as a user types into them: key by key,
// with the event loop running between the keys as it does at a keyboard.

#include "base/EditorOpeners.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "editors/ui/RecurringWindows.h"
#include "editors/ui/TransactionSaveSteps.h"
#include "editors/ui/WinEditRecurringItem.h"
#include "editors/ui/WinNewTransaction.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"
#include "support/ui/EventHelpers.h"
#include "support/ui/TopLevels.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Longer than the box's own tenth of a second: what a new window's boxes
// would start has had its time.
constexpr int kPauseMs = 150;

template <typename W>
W* openWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

class CompletingBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own openers, whatever an earlier test left installed.
        TransactionSaveSteps::install();
        RecurringWindows::install();
        checking = ledger.account({.type = AccountType::Bank, .name = "Checking"});
        misc = ledger.account({.type = AccountType::Expense, .name = "Miscellaneous Expenses"});
        maeve = ledger.person({.first = "Maeve", .last = "O'Brien"});
        ASSERT_TRUE(file.db().commit());
    }
    void TearDown() override {
        closeEditors();
        EditorOpeners::factories() = savedFactories;
        WinNewTransaction::seams() = savedSeams;
    }
    static void closeEditors() {
        closeTopLevels(
            [](QWidget* w) { return qobject_cast<WinNewTransaction*>(w) || qobject_cast<WinEditRecurringItem*>(w); });
        settle();
    }
    // Typed key by key in twos, the event loop running between the twos: so
    // whatever a key starts in the box runs after the key that follows it,
    // as at a normal typing speed, and before the next two.
    static void typeAtANormalSpeed(B11ComboBox* box, const QString& text) {
        for (qsizetype i = 0; i < text.size(); i += 2) {
            QTest::keyClicks(box, text.mid(i, 2));
            QCoreApplication::processEvents();
            EXPECT_TRUE(QTest::qWaitFor([box] { return !box->MyUpdateTimer || !box->MyUpdateTimer->isActive(); },
                                        kWorkDeadlineMs));
        }
    }
    qint64 count(const QString& table) {
        return file.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    const EditorOpeners::Factories savedFactories = EditorOpeners::factories();
    const WinNewTransaction::Seams savedSeams = WinNewTransaction::seams();
    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 3, 14};
    TempCompanyFile file;
    ScriptedUi ui;
    LedgerBuilder ledger;
    qint64 checking = 0, misc = 0, maeve = 0;
};

TEST_F(CompletingBoxTest, TextThatStopsStartingARowIsKeptAndIsWhatOkUses) {
    struct Case {
        const char* name;
        QString typed;
        // Opens the window as the program does and answers its box.
        std::function<B11ComboBox*()> open;
        // Fills what else OK needs and presses it; then checks what it did.
        std::function<void()> pressOk;
        std::function<void()> check;
    } cases[] = {
        {"transaction editor, To Account", QStringLiteral("Marketing"),
         [] {
             Globals::EditTransaction(-1, -1);
             WinNewTransaction* w = openWindow<WinNewTransaction>();
             return w ? w->CombAccountTo : nullptr;
         },
         [this] {
             ui.answers.enqueue(QStringLiteral("No"));
             QTest::mouseClick(openWindow<WinNewTransaction>()->PushButton1, Qt::LeftButton);
         },
         [this] {
             ASSERT_FALSE(ui.shown.isEmpty());
             EXPECT_EQ(ui.shown.first().kind, QStringLiteral("ask"));
             EXPECT_EQ(ui.shown.first().text, QStringLiteral("The Account named \"Marketing\" does not exist?"));
             EXPECT_EQ(count(QStringLiteral("Transactions")), 0);
         }},
        {"recurring editor, Payee", QStringLiteral("Millbrook Properties"),
         [] {
             Globals::EditRecurringTransaction(-1);
             WinEditRecurringItem* w = openWindow<WinEditRecurringItem>();
             return w ? w->CombPayee : nullptr;
         },
         [this] {
             WinEditRecurringItem* w = openWindow<WinEditRecurringItem>();
             w->CombAccountFrom->setCurrentIndex(w->CombAccountFrom->findText(QStringLiteral("Checking")));
             w->CombAccountTo->setCurrentIndex(w->CombAccountTo->findText(QStringLiteral("Miscellaneous Expenses")));
             w->EditField1->setText(QStringLiteral("25.00"));
             QTest::mouseClick(w->PushButton1, Qt::LeftButton);
         },
         [this] {
             // Only a person chosen from the list is stored; a name that
             // starts none stores none, never the person it once completed to.
             EXPECT_EQ(ui.messages(), QStringList{});
             EXPECT_EQ(file.db()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM RecurringTransactions WHERE Payee IS NULL "
                                                  "AND AccountFrom = ? AND AccountTo = ?"),
                                   {checking, misc})
                           .toLongLong(),
                       1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        B11ComboBox* box = c.open();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box->window(), kWorkDeadlineMs));
        box->setFocus(Qt::OtherFocusReason);
        typeAtANormalSpeed(box, c.typed);
        EXPECT_EQ(box->lineEdit()->text(), c.typed);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_TRUE(box->grab().save(picturePath(QStringLiteral("CompletingBox %1.png").arg(c.name))));
        c.pressOk();
        settle();
        c.check();
        closeEditors();
    }
}

TEST_F(CompletingBoxTest, ANewTransactionsToAccountStaysEmptyWhileItsEditorIsOpen) {
    Globals::EditTransaction(-1, -1);
    WinNewTransaction* w = openWindow<WinNewTransaction>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
    QTest::qWait(3 * kPauseMs);
    EXPECT_EQ(w->CombAccountTo->currentIndex(), -1);
    EXPECT_EQ(w->CombAccountTo->lineEdit()->text(), QString());
    EXPECT_GE(w->CombAccountTo->count(), 2);
}

}  // namespace
