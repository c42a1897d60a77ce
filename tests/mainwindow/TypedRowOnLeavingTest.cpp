#include "MainWindowFixture.h"

#include "app/ui/App.h"
#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "base/OpeningHooks.h"
#include "base/RunState.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const char* const kConfirmation = "Would you like to save the changes to this Transaction?";

// The main window on a bank account's register, with the application's own
// wiring of its services and opening hooks; only the quit's end is recorded
// instead of ending the test binary.
class TypedRowOnLeavingTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        savedServices = AppServices::instance();
        savedFactories = EditorOpeners::factories();
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Office Bank", .startingBalance = 100,
                               .startDate = QStringLiteral("2025-01-01 00:00:00")});
        cost = ledger.account({.type = AccountType::Expense, .name = "Cost 1"});
        file->db().commit();
        App::instance()->wireServices();
        AppServices::instance().Quit = [this] { ++quits; };
        ModPrefs::ConfirmSavingChanges = true;
        Clock::pinTicks(1000);
        window = WinMain::instance();
        window->show();
        QApplication::setActiveWindow(window);
        window->IRFLoadDorivori();
        window->SelectAccount(bank);
        settle(*window->ListTransactions);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinViewDorivorIeparate*>(w)) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
            }
        if (window) {
            LBTransactionViewer& list = *window->ListTransactions;
            list.CancelLoad();
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
        }
        RunState::instance().quitRequested = false;
        ModPrefs::ConfirmSavingChanges = true;
        Clock::unpinTicks();
        MainWindowFixture::TearDown();
        AppServices::instance() = savedServices;
        EditorOpeners::factories() = savedFactories;
        file.reset();
    }
    static void settle(LBTransactionViewer& list) {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    static void clickCell(LBTransactionViewer& list, int row, int column) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
    }
    // A payment typed on the blank row as a user types it, and left unsaved:
    // the account by its first letters (none when empty), then the amount.
    static void typePayment(LBTransactionViewer& list, const QString& account, const QString& amount) {
        const int blank = list.ListCount() - 1;
        if (!account.isEmpty()) {
            clickCell(list, blank, 4);
            QTest::keyClicks(list.comboEditor()->lineEdit(), account);
        }
        clickCell(list, blank, 5);
        QTest::keyClicks(list.textEditor(), amount);
    }
    QList<double> storedPayments() {
        QList<double> out;
        for (const db::Row& r : file->db().query(QStringLiteral("SELECT Amount FROM Transactions WHERE AccountFrom = ? "
                                                                "AND AccountTo = ?"),
                                                 {bank, cost}))
            out << r.value(QStringLiteral("Amount")).toDouble();
        return out;
    }
    // The questions and messages shown, by their texts.
    QStringList asked() const {
        QStringList out;
        for (const auto& shown : ui.shown)
            if (shown.kind == QLatin1String("ask") || shown.kind == QLatin1String("message"))
                out << shown.text;
        return out;
    }

    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    std::unique_ptr<TempCompanyFile> file = std::make_unique<TempCompanyFile>();
    QPointer<WinMain> window;
    AppServices savedServices;
    EditorOpeners::Factories savedFactories;
    qint64 bank = 0;
    qint64 cost = 0;
    int quits = 0;
};

