#include "MainWindowFixture.h"

#include "base/Clock.h"
#include "base/EditorOpeners.h"
#include "data/BalanceCache.h"
#include "data/BalancesPending.h"
#include "format/DateHelper.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "reports/ReportEngine.h"
#include "reports/ReportSettings.h"
#include "reports/ReportSurface.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/moneyfield.h"
#include "data/AfterChange.h"
#include "editors/ui/AccountWindows.h"
#include "editors/ui/WinNewAccount.h"
#include "format/ModCurrency.h"
#include "format/NumberMask.h"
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
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// The main window showing the register of a bank account with two
// payments, with the real register loads and the real account window.
class AccountChangeInRegisterTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        savedFactories = EditorOpeners::factories();
        AccountWindows::install();
        LedgerBuilder ledger;
        bank = ledger.account({.type = AccountType::Bank, .name = "Office Bank", .startingBalance = 100,
                               .startDate = QStringLiteral("2025-01-01 00:00:00")});
        const qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
        ledger.transaction({.from = bank, .to = rent, .amount = 30});
        ledger.transaction({.from = bank, .to = rent, .amount = 20});
        file->db().commit();
        window = WinMain::instance();
        window->IRFLoadDorivori();
        window->SelectAccount(bank);
        settle();
    }
    // An asset account holding an opening balance of 1,000, which an asset
    // does not show and so does not count, that pays 30 and 20 into the bank:
    // its register shows -30 and -50, and 1,030 and 1,050 once it is a
    // liability, which counts it; in `currency` when one is given.
    qint64 reserveFund(const QString& currency = {}) {
        LedgerBuilder ledger;
        const qint64 fund = ledger.account({.type = AccountType::Asset, .name = "Reserve Fund", .startingBalance = 1000,
                                            .startDate = QStringLiteral("2025-01-01 00:00:00"), .currency = currency});
        for (const double amount : {30.0, 20.0})
            ledger.transaction({.from = fund, .to = bank, .amount = amount, .currency = currency,
                                .rate = currency.isEmpty() ? 0.0 : 1.0});
        file->db().commit();
        return fund;
    }
    void TearDown() override {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* editor = qobject_cast<WinNewAccount*>(w))
                editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LBTransactionViewer& list = *window->ListTransactions;
        list.CancelLoad();
        list.mythr->waitForAll();
        list.MBalThr->waitForAll();
        EditorOpeners::factories() = savedFactories;
        ModCurrency::reset();
        MainWindowFixture::TearDown();
    }
    void settle() { settle(*window->ListTransactions); }
    void settle(LBTransactionViewer& list) {
        for (int i = 0; i < 200 && !(list.mythr->HasEnded() && list.MBalThr->HasEnded()); ++i) {
            list.mythr->waitForAll();
            list.MBalThr->waitForAll();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    // The Balance cell of every transaction row, as numbers.
    QList<double> balances() { return balances(*window->ListTransactions); }
    static QList<double> balances(const LBTransactionViewer& list) {
        QList<double> out;
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.CellTag(row, 0).toLongLong() > 0)
                out << LocaleNumber::readWritten(list.Cell(row, 9));
        return out;
    }
    // The account window on the account, as a double click opens it.
    WinNewAccount* editAccount() { return editAccount(bank); }
    WinNewAccount* editAccount(qint64 account) {
        Globals::EditAccount(account, false);
        for (QWidget* w : QApplication::allWidgets())
            if (auto* editor = qobject_cast<WinNewAccount*>(w); editor && editor->isVisible())
                return editor;
        return nullptr;
    }

    // The account's register in a window of its own, loaded.
    WinViewDorivorIeparate* separateWindow(qint64 account) {
        WinViewDorivorIeparate::install();
        Globals::ViewAccountInNewWindow(int(account));
        WinViewDorivorIeparate* separate = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->myaccountviewing == account)
                separate = found;
        if (separate)
            settle(*separate->ListTransactions);
        return separate;
    }
    static void clickCell(LBTransactionViewer& list, int row, int column) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
    }
    // A new row begun as a user types it on the blank row: the other
    // account chosen by its first letters, then the amount under the column.
    static void typeRow(LBTransactionViewer& list, const QString& account, const QString& amount, int column = 5) {
        const int blank = list.ListCount() - 1;
        clickCell(list, blank, 4);
        QTest::keyClicks(list.comboEditor()->lineEdit(), account);
        clickCell(list, blank, column);
        QTest::keyClicks(list.textEditor(), amount);
    }
    // The account's register in the main window, chosen in its account list.
    LBTransactionViewer& mainRegister(qint64 account) {
        window->IRFLoadDorivori();
        window->SelectAccount(account);
        settle();
        return *window->ListTransactions;
    }
    // The account's type picked in its account window with the keys (Home,
    // then Down to it), saved with the window's Save button.
    void saveType(qint64 account, AccountType type) {
        WinNewAccount* editor = editAccount(account);
        ASSERT_NE(editor, nullptr);
        QComboBox* types = editor->POPAccountType;
        const int index = types->findData(QVariant(qint64(type)));
        ASSERT_GE(index, 0);
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentData().toLongLong(), qint64(type));
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
    }
    // The stored amounts of the account's transactions to `other`, as the
    // account's side sees them (positive: money left the account).
    QList<double> storedAmounts(qint64 account, qint64 other) {
        QList<double> out;
        for (const db::Row& r :
             file->db().query(QStringLiteral("SELECT Amount FROM Transactions WHERE AccountFrom = ? AND AccountTo = ? "
                                             "ORDER BY ID"),
                              {account, other}))
            out << r.value(QStringLiteral("Amount")).toDouble();
        return out;
    }

    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    std::unique_ptr<TempCompanyFile> file = std::make_unique<TempCompanyFile>();
    WinMain* window = nullptr;
    EditorOpeners::Factories savedFactories;
    qint64 bank = 0;
};

