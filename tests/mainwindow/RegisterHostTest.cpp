/*
 * Checks how the main window drives its transaction register: column setup, the layout for each
 * account type, clearing, the totals bar, the open cell editor and the print-as-check menu item.
 * The fixture swaps the register's loading and editing calls for ones that write a line to a log,
 * so tests compare the calls and their arguments, and no transactions are read. Most of them
 * select a row in the account list, trigger a load or a rebuild, and then look at the log and the
 * widgets. The replaced calls are shared by all registers, so they are saved first and put back
 * after the window is gone.
 */
#include "MainWindowFixture.h"

#include "controls/MenuBar1.h"
#include "controls/ui/SelectAllEditField.h"
#include "mainwindow/AccountListCommands.h"
#include "mainwindow/RegisterHost.h"
#include "register/RegisterColumns.h"
#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QComboBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

// The main window over one account of every type (and one of an unknown
// type 99), with the register's loader and editing calls recorded.
class RegisterHostTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The seams are kept as a copy because the reference below changes the shared set. The new
        // functions capture this fixture and must not stay in place after it ends.
        savedSeams = LBTransactionViewer::seams();
        auto& s = LBTransactionViewer::seams();
        s.LoadAccount = [this](LBTransactionViewer&, qint64 id, bool blank, bool edit) {
            log << QStringLiteral("LoadAccount(%1,%2,%3)").arg(id).arg(blank).arg(edit);
        };
        // The row count is taken at the moment of the call, which lets a test prove that an edit
        // was cancelled before the rows were removed.
        s.InputCancelled = [this](LBTransactionViewer& list, bool reloadNot) {
            log << QStringLiteral("InputCancelled(%1) rows %2").arg(reloadNot).arg(list.ListCount());
        };
        s.EditRecord = [this](LBTransactionViewer&, qint64 record, int row, int column, bool keep) {
            log << QStringLiteral("EditRecord(%1,%2,%3,%4)").arg(record).arg(row).arg(column).arg(keep);
        };
        LedgerBuilder ledger;
        // Accounts are added in type order from 0 to 9, so accounts.at(type) is the id of the
        // account of that type.
        for (int type = 0; type <= 9; ++type)
            accounts << ledger.account({.type = AccountType(type), .association = "Office"});
        unknown = ledger.account({.type = AccountType::Bank, .association = "Office"});
        // The account is created as a bank account and then changed to type 99 in the table. This
        // has to happen before the window loads the account list.
        file->db().execute(QStringLiteral("UPDATE Dorivori SET Type = 99 WHERE ID = ?"), {unknown});
        file->db().commit();
        window = std::make_unique<WinMain>();
        window->openSteps();
        window->IRFLoadDorivori();
        // Drops whatever was recorded while the window was made and the list loaded, so a test
        // starts with an empty log.
        log.clear();
    }
    void TearDown() override {
        // The window goes first, while the recording functions and the log they write to still
        // exist. Only then are the saved functions put back.
        window.reset();
        LBTransactionViewer::seams() = savedSeams;
        MainWindowFixture::TearDown();
    }
    LBTransactionViewer& reg() { return *window->ListTransactions; }
    // Selects a row of the account list without its Change, then reloads.
    void reloadFor(qint64 row) {
        window->ListDorivori->IsLoading = true;
        window->ListDorivori->setListIndex(row);
        window->ListDorivori->IsLoading = false;
        // Cleared after the selection, so the log holds only what IRFLoadTransactions itself
        // causes.
        log.clear();
        window->IRFLoadTransactions();
    }
    // A register holding one row with an open cell edit, and a bar showing.
    void fillRegister() {
        // Each value set here differs from its cleared state, so a reset that is skipped shows up
        // in the checks that follow.
        reg().AddRow(QStringList{"", "1/2/25", "101"});
        reg().setCellTag(0, 0, 55);
        reg().AddedFuturesLine = 0;
        window->CanvTotals->MyAccountFor = accounts.first();
        window->CanvTotals->MyCalculatedTotals[0] = "12.00";
    }

    PinnedLocale locale{"en_US"};
    std::unique_ptr<TempCompanyFile> file = std::make_unique<TempCompanyFile>();
    std::unique_ptr<WinMain> window;
    LBTransactionViewer::Seams savedSeams;
    QList<qint64> accounts;
    qint64 unknown = 0;
    QStringList log;
};

