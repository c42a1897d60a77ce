#include "TypedRowOnLeavingFixture.h"

#include "support/ui/WindowSystemInput.h"

#include <QScopeGuard>

#include "app/ui/App.h"
#include "app/ui/QtUiService.h"
#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "base/OpeningHooks.h"
#include "base/RunState.h"
#include "controls/ui/CANVimagebutton.h"
#include "controls/ui/LocalizedControls.h"
#include "data/AfterChange.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinNewTransaction.h"
#include "format/DateHelper.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "settings/ui/WinProcessYears.h"
#include "support/LedgerBuilder.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/Waits.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Runs `inside` from the event loop of the next pop-up menu shown, as a key
// the user presses while it is up.
class InsideNextMenu : public QObject {
public:
    explicit InsideNextMenu(std::function<void(QMenu*)> inside) : inside_(std::move(inside)) {
        qApp->installEventFilter(this);
    }
    ~InsideNextMenu() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && event->type() == QEvent::Show) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, menu, [this, menu] { inside_(menu); });
        }
        return false;
    }

private:
    std::function<void(QMenu*)> inside_;
};

const char* const kConfirmation = "Would you like to save the changes to this Transaction?";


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
            // Left as typed, its editor open: on the account refused, else
            // where it was.
            EXPECT_TRUE(list.IsEditing);
            EXPECT_TRUE(list.ChangedCurrent);
            EXPECT_EQ(list.Cell(blank, 5), "7.77");
            if (c.shown == noAccount)
                EXPECT_TRUE(list.comboEditor()->isVisible());
            else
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
    ASSERT_TRUE(OpenCompany::instance().db().backupTo(second));

    ui.answers << "Cancel";
    AppCore::instance().SwitchToFile(second);
    EXPECT_EQ(QFileInfo(OpenCompany::instance().db().path()), QFileInfo(first));
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_TRUE(QFileInfo::exists(second));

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

// The file chosen to switch to goes while the question about the typed row
// is up: "Don't Save" closes the open company, and the opening tells that
// the file is gone and asks what now. No company is made under its name.
TEST_F(TypedRowOnLeavingTest, AChosenFileThatGoesDuringTheSaveQuestionIsNeverMadeACompany) {
    LBTransactionViewer& list = *window->ListTransactions;
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    const QString second = QFileInfo(file->path()).dir().filePath(QStringLiteral("Second.rudo"));
    ASSERT_TRUE(OpenCompany::instance().db().backupTo(second));

    ui.modalLoops = true;
    QTimer::singleShot(0, [&] { QFile::remove(second); });
    ui.answers << "Don't Save";
    AppCore::instance().SwitchToFile(second);
    ui.modalLoops = false;

    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(OpenCompany::instance().hasOpenCompany());
    const QStringList messages = ui.messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("The file chosen is no longer there, so it cannot be opened.")))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(quits, 1) << "the what-now question, unanswered, quits";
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
            // On the account a refusal is about, else where it was.
            QWidget* const editor = c.shown == noAccount ? static_cast<QWidget*>(list.comboEditor()) : list.textEditor();
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), editor);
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

// A search typed while a payment is typed in the register: the click that
// gives the search field the keys settles the row first, so every key
// typed next stays in the search field and none answers a question.
TEST_F(TypedRowOnLeavingTest, ASearchTypedWhileARowIsTypedKeepsEveryKeyInTheSearchField) {
    const struct {
        const char* answer;
        QList<double> stored;
    } cases[] = {
        {"Save", {7.77}},
        {"Don't Save", {}},
    };
    LBTransactionViewer& list = *window->ListTransactions;
    // The search field the user types in.
    auto* field = qobject_cast<QLineEdit*>(window->NSSearchFieldControlMBS1);
    ASSERT_TRUE(field);
    QLineEdit& search = *field;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Clock::stepTicks(100);
        search.clear();
        window->SelectAccount(bank);
        settle(list);
        file->db().execute(QStringLiteral("DELETE FROM Transactions"));
        file->db().commit();
        window->IRFLoadTransactions();
        settle(list);
        typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
        ASSERT_TRUE(list.ChangedCurrent);
        ui.shown.clear();
        ui.answers << c.answer;

        QTest::mouseClick(&search, Qt::LeftButton);
        // Asked before any key, and the register's new blank row leaves the
        // keys where the user put them.
        EXPECT_EQ(asked(), QStringList{kConfirmation});
        settle(list);
        EXPECT_EQ(QApplication::focusWidget(), &search);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Oak"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(list);

        EXPECT_EQ(search.text(), "Oak");
        EXPECT_EQ(asked(), QStringList{kConfirmation});
        EXPECT_EQ(storedPayments(), c.stored);
        EXPECT_FALSE(list.HoldsTypedRow());
    }

    // "Cancel" keeps the row, its editor with the keys.
    search.clear();
    window->SelectAccount(bank);
    settle(list);
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    ui.shown.clear();
    ui.answers << "Cancel";
    QTest::mouseClick(&search, Qt::LeftButton);
    EXPECT_EQ(asked(), QStringList{kConfirmation});
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
}

// Another year chosen in the toolbar's year pop-up reloads the register:
// a row typed in it is settled first, and "Cancel" leaves the year and the
// row as they were.
TEST_F(TypedRowOnLeavingTest, ChoosingAnotherYearSettlesATypedRowFirst) {
    const qint64 thisYear = ModYearSplit::GetFiscalYearForDate(Clock::now());
    for (const qint64 year : {thisYear - 1, thisYear})
        file->db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"), {year});
    file->db().commit();
    const struct {
        const char* answer;
        bool goesOn;
        QList<double> stored;
    } cases[] = {
        {"Cancel", false, {}},
        {"Save", true, {7.77}},
        {"Don't Save", true, {}},
    };
    LBTransactionViewer& list = *window->ListTransactions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Clock::stepTicks(100);
        file->db().execute(QStringLiteral("DELETE FROM Transactions"));
        file->db().commit();
        ModYearSplit::CurrentSelectedFiscalYear = thisYear;
        window->IRFLoadDorivori();
        window->IRFLoadTransactions();
        settle(list);
        typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
        const int blank = list.ListCount() - 1;
        ui.shown.clear();
        ui.answers << c.answer;
        menusChoose(QString::number(thisYear - 1));

        pressYearPopup();
        settle(list);

        EXPECT_EQ(asked(), QStringList{kConfirmation});
        EXPECT_EQ(storedPayments(), c.stored);
        const qint64 shown = c.goesOn ? thisYear - 1 : thisYear;
        EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, shown);
        EXPECT_EQ(window->CanvToolbarBackground_WantsText(), QString::number(shown));
        if (c.goesOn) {
            EXPECT_FALSE(list.HoldsTypedRow());
        } else {
            EXPECT_TRUE(list.ChangedCurrent);
            EXPECT_EQ(list.Cell(blank, 5), "7.77");
            EXPECT_TRUE(list.textEditor()->isVisible());
        }
    }
}

