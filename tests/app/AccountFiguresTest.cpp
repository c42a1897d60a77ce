#include "MainWindowHomeTest.h"

#include "base/OpenCompany.h"
#include "controls/ui/B11ComboBox.h"
#include "data/CompanySettings.h"
#include "data/BalancesPending.h"
#include "data/ModYearSplit.h"
#include "data/THRcalculateAccountBalance.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/ui/WinNewTransaction.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "format/DateHelper.h"
#include "format/NumberMask.h"
#include "import/DelimitedImport.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "mainwindow/ui/WinMain.h"
#include "register/RunningBalances.h"
#include "register/ui/CANVtotalsbar.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "reports/ui/CanvReports.h"
#include "reports/ui/WinReport.h"
#include "support/CompanyFileChecks.h"
#include "support/LedgerBuilder.h"
#include "support/PdfText.h"
#include "support/Pins.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A company opened the program's way with its main window, on 15 February
// 2025: Checking opened in 2020 with 5,000.00, Sales and Supplies. Accounts
// are made and changed in the account window, rows typed in the register and
// the transaction editor, and every display of an account read back: the
// account list, the register's last running balance, the totals bar's
// Balance, the balance sheet and the cash flows.
class AccountFiguresTest : public MainWindowHomeTest {
protected:
    void TearDown() override {
        MainWindowHomeTest::TearDown();
        ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
    }
    // `rows` writes what the test starts from before the company is opened.
    void openCompany(const std::function<void(LedgerBuilder&)>& rows = {}) {
        openShown(QStringLiteral("Figures.rudo"), [&](LedgerBuilder& ledger) {
            checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking"),
                                       .startingBalance = 5000, .startDate = "2020-01-01 00:00:00"});
            sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
            ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Supplies")});
            if (rows)
                rows(ledger);
        });
        ui.shown.clear();
    }
    qint64 accountNamed(const QString& name) {
        return core().db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Name = ?"), {name}).toLongLong();
    }
    static QString shortDate(int y, int m, int d) { return DateHelper::shortDateText(QDate(y, m, d)); }

    // The account's type picked with the keys (Home, then Down to it).
    static void pickType(WinNewAccount* editor, AccountType type) {
        QComboBox* types = editor->POPAccountType;
        const int index = types->findData(QVariant(qint64(type)));
        ASSERT_GE(index, 0);
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentData().toLongLong(), qint64(type));
    }
    static WinNewAccount* shownAccountWindow() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* editor = qobject_cast<WinNewAccount*>(w); editor && editor->isVisible())
                return editor;
        return nullptr;
    }
    // A new account made in the window the File menu opens: its name and
    // opening balance typed, its type picked, the opening date the window
    // fills in left as it is, OK.
    qint64 newAccount(const QString& name, AccountType type, const QString& openingBalance) {
        WinNewAccount* editor = openFromMenu<WinNewAccount>(QStringLiteral("FileNewAccount"));
        EXPECT_TRUE(editor);
        if (!editor)
            return 0;
        EXPECT_EQ(editor->EDOpeningDate->text(), shortDate(2025, 2, 15));
        QTest::keyClicks(editor->EDAccountName, name);
        pickType(editor, type);
        QTest::keyClicks(editor->EDOpeningBalance, openingBalance);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        settle();
        return accountNamed(name);
    }
    // The stored account opened in its window (as a double click in the
    // account list opens it), `typed` typed over its opening balance, its
    // type picked with the keys, OK.
    void changeAccount(qint64 account, AccountType type, const QString& typed = {}) {
        Globals::EditAccount(account, false);
        QPointer<WinNewAccount> editor = shownAccountWindow();
        ASSERT_NE(editor, nullptr);
        if (!typed.isEmpty()) {
            editor->EDOpeningBalance->setFocus(Qt::TabFocusReason);
            editor->EDOpeningBalance->selectAll();
            QTest::keyClicks(editor->EDOpeningBalance, typed);
        }
        pickType(editor, type);
        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_TRUE(!editor || !editor->isVisible()) << "saved and closed";
    }

    // The account chosen in the main window's list, its register and totals
    // bar loaded.
    LBTransactionViewer& show(qint64 account) {
        WinMain& window = *WinMain::instance();
        window.IRFLoadDorivori();
        LBmainwinCanv& list = *window.ListDorivori;
        list.waitForBalances();
        const qint64 row = AccountListCommands::rowOfAccount(list, account);
        EXPECT_NE(row, -1) << account;
        list.setListIndex(int(row));
        LBTransactionViewer& reg = *window.ListTransactions;
        waitFor([&] { return reg.mythr->HasEnded() && reg.MBalThr->HasEnded() && !window.CanvTotals->IsLoading; });
        settle();
        return reg;
    }
    static void clickCell(LBTransactionViewer& list, int row, int column) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.rows().index(row, column)).center());
    }
    // A payment typed on the blank row of the account's register: the date,
    // Tab over the number and payee to the account, its first letters, Tab
    // to Payment, the amount, Return.
    void typePayment(qint64 from, const QString& date, const QString& to, const QString& amount) {
        LBTransactionViewer& list = show(from);
        QApplication::setActiveWindow(WinMain::instance());
        const int blank = list.ListCount() - 1;
        clickCell(list, blank, 1);
        list.textEditor()->selectAll();
        QTest::keyClicks(list.textEditor(), date);
        QTest::keyClick(list.textEditor(), Qt::Key_Tab);
        ASSERT_EQ(list.CurrentEditColumn, 2);
        QTest::keyClick(list.textEditor(), Qt::Key_Tab);
        ASSERT_EQ(list.CurrentEditColumn, 3);
        QTest::keyClick(list.comboEditor(), Qt::Key_Tab);
        ASSERT_EQ(list.CurrentEditColumn, 4);
        QTest::keyClicks(list.comboEditor()->lineEdit(), to);
        QTest::keyClick(list.comboEditor(), Qt::Key_Tab);
        ASSERT_EQ(list.CurrentEditColumn, 5);
        QTest::keyClicks(list.textEditor(), amount);
        QTest::keyClick(list.textEditor(), Qt::Key_Return);
        settle();
    }
    // The same payment written in the transaction editor the File menu
    // opens: the date, the account it goes to, a line of the amount from the
    // paying account, OK.
    void enterPayment(const QString& from, const QString& date, const QString& to, const QString& amount) {
        QPointer<WinNewTransaction> w = openFromMenu<WinNewTransaction>(QStringLiteral("FileNewTransaction"));
        ASSERT_TRUE(w);
        QApplication::setActiveWindow(w);
        w->DateField->selectAll();
        QTest::keyClicks(w->DateField, date);
        w->CombAccountTo->setFocus(Qt::MouseFocusReason);
        w->CombAccountTo->lineEdit()->selectAll();
        QTest::keyClicks(w->CombAccountTo, to);
        QTest::keyClick(w->CombAccountTo, Qt::Key_Tab);
        w->ListBox1->EditSpot(0, LBSplitEditor::Payee, false);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        w->SPLTEXT->selectAll();
        QTest::keyClicks(w->SPLTEXT, amount);
        QTest::keyClick(w->SPLTEXT, Qt::Key_Tab);
        QTest::keyClicks(w->SPLCOMB, from);
        QTest::keyClick(w->SPLCOMB, Qt::Key_Tab);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        settle();
        EXPECT_TRUE(!w || !w->isVisible()) << "saved and closed";
    }

    // What the main window shows for the account: the account list's
    // figure, the totals bar's first field (Balance) and the register's
    // last running balance (oldest first); and, when asked, its line on
    // today's balance sheet.
    struct Shown {
        QString list, totals, running, sheet;
        std::string text() const { return QStringList({list, totals, running, sheet}).join(u'|').toStdString(); }
    };
    Shown shownFor(qint64 account, bool withSheet = false) {
        LBTransactionViewer& reg = show(account);
        WinMain& window = *WinMain::instance();
        LBmainwinCanv& accounts = *window.ListDorivori;
        Shown out;
        out.list = accounts.CachedBalances.value(int(AccountListCommands::rowOfAccount(accounts, account)));
        out.totals = window.CanvTotals->MyCalculatedTotals.value(0);
        for (int row = 0; row < reg.ListCount(); ++row)
            if (!reg.Cell(row, RunningBalances::kBalanceColumn).isEmpty())
                out.running = reg.Cell(row, RunningBalances::kBalanceColumn);
        if (withSheet) {
            const QString name =
                core().db().scalar(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), {account}).toString();
            out.sheet = after(report(QStringLiteral("ReportsBalanceSheet"), shortDate(2025, 2, 15)), name);
        }
        return out;
    }
    double storedOpeningBalance(qint64 account) {
        return core()
            .db()
            .scalar(QStringLiteral("SELECT StartingBalance FROM Dorivori WHERE ID = ?"), {account})
            .toDouble();
    }

    // The lines of a report the Reports menu opens, for the dates typed into
    // its fields (the stop date only where it shows one), as printed.
    QStringList report(const QString& command, const QString& from, const QString& to = {}) {
        auto* w = openFromMenu<WinReport>(command);
        EXPECT_TRUE(w);
        if (!w)
            return {};
        for (auto [field, text] : {std::pair{w->datefromfield, from}, std::pair{w->datetofield, to}}) {
            if (text.isEmpty() || !field->isVisible())
                continue;
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        // The drawing that waits for typing to pause, without the pause.
        QSignalSpy started(w->Canvas1, &CanvReports::loadingStarted);
        QSignalSpy ended(w->Canvas1, &CanvReports::loadingEnded);
        EXPECT_TRUE(w->Timer1->isActive());
        w->Timer1->start(0);
        EXPECT_TRUE(waitFor([&] { return !started.isEmpty(); }));
        ended.clear();
        EXPECT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
        const QString pdf = path(QStringLiteral("report.pdf"));
        QFile::remove(pdf);
        {
            QPdfWriter writer(pdf);
            ui.printer = &writer;
            w->runMenuCommand(QStringLiteral("FilePrint"));
            ui.printer = nullptr;
        }
        w->close();
        settle();
        QStringList lines;
        for (const QString& line : pdfPages(pdf).join(QString()).split(QLatin1Char('\n')))
            lines << line.simplified();
        return lines;
    }
    // The figure printed after `label` on its line; "<none>" without one.
    static QString after(const QStringList& lines, const QString& label) {
        for (const QString& line : lines)
            if (line.startsWith(label + QLatin1Char(' ')))
                return line.mid(label.size()).trimmed();
        return QStringLiteral("<none>");
    }

    QStringList told() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown)
            if (s.kind != QLatin1String("progress"))
                out << s.text;
        return out;
    }

    PinnedLocale locale{"en_US"};
    PinnedClock now{2025, 2, 15};
    qint64 checking = 0, sales = 0;
};

}  // namespace