TEST_F(RegisterHostTest, TheRegisterIsSetUpWhenTheWindowIsMade) {
    LBTransactionViewer& list = reg();
    EXPECT_EQ(list.ColumnCount(), 10);
    QStringList headings;
    for (int c = 0; c < list.ColumnCount(); ++c)
        headings << list.Heading(c);
    EXPECT_EQ(headings, (QStringList{"Account", "Date", "Num", "Payee", "Account", "Payment", QString::fromUtf8("√"),
                                     "Deposit", "Cur", "Balance"}));
    QList<int> alignments;
    // Alignments and sort flags are lists by column position and must keep the order of the
    // headings. Column 1 sorts as a date and columns 2, 5, 7 and 9 as numbers; the rest have
    // neither flag.
    for (int c = 0; c < 10; ++c)
        alignments << list.ColumnAlignment(c);
    EXPECT_EQ(alignments, (QList<int>{0, 2, 2, 0, 0, 3, 2, 3, 2, 3}));
    EXPECT_EQ(list.sorting.datearray, (QVector<bool>{false, true, false, false, false, false, false, false, false,
                                                      false}));
    EXPECT_EQ(list.sorting.numberarray, (QVector<bool>{false, false, true, false, false, true, false, true, false,
                                                        true}));
    EXPECT_EQ(list.ColumnType(6), ListBoxModel::TypeCheckBox);
    EXPECT_FALSE(list.AutoHideScrollbars());
    EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list.myprogressWheel.data(), static_cast<QWidget*>(window->ProgressWheel1));
    EXPECT_EQ(list.MyEditingField.data(), static_cast<QWidget*>(window->EditingField));
    EXPECT_EQ(list.MYComboField.data(), static_cast<QWidget*>(window->ComboingField));
    EXPECT_EQ(list.CANVtotals, window->CanvTotals);
    // The totals bar and the register hold the same progress wheel, so hiding it through one hides
    // it for the other.
    EXPECT_EQ(window->CanvTotals->myProgressWheel.data(), static_cast<QWidget*>(window->ProgressWheel1));
    EXPECT_EQ(window->CanvTotals->ItemTypeDescriptions.size(), 21);
}

