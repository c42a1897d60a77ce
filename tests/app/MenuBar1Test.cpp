/*
 * These tests pin down the application's menu bar at two levels: the MenuBar1 tree of items, and
 * the Qt menus and actions that AppMenuBar makes for the windows. A table of expected rows is
 * checked against the tree by name, and a recursive walk checks that names and shortcuts do not
 * collide. The later tests change what can handle a command or which company is open, run the
 * refresh or the enabling event, and then read the result from the actions or the items. The bar,
 * the menus and the command router are shared single instances, so a test that changes them has to
 * put back what others would see.
 */
#include "controls/AccountReportMenu.h"
#include "app/AppCommands.h"
#include "controls/MenuBar1.h"
#include "app/ui/App.h"
#include "controls/ui/AppMenuBar.h"
#include "AppFakes.h"
#include "base/EditorOpeners.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One expected item. The strings are UTF-8, since some captions hold characters such as ®, so they
// are read with fromUtf8. An empty path means a top-level menu, and an empty shortcut means the
// item must have none. Shortcuts stand in the Cmd/Option form the items store, before translation
// for the platform.
struct MenuRow {
    const char* path;  // parent names joined by "/"
    const char* name;
    const char* caption;
    const char* shortcut;
};

// Every named item of the bar with its place, caption and shortcut.
const MenuRow kItems[] = {
    {"", "FileMenu", "&File", ""},
    {"FileMenu", "FileAboutTallymoor", "About Tallymoor", ""},
    {"FileMenu", "FileCheckForUpdates", "Check For Updates...", ""},
    {"FileMenu", "FilePreferences", "Preferences...", "Cmd+,"},
    {"FileMenu", "FileNewCompany", "New Company...", ""},
    {"FileMenu", "FileOpenDataFolder", "Show Data Folder", ""},
    {"FileMenu", "FileShowDataFileinFinder", "Show Data File in Finder", ""},
    {"FileMenu", "FileOpen", "Open...", "Cmd+O"},
    {"FileMenu", "FileNewTransaction", "New Transaction...", "Cmd+N"},
    {"FileMenu", "FileNewAccount", "New Account...", "Cmd+Option+N"},
    {"FileMenu", "FileNewPerson", "New Person...", ""},
    {"FileMenu", "FileBackupData", "Backup Data...", ""},
    {"FileMenu", "FileImport", "Import", ""},
    {"FileMenu/FileImport", "ImportQuickbooks", "Quickbooks® IIF File", ""},
    {"FileMenu/FileImport/ImportQuickbooks", "TransactionsIIF", "Transactions From IIF File...", ""},
    {"FileMenu/FileImport/ImportQuickbooks", "DorivoriIIF", "Dorivori From IIF File...", ""},
    {"FileMenu/FileImport/ImportQuickbooks", "PeopleIIF", "People From IIF File...", ""},
    {"FileMenu/FileImport", "ImportQIFFile", "QIF File", ""},
    {"FileMenu/FileImport/ImportQIFFile", "QIFFileTransactionsfromQIFFile", "Transactions From QIF File...", ""},
    {"FileMenu/FileImport", "ImportDelimitedText", "Delimited Text", ""},
    {"FileMenu/FileImport/ImportDelimitedText", "DelimitedTextDeliimtedDorivori", "Delimited Dorivori...", ""},
    {"FileMenu/FileImport/ImportDelimitedText", "DelimitedTextDeliimitedTransactions", "Delimited Transactions...", ""},
    {"FileMenu/FileImport/ImportDelimitedText", "DelimitedTextDelimitedPeopleVendors", "Delimited People - Vendors...", ""},
    {"FileMenu/FileImport/ImportDelimitedText", "DelimitedTextDelimitedPeopleEmployees", "Delimited People - Employees...", ""},
    {"FileMenu/FileImport/ImportDelimitedText", "DelimitedTextDelimitedPeopleCustomers", "Delimited People - Customers...", ""},
    {"FileMenu/FileImport/ImportDelimitedText", "DelimitedTextDelimitedPeopleOther", "Delimited People - Other...", ""},
    {"FileMenu/FileImport", "ImportPayPalHistoryPage", "PayPal® History Page", ""},
    {"FileMenu/FileImport/ImportPayPalHistoryPage", "PPtransactionhistory", "Transactions from PayPal History Page...", ""},
    {"FileMenu/FileImport", "BraintreeImport", "Braintree Merchant Statement...", ""},
    {"FileMenu/FileImport", "ImportPeopleFromAddressBook", "People From Address Book...", ""},
    {"FileMenu/FileImport", "ImportBrannoscope", "Brannoscope", ""},
    {"FileMenu/FileImport/ImportBrannoscope", "BrannoscopeDebtCreditTypesasDorivori", "Debt/Credit Types as Dorivori...", ""},
    {"FileMenu/FileImport/ImportBrannoscope", "BrannoscopeClientsandContactsasPeople", "Clients and Contacts as People...", ""},
    {"FileMenu/FileImport/ImportBrannoscope", "BrannoscopeEmployeesasPeople", "Employees as People...", ""},
    {"FileMenu/FileImport/ImportBrannoscope", "BrannoscopeCurrencies", "Currencies...", ""},
    {"FileMenu/FileImport/ImportBrannoscope", "BrannoscopeTransactions", "Transactions...", ""},
    {"FileMenu", "FileExport", "Export", ""},
    {"FileMenu/FileExport", "ExportAccounttoTextFile", "Account to Text File...", ""},
    {"FileMenu", "FilePageSetup", "Page Setup...", ""},
    {"FileMenu", "FilePrint", "Print...", "Cmd+P"},
    {"FileMenu", "FilePrintSelectedTransactionasCheck", "Print Selected Transaction as Check...", "Cmd+Shift+P"},
    {"FileMenu", "FileQuit", "&Quit", "Cmd+Q"},
    {"", "EditMenu", "&Edit", ""},
    {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X"},
    {"EditMenu", "EditCopy", "&Copy", "Cmd+C"},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V"},
    {"EditMenu", "EditClear", "&Delete", ""},
    {"EditMenu", "EditDuplicate", "Duplicate...", "Cmd+D"},
    {"EditMenu", "EditSelectAll", "Select &All", "Cmd+A"},
    {"EditMenu", "EditFind", "Find", "Cmd+F"},
    {"", "Company", "Company", ""},
    {"Company", "CompanyCompanySettings", "Company Settings...", "Cmd+Y"},
    {"Company", "CompanySetPassword", "Set Password...", ""},
    {"Company", "CompanyEditHistoricalData", "Edit Historical Data...", ""},
    {"Company", "CompanyNewPayableBill", "New Payable Bill...", "Cmd+B"},
    {"Company", "CompanyPayBills", "Pay Bills...", "Cmd+G"},
    {"Company", "CompanyNewReceivablePayment", "New Receivable Payment...", "Cmd+R"},
    {"Company", "CompanyReceivePayments", "Receive Payments...", "Cmd+T"},
    {"", "ReportsMenu", "Reports", ""},
    {"ReportsMenu", "ReportsCharts", "Expense/Income Charts", "Cmd+E"},
    {"ReportsMenu", "UntitledSeparator8", "-", ""},
    {"ReportsMenu", "ReportsGeneralLedger", "General Ledger", ""},
    {"ReportsMenu", "ReportsBalanceSheet", "Balance Sheet", ""},
    {"ReportsMenu", "ReportsProfitsLossStandard", "Profit and Loss Standard", ""},
    {"ReportsMenu", "ReportsCashFlows", "Cash Flows", ""},
    {"ReportsMenu", "UntitledSeparator20", "-", ""},
    {"ReportsMenu", "ReportsTaxableIncome", "Taxable Income", ""},
    {"ReportsMenu", "ReportsDeductibleExpenses", "Deductible Expenses", ""},
    {"ReportsMenu", "ReportsTaxIncAndDedExp", "Taxable Income and Deductible Expenses", ""},
    {"ReportsMenu", "UntitledSeparator9", "-", ""},
    {"ReportsMenu", "ReportsNonTaxableIncome", "Non-Taxable Income", ""},
    {"ReportsMenu", "ReportsNonDeductibleExpenses", "Non-Deductible Expenses", ""},
    {"ReportsMenu", "ReportsNonTaxableIncomeNonDeductableExpenses", "Non-Taxable Income and Non-Deductible Expenses", ""},
    {"ReportsMenu", "UntitledSeparator10", "-", ""},
    {"ReportsMenu", "ReportsAllIncome", "All Income", ""},
    {"ReportsMenu", "ReportsAllExpenses", "All Expenses", ""},
    {"ReportsMenu", "ReportsAllIncomeAllExpenses", "All Income and All Expenses", ""},
    {"ReportsMenu", "UntitledSeparator11", "-", ""},
    {"ReportsMenu", "ReportsSpecificAccountReport", "Specific Account Report", ""},
    {"", "WindowMenu", "Window", ""},
    {"WindowMenu", "WindowMinimizeWindow", "Minimize Window", "Cmd+M"},
    {"WindowMenu", "WindowCloseWindow", "Close Window", "Cmd+W"},
    {"WindowMenu", "WindowShowHideToolbar", "Show/Hide Toolbar", "Cmd+Option+T"},
    {"WindowMenu", "UntitledSeparator1", "-", ""},
    {"WindowMenu", "WindowRestoreWindowPositions", "Restore Window Positions", ""},
    {"WindowMenu", "UntitledSeparator21", "-", ""},
    {"WindowMenu", "WindowMainWindow", "Main Window", "Cmd+0"},
    {"", "HelpMenu", "Help", ""},
    {"HelpMenu", "HelpTallymoorHelp", "Tallymoor Help", "Cmd+?"},
    {"HelpMenu", "UntitledSeparator14", "-", ""},
    {"HelpMenu", "HelpReportBug", "Report Bug", ""},
    {"HelpMenu", "HelpSubmitSuggestion", "Submit Suggestion", ""},
};

// Builds the same form as MenuRow::path by climbing from the item's parent and prepending each
// name, so the outermost menu comes first and the item itself is left out. TransactionsIIF gives
// "FileMenu/FileImport/ImportQuickbooks"; FileMenu, whose parent is the bar, gives an empty
// string.
QString pathOf(const MenuItem* item) {
    QStringList parts;
    // The bar is recognised by its address, so its own name does not enter the path. The null test
    // ends the climb for an item that hangs under no bar.
    for (const MenuItem* p = item->parent(); p && p != &MenuBar1::instance(); p = p->parent())
        parts.prepend(p->Name);
    return parts.join(QLatin1Char('/'));
}

// Appends every descendant depth first, each parent before its children. The starting item is not
// added, so each item collected has a parent. The list is added to, not cleared, and its pointers
// still belong to the menu tree: they hold only while that tree is not rebuilt.
void collect(const MenuItem* item, QList<const MenuItem*>& out) {
    for (int i = 0; i < item->count(); ++i) {
        out << item->child(i);
        collect(item->child(i), out);
    }
}

// Looks up each row by name and compares its place and texts, then checks the number of children.
// The counts catch what the rows cannot: an item added to the bar without a row. FileMenu has 17
// direct rows but 23 children, so adding an item there means changing the count, and a row alone
// is not enough.
TEST(MenuBar1Test, EveryItemHasItsPlaceCaptionAndShortcut) {
    MenuBar1& bar = MenuBar1::instance();
    // One instance is a precondition for pathOf, which compares parents with the bar's address.
    EXPECT_EQ(&bar, &MenuBar1::instance());
    for (const MenuRow& row : kItems) {
        SCOPED_TRACE(row.name);
        const MenuItem* item = bar.find(QString::fromUtf8(row.name));
        // A fatal check, because the lines below dereference the item; the trace names the row
        // that was not found.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(pathOf(item), QString::fromUtf8(row.path));
        EXPECT_EQ(item->Text, QString::fromUtf8(row.caption));
        EXPECT_EQ(item->KeyboardShortcut, QString::fromUtf8(row.shortcut));
    }
    EXPECT_EQ(bar.count(), 6);
    EXPECT_EQ(bar.find(QStringLiteral("FileMenu"))->count(), 23);
    EXPECT_EQ(bar.find(QStringLiteral("EditMenu"))->count(), 11);
    EXPECT_EQ(bar.find(QStringLiteral("Company"))->count(), 10);
    EXPECT_EQ(bar.find(QStringLiteral("ReportsMenu"))->count(), 20);
    EXPECT_EQ(bar.find(QStringLiteral("WindowMenu"))->count(), 7);
    EXPECT_EQ(bar.find(QStringLiteral("HelpMenu"))->count(), 4);
    // The kind is a property apart from name and caption, so a wrong one would pass the table
    // above. The Quit kind shows up again as a Qt menu role in the AppMenuBar test.
    EXPECT_EQ(bar.find(QStringLiteral("FileQuit"))->kind, MenuItem::Kind::Quit);
    EXPECT_EQ(bar.find(QStringLiteral("FilePreferences"))->kind, MenuItem::Kind::Prefs);
    EXPECT_EQ(bar.find(QStringLiteral("FileAboutTallymoor"))->kind, MenuItem::Kind::AppleMenu);
    // This item has no row in the table, as its caption changes with the open company. With
    // AutoEnable off it is expected to stay disabled after a refresh, which the enabling test
    // checks.
    EXPECT_FALSE(bar.find(QStringLiteral("CompanyCompanyName"))->AutoEnable);
}

// Names are compared in lower case because find ignores case, as the last line shows: two names
// differing only in case could not be told apart by a lookup. A shortcut used twice would be
// ambiguous to Qt, which then triggers neither action normally.
TEST(MenuBar1Test, NamesAndShortcutsAreUniqueAndMapToTheKeyboard) {
    QList<const MenuItem*> all;
    collect(&MenuBar1::instance(), all);
    QSet<QString> names, shortcuts;
    for (const MenuItem* item : all) {
        // Unnamed items cannot be looked up, and children of an alwaysSubmenu parent are left out
        // too. The skip covers the shortcut check as well as the name check. Reading the parent
        // without a null test is sound because collect returns descendants only.
        if (item->Name.isEmpty() || item->parent()->alwaysSubmenu)
            continue;
        EXPECT_FALSE(names.contains(item->Name.toLower())) << item->Name.toStdString();
        names.insert(item->Name.toLower());
        // Separators carry names of their own, so they take part in the uniqueness check, but a
        // key on one would have nothing to run.
        if (item->isSeparator()) {
            EXPECT_TRUE(item->KeyboardShortcut.isEmpty());
        }
        if (item->KeyboardShortcut.isEmpty())
            continue;
        EXPECT_FALSE(shortcuts.contains(item->KeyboardShortcut)) << item->KeyboardShortcut.toStdString();
        shortcuts.insert(item->KeyboardShortcut);
    }
    // Cmd becomes Ctrl and Option becomes Alt, while Shift and the key itself pass through, even
    // when the key is a comma. On macOS Qt reads Ctrl as the Command key, so the translated form
    // suits both kinds of platform.
    EXPECT_EQ(MenuItem::platformShortcut(QStringLiteral("Cmd+Option+T")), QStringLiteral("Ctrl+Alt+T"));
    EXPECT_EQ(MenuItem::platformShortcut(QStringLiteral("Cmd+Shift+P")), QStringLiteral("Ctrl+Shift+P"));
    EXPECT_EQ(MenuItem::platformShortcut(QStringLiteral("Cmd+,")), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(MenuBar1::instance().find(QStringLiteral("braintreeimport"))->Name, QStringLiteral("BraintreeImport"));
}

// Comparing the two action lists compares pointers, so equality means the same QAction objects and
// not lookalikes. That is why one refresh of the enabling reaches every window's bar.
TEST(AppMenuBarTest, WindowsShareTheVeryMenusAndActions) {
    AppMenuBar& menus = App::instance()->menus();
    QWidget a, b;
    QMenuBar* barA = menus.makeMenuBar(&a);
    QMenuBar* barB = menus.makeMenuBar(&b);
    // Fatal, since the first action is indexed below.
    ASSERT_EQ(barA->actions().size(), 6);
    EXPECT_EQ(barA->actions(), barB->actions());
    EXPECT_EQ(barA->actions()[0]->menu(), menus.menu(QStringLiteral("FileMenu")));
    QAction* newAccount = menus.action(QStringLiteral("FileNewAccount"));
    ASSERT_NE(newAccount, nullptr);
    // The item stores "Cmd+Option+N"; the action must carry the translated form. The application
    // context lets the key work whichever of the program's windows is active.
    EXPECT_EQ(newAccount->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    EXPECT_EQ(newAccount->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(menus.action(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
}

class MenuEnablingTest : public AppShellTest {};

// Enabling follows from who could handle the command at the moment of the refresh, so each change
// of handlers here is followed by a refresh before the actions are read.
TEST_F(MenuEnablingTest, ItemsAreEnabledExactlyWhenAHandlerIsReachable) {
    AppMenuBar& menus = App::instance()->menus();
    services().ShowCharts = [] {};
    // Puts an empty factory in place for the length of the test and restores the former one when
    // the scope ends, also on an early return.
    const QScopedValueRollback noEditor(EditorOpeners::factories().newTransactionEditor,
                                        std::function<EditorOpeners::TransactionEditor*()>());
    menus.refresh(true);
    EXPECT_TRUE(menus.action(QStringLiteral("ReportsCharts"))->isEnabled());
    EXPECT_FALSE(menus.action(QStringLiteral("FileNewTransaction"))->isEnabled());  // no transaction editor
    EXPECT_FALSE(menus.action(QStringLiteral("FilePrint"))->isEnabled());            // only windows print
    EXPECT_TRUE(menus.action(QStringLiteral("WindowRestoreWindowPositions"))->isEnabled());
    EXPECT_FALSE(menus.action(QStringLiteral("CompanyCompanyName"))->isEnabled());
    EXPECT_TRUE(menus.action(QStringLiteral("FileQuit"))->isEnabled());

    // A window that handles an item makes it reachable while it is in front.
    struct PrintingWindow : CommandTarget {
        // Matches without regard to case, so it does not depend on how the router spells the name
        // it passes.
        bool handlesMenuCommand(const QString& n) const override { return n.compare("fileprint", Qt::CaseInsensitive) == 0; }
        bool runMenuCommand(const QString&) override { ++runs; return true; }
        int runs = 0;
    } window;
    // The replacement chain captures the local window by reference, so the saved chain must be
    // back before this function ends; otherwise the router would call into a destroyed object.
    auto savedChain = CommandRouter::instance().focusChain;
    CommandRouter::instance().focusChain = [&] { return QList<CommandTarget*>{&window}; };
    menus.refresh(false);
    EXPECT_TRUE(menus.action(QStringLiteral("FilePrint"))->isEnabled());
    menus.action(QStringLiteral("FilePrint"))->trigger();
    // Exactly one run: the shared action reached the window through the chain, and was not
    // delivered twice.
    EXPECT_EQ(window.runs, 1);
    CommandRouter::instance().focusChain = savedChain;
    services().ShowCharts = nullptr;
    // Brings the shared actions back in line with the restored handlers, so FilePrint does not
    // stay enabled for a window that is gone.
    menus.refresh(true);
}

// Drives the event through three states in order: no company, an open one with several stored
// names, and a locked one. The order matters, as the locked part expects what the open part left
// showing.
TEST_F(MenuEnablingTest, CompanyNameCaptionAndAccountSubmenu) {
    MenuBar1& bar = MenuBar1::instance();
    MenuItem* caption = bar.find(QStringLiteral("CompanyCompanyName"));
    MenuItem* submenu = bar.find(QStringLiteral("ReportsSpecificAccountReport"));

    core().Event_EnableMenuItems(bar);  // no company open
    EXPECT_EQ(caption->Text, QStringLiteral("New Company"));
    // With no accounts to list, the submenu holds one disabled placeholder instead of being empty.
    ASSERT_EQ(submenu->count(), 1);
    EXPECT_EQ(submenu->child(0)->Text, QStringLiteral("    No Available Dorivori"));
    EXPECT_FALSE(submenu->child(0)->Enabled);

    QTemporaryDir dir;
    core().OrdersDB = std::make_unique<db::Database>();
    ASSERT_TRUE(core().OrdersDB->open(dir.filePath(QStringLiteral("c.rudo"))));
    core().OrdersDB->execute(QStringLiteral("create table Dorivori (ID integer PRIMARY KEY, Name varchar, Type integer)"));
    core().OrdersDB->execute(QStringLiteral("insert into Dorivori (ID, Name, Type) values (1, 'bank', 0), (2, 'Apple', 0), (3, 'cash', 1)"));
    // An empty name falls back to "New Company", but one of spaces is kept untrimmed. An ampersand
    // is doubled because Qt menu text takes a single one as the mark of a mnemonic: "A & B" has to
    // be stored as "A && B" to be shown with its ampersand.
    const struct { QString stored; QString shown; } cases[] = {
        {QString(), QStringLiteral("New Company")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("A & B"), QStringLiteral("A && B")},
    };
    for (const auto& c : cases) {
        services().GetCompanySetting = [&](const QString&, const QString&, int) { return QVariant(c.stored); };
        core().Event_EnableMenuItems(bar);
        EXPECT_EQ(caption->Text, c.shown);
    }
    // The event has run three times since the database was opened, yet there are three children:
    // each run replaces the list. Appending would have left the placeholder and nine accounts, ten
    // in all.
    ASSERT_EQ(submenu->count(), 3);
    EXPECT_EQ(submenu->child(0)->Text, QStringLiteral("Apple"));
    // The tag carries the account's ID, which ties the item to its account. Apple comes first with
    // ID 2, before bank with ID 1, so the children are not in ID order.
    EXPECT_EQ(submenu->child(0)->Tag.toInt(), 2);
    EXPECT_EQ(submenu->child(1)->Text, QStringLiteral("bank"));
    EXPECT_EQ(submenu->child(2)->Text, QStringLiteral("cash"));

    // Locked: caption and submenu keep what they showed; a store build
    // still hides the update check.
    core().ISLOCKED = true;
    core().APPSTOREBUILD = true;
    // A name unlike the one showing, so that a caption updated in spite of the lock would be
    // noticed.
    services().GetCompanySetting = [](const QString&, const QString&, int) { return QVariant(QStringLiteral("Other")); };
    core().Event_EnableMenuItems(bar);
    EXPECT_EQ(caption->Text, QStringLiteral("A && B"));
    EXPECT_EQ(submenu->count(), 3);
    MenuItem* updates = bar.find(QStringLiteral("FileCheckForUpdates"));
    EXPECT_FALSE(updates->Visible);
    EXPECT_FALSE(updates->Enabled);
    // The item belongs to the shared bar, so its hidden and disabled state would otherwise carry
    // over into later tests.
    updates->Visible = true;
    updates->Enabled = true;
    // Closes the database while its temporary directory still exists; the directory is removed
    // when the local goes out of scope.
    core().OrdersDB.reset();
}

}  // namespace