TEST_F(AccountChangeInRegisterTest, SavingTheShownAccountReloadsItsBalancesAndHeadings) {
    const QList<double> before = balances();
    ASSERT_EQ(before.size(), 2);

    WinNewAccount* editor = editAccount();
    ASSERT_NE(editor, nullptr);
    editor->EDOpeningBalance->setText("200.00");
    editor->PushButton1->click();
    settle();
    const QList<double> after = balances();
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(after.at(i), before.at(i) + 100) << i;
    EXPECT_EQ(window->ListTransactions->MyAccountFrom, bank);
    window->grab().save(picturePath("register-after-opening-balance-change.png"));

    // A new type brings its own headings.
    editor = editAccount();
    ASSERT_NE(editor, nullptr);
    const int creditCard = editor->POPAccountType->findData(QVariant(qint64(AccountType::CreditCard)));
    ASSERT_GE(creditCard, 0);
    editor->POPAccountType->setCurrentIndex(creditCard);
    editor->POPAccountType_Change();
    editor->PushButton1->click();
    settle();
    EXPECT_EQ(window->ListTransactions->Heading(5), "Charge");
    EXPECT_EQ(window->ListTransactions->Heading(7), "Payment");
    EXPECT_EQ(balances().size(), 2);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A separate window of the account holds a row the user typed and has not
// saved: the account's new opening balance moves its running balances and
// the typed row stays as typed.
TEST_F(AccountChangeInRegisterTest, ATypedRowInASeparateWindowOutlivesTheAccountsChange) {
    WinViewDorivorIeparate::install();
    Globals::ViewAccountInNewWindow(int(bank));
    WinViewDorivorIeparate* separate = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WinViewDorivorIeparate*>(w); found && found->myaccountviewing == bank)
            separate = found;
    ASSERT_NE(separate, nullptr);
    LBTransactionViewer& list = *separate->ListTransactions;
    settle(list);
    const QList<double> before = balances(list);
    ASSERT_EQ(before.size(), 2);
    const int blank = list.ListCount() - 1;
    list.EditRecord(list.CellTag(blank, 0).toLongLong(), blank, 5, false);
    list.UpdateFromInput(5, QStringLiteral("12"), -1);
    ASSERT_TRUE(list.ChangedCurrent);

    WinNewAccount* editor = editAccount();
    ASSERT_NE(editor, nullptr);
    editor->EDOpeningBalance->setText("200.00");
    editor->PushButton1->click();
    settle(list);

    ASSERT_EQ(list.ListCount() - 1, blank);
    EXPECT_EQ(list.Cell(blank, 5), "12.00");
    EXPECT_TRUE(list.ChangedCurrent);
    const QList<double> after = balances(list);
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(after.at(i), before.at(i) + 100) << i;
    // Nothing asked or told: the row simply stays.
    for (const auto& shown : ui.shown)
        EXPECT_NE(shown.kind, "ask") << shown.text.toStdString();
    EXPECT_TRUE(ui.messages().isEmpty());
    list.InputCancelled(true);
    separate->close();
}