// A newcomer's first month: an Equity draw account and a cash box made today
// in the account window, which fills in today as the opening date, and a row
// for each dated a month earlier, typed in the register or in the
// transaction editor. The row counts in every figure of the account, and
// nothing is said: the list, the register, the totals bar and the balance
// sheet agree, the cash flows show the draw, and their closing cash is the
// cash the balance sheet holds.
TEST_F(AccountFiguresTest, ARowDatedBeforeANewAccountsOpeningDateCountsInEveryFigure) {
    openCompany();
    ASSERT_FALSE(HasFatalFailure());
    enum Road { Register, Editor };
    const struct {
        const char* name;
        AccountType type;
        const char* opening;
        Road road;
        const char* figure;  // in the list, the totals bar, the register and the balance sheet
    } cases[] = {
        {"Owner's Draw", AccountType::Equity, "", Register, "-800.00"},
        {"Partner's Draw", AccountType::Equity, "", Editor, "-800.00"},
        {"Cash Box", AccountType::Bank, "100", Register, "64.10"},
        {"Petty Cash", AccountType::Bank, "100", Editor, "64.10"},
    };
    const QString monthBefore = shortDate(2025, 1, 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const qint64 account = newAccount(name, c.type, QString::fromLatin1(c.opening));
        ASSERT_GT(account, 0);
        const bool draw = c.type == AccountType::Equity;
        if (c.road == Register) {
            if (draw)
                typePayment(checking, monthBefore, name, QStringLiteral("800"));
            else
                typePayment(account, monthBefore, QStringLiteral("Supplies"), QStringLiteral("35.90"));
        } else {
            enterPayment(draw ? QStringLiteral("Checking") : name, monthBefore,
                         draw ? name : QStringLiteral("Supplies"), draw ? QStringLiteral("800") : QStringLiteral("35.90"));
        }
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(core().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ? IN (AccountTo, "
                                                    "AccountFrom) AND DateCreated = '2025-01-15 00:00:00'"),
                                     {account})
                      .toInt(),
                  1);
        EXPECT_EQ(shownFor(account).text(), QStringLiteral("%1|%1|%1|").arg(QLatin1String(c.figure)).toStdString());
    }

    const QStringList sheet = report(QStringLiteral("ReportsBalanceSheet"), shortDate(2025, 2, 15));
    double cash = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(after(sheet, QString::fromUtf8(c.name)).toStdString(), c.figure) << c.name;
        if (c.type == AccountType::Bank)
            cash += LocaleNumber::readWritten(after(sheet, QString::fromUtf8(c.name)));
    }
    EXPECT_EQ(after(sheet, QStringLiteral("Checking")).toStdString(), "3,400.00");
    cash += LocaleNumber::readWritten(after(sheet, QStringLiteral("Checking")));

    const QStringList flows =
        report(QStringLiteral("ReportsCashFlows"), shortDate(2025, 1, 1), shortDate(2025, 2, 15));
    for (const char* name : {"Owner's Draw", "Partner's Draw"})
        EXPECT_EQ(after(flows, QString::fromUtf8(name)).toStdString(), "-800.00") << name;
    EXPECT_EQ(after(flows, QStringLiteral("Net Income")).toStdString(), "-71.80");
    EXPECT_DOUBLE_EQ(LocaleNumber::readWritten(after(flows, QStringLiteral("Cash at end of period"))), cash);
    EXPECT_EQ(told().join(QStringLiteral(" | ")).toStdString(), "");
    CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
}