// "Refresh Year List" chooses the fiscal year of today in the pop-up; the
// register then lists that year's rows and balances, not the year it showed.
TEST_F(TypedRowOnLeavingTest, RefreshYearListShowsThePopUpsYearInTheRegister) {
    const QDate today = Clock::now().date();
    const qint64 thisYear = ModYearSplit::GetFiscalYearForDate(Clock::now());
    LedgerBuilder ledger;
    ledger.transaction({.from = bank, .to = cost, .amount = 11,
                        .date = QDateTime(today.addYears(-2), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    ledger.transaction({.from = bank, .to = cost, .amount = 22,
                        .date = QDateTime(today, QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    const qint64 oldYear = ModYearSplit::GetFiscalYearForDate(QDateTime(today.addYears(-2), QTime()));
    for (const qint64 year : {oldYear, thisYear})
        file->db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"), {year});
    file->db().commit();
    ModYearSplit::CurrentSelectedFiscalYear = oldYear;
    LBTransactionViewer& list = *window->ListTransactions;
    window->IRFLoadDorivori();
    window->IRFLoadTransactions();
    settle(list);
    ASSERT_EQ(list.ListCount(), 2);  // the old year's row and the blank row
    ASSERT_EQ(list.Cell(0, 5), "11.00");

    menusChoose(QStringLiteral("Refresh Year List"));
    pressYearPopup();
    // The fiscal-year pass starts from the window's timer and closes it.
    ASSERT_TRUE(QTest::qWaitFor([] { return !WinProcessYears::existing() || !WinProcessYears::existing()->isVisible(); },
                                kWorkDeadlineMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(list);

    EXPECT_EQ(window->CanvToolbarBackground_WantsText(), QString::number(thisYear));
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.Cell(0, 5), "22.00");
}

// A save in a separate register window of the same account reloads every
// register; the row typed in the main window's register stays as typed,
// its editor open, and is saved later as typed.
TEST_F(TypedRowOnLeavingTest, ASaveInAnotherRegisterWindowKeepsTheMainRegistersTypedRow) {
    LBTransactionViewer& main = *window->ListTransactions;
    typePayment(main, QStringLiteral("Cost"), QStringLiteral("7.77"));
    WinViewDorivorIeparate* separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    LBTransactionViewer& other = *separate->ListTransactions;
    QApplication::setActiveWindow(separate);
    typePayment(other, QStringLiteral("Cost"), QStringLiteral("5.55"));
    ui.answers << "Save";

    QTest::keyClick(other.textEditor(), Qt::Key_Return);
    settle(other);
    settle(main);

    EXPECT_EQ(storedPayments(), QList<double>{5.55});
    // The saved row is in the main register, and the typed one below it.
    ASSERT_EQ(main.ListCount(), 2);
    EXPECT_EQ(main.Cell(0, 5), "5.55");
    EXPECT_TRUE(main.ChangedCurrent);
    EXPECT_EQ(main.Cell(1, 4), "Cost 1");
    EXPECT_EQ(main.Cell(1, 5), "7.77");
    EXPECT_TRUE(main.textEditor()->isVisible());

    // A transaction written elsewhere and announced to the registers, as the
    // transaction editor's save announces it: no row of the register holds
    // it, so the register reloads whole, and the typed row stays too.
    LedgerBuilder ledger;
    const qint64 written = ledger.transaction(
        {.from = bank, .to = cost, .amount = 3.33,
         .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    Globals::BroadCastTransaction(written);
    settle(main);
    ASSERT_EQ(main.ListCount(), 3);
    EXPECT_EQ(main.Cell(1, 5), "3.33");
    EXPECT_TRUE(main.ChangedCurrent);
    EXPECT_EQ(main.Cell(2, 5), "7.77");

    QApplication::setActiveWindow(window);
    ui.answers << "Save";
    QTest::keyClick(main.textEditor(), Qt::Key_Return);
    settle(main);
    QList<double> stored = storedPayments();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (QList<double>{3.33, 5.55, 7.77}));
}

// A click on another row's reconciled mark stores the mark, and every
// register reloads around the typed row: the keys typed next are the row's,
// never the list's search by typing, in the main window and in a separate
// register window alike.
TEST_F(TypedRowOnLeavingTest, AClickOnAnotherRowsMarkLeavesTheKeysWithTheTypedRow) {
    LedgerBuilder ledger;
    const qint64 marked = ledger.transaction(
        {.from = bank, .to = cost, .amount = 4.44,
         .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    ModPrefs::ConfirmSavingChanges = false;
    for (const bool separately : {false, true}) {
        SCOPED_TRACE(separately ? "a separate register window" : "the main window");
        LBTransactionViewer* list = window->ListTransactions;
        if (separately) {
            WinViewDorivorIeparate* separate = freshSeparateWindowOf(bank);
            ASSERT_TRUE(separate);
            QApplication::setActiveWindow(separate);
            list = separate->ListTransactions;
        } else {
            window->IRFLoadTransactions();
            settle(*list);
        }
        ASSERT_EQ(list->Cell(0, 5), "4.44");
        typePayment(*list, QStringLiteral("Cost"), QStringLiteral("12.3"));
        clickMark(*list, 0);
        settle(*list);
        EXPECT_EQ(file->db().scalar(QStringLiteral("SELECT Reconciled FROM Transactions WHERE ID = ?"), {marked}).toInt(),
                  separately ? 0 : 1);
        EXPECT_TRUE(list->HoldsTypedRow());
        EXPECT_EQ(QApplication::focusWidget(), list->textEditor());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(*list);
    }
    EXPECT_EQ(storedPayments(), (QList<double>{4.44, 12.39, 12.39}));
    EXPECT_TRUE(asked().isEmpty()) << asked().join(" | ").toStdString();
}

// A click that chooses no row (a column heading, the scroll bar, the totals
// bar, the space below the rows answered with Cancel) leaves the keys with
// the row being typed, in the main window and in a separate register window
// alike: "9" and Return after it complete the amount; after the save
// question's Cancel the amount is selected, as after every Cancel of it, and
// the whole amount typed again replaces it.
TEST_F(TypedRowOnLeavingTest, AClickThatChoosesNoRowLeavesTheKeysWithTheTypedRow) {
    const auto savedBarMenu = CANVtotalsbar::popUpMenu;
    CANVtotalsbar::popUpMenu = [](QMenu&, const QPoint&) -> QAction* { return nullptr; };  // dismissed
    struct Where {
        const char* name;
        std::function<void(LBTransactionViewer&, CANVtotalsbar&)> click;
        QStringList answers;  // to the question of saving the row
        const char* typedNext = "9";
    };
    const Where places[] = {
        {"a column heading",
         [](LBTransactionViewer& list, CANVtotalsbar&) {
             QHeaderView* heading = list.horizontalHeader();
             QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                               QPoint(heading->sectionViewportPosition(2) + 5, heading->height() / 2));
         },
         {}},
        {"the scroll bar",
         [](LBTransactionViewer& list, CANVtotalsbar&) {
             QScrollBar* bar = list.verticalScrollBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
         },
         {}},
        {"the totals bar",
         [](LBTransactionViewer&, CANVtotalsbar& totals) {
             QTest::mouseClick(&totals, Qt::LeftButton, {}, QPoint(10, totals.height() / 2));
         },
         {}},
        {"below the rows, kept with Cancel",
         [](LBTransactionViewer& list, CANVtotalsbar&) {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 3));
         },
         {"Cancel", "Save"},
         "12.39"},
    };
    QList<double> expected;
    for (const bool separately : {false, true}) {
        for (const Where& where : places) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(separately ? "a separate register window" : "the main window", where.name)
                             .toStdString());
            ModPrefs::ConfirmSavingChanges = !where.answers.isEmpty();
            ui.answers.clear();
            for (const QString& answer : where.answers) ui.answers << answer;
            LBTransactionViewer* list = freshRegister(separately);
            ASSERT_TRUE(list);
            CANVtotalsbar* totals = separately ? qobject_cast<WinViewDorivorIeparate*>(list->window())->CanvTotals
                                               : window->CanvTotals;
            typePayment(*list, QStringLiteral("Cost"), QStringLiteral("12.3"));
            where.click(*list, *totals);
            settle(*list);
            EXPECT_TRUE(list->HoldsTypedRow());
            EXPECT_EQ(QApplication::focusWidget(), list->textEditor());
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(where.typedNext));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle(*list);
            expected << 12.39;
            EXPECT_EQ(storedPayments(), expected);
            EXPECT_TRUE(ui.answers.isEmpty());
        }
    }
    CANVtotalsbar::popUpMenu = savedBarMenu;
}

// Save on the quit question writes the row, and the program quits: the row
// written is settled whatever the refresh after the write does to the
// registers, with a separate register window of the account open and the
// quit asked for from either window.
TEST_F(TypedRowOnLeavingTest, ASaveFromTheQuitQuestionLetsTheProgramQuit) {
    LBTransactionViewer& main = *window->ListTransactions;
    WinViewDorivorIeparate* separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    for (const bool fromSeparate : {false, true}) {
        SCOPED_TRACE(fromSeparate ? "from the separate window" : "from the main window");
        Clock::stepTicks(100);
        RunState::instance().quitRequested = false;
        quits = 0;
        ui.shown.clear();
        QApplication::setActiveWindow(window);
        typePayment(main, QStringLiteral("Cost"), fromSeparate ? QStringLiteral("8.88") : QStringLiteral("7.77"));
        ASSERT_TRUE(main.HoldsTypedRow());
        ui.answers << "Save";
        QWidget* from = QApplication::focusWidget();
        if (fromSeparate) {
            QApplication::setActiveWindow(separate);
            from = separate->ListTransactions;
        }
        QTest::keyClick(from, Qt::Key_Q, Qt::ControlModifier);
        settle(main);
        settle(*separate->ListTransactions);
        EXPECT_EQ(asked(), QStringList{kConfirmation});
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(main.HoldsTypedRow());
    }
    EXPECT_EQ(storedPayments(), (QList<double>{7.77, 8.88}));
}

// A stored row changed in the main window's register and deleted from a
// separate register window meanwhile: the refresh after the deletion has no
// row to put the changes back into, and says so instead of dropping them
// unseen; nothing is written.
TEST_F(TypedRowOnLeavingTest, ARowDeletedElsewhereWhileChangedInTheRegisterIsToldOf) {
    LedgerBuilder ledger;
    ledger.transaction({.from = bank, .to = cost, .amount = 4.44,
                        .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    LBTransactionViewer& main = *window->ListTransactions;
    window->IRFLoadTransactions();
    settle(main);
    ASSERT_EQ(main.ListCount(), 2);
    clickCell(main, 0, 5);
    QTest::keyClicks(main.textEditor(), QStringLiteral("9.99"));
    ASSERT_TRUE(main.ChangedCurrent);
    WinViewDorivorIeparate* separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    LBTransactionViewer& other = *separate->ListTransactions;
    QApplication::setActiveWindow(separate);
    clickCell(other, 0, 2);
    ui.shown.clear();
    ui.answers << "Delete";

    QTest::mouseClick(separate->CANVminusbutton1, Qt::LeftButton);
    settle(other);
    settle(main);

    EXPECT_TRUE(storedPayments().isEmpty());
    EXPECT_FALSE(main.HoldsTypedRow());
    const QStringList shown = asked();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(1).startsWith("The transaction being changed in the register is no longer listed in it."))
        << shown.at(1).toStdString();
}

// A stored row changed in the register and written elsewhere meanwhile (as
// the transaction editor's save announces it): the row keeps what was typed
// in it, also in the cells the editor has left, takes what was stored in the
// others, and is saved so.
TEST_F(TypedRowOnLeavingTest, ARowWrittenElsewhereWhileChangedInTheRegisterKeepsWhatWasTyped) {
    LedgerBuilder ledger;
    const qint64 id = ledger.transaction(
        {.from = bank, .to = cost, .amount = 4.44,
         .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    LBTransactionViewer& list = *window->ListTransactions;
    window->IRFLoadTransactions();
    settle(list);
    ModPrefs::ConfirmSavingChanges = false;
    clickCell(list, 0, 2);
    QTest::keyClicks(list.textEditor(), QStringLiteral("777"));
    QTest::keyClick(list.textEditor(), Qt::Key_Tab);
    ASSERT_EQ(list.CurrentEditColumn, 3);
    ASSERT_TRUE(list.ChangedCurrent);

    file->db().execute(QStringLiteral("UPDATE Transactions SET Amount = 6.66 WHERE ID = ?"), {id});
    file->db().commit();
    Globals::BroadCastTransaction(id);
    settle(list);

    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_EQ(list.CurrentEditRow, 0);
    EXPECT_EQ(list.Cell(0, 2), "777");
    EXPECT_EQ(list.Cell(0, 5), "6.66");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle(list);
    const auto rows = file->db().query(
        QStringLiteral("SELECT Amount, CheckNumber FROM Transactions WHERE ID = ?"), {id});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.front().value(QStringLiteral("Amount")).toDouble(), 6.66);
    EXPECT_EQ(rows.front().value(QStringLiteral("CheckNumber")).toLongLong(), 777);
    EXPECT_TRUE(asked().isEmpty()) << asked().join(" | ").toStdString();
}

// Ctrl+Q with payments typed in two registers asks about each, the front
// window's first; "Cancel" at either stops the quit, and a row saved on the
// way leaves the other as typed.
TEST_F(TypedRowOnLeavingTest, QuitWithTypedRowsInTwoRegistersAsksAboutEach) {
    const struct {
        const char* name;
        QList<ScriptedUi::Answer> answers;  // the separate window's row first
        bool quits;
        QList<double> stored;
        int asked;
    } cases[] = {
        {"Save, Save", {"Save", "Save"}, true, {5.55, 7.77}, 2},
        {"Save, Cancel", {"Save", "Cancel"}, false, {5.55}, 2},
        {"Don't Save, Save", {"Don't Save", "Save"}, true, {7.77}, 2},
        {"Cancel", {"Cancel"}, false, {}, 1},
    };
    LBTransactionViewer& main = *window->ListTransactions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::stepTicks(100);
        RunState::instance().quitRequested = false;
        quits = 0;
        file->db().execute(QStringLiteral("DELETE FROM Transactions"));
        file->db().commit();
        main.InputCancelled(true);
        window->IRFLoadTransactions();
        settle(main);
        typePayment(main, QStringLiteral("Cost"), QStringLiteral("7.77"));
        QPointer<WinViewDorivorIeparate> separate = freshSeparateWindowOf(bank);
        ASSERT_TRUE(separate);
        LBTransactionViewer& other = *separate->ListTransactions;
        QApplication::setActiveWindow(separate);
        typePayment(other, QStringLiteral("Cost"), QStringLiteral("5.55"));
        ui.shown.clear();
        for (const auto& answer : c.answers)
            ui.answers << answer;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        settle(main);

        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(storedPayments(), c.stored);
        EXPECT_EQ(asked(), QStringList(c.asked, QString::fromLatin1(kConfirmation)));
        if (!c.quits && separate) {
            // The row not asked about, or kept by "Cancel", is still typed.
            EXPECT_TRUE(main.HoldsTypedRow());
        }
        if (separate) {
            separate->setAttribute(Qt::WA_DeleteOnClose, false);
            delete separate.data();
        }
        QApplication::setActiveWindow(window);
    }
}

// An account deleted through the account list's menu while its separate
// register window holds a typed payment: the window follows the deletion and
// says so; nothing is ever written for the account that is gone.
TEST_F(TypedRowOnLeavingTest, ADeletedAccountsTypedRowIsNeverSaved) {
    LedgerBuilder ledger;
    const qint64 petty = ledger.account({.type = AccountType::Bank, .name = "Petty Cash"});
    file->db().commit();
    window->IRFLoadDorivori();
    QPointer<WinViewDorivorIeparate> separate = separateWindowOf(petty);
    ASSERT_TRUE(separate);
    typePayment(*separate->ListTransactions, QStringLiteral("Cost"), QStringLiteral("7.77"));
    QApplication::setActiveWindow(window);
    ui.shown.clear();
    ui.answers << "Delete" << "Save";
    menusChoose(QStringLiteral("Delete Account..."));

    clickAccountRow(petty, Qt::RightButton);
    settle(*window->ListTransactions);
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(file->db().query(QStringLiteral("SELECT ID FROM Dorivori WHERE ID = ?"), {petty}).empty());
    if (separate) {
        // Left open, it must not write what it holds.
        separate->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(separate);
    EXPECT_TRUE(file->db().query(QStringLiteral("SELECT ID FROM Transactions")).empty());
    const QStringList shown = asked();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).startsWith("Are you sure you want to delete this Account"));
    EXPECT_TRUE(shown.at(1).startsWith("The account a transaction was being typed for was deleted."))
        << shown.at(1).toStdString();
}

// A right click on the account list settles a typed row before its menu
// opens: "Cancel" keeps the row and opens no menu, on another account or on
// the one shown; after "Save" the menu opens, and a filter that hides the
// account shown leaves nothing typed behind.
TEST_F(TypedRowOnLeavingTest, TheAccountListsMenuOpensOnlyOnceATypedRowIsSettled) {
    LBTransactionViewer& list = *window->ListTransactions;
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    const int blank = list.ListCount() - 1;
    const qint64 filter = ModPrefs::AccountFilterMode;
    menusChoose(QStringLiteral("Income/Expense Dorivori"));

    for (const qint64 account : {cost, bank}) {
        SCOPED_TRACE(account == bank ? "the account shown" : "another account");
        Clock::stepTicks(100);
        ui.answers << "Cancel";
        clickAccountRow(account, Qt::RightButton);
        settle(list);
        EXPECT_TRUE(menusShown.isEmpty());
        EXPECT_EQ(ModPrefs::AccountFilterMode, filter);
        EXPECT_EQ(list.MyAccountFrom, bank);
        EXPECT_TRUE(list.ChangedCurrent);
        EXPECT_EQ(list.Cell(blank, 5), "7.77");
    }

    Clock::stepTicks(100);
    ui.answers << "Save";
    clickAccountRow(bank, Qt::RightButton);
    settle(list);
    EXPECT_EQ(menusShown.size(), 1);
    EXPECT_EQ(ModPrefs::AccountFilterMode, 2);
    EXPECT_EQ(storedPayments(), QList<double>{7.77});
    EXPECT_FALSE(list.HoldsTypedRow());
    EXPECT_EQ(asked(), QStringList(3, QString::fromLatin1(kConfirmation))) << asked().join(" | ").toStdString();
}

// The company file refuses the read of an account (busy past the timeout,
// or damaged): that is no answer, and the account is not taken for deleted.
// A separate window's typed payment stays as typed and its window open
// through the reloads, a quit does not go on without it, and a save never
// asks to set up the other account it names; where the failure stopped
// something, it is told.
TEST_F(TypedRowOnLeavingTest, AnAccountReadTheFileRefusesIsNoDeletedAccount) {
    const QString existence = QStringLiteral("SELECT COUNT(*) FROM Dorivori WHERE ID");
    const auto refuseRead = [&](int skip) {
        file->db().plantFailure(db::Database::PlantedFailure{existence, 5, false, skip});  // SQLITE_BUSY
    };
    QPointer<WinViewDorivorIeparate> separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    LBTransactionViewer& list = *separate->ListTransactions;
    QApplication::setActiveWindow(separate);
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    const auto stillTyped = [&] {
        ASSERT_TRUE(separate);
        EXPECT_TRUE(separate->isVisible());
        EXPECT_TRUE(list.ChangedCurrent);
        const int blank = list.ListCount() - 1;
        EXPECT_EQ(list.CurrentEditRow, blank);
        EXPECT_EQ(list.Cell(blank, 4), "Cost 1");
        EXPECT_EQ(list.Cell(blank, 5), "7.77");
        EXPECT_TRUE(list.textEditor()->isVisible());
        EXPECT_TRUE(storedPayments().isEmpty());
    };
    const auto told = [&](const char* start) {
        const QStringList shown = asked();
        if (!start) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
            return;
        }
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown.front().startsWith(QString::fromLatin1(start))) << shown.front().toStdString();
        EXPECT_TRUE(ui.shown.front().explanation.startsWith("Database Error: 5"));
    };
    const char* const unreadRegister = "The account of this register could not be read from the company file.";
    const auto step = [&](int skip, const std::function<void()>& act) {
        ui.shown.clear();
        refuseRead(skip);
        act();
        settle(list);
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // A transaction written elsewhere and announced: the register reloads
    // whole, and the row comes back into it.
    LedgerBuilder ledger;
    const qint64 written = ledger.transaction(
        {.from = cost, .to = bank, .amount = 3.33,
         .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    step(0, [&] { Globals::BroadCastTransaction(written); });
    stillTyped();
    EXPECT_EQ(list.ListCount(), 2);
    // The refused read is told once for the opening, as what it is; the row
    // lost nothing, so nothing more is said of it.
    ASSERT_EQ(ui.shown.size(), 1) << asked().join(" | ").toStdString();
    EXPECT_EQ(ui.shown.front().text, "The company file could not be read.");
    EXPECT_TRUE(ui.shown.front().explanation.startsWith("Another program is using the company file."))
        << ui.shown.front().explanation.toStdString();

    // The figures refreshed everywhere: the window cannot tell whether its
    // account is there, and reloads nothing.
    step(0, [] { Globals::UpdateAllTotals(); });
    stillTyped();
    told(unreadRegister);

    // Ctrl+Q: the row's save cannot tell whether its account is there.
    RunState::instance().quitRequested = false;
    step(0, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier); });
    EXPECT_EQ(quits, 0);
    stillTyped();
    told(unreadRegister);

    // Return: the register's account reads, the other account's read is
    // refused; it is not offered as a new account.
    step(1, [&] { QTest::keyClick(list.textEditor(), Qt::Key_Return); });
    stillTyped();
    told("The account chosen for this transaction could not be read from the company file.");

    // Once the file answers, the row saves as typed.
    ui.answers << "Save";
    QTest::keyClick(list.textEditor(), Qt::Key_Return);
    settle(list);
    EXPECT_EQ(storedPayments(), QList<double>{7.77});
}

// A reload nobody asked of the row (a transaction saved elsewhere and
// announced) keeps the typed row whole: keys typed while the rows come in
// reach the row after the ones before, in order, and the check number the
// register filled in stays in the row and is stored with it.
TEST_F(TypedRowOnLeavingTest, AReloadKeepsTheTypedRowWholeWithTheKeysTypedMeanwhile) {
    LedgerBuilder ledger;
    const QString today = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ledger.transaction({.from = bank, .to = cost, .amount = 1, .date = today, .check = 1002});
    file->db().commit();
    LBTransactionViewer& list = *window->ListTransactions;
    window->IRFLoadTransactions();
    settle(list);
    ModPrefs::ConfirmSavingChanges = false;
    const auto announceOneWrittenElsewhere = [&] {
        const qint64 written = ledger.transaction({.from = cost, .to = bank, .amount = 3.33, .date = today});
        file->db().commit();
        Globals::BroadCastTransaction(written);
    };

    // The date cell, Tab through Num (the next check number filled in),
    // Tab through the payee to the account, then the amount.
    int blank = list.ListCount() - 1;
    clickCell(list, blank, 1);
    QTest::keyClick(list.textEditor(), Qt::Key_Tab);
    ASSERT_EQ(list.CurrentEditColumn, 2);
    EXPECT_EQ(list.Cell(blank, 2), "1003");
    QTest::keyClick(list.textEditor(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(list.CurrentEditColumn, 4);
    QTest::keyClicks(list.comboEditor()->lineEdit(), QStringLiteral("Cost"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(list.CurrentEditColumn, 5);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));

    announceOneWrittenElsewhere();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".77"));
    settle(list);

    blank = list.ListCount() - 1;
    EXPECT_EQ(blank, 2);
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_EQ(list.CurrentEditRow, blank);
    EXPECT_EQ(list.CurrentEditColumn, 5);
    EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
    EXPECT_EQ(list.textEditor()->text(), "7.77");
    EXPECT_EQ(list.Cell(blank, 2), "1003");
    EXPECT_EQ(list.Cell(blank, 4), "Cost 1");
    EXPECT_EQ(list.Cell(blank, 5), "7.77");

    QTest::keyClick(list.textEditor(), Qt::Key_Return);
    settle(list);
    const auto rows = file->db().query(
        QStringLiteral("SELECT Amount, CheckNumber FROM Transactions WHERE AccountFrom = ? AND AccountTo = ? "
                       "AND Amount > 5"),
        {bank, cost});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.front().value(QStringLiteral("Amount")).toDouble(), 7.77);
    EXPECT_EQ(rows.front().value(QStringLiteral("CheckNumber")).toLongLong(), 1003);
    EXPECT_TRUE(asked().isEmpty()) << asked().join(" | ").toStdString();
}

// The year is one setting for every register: a stored row changed in a
// separate register window is settled before the main window's year pop-up
// changes the year or refreshes the year list, as the main register's own
// row is. "Cancel" stops the step with the row as typed; after "Save" the
// separate window follows the year chosen.
TEST_F(TypedRowOnLeavingTest, AYearChangeSettlesARowTypedInASeparateWindowFirst) {
    const QDateTime now(Clock::now().date(), QTime());
    const qint64 thisYear = ModYearSplit::GetFiscalYearForDate(now);
    const qint64 lastYear = ModYearSplit::GetFiscalYearForDate(now.addYears(-1));
    ASSERT_EQ(lastYear, thisYear - 1);
    // The row is in the year shown; the step shows the other year, where
    // the row is not listed.
    const struct {
        const char* choice;
        const char* answer;
        bool goesOn;
    } cases[] = {
        {"another year", "Cancel", false},
        {"another year", "Save", true},
        {"Refresh Year List", "Cancel", false},
        {"Refresh Year List", "Save", true},
    };
    LBTransactionViewer& main = *window->ListTransactions;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + ", " + c.answer);
        const bool refresh = QLatin1String(c.choice) == QLatin1String("Refresh Year List");
        // Refresh Year List always shows this year: the row is last year's.
        const qint64 shown = refresh ? lastYear : thisYear;
        const qint64 chosen = refresh ? thisYear : lastYear;
        Clock::stepTicks(100);
        file->db().execute(QStringLiteral("DELETE FROM Transactions"));
        file->db().execute(QStringLiteral("DELETE FROM FiscalYears"));
        for (const qint64 year : {lastYear, thisYear})
            file->db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"), {year});
        LedgerBuilder ledger;
        const QDateTime date = refresh ? now.addYears(-1) : now;
        ledger.transaction({.from = bank, .to = cost, .amount = 4.44,
                            .date = date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        file->db().commit();
        ModYearSplit::CurrentSelectedFiscalYear = shown;
        window->IRFLoadDorivori();
        window->IRFLoadTransactions();
        settle(main);
        QPointer<WinViewDorivorIeparate> separate = freshSeparateWindowOf(bank);
        ASSERT_TRUE(separate);
        LBTransactionViewer& other = *separate->ListTransactions;
        ASSERT_EQ(other.ListCount(), 2);
        QApplication::setActiveWindow(separate);
        clickCell(other, 0, 5);
        QTest::keyClicks(other.textEditor(), QStringLiteral("9.99"));
        ASSERT_TRUE(other.ChangedCurrent);
        QApplication::setActiveWindow(window);
        ui.shown.clear();
        ui.answers << c.answer;
        menusChoose(refresh ? QStringLiteral("Refresh Year List") : QString::number(chosen));

        pressYearPopup();
        if (refresh && c.goesOn) {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return !WinProcessYears::existing() || !WinProcessYears::existing()->isVisible(); },
                kWorkDeadlineMs));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(main);
        settle(other);

        EXPECT_EQ(asked(), QStringList{kConfirmation});
        EXPECT_EQ(ModYearSplit::CurrentSelectedFiscalYear, c.goesOn ? chosen : shown);
        const auto amounts = file->db().query(QStringLiteral("SELECT Amount FROM Transactions"));
        ASSERT_EQ(amounts.size(), 1u);
        EXPECT_DOUBLE_EQ(amounts.front().value(QStringLiteral("Amount")).toDouble(), c.goesOn ? 9.99 : 4.44);
        ASSERT_TRUE(separate);
        if (c.goesOn) {
            // Saved first, and the separate register lists the year chosen,
            // where the row is not.
            EXPECT_FALSE(other.HoldsTypedRow());
            EXPECT_EQ(other.ListCount(), 1);
        } else {
            EXPECT_FALSE(WinProcessYears::existing() && WinProcessYears::existing()->isVisible());
            EXPECT_TRUE(other.ChangedCurrent);
            EXPECT_EQ(other.Cell(0, 5), "9.99");
            EXPECT_TRUE(other.textEditor()->isVisible());
            other.InputCancelled(true);
        }
        separate->setAttribute(Qt::WA_DeleteOnClose, false);
        delete separate.data();
        QApplication::setActiveWindow(window);
    }
}

