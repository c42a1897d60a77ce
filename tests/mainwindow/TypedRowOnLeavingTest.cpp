#include "MainWindowFixture.h"

#include "app/ui/App.h"
#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "base/OpeningHooks.h"
#include "base/RunState.h"
#include "controls/ui/LocalizedControls.h"
#include "editors/ui/WinNewAccount.h"
#include "mainwindow/AccountListCommands.h"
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
#include <QTimer>
#include <QTest>

#include <functional>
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

// A click in the account list that would reload the register or show
// another page settles a payment typed in the register first, as a click
// on another register row does: "Save" and "Don't Save" go on as clicked;
// "Cancel" or a refused save keep the row with its editor and put the list
// back on the account shown, asking once.
TEST_F(TypedRowOnLeavingTest, AClickInTheAccountListSettlesARowTypedInTheRegisterFirst) {
    const char* const noAccount = "You must select an account for this transaction.";
    enum class Target { OtherAccount, SameAccount, Overview, Association };
    const struct {
        const char* name;
        Target target;
        const char* account;  // typed in the row before the amount
        const char* answer;   // to the confirmation; none for a refused row
        bool goesOn;
        QList<double> stored;
        const char* shown;
    } cases[] = {
        {"another account, Save", Target::OtherAccount, "Cost", "Save", true, {7.77}, kConfirmation},
        {"another account, Don't Save", Target::OtherAccount, "Cost", "Don't Save", true, {}, kConfirmation},
        {"another account, Cancel", Target::OtherAccount, "Cost", "Cancel", false, {}, kConfirmation},
        {"another account, refused: no account", Target::OtherAccount, "", nullptr, false, {}, noAccount},
        {"the same account, Save", Target::SameAccount, "Cost", "Save", true, {7.77}, kConfirmation},
        {"the same account, Don't Save", Target::SameAccount, "Cost", "Don't Save", true, {}, kConfirmation},
        {"the same account, Cancel", Target::SameAccount, "Cost", "Cancel", false, {}, kConfirmation},
        {"the overview, Save", Target::Overview, "Cost", "Save", true, {7.77}, kConfirmation},
        {"the overview, Don't Save", Target::Overview, "Cost", "Don't Save", true, {}, kConfirmation},
        {"the overview, Cancel", Target::Overview, "Cost", "Cancel", false, {}, kConfirmation},
        {"an association, Don't Save", Target::Association, "Cost", "Don't Save", true, {}, kConfirmation},
    };
    LBTransactionViewer& list = *window->ListTransactions;
    LBmainwinCanv& accounts = *window->ListDorivori;
    const auto firstRow = [&accounts](const std::function<bool(int)>& is) {
        for (int row = 0; row < accounts.ListCount(); ++row)
            if (is(row))
                return row;
        return -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's click is no second half of the last case's.
        Clock::stepTicks(100);
        list.InputCancelled(true);
        file->db().execute(QStringLiteral("DELETE FROM Transactions"));
        file->db().commit();
        window->SelectAccount(bank);
        settle(list);
        ui.shown.clear();
        const int bankRow = firstRow([&](int row) { return accounts.CellTag(row, 0).toLongLong() == bank; });
        int target = -1;
        int page = 0;
        switch (c.target) {
        case Target::OtherAccount:
            target = firstRow([&](int row) { return accounts.CellTag(row, 0).toLongLong() == cost; });
            break;
        case Target::SameAccount: target = bankRow; break;
        case Target::Overview:
            target = firstRow([&](int row) { return accounts.RowTag(row).toString() == QLatin1String("OVERVIEW"); });
            page = 4;
            break;
        case Target::Association:
            target = firstRow([&](int row) { return accounts.CellTag(row, 0).toString() == QLatin1String("association"); });
            break;
        }
        ASSERT_NE(target, -1);
        typePayment(list, QString::fromLatin1(c.account), QStringLiteral("7.77"));
        const int blank = list.ListCount() - 1;
        ASSERT_TRUE(list.ChangedCurrent);
        if (c.answer)
            ui.answers << c.answer;

        // Where the rows are drawn, as a user sees them.
        accounts.repaint();
        const CanvRow& row = accounts.MyRows[size_t(target)];
        QTest::mouseClick(&accounts, Qt::LeftButton, {}, QPoint(accounts.width() / 2, int(row.Y + row.Height / 2)));
        settle(list);

        EXPECT_EQ(storedPayments(), c.stored);
        // Asked once: the list put back raises no second round.
        const QStringList shown = asked();
        EXPECT_EQ(shown.size(), 1);
        if (!shown.isEmpty()) {
            EXPECT_TRUE(shown.front().startsWith(QString::fromLatin1(c.shown))) << shown.front().toStdString();
        }
        if (c.goesOn) {
            EXPECT_EQ(accounts.ListIndex(), target);
            EXPECT_EQ(window->PagePanel1->currentIndex(), page);
            EXPECT_FALSE(list.HoldsTypedRow());
            if (c.target == Target::OtherAccount) {
                EXPECT_EQ(list.MyAccountFrom, cost);
            }
            if (c.target == Target::SameAccount) {
                EXPECT_EQ(list.MyAccountFrom, bank);
                EXPECT_EQ(list.ListCount(), int(c.stored.size()) + 1);
                EXPECT_EQ(list.Cell(list.ListCount() - 1, 5), "");
            }
            if (c.target == Target::Association) {
                EXPECT_EQ(list.ListCount(), 0);
            }
        } else {
            // As typed, its editor open with the keys, under the account the
            // list shows again.
            EXPECT_EQ(accounts.ListIndex(), bankRow);
            EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
            EXPECT_EQ(list.MyAccountFrom, bank);
            EXPECT_TRUE(list.ChangedCurrent);
            EXPECT_EQ(list.Cell(blank, 5), "7.77");
            EXPECT_TRUE(list.textEditor()->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
        }
    }
}

// An account set up by the row's own question while it is settled rebuilds
// the account list; the selection still goes on to the row that was clicked,
// wherever the rebuild put it.
TEST_F(TypedRowOnLeavingTest, AnAccountSetUpWhileSettlingLeavesTheClickedRowChosen) {
    LBTransactionViewer& list = *window->ListTransactions;
    LBmainwinCanv& accounts = *window->ListDorivori;
    const qint64 costRowBefore = AccountListCommands::rowOfAccount(accounts, cost);
    typePayment(list, QStringLiteral("Aardvark"), QStringLiteral("7.77"));
    ui.answers << "Yes" << "Save";
    // The account window the question opens is saved as it comes.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<WinNewAccount*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    });

    accounts.repaint();
    const CanvRow& row = accounts.MyRows[size_t(costRowBefore)];
    QTest::mouseClick(&accounts, Qt::LeftButton, {}, QPoint(accounts.width() / 2, int(row.Y + row.Height / 2)));
    settle(list);

    const auto created = file->db().query(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ?"), {"Aardvark"});
    ASSERT_EQ(created.size(), 1u);
    const qint64 aardvark = created.front().value(QStringLiteral("ID")).toLongLong();
    const auto stored = file->db().query(
        QStringLiteral("SELECT Amount FROM Transactions WHERE AccountFrom = ? AND AccountTo = ?"), {bank, aardvark});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored.front().value(QStringLiteral("Amount")).toDouble(), 7.77);
    const qint64 costRow = AccountListCommands::rowOfAccount(accounts, cost);
    ASSERT_NE(costRow, costRowBefore);  // the new account came before it
    EXPECT_EQ(accounts.ListIndex(), costRow);
    EXPECT_EQ(list.MyAccountFrom, cost);
}

// Closing the main window as the program's last window quits through the
// same path: with a payment typed, Ctrl+W asks first; "Cancel" keeps the
// program and the window open with the row, "Save" stores it and quits.
TEST_F(TypedRowOnLeavingTest, ClosingTheLastWindowSettlesARowTypedInTheRegisterFirst) {
    LBTransactionViewer& list = *window->ListTransactions;
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    ASSERT_TRUE(list.ChangedCurrent);

    ui.answers << 2;  // "Cancel"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    settle(list);
    EXPECT_EQ(asked(), QStringList{kConfirmation});
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_TRUE(storedPayments().isEmpty());

    ui.answers << 0;  // "Save"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    settle(list);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(storedPayments(), QList<double>{7.77});
}

}  // namespace