// A bank with an opening balance of 1,000.00 dated 1 February, a deposit of
// 50.00 before it and one of 20.00 after: 1,070.00. Turned into a type whose
// window shows no opening fields, the opening balance counts in no display;
// turned back into a bank, the stored one counts again.
TEST_F(AccountFiguresTest, AnOpeningBalanceATypeDoesNotShowCountsNowhereAndComesBackWithTheType) {
    qint64 reserve = 0;
    openCompany([&](LedgerBuilder& ledger) {
        reserve = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Reserve"),
                                  .startingBalance = 1000, .startDate = "2025-02-01 00:00:00"});
        ledger.transaction({.from = sales, .to = reserve, .amount = 50, .date = "2025-01-20 00:00:00"});
        ledger.transaction({.from = sales, .to = reserve, .amount = 20, .date = "2025-02-10 00:00:00"});
    });
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        AccountType type;
        const char* shown;  // list|totals bar|register|balance sheet ("<none>": not on it)
    } cases[] = {
        {AccountType::Bank, "1,070.00|1,070.00|1,070.00|1,070.00"},
        {AccountType::Asset, "70.00|70.00|70.00|70.00"},
        {AccountType::DorivoriPayable, "70.00|70.00|70.00|-70.00"},
        {AccountType::Income, "|-70.00|70.00|<none>"},
        {AccountType::Bank, "1,070.00|1,070.00|1,070.00|1,070.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        changeAccount(reserve, c.type);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(shownFor(reserve, true).text(), c.shown);
        EXPECT_DOUBLE_EQ(storedOpeningBalance(reserve), 1000);
        CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
    }
    EXPECT_EQ(told().join(QStringLiteral(" | ")).toStdString(), "");
}