TEST_F(RegisterHostTest, EachAccountTypeGetsItsColumnsAndHeadings) {
    struct Case {
        int type;
        QString widths;
        QString five;
        QString seven;
    };
    // A width of 0 hides a column, and a star marks one of the columns that share space. The
    // narrow layout therefore hides columns 0, 6, 7 and 9, which is why its heading for column 7
    // is empty. The unknown type gets an empty list and empty headings.
    const QString wide = "0,80,50,*,*,80,28,80,40,100";
    const QString narrow = "0,80,50,*,*,80,0,0,40,0";
    const Case cases[] = {
        {0, wide, "Payment", "Deposit"},      {1, wide, "Payment", "Deposit"},
        {2, wide, "Charge", "Payment"},       {3, narrow, "Income", ""},
        {4, narrow, "Expense", ""},           {5, narrow, "You're Owed", ""},
        {6, narrow, "You Owe", ""},           {7, wide, "Decrease", "Increase"},
        {8, wide, "Decrease", "Increase"},    {9, wide, "Decrease", "Increase"},
        {99, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const qint64 id = c.type == 99 ? unknown : accounts.at(c.type);
        // The recorded loader adds and removes nothing, so a count of 0 after the reload means
        // that the window emptied the register itself.
        reg().AddRow(QStringList{"left over"});
        reloadFor(AccountListCommands::rowOfAccount(*window->ListDorivori, id));
        EXPECT_EQ(reg().ListCount(), 0);
        EXPECT_EQ(reg().AddedFuturesLine, -1);
        EXPECT_EQ(reg().ColumnWidths(), c.widths);
        EXPECT_EQ(reg().Heading(5), c.five);
        EXPECT_EQ(reg().Heading(7), c.seven);
        EXPECT_EQ(reg().MYAccountType, c.type);
        // Exactly one load is expected. The flags are logged as numbers, so 1,0 means blank is
        // true and edit is false.
        EXPECT_EQ(log, QStringList{QStringLiteral("LoadAccount(%1,1,0)").arg(id)});
        const QVector<int> widths = RegisterColumns::parseWidths(c.widths);
        for (int col = 0; col < 10; ++col)
            EXPECT_EQ(reg().isColumnHidden(col), widths.at(col) == 0) << col;
    }
}

TEST_F(RegisterHostTest, ARowWithoutAnAccountEmptiesTheRegisterAndClearsTheBar) {
    window->ListDorivori->InsertSpecialRow("rent", "SEARCHROW", false);
    // Looked up after the search row is inserted, since a row added at the top moves the others
    // down. The row above the first account is its association heading, and the next line confirms
    // that.
    const qint64 header = AccountListCommands::rowOfAccount(*window->ListDorivori, accounts.first()) - 1;
    ASSERT_EQ(window->ListDorivori->CellTag(header, 0).toString(), "association");
    struct Case {
        const char* name;
        qint64 row;
    };
    for (const Case c : {Case{"no selection", -1}, Case{"association", header}, Case{"overview", 1},
                         Case{"people", 3}, Case{"search", 0}}) {
        SCOPED_TRACE(c.name);
        fillRegister();
        reloadFor(c.row);
        // The edit ends without a reload while its rows are still there.
        EXPECT_EQ(log, QStringList{"InputCancelled(1) rows 1"});
        EXPECT_EQ(reg().ListCount(), 0);
        EXPECT_EQ(reg().AddedFuturesLine, -1);
        EXPECT_EQ(window->CanvTotals->MyAccountFor, 0);
        EXPECT_TRUE(window->CanvTotals->MyCalculatedTotals.at(0).isEmpty());
    }
}

TEST_F(RegisterHostTest, AListWithoutAnAccountStopsTheWheelOfTheCancelledLoad) {
    const qint64 header = AccountListCommands::rowOfAccount(*window->ListDorivori, accounts.first()) - 1;
    for (const qint64 row : {header, qint64(-1)}) {
        window->ProgressWheel1->setVisible(true);  // a large account is loading
        reloadFor(row);
        // isHidden reads the widget's own state. isVisible would be false in any case here,
        // because the window is never shown.
        EXPECT_TRUE(window->ProgressWheel1->isHidden()) << row;
    }
}

TEST_F(RegisterHostTest, TheTotalsBarKeepsItsFiguresThroughARebuildOfTheList) {
    LBmainwinCanv& list = *window->ListDorivori;
    const qint64 row = AccountListCommands::rowOfAccount(list, accounts.first());
    // This selection does run the list's Change, unlike reloadFor, and so puts the bar into its
    // loading state.
    list.setListIndex(row);
    EXPECT_TRUE(window->CanvTotals->IsLoading);  // until the totals of the loaded register arrive
    CANVtotalsbar& bar = *window->CanvTotals;
    const std::pair<const char*, std::function<void()>> cases[] = {
        // after an account window's save, an association rename, "Refresh Year List", "What is this?"
        {"rebuild", [&] { window->IRFLoadDorivori(); }},
        {"filter", [&] { window->ChooseFilter(0); }},
    };
    for (const auto& [name, rebuild] : cases) {
        SCOPED_TRACE(name);
        bar.MyAccountFor = accounts.first();
        // No totals arrive from a recorded load, so the flag is cleared by hand to give the bar
        // the state of a finished one.
        bar.IsLoading = false;
        log.clear();
        rebuild();
        EXPECT_EQ(list.ListIndex(), row);
        EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
        // Rules out only a load that blanks the register first. Selecting the same account again
        // during a rebuild must not start one, or the bar would lose its figures.
        EXPECT_FALSE(log.contains(QStringLiteral("LoadAccount(%1,1,0)").arg(accounts.first())));
        EXPECT_FALSE(bar.IsLoading);
        EXPECT_EQ(bar.MyAccountFor, accounts.first());
    }
}

TEST_F(RegisterHostTest, ResizingPlacesTheOpenEditorAgain) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWorkDeadlineMs));
    log.clear();
    window->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());  // no cell edited
    // These three fields describe the open cell editor. The next resize must pass them on
    // unchanged, with the keep flag set, so that the editor moves along with its cell.
    reg().CurrentlyEditingRecord = 55;
    reg().CurrentEditRow = 3;
    reg().CurrentEditColumn = 4;
    window->resize(950, 620);
    QCoreApplication::processEvents();
    // last() may not be called on an empty list, so this check has to stop the test. Only the
    // final entry is compared, as one resize may place the editor more than once.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), "EditRecord(55,3,4,1)");
}