// The same deletion walked as a user walks it, with the program's own message
// boxes, each answered from inside its own event loop: the separate window
// opened from the account list's menu, a payment typed in it without Return,
// then Delete Account in the main window's list. The window closes, the user
// is told, nothing is written, and the program goes on.
TEST_F(TypedRowOnLeavingTest, DeletingTheAccountOfATypedRowUnderRealMessages) {
    // A stored payment too: deleting it refreshes every window.
    LedgerBuilder ledger;
    ledger.transaction({.from = bank, .to = cost, .amount = 4.44,
                        .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    window->IRFLoadTransactions();
    settle(*window->ListTransactions);
    menusChoose(QStringLiteral("View Account In New Window"));
    clickAccountRow(bank, Qt::RightButton);
    QPointer<WinViewDorivorIeparate> separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    QApplication::setActiveWindow(separate);
    typePayment(*separate->ListTransactions, QStringLiteral("Cost"), QStringLiteral("5.55"));
    ASSERT_TRUE(separate->ListTransactions->HoldsTypedRow());

    QtUiService real;
    Ui::install(&real);
    MessageBoxAnswerer answerer({QStringLiteral("Delete")});
    QApplication::setActiveWindow(window);
    menusChoose(QStringLiteral("Delete Account..."));
    Clock::stepTicks(100);  // a second click, not a double click
    clickAccountRow(bank, Qt::RightButton);
    const QString told = QStringLiteral(
        "The account a transaction was being typed for was deleted.\n\nThe transaction was not saved.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.seen.contains(told); }, kWorkDeadlineMs))
        << answerer.seen.join(" | ").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Ui::install(&ui);

    EXPECT_FALSE(separate);
    ASSERT_TRUE(window);
    EXPECT_TRUE(file->db().query(QStringLiteral("SELECT ID FROM Dorivori WHERE ID = ?"), {bank}).empty());
    EXPECT_TRUE(file->db().query(QStringLiteral("SELECT ID FROM Transactions")).empty());
    ASSERT_EQ(answerer.seen.size(), 2) << answerer.seen.join(" | ").toStdString();
    EXPECT_TRUE(answerer.seen.at(0).startsWith("Are you sure you want to delete this Account"));
    // The program goes on: the main window still takes a refresh and a menu.
    Globals::UpdateAllTotals();
    settle(*window->ListTransactions);
    menusShown.clear();
    menusChoose(QString());
    Clock::stepTicks(100);
    clickAccountRow(cost, Qt::RightButton);
    EXPECT_EQ(menusShown.size(), 1);
}

// A window closed while one of its menus is up, each menu run with its own
// event loop as a click opens it: the separate register window with Ctrl+W
// (the user's Close Window), the main window ended as the program ends it.
// The menu goes with its window, nothing of the window is touched after, and
// a Return pressed on a menu still up chooses nothing of a window gone.
TEST_F(TypedRowOnLeavingTest, AWindowClosedWhileOneOfItsMenusIsUp) {
    WinMain::popUpMenu = [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
    const auto pressOn = [](QWidget* control, QPoint at = QPoint(5, 5)) {
        QTest::mousePress(control, Qt::LeftButton, {}, at);
    };
    const auto ctrlW = [](QWidget* popup) { QTest::keyClick(popup, Qt::Key_W, Qt::ControlModifier); };
    const auto endMain = [](QWidget*) { WinMain::destroyInstance(); };
    const struct {
        const char* name;
        bool separateWindow;  // else the main window's
        std::function<void(WinViewDorivorIeparate*)> open;
        std::function<void(QWidget* popup)> close;
    } cases[] = {
        {"the separate window's totals bar", true,
         [&](WinViewDorivorIeparate* w) { pressOn(w->CanvTotals, QPoint(40, 10)); }, ctrlW},
        {"the separate window's + menu", true, [&](WinViewDorivorIeparate* w) { pressOn(w->canvplusbutton1); }, ctrlW},
        {"the separate window's actions menu", true, [&](WinViewDorivorIeparate* w) { pressOn(w->CANVactions1); },
         ctrlW},
        {"the main window's + menu", false, [&](WinViewDorivorIeparate*) { QTest::mouseClick(window->BTNNew, Qt::LeftButton); },
         endMain},
        {"the main window's Other menu", false,
         [&](WinViewDorivorIeparate*) { QTest::mouseClick(window->BTNOther, Qt::LeftButton); }, endMain},
        {"the main window's account list menu", false,
         [&](WinViewDorivorIeparate*) { clickAccountRow(bank, Qt::RightButton); }, endMain},
        {"the main window's year pop-up", false,
         [&](WinViewDorivorIeparate*) {
             CanvasToolbarBackgroundClass& bar = *window->CanvToolbarBackground;
             bar.repaint();
             pressOn(&bar, QPoint(int((bar.PopupLeft + bar.PopupRight) / 2), int((bar.PopupTop + bar.PopupBottom) / 2)));
         },
         endMain},
        {"the main window's totals bar", false,
         [&](WinViewDorivorIeparate*) { pressOn(window->CanvTotals, QPoint(40, 10)); }, endMain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) {
            window = WinMain::instance();
            window->IRFLoadDorivori();
            window->SelectAccount(bank);
            settle(*window->ListTransactions);
        }
        QPointer<WinViewDorivorIeparate> separate;
        if (c.separateWindow) {
            separate = separateWindowOf(bank);
            ASSERT_TRUE(separate);
            Windows::service().show(separate);
            QApplication::setActiveWindow(separate);
        } else {
            QApplication::setActiveWindow(window);
        }
        Clock::stepTicks(100);
        bool shown = false;
        InsideNextMenu inside([&](QMenu* menu) {
            shown = true;
            c.close(menu);
            // A later turn of the menu's loop, the window's deletion done.
            QTimer::singleShot(0, qApp, [] {
                if (QWidget* still = QApplication::activePopupWidget())
                    QTest::keyClick(still, Qt::Key_Return);
            });
        });
        c.open(separate);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown) << "no menu was up";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (c.separateWindow) {
            EXPECT_FALSE(separate);
        } else {
            EXPECT_FALSE(window);
        }
        // Nothing the menus offer was done for a window gone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != window.data())
                ADD_FAILURE() << "left open: " << w->metaObject()->className();
    }
}

}  // namespace

// The refresh every save runs (the registers, the account list's balances,
// the totals) is a reload nobody asked of the row: the editor keeps the
// keyboard while the rows come back around its row, and the keys typed
// meanwhile go on where the first ones stopped.
TEST_F(TypedRowOnLeavingTest, KeysTypedDuringTheRefreshAfterASaveStayInTheRow) {
    LBTransactionViewer& list = *window->ListTransactions;
    ModPrefs::ConfirmSavingChanges = false;
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7"));
    QWidget* const editor = list.textEditor();
    ASSERT_EQ(QApplication::focusWidget(), editor);

    Globals::UpdateAllTotals();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".77"));
    settle(list);

    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(list.textEditor()->text(), "7.77");
    const int blank = list.ListCount() - 1;
    EXPECT_EQ(list.CurrentEditRow, blank);
    EXPECT_EQ(list.Cell(blank, 5), "7.77");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle(list);
    EXPECT_EQ(storedPayments(), QList<double>{7.77});
    EXPECT_TRUE(asked().isEmpty()) << asked().join(" | ").toStdString();
}