// An asset account becomes a liability under a row typed in its own window:
// the window takes the liability's signs, balances and headings at once and
// keeps the row as typed, so 12 under "Decrease" is stored as a decrease,
// whether the kept row is saved or dropped with Escape for a new one.
TEST_F(AccountChangeInRegisterTest, ATypedRowKeptThroughATypeChangeIsSavedWithTheNewTypesSigns) {
    const qint64 fund = reserveFund();
    const struct {
        const char* name;
        bool escapeFirst;  // Escape drops the kept row; a new one is typed
    } cases[] = {{"the kept row saved", false}, {"a new row after Escape", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file->db().execute(QStringLiteral("UPDATE Dorivori SET Type = ? WHERE ID = ?"),
                           {qint64(AccountType::Asset), fund});
        file->db().execute(QStringLiteral("DELETE FROM Transactions WHERE AccountFrom = ? AND Amount = -12"), {fund});
        file->db().commit();
        WinViewDorivorIeparate* separate = separateWindow(fund);
        ASSERT_NE(separate, nullptr);
        LBTransactionViewer& list = *separate->ListTransactions;
        ASSERT_EQ(balances(list), (QList<double>{-30, -50}));
        ASSERT_EQ(list.Heading(5), "Decrease");
        typeRow(list, "Off", "12");
        const int blank = list.ListCount() - 1;
        ASSERT_EQ(list.Cell(blank, 4), "Office Bank");
        ASSERT_TRUE(list.ChangedCurrent);

        WinNewAccount* editor = editAccount(fund);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->POPAccountType, "Liab");
        ASSERT_EQ(editor->POPAccountType->currentText(), "Liability");
        editor->PushButton1->click();
        settle(list);

        EXPECT_EQ(list.MYAccountType, int(AccountType::Liability));
        EXPECT_EQ(list.Heading(5), "Decrease");
        EXPECT_EQ(list.Heading(7), "Increase");
        EXPECT_EQ(balances(list), (QList<double>{1030, 1050}));
        // The row as typed, its editor open where the typing was.
        ASSERT_EQ(list.ListCount() - 1, blank);
        EXPECT_EQ(list.Cell(blank, 4), "Office Bank");
        EXPECT_EQ(list.Cell(blank, 5), "12.00");
        EXPECT_TRUE(list.ChangedCurrent);
        EXPECT_EQ(list.CurrentEditColumn, 5);
        EXPECT_TRUE(list.textEditor()->isVisible());
        EXPECT_EQ(list.textEditor()->text(), "12");
        if (c.escapeFirst) {
            QTest::keyClick(list.textEditor(), Qt::Key_Escape);
            EXPECT_FALSE(list.IsEditing);
            typeRow(list, "Off", "12");
        }
        QTest::keyClick(list.textEditor(), Qt::Key_Return);
        settle(list);
        EXPECT_EQ(storedAmounts(fund, bank), (QList<double>{30, 20, -12}));
        const int saved = list.ListCount() - 2;
        EXPECT_EQ(list.Cell(saved, 5), "12.00");
        EXPECT_EQ(list.Cell(saved, 7), "");
        EXPECT_EQ(balances(list), (QList<double>{1030, 1050, 1038}));
        EXPECT_TRUE(ui.messages().isEmpty());
        separate->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A currency change under a typed row: the window's balances are at once
// those a window loaded afresh shows, and the row stays as typed.
TEST_F(AccountChangeInRegisterTest, ACurrencyChangeUnderATypedRowShowsTheReloadedBalances) {
    ModCurrency::setcurrencies({{"CU-1", "$", "USD", "1", {}, {}, {}}, {"CU-2", "E", "EUR", "2", {}, {}, {}}});
    ModCurrency::setdefaultcurrency("CU-1");
    ModCurrency::setenablecurrencies(true);
    const qint64 fund = reserveFund(QStringLiteral("CU-1"));
    WinViewDorivorIeparate* separate = separateWindow(fund);
    ASSERT_NE(separate, nullptr);
    LBTransactionViewer& list = *separate->ListTransactions;
    const QList<double> before = balances(list);
    typeRow(list, "Off", "12");
    const int blank = list.ListCount() - 1;

    WinNewAccount* editor = editAccount(fund);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->PopCurrency, "E");
    ASSERT_EQ(editor->PopCurrency->currentData().toString(), "CU-2");
    editor->PushButton1->click();
    settle(list);
    const QList<double> kept = balances(list);
    ASSERT_EQ(list.ListCount() - 1, blank);
    EXPECT_EQ(list.Cell(blank, 5), "12.00");
    EXPECT_TRUE(list.ChangedCurrent);

    QTest::keyClick(list.textEditor(), Qt::Key_Escape);
    separate->IRFLoadTransactions();
    settle(list);
    const QList<double> reloaded = balances(list);
    EXPECT_NE(reloaded, before);
    EXPECT_EQ(kept, reloaded);
    separate->close();
}

// The main window's register holds a typed row through the same change as
// a separate window does: the liability's headings, balances and signs at
// once, the row as typed, and 12 under "Decrease" stored as a decrease.
// The main window's register: a stored row's account typed over and left
// with Tab, then Shift+Tab back, then Return: the account changes and
// nothing else; its amount stays, shown and stored, and so does every
// balance.
TEST_F(AccountChangeInRegisterTest, AnAccountLeftByTabAndShiftTabLeavesTheAmountAlone) {
    ModPrefs::ConfirmSavingChanges = false;
    const qint64 fees = LedgerBuilder().account({.type = AccountType::Expense, .name = "Fees"});
    LBTransactionViewer& list = mainRegister(bank);
    const QList<double> before = balances(list);
    ASSERT_EQ(list.Cell(0, 5), "30.00");
    window->show();
    QApplication::setActiveWindow(window);

    clickCell(list, 0, 4);
    list.comboEditor()->lineEdit()->selectAll();
    QTest::keyClicks(list.comboEditor()->lineEdit(), QStringLiteral("Fees"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(list.CurrentEditColumn, 4);
    EXPECT_EQ(list.Cell(0, 5), "30.00");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();

    EXPECT_EQ(storedAmounts(bank, fees), QList<double>{30});
    EXPECT_EQ(balances(list), before);
    QStringList said;
    for (const ScriptedUi::Shown& s : ui.shown)
        if (s.kind == QLatin1String("message") || s.kind == QLatin1String("ask"))
            said << s.text;
    EXPECT_EQ(said.join('\n').toStdString(), "");
}

TEST_F(AccountChangeInRegisterTest, TheMainWindowsRegisterKeepsATypedRowThroughATypeChange) {
    const qint64 fund = reserveFund();
    LBTransactionViewer& list = mainRegister(fund);
    ASSERT_EQ(list.MyAccountFrom, fund);
    ASSERT_EQ(balances(list), (QList<double>{-30, -50}));
    typeRow(list, "Off", "12");
    const int blank = list.ListCount() - 1;
    ASSERT_TRUE(list.ChangedCurrent);

    saveType(fund, AccountType::Liability);
    settle();

    EXPECT_EQ(list.MyAccountFrom, fund);
    EXPECT_EQ(list.MYAccountType, int(AccountType::Liability));
    EXPECT_EQ(list.Heading(5), "Decrease");
    EXPECT_EQ(list.Heading(7), "Increase");
    EXPECT_EQ(balances(list), (QList<double>{1030, 1050}));
    ASSERT_EQ(list.ListCount() - 1, blank);
    EXPECT_EQ(list.Cell(blank, 4), "Office Bank");
    EXPECT_EQ(list.Cell(blank, 5), "12.00");
    EXPECT_TRUE(list.ChangedCurrent);
    EXPECT_EQ(list.CurrentEditColumn, 5);
    EXPECT_TRUE(list.textEditor()->isVisible());
    EXPECT_EQ(list.textEditor()->text(), "12");
    window->grab().save(picturePath("main-register-typed-row-after-type-change.png"));

    QTest::keyClick(list.textEditor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(storedAmounts(fund, bank), (QList<double>{30, 20, -12}));
    EXPECT_EQ(balances(list), (QList<double>{1030, 1050, 1038}));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A typed amount keeps what it means for the account when the new type lays
// out its amount columns otherwise: what raises the account's figure still
// raises it, what lowers it still lowers it, in the column and with the sign
// the new register shows that with (a one-amount register shows a fall as a
// negative amount; a credit card's balance rises with a charge). The row,
// saved, shows again as it stands. Both kinds of register window alike.
TEST_F(AccountChangeInRegisterTest, ATypedAmountKeepsItsMeaningUnderTheNewTypesColumns) {
    LedgerBuilder ledger;
    const qint64 loan = ledger.account({.type = AccountType::Liability, .name = "Loan"});
    file->db().commit();
    const struct {
        AccountType from;
        int column;  // where the amount is typed
        AccountType to;
        const char* five;
        const char* seven;
        double stored;
    } cases[] = {
        {AccountType::Bank, 7, AccountType::Income, "12.00", "", 12},
        {AccountType::Bank, 5, AccountType::Expense, "-12.00", "", 12},
        {AccountType::Bank, 7, AccountType::DorivoriReceivable, "12.00", "", -12},
        {AccountType::Bank, 5, AccountType::DorivoriPayable, "-12.00", "", -12},
        {AccountType::Bank, 7, AccountType::Equity, "", "12.00", 12},
        {AccountType::Bank, 7, AccountType::CreditCard, "12.00", "", 12},
        {AccountType::Income, 5, AccountType::Bank, "", "12.00", -12},
    };
    int made = 0;
    for (const bool inMainWindow : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: type %2, column %3, to type %4")
                             .arg(inMainWindow ? "main window" : "separate window")
                             .arg(int(c.from))
                             .arg(c.column)
                             .arg(int(c.to))
                             .toStdString());
            const qint64 account = ledger.account({.type = c.from, .name = QStringLiteral("Changing %1").arg(++made),
                                                   .startDate = QStringLiteral("2025-01-01 00:00:00")});
            file->db().commit();
            WinViewDorivorIeparate* separate = inMainWindow ? nullptr : separateWindow(account);
            LBTransactionViewer& list = inMainWindow ? mainRegister(account) : *separate->ListTransactions;
            ASSERT_EQ(list.MyAccountFrom, account);
            typeRow(list, "Loan", "12", c.column);
            const int blank = list.ListCount() - 1;
            ASSERT_EQ(list.Cell(blank, 4), "Loan");

            saveType(account, c.to);
            settle(list);

            EXPECT_EQ(list.MYAccountType, int(c.to));
            ASSERT_EQ(list.ListCount() - 1, blank);
            EXPECT_EQ(list.Cell(blank, 5), c.five);
            EXPECT_EQ(list.Cell(blank, 7), c.seven);
            // The editor stands on the amount, in sight, reading as it does.
            const int amountColumn = QString(c.five).isEmpty() ? 7 : 5;
            EXPECT_EQ(list.CurrentEditColumn, amountColumn);
            EXPECT_TRUE(list.textEditor()->isVisible());
            EXPECT_EQ(LocaleNumber::readWritten(list.textEditor()->text()),
                      LocaleNumber::readWritten(list.Cell(blank, amountColumn)));

            QTest::keyClick(list.textEditor(), Qt::Key_Return);
            settle(list);
            EXPECT_EQ(storedAmounts(account, loan), QList<double>{c.stored});
            const int saved = list.ListCount() - 2;
            EXPECT_EQ(list.Cell(saved, 5), c.five);
            EXPECT_EQ(list.Cell(saved, 7), c.seven);
            if (separate) {
                separate->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A type whose register shows no amount columns cannot carry what a typed
// amount means: the row stays as typed and the user is told, rather than the
// amount being saved unseen.
TEST_F(AccountChangeInRegisterTest, ATypedAmountTheNewTypeCannotShowStaysAsTypedAndTheUserIsTold) {
    LBTransactionViewer& list = *window->ListTransactions;
    typeRow(list, "Re", "12", 7);
    const int blank = list.ListCount() - 1;
    ASSERT_EQ(list.Cell(blank, 7), "12.00");
    // No account window offers such a type; a file may still hold one.
    file->db().execute(QStringLiteral("UPDATE Dorivori SET Type = 12 WHERE ID = ?"), {bank});
    file->db().commit();
    Globals::ReloadRegistersOfAccount(bank);
    settle();

    ASSERT_EQ(list.ListCount() - 1, blank);
    EXPECT_EQ(list.Cell(blank, 4), "Rent");
    EXPECT_EQ(list.Cell(blank, 7), "12.00");
    EXPECT_TRUE(list.ChangedCurrent);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().contains("no column for the amount")) << ui.messages().first().toStdString();
    list.InputCancelled(true);
}

}  // namespace

namespace {

// A balance sheet drawn as the report window draws it, its texts kept.
class TextSurface : private QImage, public PictureSurface {
public:
    TextSurface() : QImage(PictureSurface::makePicture(800, 10000)), PictureSurface(*static_cast<QImage*>(this)) {}
    void DrawString(const QString& text, int x, int y) override {
        texts.push_back({text, x, y});
        PictureSurface::DrawString(text, x, y);
    }
    // The first text drawn right of `label` on its line.
    QString beside(const QString& label) const {
        for (const Text& t : texts)
            if (t.text == label)
                for (const Text& other : texts)
                    if (other.y == t.y && other.x > t.x)
                        return other.text;
        return QStringLiteral("<no line>");
    }
    struct Text {
        QString text;
        int x, y;
    };
    QList<Text> texts;
};

}  // namespace

// An account whose type shows no opening date has none that leaves rows out:
// made today in its window (which keeps a date for the hidden field), or a
// bank turned into such a type, with a row dated last month, its figure in
// the account list, its register's running balance and the balance sheet
// all count the row.
TEST_F(AccountChangeInRegisterTest, ATypeThatShowsNoOpeningDateCountsRowsBeforeTheAccountWasMade) {
    const struct {
        AccountType type;
        bool turnedFromBank;
        const char* name;
    } cases[] = {
        {AccountType::Asset, false, "Van"},
        {AccountType::DorivoriReceivable, false, "Owed To Us"},
        {AccountType::DorivoriPayable, false, "Owed By Us"},
        {AccountType::Asset, true, "Trailer"},
    };
    const QString lastMonth = DateHelper::toSqlText(QDateTime(Clock::today().addMonths(-1), QTime(0, 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made in the account window: the name typed, the type picked with
        // the keys, Save pressed.
        Globals::EditAccount(QVariant(-1), false);
        WinNewAccount* editor = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* found = qobject_cast<WinNewAccount*>(w); found && found->isVisible())
                editor = found;
        ASSERT_NE(editor, nullptr);
        editor->EDAccountName->selectAll();
        QTest::keyClicks(editor->EDAccountName, QString::fromUtf8(c.name));
        const AccountType made = c.turnedFromBank ? AccountType::Bank : c.type;
        const int index = editor->POPAccountType->findData(QVariant(qint64(made)));
        ASSERT_GE(index, 0);
        QTest::keyClick(editor->POPAccountType, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(editor->POPAccountType, Qt::Key_Down);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        const qint64 account =
            file->db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ?"), {QString::fromUtf8(c.name)})
                .toLongLong();
        ASSERT_GT(account, 0);
        if (c.turnedFromBank)
            saveType(account, c.type);
        ASSERT_EQ(file->db().scalar(QStringLiteral("SELECT Type FROM Dorivori WHERE ID = ?"), {account}).toInt(),
                  int(c.type));

        LedgerBuilder ledger;
        ledger.transaction({.from = bank, .to = account, .amount = 250, .date = lastMonth});
        BalancesPending::MarkAccounts(file->db(), {account, bank});
        file->db().commit();
        ASSERT_TRUE(BalancesPending::RecomputeAll());

        LBTransactionViewer& list = mainRegister(account);
        const QList<double> running = balances(list);
        ASSERT_EQ(running.size(), 1);
        EXPECT_EQ(std::abs(running.first()), 250);

        window->IRFLoadDorivori();
        window->ListDorivori->waitForBalances();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const int row = int(AccountListCommands::rowOfAccount(*window->ListDorivori, account));
        EXPECT_EQ(window->ListDorivori->CachedBalances.value(row).remove(QLatin1Char('-')), "250.00");

        ReportSettings settings;
        settings.reporttype = ReportTypes::BalanceSheet;
        settings.currencies = ModCurrency::snapshot();
        settings.today = Clock::today();
        BalanceCache::CollectingSink sink;
        TextSurface sheet;
        ReportEngine(file->db(), sink, settings).StartDraw(sheet, true);
        EXPECT_EQ(sheet.beside(QString::fromUtf8(c.name)).remove(QLatin1Char('-')).remove(QLatin1Char('(')).remove(
                      QLatin1Char(')')),
                  "250.00");
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
}