TEST_F(RegisterHostTest, PrintingAsACheckFollowsTheSelectedRow) {
    struct Case {
        const char* name;
        QString number;
        QVariant tag;
        bool select;
        bool enabled;
        // Cases that leave this out are checked with the register page in front.
        int page = RegisterHost::kRegisterPage;  // the page in front
    };
    const Case cases[] = {
        {"no row", "101", 55, false, false},
        {"blank row", "101", -1, true, false},
        {"blank row as text", "101", "-1", true, false},
        {"no check number", "", 55, true, false},
        {"transaction with a number", "101", 55, true, true},
        {"the same behind the search page", "101", 55, true, false, 1},
        {"the same behind the people page", "101", 55, true, false, 3},
    };
    MenuItem* item = MenuBar1::instance().find(QStringLiteral("FilePrintSelectedTransactionasCheck"));
    ASSERT_TRUE(item);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg().DeleteAllRows();
        reg().AddRow(QStringList{"", "1/2/25", c.number});
        reg().setCellTag(0, 0, c.tag);
        reg().setListIndex(c.select ? 0 : -1);
        window->PagePanel1->setCurrentIndex(c.page);
        // Starts from the opposite of the expected state, so the check passes only if
        // enableMenuItems really sets the item.
        item->Enabled = !c.enabled;
        window->enableMenuItems(MenuBar1::instance());
        EXPECT_EQ(item->Enabled, c.enabled);
        // printAsCheckEnabled is given the row, number and tag but not the page. Behind another
        // page its arguments equal those of the enabled case, so the comparison holds only for the
        // register page.
        if (c.page == RegisterHost::kRegisterPage) {
            EXPECT_EQ(RegisterHost::printAsCheckEnabled(reg().ListIndex(), c.number, c.tag), c.enabled);
        }
    }
    // The menu bar is a single shared instance, so the item is left enabled for later tests.
    item->Enabled = true;
}

TEST(RegisterColumnsTest, WidthListsAreRead) {
    using RegisterColumns::kShared;
    EXPECT_EQ(RegisterColumns::parseWidths("0,80,50,*,*,80,28,80,40,100"),
              (QVector<int>{0, 80, 50, kShared, kShared, 80, 28, 80, 40, 100}));
    // An unreadable entry counts as shared, a negative one becomes 0, and missing ones are filled
    // up with shared. Four entries thus still give ten widths, and so does an empty text.
    EXPECT_EQ(RegisterColumns::parseWidths("0,80,x,-5"), (QVector<int>{0, 80, kShared, 0, kShared, kShared, kShared,
                                                                       kShared, kShared, kShared}));
    EXPECT_EQ(RegisterColumns::parseWidths(""), QVector<int>(10, kShared));
}

}  // namespace