// An opening balance the bank's window cannot read, typed and then hidden by
// a switch to Asset, is neither read nor stored: OK keeps the stored opening
// balance as it was, and the asset's figures count none.
TEST_F(AccountFiguresTest, AnOpeningBalanceHiddenBeforeOKIsNeitherReadNorSaved) {
    qint64 savings = 0;
    openCompany([&](LedgerBuilder& ledger) {
        savings = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Savings"),
                                  .startingBalance = 250, .startDate = "2025-01-01 00:00:00"});
        ledger.transaction({.from = sales, .to = savings, .amount = 20, .date = "2025-02-10 00:00:00"});
    });
    ASSERT_FALSE(HasFatalFailure());
    for (const QString& typed : {QStringLiteral("123abc"), QString(30, QLatin1Char('9'))}) {
        SCOPED_TRACE(typed.toStdString());
        changeAccount(savings, AccountType::Bank);
        changeAccount(savings, AccountType::Asset, typed);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_DOUBLE_EQ(storedOpeningBalance(savings), 250);
        EXPECT_EQ(shownFor(savings, true).text(), "20.00|20.00|20.00|20.00");
        CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
    }
    EXPECT_EQ(told().join(QStringLiteral(" | ")).toStdString(), "");
}

// The register shows the current fiscal year and its running balances start
// from the balance the year starts with. A row dated in the year before,
// saved through the register, the transaction editor or a delimited import,
// moves that start: without the account being chosen again, the register's
// last running balance comes to the account list's figure, the hand ledger's.
TEST_F(AccountFiguresTest, ARowOfTheYearBeforeMovesTheRunningBalancesOfTheYearShown) {
    qint64 thisYear = 0;
    openCompany([&](LedgerBuilder& ledger) {
        thisYear = ModYearSplit::GetFiscalYearForDate(QDateTime(QDate(2025, 2, 15), QTime()));
        for (const qint64 year : {thisYear - 1, thisYear})
            core().db().execute(QStringLiteral("INSERT INTO FiscalYears (YearNumber) VALUES (?)"), {year});
        ledger.transaction({.from = sales, .to = checking, .amount = 200, .date = "2024-06-10 00:00:00"});
        ledger.transaction({.from = sales, .to = checking, .amount = 100, .date = "2025-02-10 00:00:00"});
        ModYearSplit::CurrentSelectedFiscalYear = thisYear;
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ModYearSplit::GetFiscalYearForDate(QDateTime(QDate(2024, 12, 20), QTime())), thisYear - 1);
    WinMain& window = *WinMain::instance();
    LBmainwinCanv& accounts = *window.ListDorivori;
    LBTransactionViewer& reg = *window.ListTransactions;
    const auto lastRunning = [&reg] {
        QString running;
        for (int row = 0; row < reg.ListCount(); ++row)
            if (!reg.Cell(row, RunningBalances::kBalanceColumn).isEmpty())
                running = reg.Cell(row, RunningBalances::kBalanceColumn);
        return running;
    };
    const auto shown = [&] {
        const qint64 row = AccountListCommands::rowOfAccount(accounts, checking);
        return QStringList{accounts.CachedBalances.value(int(row)), lastRunning()}.join(u'|');
    };
    show(checking);
    ASSERT_EQ(shown(), QStringLiteral("5,300.00|5,300.00"));

    const struct {
        const char* road;
        std::function<void()> save;
        const char* figure;  // the hand ledger's, in the list and the register
    } roads[] = {
        {"the register",
         [&] { typePayment(checking, shortDate(2024, 12, 20), QStringLiteral("Supplies"), QStringLiteral("50")); },
         "5,250.00"},
        {"the transaction editor",
         [&] {
             enterPayment(QStringLiteral("Checking"), shortDate(2024, 12, 21), QStringLiteral("Supplies"),
                          QStringLiteral("30"));
         },
         "5,220.00"},
        {"a delimited import",
         [&] {
             ui.answers << QStringLiteral("OK");
             EXPECT_EQ(DelimitedImport::doimporttransaction({{"Account To", "Account From", "Amount", "Date"},
                                                             {{"Supplies", "Checking", "12", shortDate(2024, 12, 22)}}},
                                                            {}),
                       DelimitedImport::Outcome::Imported);
         },
         "5,208.00"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        road.save();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(reg.MyAccountFrom, checking) << "the register still shows Checking";
        const QString expected = QStringLiteral("%1|%1").arg(QLatin1String(road.figure));
        EXPECT_TRUE(waitFor([&] { return shown() == expected; })) << shown().toStdString();
    }
    CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
}

// A file an earlier version left: Reserve's stored balance leaves out the
// deposit dated before its opening date (1,000.00 where its rows make
// 1,050.00), and its opening fields were never recounted. Opened the
// program's way, the recount runs behind the window: until it lands the
// list sums the rows and shows nothing older, and once it has the stored
// figures are current and nothing is owed.
TEST_F(AccountFiguresTest, TheFirstOpeningsRecountNeverShowsTheOldFigure) {
    const QString file = path(QStringLiteral("Earlier.rudo"));
    ASSERT_TRUE(core().LoadDataBase(file, false, false));
    LedgerBuilder ledger;
    const qint64 reserve = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Reserve"),
                                           .startingBalance = 1000, .startDate = "2025-02-01 00:00:00"});
    sales = ledger.account({.type = AccountType::Income, .name = QStringLiteral("Sales")});
    ledger.transaction({.from = sales, .to = reserve, .amount = 50, .date = "2025-01-20 00:00:00"});
    ASSERT_TRUE(core().OrdersDB->commit());
    ASSERT_TRUE(BalancesPending::RecomputeAll());
    core().db().execute(QStringLiteral("UPDATE Dorivori SET CurrentBalance = 1000 WHERE ID = ?"), {reserve});
    core().db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = 'OPENINGFIELDSCOUNTED'"));
    ASSERT_TRUE(core().OrdersDB->commit());
    OpenCompany::instance().CloseCompanyFile();
    core().OrdersDB.reset();

    ASSERT_TRUE(core().LoadDataBase(file, true, false));
    LBmainwinCanv& accounts = *WinMain::instance()->ListDorivori;
    const auto listed = [&] {
        return accounts.CachedBalances.value(int(AccountListCommands::rowOfAccount(accounts, reserve)));
    };
    EXPECT_NE(listed(), QStringLiteral("1,000.00"));
    EXPECT_TRUE(waitFor(
        [&] {
            EXPECT_NE(listed(), QStringLiteral("1,000.00"));
            return listed() == QLatin1String("1,050.00") && !BalancesPending::IsMarked();
        }))
        << listed().toStdString();
    settle();
    EXPECT_EQ(listed(), QStringLiteral("1,050.00"));
    CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db());
    EXPECT_EQ(told().join(QStringLiteral(" | ")).toStdString(), "");
}