// Ctrl+Q with a payment typed in the main window's register: the row is
// settled as clicking another row would settle it, and a row that stays
// typed stops the quit.
TEST_F(TypedRowOnLeavingTest, QuitSettlesARowTypedInTheRegisterFirst) {
    const char* const noAccount = "You must select an account for this transaction.";
    const struct {
        const char* name;
        bool confirm;                // the preference that asks before saving
        std::optional<int> answer;  // "Save", "Don't Save", "Cancel"
        const char* account;
        bool quits;
        QList<double> stored;
        const char* shown;
    } cases[] = {
        {"Save", true, 0, "Cost", true, {7.77}, kConfirmation},
        {"Don't Save", true, 1, "Cost", true, {}, kConfirmation},
        {"Cancel", true, 2, "Cost", false, {}, kConfirmation},
        {"saved unasked", false, std::nullopt, "Cost", true, {7.77}, nullptr},
        {"refused: no account", false, std::nullopt, "", false, {}, noAccount},
    };
    LBTransactionViewer& list = *window->ListTransactions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's first click is no second half of the last case's.
        Clock::stepTicks(100);
        ModPrefs::ConfirmSavingChanges = c.confirm;
        RunState::instance().quitRequested = false;
        quits = 0;
        ui.shown.clear();
        file->db().execute(QStringLiteral("DELETE FROM Transactions"));
        file->db().commit();
        window->IRFLoadTransactions();
        settle(list);
        typePayment(list, QString::fromLatin1(c.account), QStringLiteral("7.77"));
        const int blank = list.ListCount() - 1;
        ASSERT_TRUE(list.ChangedCurrent);
        if (c.answer)
            ui.answers << *c.answer;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        settle(list);

        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(storedPayments(), c.stored);
        const QStringList shown = asked();
        if (c.shown) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.front().startsWith(QString::fromLatin1(c.shown))) << shown.front().toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        if (!c.quits) {
            // Left as typed, its editor open.
            EXPECT_TRUE(list.IsEditing);
            EXPECT_TRUE(list.ChangedCurrent);
            EXPECT_EQ(list.Cell(blank, 5), "7.77");
            EXPECT_TRUE(list.textEditor()->isVisible());
        }
    }
}

// Closing a register window of its own settles its typed row; "Cancel"
// keeps the window open with the row.
TEST_F(TypedRowOnLeavingTest, ClosingASeparateRegisterWindowSettlesItsTypedRow) {
    Globals::ViewAccountInNewWindow(int(bank));
    QPointer<WinViewDorivorIeparate> separate;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->myaccountviewing == bank)
            separate = found;
    ASSERT_TRUE(separate);
    LBTransactionViewer& list = *separate->ListTransactions;
    settle(list);
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));

    ui.answers << "Cancel";
    separate->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(separate);
    EXPECT_TRUE(separate->isVisible());
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_EQ(list.Cell(list.ListCount() - 1, 5), "7.77");
    EXPECT_TRUE(storedPayments().isEmpty());

    ui.answers << "Save";
    separate->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(separate);
    EXPECT_EQ(storedPayments(), QList<double>{7.77});
    EXPECT_EQ(asked(), (QStringList{kConfirmation, kConfirmation}));
}

// Switching to another company file settles the open company's typed row
// while it is still open; "Cancel" stays in the open company.
TEST_F(TypedRowOnLeavingTest, SwitchingCompaniesSettlesATypedRowFirst) {
    LBTransactionViewer& list = *window->ListTransactions;
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    const QString first = file->path();
    const QString second = QFileInfo(first).dir().filePath(QStringLiteral("Second.rudo"));

    ui.answers << "Cancel";
    AppCore::instance().SwitchToFile(second);
    EXPECT_EQ(QFileInfo(OpenCompany::instance().db().path()), QFileInfo(first));
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_FALSE(QFileInfo::exists(second));

    ui.answers << "Save";
    AppCore::instance().SwitchToFile(second);
    EXPECT_EQ(QFileInfo(OpenCompany::instance().db().path()), QFileInfo(second));
    db::Database firstFile;
    ASSERT_TRUE(firstFile.open(first, db::Database::Mode::ReadOnly));
    const auto rows = firstFile.query(QStringLiteral("SELECT Amount FROM Transactions WHERE AccountTo = ?"), {cost});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.front().value(QStringLiteral("Amount")).toDouble(), 7.77);
    EXPECT_EQ(asked().mid(0, 2), (QStringList{kConfirmation, kConfirmation}));
}

}  // namespace