// A click on another row, a click into the search field or a menu command
// while a reload brings the rows in is a step away from the typed row,
// asked about as without a reload; "Cancel" keeps the row typed with the
// keys, "Save" stores it.
TEST_F(TypedRowOnLeavingTest, AStepAwayDuringAReloadAsksAboutTheTypedRow) {
    LedgerBuilder ledger;
    ledger.transaction({.from = bank, .to = cost, .amount = 4.44,
                        .date = QDateTime(Clock::now().date(), QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    LBTransactionViewer& list = *window->ListTransactions;
    window->IRFLoadTransactions();
    settle(list);
    ASSERT_EQ(list.ListCount(), 2);
    // The rows are read, and the load waits before its end until released.
    std::atomic<bool> read{false};
    std::atomic<bool> release{false};
    MyTransLoadThread::builder() = [&](db::Database& db, const RegisterRows::LoadInputs& in,
                                       RegisterRows::RowSink& sink, const std::function<bool()>& cancelled) {
        const qint64 line = RegisterRows::DoActualAccountLoad(db, in, RegisterRows::kAllTransactions, sink, cancelled);
        read = true;
        while (!release && !cancelled())
            QThread::msleep(1);
        return line;
    };
    const auto reloadUntilRowsRead = [&] {
        read = false;
        Globals::UpdateAllTotals();
        while (!read)
            QThread::msleep(1);
        // The load's timer moves the rows read so far into the list.
        list.mythr->MoveQueuedRows();
    };
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.77"));
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"a click on another row", [&] { clickCell(list, 0, 3); }},
        {"a click into the search field",
         [&] { QTest::mouseClick(window->NSSearchFieldControlMBS1, Qt::LeftButton); }},
        {"Quit", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Clock::stepTicks(100);
        reloadUntilRowsRead();
        ASSERT_EQ(list.Cell(0, 5), "4.44");
        ui.shown.clear();
        ui.answers << "Cancel";
        s.step();
        EXPECT_EQ(asked(), QStringList{kConfirmation});
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(list.ChangedCurrent);
        EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
    }
    // The question answered leaves the amount selected: what is typed
    // replaces it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7.78"));
    Clock::stepTicks(100);
    reloadUntilRowsRead();
    ui.shown.clear();
    ui.answers << "Save";
    clickCell(list, 0, 3);
    EXPECT_EQ(asked(), QStringList{kConfirmation});
    release = true;
    settle(list);
    EXPECT_EQ(storedPayments(), (QList<double>{4.44, 7.78}));
    EXPECT_FALSE(list.HoldsTypedRow());
}

// A reload whose run fails (its own connection to the file could not be
// opened) keeps the typed row as the user left it: the next key reaches its
// editor, and a quit asks about it and stores it on "Save".
TEST_F(TypedRowOnLeavingTest, ARowTypedThroughAFailedReloadIsAskedAboutOnQuit) {
    LBTransactionViewer& list = *window->ListTransactions;
    std::atomic<bool> fail{true};
    MyTransLoadThread::builder() = [&](db::Database& db, const RegisterRows::LoadInputs& in,
                                       RegisterRows::RowSink& sink, const std::function<bool()>& cancelled) {
        if (fail.exchange(false))
            throw db::DatabaseError(14, QStringLiteral("unable to open database file"));
        return RegisterRows::DoActualAccountLoad(db, in, RegisterRows::kAllTransactions, sink, cancelled);
    };
    typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.7"));

    Globals::UpdateAllTotals();
    for (int i = 0; i < 20; ++i) {
        list.mythr->waitForAll();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(fail);
    // The load's timer finds the run ended: none of its rows shows, the
    // typed row stays with its editor.
    list.mythr->MoveQueuedRows();
    EXPECT_TRUE(list.mythr->HasEnded());
    EXPECT_EQ(list.ListCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(list.textEditor()->text(), "7.77");
    ui.shown.clear();
    ui.answers << "Save";
    RunState::instance().quitRequested = false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    settle(list);

    EXPECT_EQ(asked(), QStringList{kConfirmation});
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(storedPayments(), QList<double>{7.77});
}

// A stored row with only its number typed, while a separate register window
// saves the same transaction with another date and account: the number
// typed wins, the row shows the date and account saved elsewhere, and its
// save stores them so.
TEST_F(TypedRowOnLeavingTest, AStoredRowKeepsOnlyTheCellsTypedInItWhenSavedElsewhere) {
    LedgerBuilder ledger;
    const qint64 otherCost = ledger.account({.type = AccountType::Expense, .name = "Other Cost"});
    const QDate today = Clock::now().date();
    // Another day of the same year.
    const QDate earlier = today.day() > 1 ? today.addDays(-1) : today.addDays(1);
    const qint64 id = ledger.transaction(
        {.from = bank, .to = cost, .amount = 4.44,
         .date = QDateTime(today, QTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    file->db().commit();
    ModPrefs::ConfirmSavingChanges = false;
    window->IRFLoadDorivori();
    window->SelectAccount(bank);
    LBTransactionViewer& main = *window->ListTransactions;
    window->IRFLoadTransactions();
    settle(main);
    ASSERT_EQ(main.ListCount(), 2);
    clickCell(main, 0, 2);
    QTest::keyClicks(main.textEditor(), QStringLiteral("777"));
    ASSERT_TRUE(main.ChangedCurrent);

    WinViewDorivorIeparate* separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    LBTransactionViewer& other = *separate->ListTransactions;
    QApplication::setActiveWindow(separate);
    clickCell(other, 0, 1);
    QTest::keyClicks(other.textEditor(), DateHelper::shortDateText(earlier));
    clickCell(other, 0, 4);
    QTest::keyClicks(other.comboEditor()->lineEdit(), QStringLiteral("Other Cost"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle(other);
    settle(main);
    const auto stored = [&] {
        return file->db().query(QStringLiteral("SELECT DateCreated, AccountTo, CheckNumber FROM Transactions "
                                               "WHERE ID = ?"),
                                {id});
    };
    ASSERT_EQ(stored().size(), 1u);
    ASSERT_EQ(stored().front().value(QStringLiteral("AccountTo")).toLongLong(), otherCost);

    EXPECT_TRUE(main.ChangedCurrent);
    ASSERT_GE(main.CurrentEditRow, 0);
    EXPECT_EQ(main.Cell(main.CurrentEditRow, 1), DateHelper::shortDateText(earlier));
    EXPECT_EQ(main.Cell(main.CurrentEditRow, 2), "777");
    EXPECT_EQ(main.Cell(main.CurrentEditRow, 4), "Other Cost");
    QApplication::setActiveWindow(window);
    QTest::keyClick(main.textEditor(), Qt::Key_Return);
    settle(main);

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(QStringLiteral("CheckNumber")).toLongLong(), 777);
    EXPECT_EQ(rows.front().value(QStringLiteral("AccountTo")).toLongLong(), otherCost);
    EXPECT_TRUE(rows.front().value(QStringLiteral("DateCreated")).toString().startsWith(
        earlier.toString(QStringLiteral("yyyy-MM-dd"))))
        << rows.front().value(QStringLiteral("DateCreated")).toString().toStdString();
    EXPECT_TRUE(asked().isEmpty()) << asked().join(" | ").toStdString();
}

// A register longer than its view keeps the user's place through every
// reload, whatever set it off, in the main window and in a separate register
// window alike. After a new row is saved with Return (the confirmation off,
// and on with Save answered), the next blank entry row is in view, open in
// its Date cell with the keys, and a date typed next (at once too, while the
// rows come in) lands whole in it; a stored row saved stays where it was on
// the screen, chosen; a row deleted with Ctrl+Delete leaves its place to the
// rows around it; a reload set off elsewhere leaves the rows in view where
// they were. No key reaches another control of the window.
TEST_F(TypedRowOnLeavingTest, EveryReloadKeepsTheUsersPlaceFocusAndKeys) {
    LedgerBuilder ledger;
    const QDate today = Clock::now().date();
    const auto stored = [](const QDate& day) { return QDateTime(day, QTime()).toString("yyyy-MM-dd hh:mm:ss"); };
    for (int i = 0; i < 300; ++i)
        ledger.transaction({.from = bank, .to = cost, .amount = 1.0 + i, .date = stored(today.addDays(i - 299))});
    file->db().commit();
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllTime;
    window->IRFLoadTransactions();
    settle(*window->ListTransactions);
    WinViewDorivorIeparate* separate = separateWindowOf(bank);
    ASSERT_TRUE(separate);
    const auto rowCount = [&] {
        return file->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt();
    };
    const auto rowOf = [](LBTransactionViewer& list, qint64 id) {
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() == id)
                return row;
        return -1;
    };
    const auto inView = [](LBTransactionViewer& list, int row) {
        const QRect cell = list.visualRect(list.rows().index(row, 1));
        return cell.isValid() && cell.top() >= 0 && cell.bottom() < list.viewport()->height();
    };
    // Keys go where the focus is, as a user's keys do; each one's receiver is kept.
    const auto typeAsUser = [](const QString& keys, bool letRowsIn) {
        QList<QWidget*> reached;
        for (const QChar key : keys) {
            reached << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            if (letRowsIn)
                QCoreApplication::processEvents();
        }
        return reached;
    };
    // The rows in view by their transaction, with where each stands.
    const auto rowsInView = [&](LBTransactionViewer& list) {
        QList<std::pair<qint64, int>> shown;
        for (int row = 0; row < list.ListCount(); ++row)
            if (inView(list, row))
                shown.append({list.CellTag(row, 0).toLongLong(), list.rowViewportPosition(row)});
        return shown;
    };
    // The scroll is on the screen before the clicks aimed at its rows.
    const auto middle = [](LBTransactionViewer& list, int row) {
        list.scrollTo(list.rows().index(row, 1), QAbstractItemView::PositionAtCenter);
        list.viewport()->repaint();
    };
    const QString date = QStringLiteral("6/7/2026");

    struct Host {
        const char* name;
        QWidget* window;
        LBTransactionViewer* list;
    };
    for (const Host& host : {Host{"main window", window, window->ListTransactions},
                             Host{"separate window", separate, separate->ListTransactions}}) {
        SCOPED_TRACE(host.name);
        LBTransactionViewer& list = *host.list;
        QApplication::setActiveWindow(host.window);

        // A new row at the end, Return, and a date.
        struct NewRow {
            bool confirmation;
            bool keysAtOnce;
        };
        for (const NewRow c : {NewRow{false, false}, NewRow{true, false}, NewRow{false, true}, NewRow{true, true}}) {
            SCOPED_TRACE(QStringLiteral("new row, confirmation %1, keys at once %2").arg(c.confirmation).arg(c.keysAtOnce).toStdString());
            list.scrollToBottom();
            list.viewport()->repaint();
            ModPrefs::ConfirmSavingChanges = c.confirmation;
            if (c.confirmation)
                ui.answers << "Save";
            const int before = rowCount();
            typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.50"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
            EXPECT_EQ(list.CurrentlyEditingRecord, -1);
            EXPECT_EQ(list.CurrentEditColumn, 1);
            QList<QWidget*> reached;
            if (c.keysAtOnce) {
                EXPECT_FALSE(list.mythr->HasEnded());
                reached = typeAsUser(date, true);
                settle(list);
            } else {
                settle(list);
                reached = typeAsUser(date, false);
            }
            EXPECT_EQ(rowCount(), before + 1);
            const int blank = list.ListCount() - 1;
            EXPECT_EQ(list.CellTag(blank, 0).toLongLong(), -1);
            EXPECT_EQ(list.CurrentEditRow, blank);
            EXPECT_TRUE(inView(list, blank));
            EXPECT_TRUE(list.textEditor()->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
            EXPECT_EQ(list.textEditor()->text(), date);
            EXPECT_EQ(list.Cell(blank, 1), date);
            EXPECT_EQ(reached, QList<QWidget*>(date.size(), list.textEditor()));
            EXPECT_TRUE(ui.answers.isEmpty());
            QTest::keyClick(list.textEditor(), Qt::Key_Escape);
            settle(list);
        }
        ModPrefs::ConfirmSavingChanges = false;

        // A stored row in the middle changed and saved.
        {
            SCOPED_TRACE("stored row saved");
            const int row = 150;
            const qint64 id = list.CellTag(row, 0).toLongLong();
            middle(list, row);
            const int y = list.rowViewportPosition(row);
            clickCell(list, row, 5);
            typeAsUser(QStringLiteral("42"), false);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle(list);
            const int now = rowOf(list, id);
            ASSERT_GE(now, 0);
            EXPECT_EQ(list.Cell(now, 5), "42.00");
            EXPECT_EQ(list.rowViewportPosition(now), y);
            EXPECT_TRUE(list.Selected(now));
            EXPECT_EQ(QApplication::focusWidget(), &list);
        }

        // A row deleted with Ctrl+Delete in its open cell.
        {
            SCOPED_TRACE("row deleted");
            const int row = 120;
            const qint64 id = list.CellTag(row, 0).toLongLong();
            const qint64 next = list.CellTag(row + 1, 0).toLongLong();
            middle(list, row);
            const int y = list.rowViewportPosition(row);
            clickCell(list, row, 2);
            ui.answers << "Delete";
            // The question takes the keys from the window while the deletion
            // runs; they come back to the list, not to the closed editor.
            QWidget* const editor = QApplication::focusWidget();
            QApplication::setActiveWindow(nullptr);
            QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
            settle(list);
            QApplication::setActiveWindow(host.window);
            EXPECT_EQ(rowOf(list, id), -1);
            ASSERT_GE(rowOf(list, next), 0);
            EXPECT_EQ(list.rowViewportPosition(rowOf(list, next)), y);
            EXPECT_EQ(QApplication::focusWidget(), &list);
            // The row that took its place is chosen, and the arrows go on from it.
            EXPECT_TRUE(list.Selected(rowOf(list, next)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            EXPECT_TRUE(list.Selected(rowOf(list, next) + 1));
        }

        // Reloads set off elsewhere, with a row chosen: a row written and
        // announced dated before every other (every row moves one down the
        // list), a reconciled mark clicked, the rates changed, twice at once.
        struct Elsewhere {
            const char* name;
            std::function<void(int row)> step;
        };
        int daysBack = 300;
        const Elsewhere roads[] = {
            {"a row written elsewhere",
             [&](int) {
                 const qint64 written = ledger.transaction(
                     {.from = cost, .to = bank, .amount = 2, .date = stored(today.addDays(-daysBack++))});
                 file->db().commit();
                 Globals::BroadCastTransaction(written);
             }},
            {"a reconciled mark", [&](int row) { clickMark(list, row + 2); }},
            {"the rates changed", [&](int) { Globals::ConversionsChanged(); }},
            // The second reload starts while the first still brings its
            // rows: the place it was bringing back is kept, not the rows
            // come in so far.
            {"a reload during a reload",
             [&](int) {
                 Globals::ConversionsChanged();
                 EXPECT_FALSE(list.mythr->HasEnded());
                 Globals::ConversionsChanged();
             }},
        };
        int row = 90;
        for (const Elsewhere& road : roads) {
            SCOPED_TRACE(road.name);
            // Another row each time: two clicks on one cell are a double click.
            row += 10;
            const qint64 chosen = list.CellTag(row, 0).toLongLong();
            middle(list, row);
            clickCell(list, row, 1);
            const auto shown = rowsInView(list);
            ASSERT_GT(shown.size(), 5);
            road.step(row);
            settle(list);
            for (const auto& [id, y] : shown) {
                const int now = rowOf(list, id);
                ASSERT_GE(now, 0);
                EXPECT_EQ(list.rowViewportPosition(now), y) << id;
            }
            EXPECT_TRUE(list.Selected(rowOf(list, chosen)));
            EXPECT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(QApplication::focusWidget() == &list || QApplication::focusWidget() == list.textEditor());
        }

    }

    // The account opened again from another page opens as it opens from
    // another account, wherever the register was left: at the blank row,
    // chosen and in view.
    {
        SCOPED_TRACE("the account opened again");
        QApplication::setActiveWindow(window);
        LBTransactionViewer& list = *window->ListTransactions;
        LBmainwinCanv& accounts = *window->ListDorivori;
        const auto openFrom = [&](const std::function<void()>& clickAway) {
            Clock::stepTicks(100);
            middle(list, 60);
            clickCell(list, 60, 2);
            Clock::stepTicks(100);
            clickAway();
            settle(list);
            Clock::stepTicks(100);
            clickAccountRow(bank, Qt::LeftButton);
            settle(list);
            EXPECT_TRUE(list.isVisible());
            EXPECT_TRUE(list.Selected(list.ListCount() - 1));
            EXPECT_TRUE(inView(list, list.ListCount() - 1));
            return rowsInView(list);
        };
        const auto opened = openFrom([&] { clickAccountRow(cost, Qt::LeftButton); });
        const auto again = openFrom([&] {
            for (int row = 0; row < accounts.ListCount(); ++row)
                if (accounts.RowTag(row).toString() == QLatin1String("OVERVIEW"))
                    clickAccountListRow(row, Qt::LeftButton);
            EXPECT_FALSE(list.isVisible());
        });
        EXPECT_EQ(again, opened);
    }
}

// A register opened at its blank row shows its top row cut. A stored row
// saved in it, rewritten through the transaction editor's OK, or the last
// one duplicated, leaves every row in view where it was on the screen (but
// those below the copy), the cut one cut as much, and a click where a row
// was chooses that same transaction.
TEST_F(TypedRowOnLeavingTest, ASaveLeavesEveryRowInViewWhereItWasToThePixel) {
    LBTransactionViewer& list = registerOfDays(300);
    const auto rowOf = [&](qint64 id) {
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() == id)
                return row;
        return -1;
    };
    // Every row the view shows, whole or in part, with where its top is.
    const auto rowsInView = [&] {
        QList<std::pair<qint64, int>> shown;
        const int last = list.rowAt(list.viewport()->height() - 1);
        for (int row = list.rowAt(0); row >= 0 && row <= (last < 0 ? list.ListCount() - 1 : last); ++row)
            shown.append({list.CellTag(row, 0).toLongLong(), list.rowViewportPosition(row)});
        return shown;
    };
    const auto clickAt = [&](const QPoint& at) {
        Clock::stepTicks(100);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    };
    const auto cellOf = [&](int row, int column) { return list.visualRect(list.rows().index(row, column)).center(); };
    struct Road {
        const char* name;
        std::function<void(int row)> save;
        bool onLastRow = false;  // acts on the last stored row, not the middle one
    };
    const Road roads[] = {
        {"saved with Return",
         [&](int row) {
             clickAt(cellOf(row, 5));
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
        {"rewritten through the transaction editor",
         [&](int row) {
             okInTransactionEditor(list, cellOf(row, 2));
         }},
        {"duplicated with Ctrl+D",
         [&](int row) {
             clickAt(cellOf(row, 2));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             ui.answers << "Duplicate";
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
             EXPECT_TRUE(ui.answers.isEmpty());
         },
         true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // At the blank row, as the register opens.
        list.scrollToBottom();
        auto before = rowsInView();
        ASSERT_GT(before.size(), 5);
        ASSERT_LT(before.front().second, 0) << "the top row is shown whole";
        // The copy goes in below its row, and the blank row below it.
        if (road.onLastRow)
            before.removeLast();
        const int acted = road.onLastRow ? rowOf(before.back().first) : list.rowAt(list.viewport()->height() / 2);
        road.save(acted);
        settle(list);

        for (const auto& [id, y] : before) {
            const int row = rowOf(id);
            ASSERT_GE(row, 0) << id;
            EXPECT_LE(std::abs(list.rowViewportPosition(row) - y), 2) << id;
        }
        // A click where each of three rows was chooses its transaction.
        for (const int i : {1, int(before.size()) / 2, int(before.size()) - 2}) {
            const auto& [id, y] = before.at(i);
            clickAt(QPoint(cellOf(0, 2).x(), y + list.rowHeight(rowOf(id)) / 2));
            ASSERT_GE(list.ListIndex(), 0);
            EXPECT_EQ(list.CellTag(list.ListIndex(), 0).toLongLong(), id);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    }
}

// A new row saved by a click below the last row leaves the keys in the
// register, in the main window and in a separate register window: the keys
// typed next reach no other control.
TEST_F(TypedRowOnLeavingTest, ANewRowSavedByAClickBelowTheRowsKeepsTheKeysInTheRegister) {
    for (const bool confirmation : {false, true}) {
        for (const bool separately : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, confirmation %2")
                             .arg(separately ? "a separate register window" : "the main window")
                             .arg(confirmation)
                             .toStdString());
            ModPrefs::ConfirmSavingChanges = confirmation;
            if (confirmation)
                ui.answers << "Save";
            LBTransactionViewer* list = freshRegister(separately);
            ASSERT_TRUE(list);
            const int saved = storedPayments().size();
            typePayment(*list, QStringLiteral("Cost"), QStringLiteral("7.50"));
            const int last = list->ListCount() - 1;
            const int below = list->rowViewportPosition(last) + list->rowHeight(last) + 10;
            ASSERT_LT(below, list->viewport()->height());
            Clock::stepTicks(100);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, below));
            settle(*list);
            EXPECT_EQ(storedPayments().size(), saved + 1);
            EXPECT_TRUE(ui.answers.isEmpty());

            QList<QWidget*> reached;
            for (const QChar key : QStringLiteral("12")) {
                reached << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            }
            for (QWidget* receiver : std::as_const(reached))
                EXPECT_TRUE(receiver && (receiver == list || list->isAncestorOf(receiver) ||
                                         receiver == list->textEditor() || list->comboEditor()->isAncestorOf(receiver) ||
                                         receiver == list->comboEditor()))
                    << (receiver ? receiver->metaObject()->className() : "nothing");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            settle(*list);
        }
    }
}

// On a register of a few thousand rows, every frame from a save until the
// reload has settled shows the place the user saw: no pass of the event
// loop, and no painting, shows a stored row that was not in view before.
TEST_F(TypedRowOnLeavingTest, NoFrameOfTheReloadAfterASaveShowsAnotherPlace) {
    LBTransactionViewer& list = registerOfDays(3000);
    const auto storedInView = [&] {
        QSet<qint64> shown;
        const int last = list.rowAt(list.viewport()->height() - 1);
        for (int row = std::max(0, list.rowAt(0)); row < list.ListCount() && (last < 0 || row <= last); ++row)
            if (list.CellTag(row, 0).toLongLong() > 0)
                shown.insert(list.CellTag(row, 0).toLongLong());
        return shown;
    };
    // Looks at the rows in view at every paint of the list and every pass.
    class Watch : public QObject {
    public:
        std::function<void()> look;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                look();
            return false;
        }
    };
    struct Road {
        const char* name;
        std::function<void()> save;
    };
    const Road roads[] = {
        {"a stored row saved with Return",
         [&] {
             clickCell(list, list.rowAt(list.viewport()->height() / 2), 5);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
        {"a new row saved with Return",
         [&] {
             typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.50"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Clock::stepTicks(100);
        window->IRFLoadTransactions();
        settle(list);
        const QSet<qint64> before = storedInView();
        ASSERT_GT(before.size(), 5);
        QSet<qint64> strays;
        Watch watch;
        watch.look = [&] { strays += storedInView() - before; };
        list.viewport()->installEventFilter(&watch);
        const QMetaObject::Connection eachPass = QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &watch, watch.look);

        road.save();
        EXPECT_TRUE(waitForWork([&] { return list.mythr->HasEnded() && list.MBalThr->HasEnded(); }));
        QObject::disconnect(eachPass);
        list.viewport()->removeEventFilter(&watch);

        // The row saved anew is the one stored row new to the view.
        strays.remove(file->db().scalar(QStringLiteral("SELECT MAX(ID) FROM Transactions")).toLongLong());
        EXPECT_TRUE(strays.isEmpty()) << strays.size() << " rows shown that were not in view";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

namespace {


// Every stored row painted in the list, or in view after a pass of the
// event loop, that the user had not seen before.
class StrayRowWatch : public QObject {
public:
    StrayRowWatch(LBTransactionViewer& list, QSet<qint64> seen) : list_(list), seen_(std::move(seen)) {
        list_.viewport()->installEventFilter(this);
        eachPass_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                            [this] { look(); });
    }
    ~StrayRowWatch() override {
        disconnect(eachPass_);
        list_.viewport()->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            look();
        return false;
    }
    QSet<qint64> strays;

private:
    void look() {
        const int last = list_.rowAt(list_.viewport()->height() - 1);
        for (int row = std::max(0, list_.rowAt(0)); row < list_.ListCount() && (last < 0 || row <= last); ++row)
            if (const qint64 id = list_.CellTag(row, 0).toLongLong(); id > 0 && !seen_.contains(id))
                strays.insert(id);
    }
    LBTransactionViewer& list_;
    QSet<qint64> seen_;
    QMetaObject::Connection eachPass_;
};

}  // namespace

// One test a road and window, so that they run side by side: the road's
// name, and whether the register is a separate window's.
class AClickAtAnyMomentOfAReload : public TypedRowOnLeavingTest,
                                   public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

// On a long register, a save of every kind starts a reload; a click on
// another row, where it was drawn before the save, at each moment of that
// reload (at once, after one pass, while the loader still reads, once it has
// read everything and nothing is in yet, while the balances are copied,
// settled) chooses that row: the key typed next reaches it or nothing, and
// Ctrl+Delete answered Delete deletes it and nothing else. No paint meanwhile
// shows a stored row far from the ones in view before the save.
TEST_P(AClickAtAnyMomentOfAReload, ActsOnTheRowDrawnThere) {
    const auto [roadName, separately] = GetParam();
    registerOfDays(250);
    WinViewDorivorIeparate* const separate = separately ? separateWindowOf(bank) : nullptr;
    ASSERT_TRUE(separate || !separately);
    LBTransactionViewer& list = separate ? *separate->ListTransactions : *window->ListTransactions;
    QApplication::setActiveWindow(list.window());
    LoaderGate gate;
    BalanceGate balances;
    const auto storedIds = [&] {
        QSet<qint64> out;
        for (const db::Row& r : file->db().query(QStringLiteral("SELECT ID FROM Transactions")))
            out.insert(r.value(QStringLiteral("ID")).toLongLong());
        return out;
    };
    const auto idOf = [&](int row) { return list.CellTag(row, 0).toLongLong(); };
    const auto cellOf = [&](int row, int column) { return list.visualRect(list.rows().index(row, column)).center(); };
    const auto clickAt = [&](const QPoint& at) {
        Clock::stepTicks(1000);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    struct Road {
        const char* name;
        bool atEnd;   // the list at its end, the top row cut; else in its middle
        int deletes;  // stored rows the save itself removes (the row acted on)
        int adds;     // and adds
        std::function<void(int row)> save;
        int rowsUp = 0;  // rows in view move up so many rows (a new blank row below)
    };
    const auto returnSave = [&](int row) {
        clickAt(cellOf(row, 5));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
        press(Qt::Key_Return);
    };
    const auto choose = [&](int row) {
        clickAt(cellOf(row, 1));
        press(Qt::Key_Escape);
    };
    const Road roads[] = {
        {"ReturnAtTheEnd", true, 0, 0, returnSave},
        {"ANewRowReturnAtTheEnd", true, 0, 1,
         [&](int) {
             typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.50"));
             press(Qt::Key_Return);
         },
         1},
        {"ReturnInTheMiddle", false, 0, 0, returnSave},
        {"TheTransactionEditorsOK", false, 0, 0,
         [&](int row) {
             okInTransactionEditor(list, cellOf(row, 2));
         }},
        {"CtrlDelete", false, 1, 0,
         [&](int row) {
             choose(row);
             ui.answers << "Delete";
             press(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"Duplicate", false, 0, 1,
         [&](int row) {
             choose(row);
             ui.answers << "Duplicate";
             press(Qt::Key_D, Qt::ControlModifier);
         }},
    };
    struct Moment {
        const char* name;
        int holdAt;  // rows the loader reads before it waits, -1 none
        std::function<void()> reach;
        bool holdBalances = false;  // the load's balances wait before their last hand
    };
    const Moment moments[] = {
        {"at once", 0, [] {}},
        {"after one pass", -1, [] { QCoreApplication::processEvents(); }},
        {"while the loader reads", 60,
         [&] {
             EXPECT_TRUE(waitForWork([&] { return gate.held(); }));
             QCoreApplication::processEvents();
         }},
        {"read whole, not yet in", -1, [&] { list.mythr->waitForAll(); }},
        {"while the balances are copied", -1,
         [&] {
             EXPECT_TRUE(waitForWork([&] { return list.mythr->HasEnded() && balances.held(); }));
             EXPECT_FALSE(list.MBalThr->HasEnded());
         },
         true},
        {"settled", -1, [&] { settle(list); }},
    };
    const Road* found = std::find_if(std::begin(roads), std::end(roads),
                                     [name = roadName](const Road& road) { return qstrcmp(road.name, name) == 0; });
    ASSERT_NE(found, std::end(roads));
    const Road& road = *found;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        if (road.atEnd)
            list.scrollToBottom();
        else
            list.scrollTo(list.rows().index(list.ListCount() / 2, 1), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        const int acted = list.rowAt(list.viewport()->height() / 2);
        const int clicked = acted - 3;
        const qint64 clickedId = idOf(clicked + road.rowsUp);
        const QPoint at = cellOf(clicked, 2);
        // The rows the user sees, and the next ones beyond, which a row
        // deleted or added in view brings in.
        QSet<qint64> seen;
        const int last = list.rowAt(list.viewport()->height() - 1);
        for (int row = std::max(0, list.rowAt(0) - 2); row <= std::min(list.ListCount() - 1, last + 2); ++row)
            seen.insert(idOf(row));
        const QSet<qint64> before = storedIds();
        ui.shown.clear();
        StrayRowWatch watch(list, seen);

        gate.holdAt(moment.holdAt);
        if (moment.holdBalances)
            balances.hold();
        road.save(acted);
        moment.reach();
        clickAt(at);
        press(Qt::Key_7);
        EXPECT_TRUE(!list.IsEditing || list.CurrentlyEditingRecord == clickedId);
        press(Qt::Key_Escape);
        gate.letGo();
        balances.letGo();
        ui.answers << "Delete";
        press(Qt::Key_Delete, Qt::ControlModifier);
        settle(list);

        const QSet<qint64> after = storedIds();
        EXPECT_FALSE(after.contains(clickedId));
        EXPECT_EQ((before - after).size(), 1 + road.deletes);
        EXPECT_EQ((after - before).size(), road.adds);
        EXPECT_TRUE(ui.answers.isEmpty());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_TRUE((watch.strays - (after - before)).isEmpty())
            << (watch.strays - (after - before)).size() << " rows shown that were not in view";
        ui.answers.clear();
    }
}
INSTANTIATE_TEST_SUITE_P(Roads, AClickAtAnyMomentOfAReload,
                         ::testing::Combine(::testing::Values("ReturnAtTheEnd", "ANewRowReturnAtTheEnd",
                                                              "ReturnInTheMiddle", "TheTransactionEditorsOK",
                                                              "CtrlDelete", "Duplicate"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "InASeparateWindow" : "InTheMainWindow");
                         });

// A stored row changed and saved by a click on another row: the row
// clicked is chosen, the keys typed next reach it, and Ctrl+Delete deletes
// it and nothing else; in the main window and in a separate register window,
// the save question on and off.
TEST_F(TypedRowOnLeavingTest, AClickThatSavesARowChoosesTheRowClicked) {
    registerOfDays(200);
    const auto amountOf = [&](qint64 id) {
        return file->db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {id}).toDouble();
    };
    const auto count = [&] { return file->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toInt(); };
    for (const bool confirmation : {false, true}) {
        for (const bool separately : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, confirmation %2")
                             .arg(separately ? "a separate register window" : "the main window")
                             .arg(confirmation)
                             .toStdString());
            LBTransactionViewer* list = freshRegister(separately);
            ASSERT_TRUE(list);
            ModPrefs::ConfirmSavingChanges = confirmation;
            list->scrollTo(list->rows().index(100, 1), QAbstractItemView::PositionAtCenter);
            // The scroll is on the screen before the clicks aimed at its rows.
            list->viewport()->repaint();
            const int changed = list->rowAt(list->viewport()->height() / 2);
            const qint64 changedId = list->CellTag(changed, 0).toLongLong();
            const qint64 clickedId = list->CellTag(changed + 2, 0).toLongLong();
            const QPoint at = list->visualRect(list->rows().index(changed + 2, 2)).center();
            Clock::stepTicks(1000);
            clickCell(*list, changed, 5);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
            if (confirmation)
                ui.answers << "Save";
            Clock::stepTicks(1000);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            EXPECT_DOUBLE_EQ(amountOf(changedId), 42);
            ASSERT_GE(list->ListIndex(), 0);
            EXPECT_EQ(list->CellTag(list->ListIndex(), 0).toLongLong(), clickedId);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
            EXPECT_TRUE(!list->IsEditing || list->CurrentlyEditingRecord == clickedId);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            settle(*list);
            ASSERT_GE(list->ListIndex(), 0);
            EXPECT_EQ(list->CellTag(list->ListIndex(), 0).toLongLong(), clickedId);

            const int before = count();
            ui.answers << "Delete";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
            settle(*list);
            EXPECT_EQ(count(), before - 1);
            EXPECT_EQ(file->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ID = ?"), {clickedId}).toInt(), 0);
            EXPECT_DOUBLE_EQ(amountOf(changedId), 42);
            EXPECT_TRUE(ui.answers.isEmpty());
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
            ui.answers.clear();
        }
    }
}

// While the loader still reads after a save, the wheel turned over the list
// scrolls the rows the user sees, and the loaded rows come in where it left
// them; a double click meanwhile opens the transaction drawn under it, and
// the down arrow (set to move between rows) takes the open cell to the row
// drawn below.
TEST_F(TypedRowOnLeavingTest, TheWheelADoubleClickAndAnArrowWhileTheLoaderReadsActOnTheRowsShown) {
    LBTransactionViewer& list = registerOfDays(400);
    LoaderGate gate;
    const auto cellOf = [&](int row, int column) { return list.visualRect(list.rows().index(row, column)).center(); };
    const auto rowsInView = [&] {
        QList<std::pair<qint64, int>> shown;
        const int last = list.rowAt(list.viewport()->height() - 1);
        for (int row = std::max(0, list.rowAt(0)); row >= 0 && row <= (last < 0 ? list.ListCount() - 1 : last); ++row)
            shown.append({list.CellTag(row, 0).toLongLong(), list.rowViewportPosition(row)});
        return shown;
    };
    list.scrollTo(list.rows().index(200, 1), QAbstractItemView::PositionAtCenter);
    const int saved = list.rowAt(list.viewport()->height() / 2);
    Clock::stepTicks(1000);
    clickCell(list, saved, 5);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
    gate.holdAt(100);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitForWork([&] { return gate.held(); }));

    const auto before = rowsInView();
    const QPoint middle = list.viewport()->rect().center();
    QWheelEvent wheel(middle, list.viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &wheel);
    // The double click is made on the rows the wheel brought, once they are
    // painted: one made before would be aimed at the rows before the wheel.
    list.viewport()->repaint();
    const auto shown = rowsInView();
    ASSERT_GT(shown.size(), 5);
    EXPECT_NE(shown, before) << "the wheel moved nothing";
    const int opened = list.rowAt(middle.y()) + 2;
    const qint64 openedId = list.CellTag(opened, 0).toLongLong();
    Clock::stepTicks(1000);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                       list.viewport()->mapTo(window.data(), cellOf(opened, 2)));
    WinNewTransaction* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WinNewTransaction*>(w); found && found->isVisible())
            editor = found;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->TransIDHere, openedId);
    QTest::mouseClick(editor->PushButton2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setActiveWindow(window);
    ModPrefs::ArrowKeyFunction = 1;
    Clock::stepTicks(1000);
    clickCell(list, opened, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ModPrefs::ArrowKeyFunction = 0;
    EXPECT_EQ(list.CurrentlyEditingRecord, list.CellTag(opened + 1, 0).toLongLong());
    EXPECT_EQ(QApplication::focusWidget(), list.textEditor());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    gate.letGo();
    settle(list);
    EXPECT_EQ(rowsInView(), shown);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
}

namespace {

// The rows of the list's last picture: every paint of its rows records the
// transaction drawn at each height (the blank entry row's -1), as the user
// then sees it until the next paint.
class LastPicture : public QObject {
public:
    explicit LastPicture(LBTransactionViewer& list) : list_(list) {
        take();
        list_.viewport()->installEventFilter(this);
    }
    ~LastPicture() override { list_.viewport()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            take();
        return false;
    }
    // The transaction drawn at y, 0 where none was.
    qint64 idAt(int y) const {
        for (const auto& [id, rect] : rows_)
            if (y >= rect.top() && y <= rect.bottom())
                return id;
        return 0;
    }
    // Where the transaction was drawn; empty where it was not.
    QRect rectOf(qint64 id) const {
        for (const auto& [drawn, rect] : rows_)
            if (drawn == id)
                return rect;
        return {};
    }

private:
    void take() {
        rows_.clear();
        const int count = list_.verticalHeader()->count();
        const int last = list_.rowAt(list_.viewport()->height() - 1);
        for (int row = std::max(0, list_.rowAt(0)); row < count && (last < 0 || row <= last); ++row)
            rows_.append({list_.CellTag(row, 0).toLongLong(),
                          QRect(0, list_.rowViewportPosition(row), list_.viewport()->width(), list_.rowHeight(row))});
    }
    LBTransactionViewer& list_;
    QList<std::pair<qint64, QRect>> rows_;
};

// A click made at each moment of a reload of the register.
class AClickDuringAReloadOfTheMainWindow : public TypedRowOnLeavingTest {
protected:
    struct Moment {
        const char* name;
        int holdAt;  // rows the loader reads before it waits, -1 none
        std::function<void()> reach;
        bool holdBalances = false;  // the load's balances wait before their last hand
    };
    std::vector<Moment> moments(LBTransactionViewer& list, LoaderGate& gate) {
        return {
            {"at once", 0, [] {}},
            {"after one pass", -1, [] { QCoreApplication::processEvents(); }},
            {"the first rows handed over, not yet painted", 60,
             [&gate] {
                 QDeadlineTimer deadline(kWorkDeadlineMs);
                 while (!gate.held() && !deadline.hasExpired())
                     QThread::msleep(1);
                 EXPECT_TRUE(gate.held());
                 // The loader's call to take its first rows runs; the paint
                 // that would show them has not come yet.
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
             }},
            {"while the loader reads", 60,
             [&gate] {
                 EXPECT_TRUE(waitForWork([&] { return gate.held(); }));
                 QCoreApplication::processEvents();
             }},
            {"after the read ends", -1, [&list] { list.mythr->waitForAll(); }},
            {"settled", -1, [&list] { settle(list); }},
        };
    }
    LBTransactionViewer& registerOfDaysIn(bool separately) {
        registerOfDays(250);
        LBTransactionViewer* list = window->ListTransactions;
        if (separately)
            if (WinViewDorivorIeparate* separate = separateWindowOf(bank))
                list = separate->ListTransactions;
        QApplication::setActiveWindow(list->window());
        return *list;
    }
    QSet<qint64> storedIds() {
        QSet<qint64> out;
        for (const db::Row& r : file->db().query(QStringLiteral("SELECT ID FROM Transactions")))
            out.insert(r.value(QStringLiteral("ID")).toLongLong());
        return out;
    }
    static void clickAt(LBTransactionViewer& list, const QPoint& at) {
        Clock::stepTicks(1000);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

// The same, in the main window or in a separate register window.
class AClickDuringAReload : public AClickDuringAReloadOfTheMainWindow, public ::testing::WithParamInterface<bool> {};

// At the end of a long register (its top row cut), a row above the pointer
// duplicated, or one below it deleted, moves the rows in view once the
// loaded rows come in; a click at each moment of that reload, at the pixel
// of a row, acts on the transaction drawn there in the last picture: Ctrl+
// Delete answered Delete deletes exactly that one.
TEST_P(AClickDuringAReload, AfterADeleteOrDuplicateActsOnTheRowDrawnThere) {
    LBTransactionViewer& list = registerOfDaysIn(GetParam());
    LoaderGate gate;
    const auto cellOf = [&](int row, int column) { return list.visualRect(list.rows().index(row, column)).center(); };
    const struct Road {
        const char* name;
        bool below;  // the row acted on is below the pointer, else above
        const char* answer;
        Qt::Key key;
        int deletes;
        int adds;
    } roads[] = {{"Ctrl+D of a row above the pointer", false, "Duplicate", Qt::Key_D, 0, 1},
                 {"Ctrl+Delete of a row below the pointer", true, "Delete", Qt::Key_Delete, 1, 0}};
    for (const Road& road : roads) {
        for (const Moment& moment : moments(list, gate)) {
            SCOPED_TRACE(std::string(road.name) + ", " + moment.name);
            list.scrollToBottom();
            QCoreApplication::processEvents();
            const int pointed = list.rowAt(list.viewport()->height() / 2);
            const int acted = road.below ? std::min(pointed + 3, list.ListCount() - 2) : list.rowAt(0) + 2;
            ASSERT_TRUE(road.below ? acted > pointed : acted < pointed);
            clickAt(list, cellOf(acted, 1));
            press(Qt::Key_Escape);
            QCoreApplication::processEvents();
            const QPoint at = cellOf(pointed, 1);
            const QSet<qint64> before = storedIds();
            LastPicture picture(list);
            ui.shown.clear();

            gate.holdAt(moment.holdAt);
            ui.answers << road.answer;
            press(road.key, Qt::ControlModifier);
            moment.reach();
            const qint64 drawn = picture.idAt(at.y());
            ASSERT_GT(drawn, 0);
            clickAt(list, at);
            gate.letGo();
            ui.answers << "Delete";
            press(Qt::Key_Delete, Qt::ControlModifier);
            settle(list);

            const QSet<qint64> after = storedIds();
            EXPECT_FALSE(after.contains(drawn));
            EXPECT_EQ((before - after).size(), 1 + road.deletes);
            EXPECT_EQ((after - before).size(), road.adds);
            EXPECT_TRUE(ui.answers.isEmpty());
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
            ui.answers.clear();
        }
    }
}

// A new row saved by Return at the end of the list is its transaction at
// once: clicked where it is drawn at each moment of the reload, it takes the
// payment typed into it and saved, Ctrl+Delete asks about it and deletes it,
// and no message calls it unsaved.
TEST_P(AClickDuringAReload, OnANewRowJustSavedReachesItsTransaction) {
    LBTransactionViewer& list = registerOfDaysIn(GetParam());
    LoaderGate gate;
    const auto amountOf = [&](qint64 id) {
        return file->db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {id});
    };
    for (const Moment& moment : moments(list, gate)) {
        SCOPED_TRACE(moment.name);
        list.scrollToBottom();
        QCoreApplication::processEvents();
        typePayment(list, QStringLiteral("Cost"), QStringLiteral("7.50"));
        QCoreApplication::processEvents();
        const QSet<qint64> before = storedIds();
        LastPicture picture(list);
        ui.shown.clear();

        gate.holdAt(moment.holdAt);
        press(Qt::Key_Return);
        const QSet<qint64> added = storedIds() - before;
        ASSERT_EQ(added.size(), 1);
        const qint64 saved = *added.begin();
        moment.reach();
        // Where the user sees it: the row typed, until a paint shows it saved.
        QRect drawn = picture.rectOf(saved);
        if (drawn.isEmpty())
            drawn = picture.rectOf(-1);
        ASSERT_FALSE(drawn.isEmpty());
        clickAt(list, QPoint(list.visualRect(list.rows().index(0, 5)).center().x(), drawn.center().y()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999.99"));
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(amountOf(saved).toDouble(), 999.99);
        ui.answers << "Delete";
        press(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(ui.answers.isEmpty()) << "Ctrl+Delete asked nothing";
        gate.letGo();
        settle(list);

        EXPECT_FALSE(amountOf(saved).isValid());
        EXPECT_EQ(storedIds(), before);
        EXPECT_TRUE(asked().filter(QStringLiteral("999.99")).size() == 1) << asked().join(" | ").toStdString();
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        ui.answers.clear();
    }
}

// A click on the account shown in the account list reloads the register
// from its first rows; a click in the register at each moment after it acts
// on the row drawn there in the last picture, or on nothing, never on a row
// the reload put there unseen.
TEST_F(AClickDuringAReloadOfTheMainWindow, AfterTheAccountShownIsClickedActsOnARowDrawnThereOrNothing) {
    LBTransactionViewer& list = registerOfDaysIn(false);
    LoaderGate gate;
    for (const Moment& moment : moments(list, gate)) {
        SCOPED_TRACE(moment.name);
        QApplication::setActiveWindow(window);
        settle(list);
        const QPoint at(list.visualRect(list.rows().index(0, 1)).center().x(), list.viewport()->height() / 2);
        const QSet<qint64> before = storedIds();
        LastPicture picture(list);

        gate.holdAt(moment.holdAt);
        clickAccountRow(bank, Qt::LeftButton);
        moment.reach();
        const qint64 drawn = picture.idAt(at.y());
        clickAt(list, at);
        ui.answers << "Delete";
        press(Qt::Key_Delete, Qt::ControlModifier);
        gate.letGo();
        settle(list);

        const QSet<qint64> gone = before - storedIds();
        EXPECT_TRUE(gone.isEmpty() || gone == QSet<qint64>{drawn}) << gone.size() << " deleted, drawn " << drawn;
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        ui.answers.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, AClickDuringAReload, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InASeparateWindow" : "InTheMainWindow");
                         });

// The buttons beside a register that act on it (the main window's "..."
// and "+", which take the focus on a click, and the separate window's gear,
// plus and minus, which take none), pressed as a user presses them while a
// payment is typed: the row's edit ends before the button acts. A finished
// amount is stored before the menu opens, and the keys stay in the register
// rather than with the button; an unreadable one is refused naming it, and
// one kept typed by Cancel stays typed: the keys are back in its cell and
// the press goes nowhere.
TEST_F(TypedRowOnLeavingTest, EveryButtonBesideTheRegisterEndsTheTypedRowBeforeItActs) {
    const auto savedMain = WinMain::popUpMenu;
    const auto savedSeparate = WinViewDorivorIeparate::popUpMenu;
    const auto restore = qScopeGuard([&] {
        WinMain::popUpMenu = savedMain;
        WinViewDorivorIeparate::popUpMenu = savedSeparate;
    });
    struct Road {
        const char* name;
        bool separately;
        std::function<QWidget*(QWidget* window)> button;
        bool opensMenu;
    };
    const auto separate = [](QWidget* w) { return static_cast<WinViewDorivorIeparate*>(w); };
    const Road roads[] = {
        {"the main window's ...", false, [this](QWidget*) -> QWidget* { return window->BTNOther; }, true},
        {"the main window's +", false, [this](QWidget*) -> QWidget* { return window->BTNNew; }, true},
        {"the separate window's gear", true, [=](QWidget* w) -> QWidget* { return separate(w)->CANVactions1; }, true},
        {"the separate window's plus", true, [=](QWidget* w) -> QWidget* { return separate(w)->canvplusbutton1; },
         true},
        {"the separate window's minus", true, [=](QWidget* w) -> QWidget* { return separate(w)->CANVminusbutton1; },
         false},
    };
    struct Typed {
        const char* amount;
        const char* answer;  // to the save question; none: it is not asked
        bool stored;
    };
    const Typed typings[] = {{"42", nullptr, true}, {"3x", nullptr, false}, {"42", "Cancel", false}};
    for (const Road& road : roads) {
        for (const Typed& typed : typings) {
            SCOPED_TRACE(std::string(road.name) + ", " + typed.amount + (typed.answer ? ", Cancel" : ""));
            if (!road.opensMenu && typed.stored)
                continue;  // what it deletes then is another row's matter
            file->db().execute(QStringLiteral("DELETE FROM Transactions"));
            file->db().commit();
            ModPrefs::ConfirmSavingChanges = typed.answer != nullptr;
            ui.shown.clear();
            ui.answers.clear();
            if (typed.answer)
                ui.answers << QString::fromLatin1(typed.answer);
            LBTransactionViewer* list = freshRegister(road.separately);
            ASSERT_TRUE(list);
            QWidget* host = list->window();
            typePayment(*list, QStringLiteral("Co"), QString::fromLatin1(typed.amount));
            ASSERT_TRUE(list->HoldsTypedRow());
            bool acted = false;
            QList<double> storedWhenActed;
            const auto menu = [&](QMenu&, const QPoint&) -> QAction* {
                acted = true;
                storedWhenActed = storedPayments();
                return nullptr;
            };
            WinMain::popUpMenu = menu;
            WinViewDorivorIeparate::popUpMenu = menu;
            const int asksBefore = int(std::count_if(ui.shown.begin(), ui.shown.end(),
                                                     [](const auto& s) { return s.kind == QLatin1String("ask"); }));
            QWidget* button = road.button(host);
            ASSERT_TRUE(button && button->isVisible());
            clickThroughWindowSystem(button);
            QCoreApplication::processEvents();
            QWidget* keys = QApplication::focusWidget();
            EXPECT_NE(keys, button) << "the keys stayed with the button";
            EXPECT_TRUE(keys && keys->window() == host) << "the keys left the register's window";
            if (typed.stored) {
                EXPECT_TRUE(acted) << "the button did nothing";
                EXPECT_EQ(storedWhenActed, QList<double>{42.0}) << "the amount was not stored before it acted";
                continue;
            }
            EXPECT_FALSE(acted) << "the button acted on a row left typed";
            const int asks = int(std::count_if(ui.shown.begin(), ui.shown.end(),
                                               [](const auto& s) { return s.kind == QLatin1String("ask"); }));
            EXPECT_EQ(asks, asksBefore + (typed.answer ? 1 : 0)) << "a command asked over the typed row";
            EXPECT_TRUE(storedPayments().isEmpty());
            EXPECT_TRUE(list->HoldsTypedRow());
            EXPECT_EQ(keys, static_cast<QWidget*>(list->textEditor())) << "the keys are not back in the cell";
            // Kept typed, the amount is shown as money, as the cell left shows it.
            EXPECT_EQ(list->textEditor()->text(), QString::fromLatin1(typed.answer ? "42.00" : typed.amount));
            if (!typed.answer) {
                const QStringList told = asked();
                EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                        [](const QString& t) { return t.contains(QLatin1String("3x")); }))
                    << "the refusal did not name the amount: " << told.join(" | ").toStdString();
            }
            // The press held goes nowhere once the loop turns either.
            QCoreApplication::processEvents();
            EXPECT_FALSE(acted);
            list->InputCancelled(false);
            settle(*list);
        }
    }
}


// Two clicks on one Payment cell, as soon after each other as a double
// click, with a press on a button beside the register between them (its
// menu shown and closed): they are two clicks, and the second opens the
// cell again, never the transaction in its editor. The second reaches the
// register where the press stored the amount typed, and the cell's editor
// still over the cell where nothing was typed. Without the press between,
// the same two clicks are a double click.
TEST_F(TypedRowOnLeavingTest, APressOnAButtonBetweenTwoClicksOnACellMakesThemNoDoubleClick) {
    const auto savedMain = WinMain::popUpMenu;
    const auto savedSeparate = WinViewDorivorIeparate::popUpMenu;
    const auto restore = qScopeGuard([&] {
        WinMain::popUpMenu = savedMain;
        WinViewDorivorIeparate::popUpMenu = savedSeparate;
    });
    int menus = 0;
    const auto menu = [&](QMenu&, const QPoint&) -> QAction* {
        ++menus;
        return nullptr;
    };
    WinMain::popUpMenu = menu;
    WinViewDorivorIeparate::popUpMenu = menu;
    ModPrefs::ConfirmSavingChanges = false;
    LedgerBuilder ledger;
    const qint64 paid = ledger.transaction({.from = bank, .to = cost, .amount = 5});
    file->db().commit();
    const auto separate = [](QWidget* w) { return static_cast<WinViewDorivorIeparate*>(w); };
    const struct {
        const char* name;
        bool separately;
        std::function<QWidget*(QWidget* window)> button;
    } roads[] = {
        {"the main window's ...", false, [this](QWidget*) -> QWidget* { return window->BTNOther; }},
        {"the separate window's gear", true, [=](QWidget* w) -> QWidget* { return separate(w)->CANVactions1; }},
    };
    const struct {
        const char* typed;
        bool pressBetween;
        bool doubleClick;
    } cases[] = {{"42", true, false}, {"", true, false}, {"", false, true}};
    for (const auto& road : roads) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", \"" + c.typed + (c.pressBetween ? "\", a press between" : "\""));
            LBTransactionViewer* list = freshRegister(road.separately);
            ASSERT_TRUE(list);
            QWidget* host = list->window();
            const auto clickPayment = [&] {
                int row = 0;
                while (row < list->ListCount() && list->CellTag(row, 0).toLongLong() != paid)
                    ++row;
                ASSERT_LT(row, list->ListCount());
                const QPoint cell = list->visualRect(list->rows().index(row, 5)).center();
                QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(host, cell));
            };
            // Apart from the clicks of the case before.
            Clock::stepTicks(100);
            menus = 0;
            clickPayment();
            ASSERT_TRUE(list->textEditor()->isVisible());
            if (*c.typed) {
                QTest::keyClick(list->textEditor(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(list->textEditor(), QString::fromLatin1(c.typed));
            }
            if (c.pressBetween) {
                clickThroughWindowSystem(road.button(host));
                EXPECT_EQ(menus, 1);
            }
            clickPayment();
            QCoreApplication::processEvents();

            QList<QPointer<WinNewTransaction>> opened;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<WinNewTransaction*>(w); editor && editor->isVisible())
                    opened << editor;
            EXPECT_EQ(!opened.isEmpty(), c.doubleClick);
            for (const QPointer<WinNewTransaction>& editor : opened)
                if (editor)
                    editor->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (*c.typed) {
                EXPECT_EQ(file->db().scalar(QStringLiteral("SELECT Amount FROM Transactions WHERE ID = ?"), {paid}).toDouble(),
                          42.0)
                    << "the press stored nothing";
            }
            if (!c.doubleClick) {
                EXPECT_TRUE(list->IsEditing && list->CurrentEditColumn == 5) << "the second click opened no cell";
                EXPECT_TRUE(list->textEditor()->isVisible());
            }
            QApplication::setActiveWindow(host);
            list->InputCancelled(false);
            settle(*list);
        }
    }
}

}  // namespace
