/*
 * Builds the program's one menu tree as plain data and answers searches by name in it. The first
 * call of instance() constructs the bar, which runs the six builders in turn; each adds a title to
 * the bar and fills it through add(). That method walks a path of names with find() and passes the
 * new item to append(). A parent owns its children through unique_ptr, while parent links and
 * returned pointers are plain. A menu must be added before its contents, and the order of add()
 * calls is the order of the items.
 */
#include "controls/MenuBar1.h"

// Takes ownership and returns a plain pointer for further settings. The pointer stays good as more
// siblings arrive, because a growing vector moves only the unique_ptrs and not the items. The item
// must not be null.
MenuItem* MenuItem::append(std::unique_ptr<MenuItem> item) {
    // The link is set first because item is null once it has been moved into the list.
    item->parent_ = this;
    children_.push_back(std::move(item));
    return children_.back().get();
}

// Destroys the item with its whole subtree, so pointers to any of them become invalid, and later
// siblings move down one index. The index must lie between 0 and count() - 1. The structure
// generation belongs to the bar and is not bumped here; that takes a call of structureChanged().
void MenuItem::remove(int index) { children_.erase(children_.begin() + index); }

// Searches depth first: a child is compared, then everything below it, then its next sibling. The
// item the search starts from is not compared, so asking the bar for its own name finds nothing.
// The result is null when no name matches.
MenuItem* MenuItem::find(const QString& name) const {
    for (const auto& c : children_) {
        // Items without a name are skipped as matches, so a search for an empty name returns null
        // instead of the first unnamed separator. Their children would still be searched.
        if (!c->Name.isEmpty() && c->Name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
        if (MenuItem* deeper = c->find(name))
            return deeper;
    }
    return nullptr;
}

QString MenuItem::platformShortcut(const QString& shortcut) {
    if (shortcut.isEmpty())
        return {};
    // Working on whole parts leaves keys and other modifiers as they are: "Cmd+Option+N" becomes
    // "Ctrl+Alt+N", "Cmd+Shift+P" becomes "Ctrl+Shift+P" and "Cmd+," becomes "Ctrl+,". The
    // comparison is case-sensitive, so "cmd" would pass through unchanged.
    QStringList parts = shortcut.split(QLatin1Char('+'));
    // "Cmd++" would split into an empty last part; no item uses it.
    for (QString& p : parts) {
        if (p == QLatin1String("Cmd"))
            p = QStringLiteral("Ctrl");
        else if (p == QLatin1String("Option"))
            p = QStringLiteral("Alt");
    }
    return parts.join(QLatin1Char('+'));
}

MenuBar1& MenuBar1::instance() {
    // The language runs this initialization once even if several threads arrive together. The
    // builders run inside it, so they must work on this object and not call instance(), which
    // would re-enter the unfinished initialization.
    static MenuBar1 bar;
    return bar;
}

MenuBar1::MenuBar1() {
    Name = QStringLiteral("MenuBar1");
    Constructor();
}

// The order of these calls is the order of the titles in the bar. Each builder uses only paths
// that start at a title it has added itself, so none depends on another having run.
void MenuBar1::Constructor() {
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

// Returns the new item so that a builder can change the defaults set here, such as AutoEnable,
// after the call. An empty parentPath appends to the bar itself, which is how the titles are made.
MenuItem* MenuBar1::add(const QStringList& parentPath, const QString& name, const QString& caption,
                        const QString& shortcut, Kind kind) {
    MenuItem* parentItem = this;
    // Each step searches below the item found by the previous one, at any depth. Every name in the
    // path must already exist there: find() gives null for an unknown one, and the pointer is used
    // without a check.
    for (const QString& step : parentPath)
        parentItem = parentItem->find(step);
    auto item = std::make_unique<MenuItem>();
    item->Name = name;
    item->AutoEnable = true;
    item->Text = caption;
    item->Visible = true;
    item->kind = kind;
    // isSeparator() reads Text, so the caption has to be set before this test. A separator keeps
    // an empty shortcut whatever was passed.
    if (!item->isSeparator())
        item->KeyboardShortcut = shortcut;
    // Building the bar already counts once for each item, so the generation is above zero by the
    // time instance() first returns. Views should compare it with the value they last saw, not
    // with zero.
    ++generation_;
    return parentItem->append(std::move(item));
}

void MenuBar1::Untitled0() {
    const Kind apple = Kind::AppleMenu;
    add({}, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    const QStringList f{QStringLiteral("FileMenu")};
    // The first four entries share the AppleMenu kind, separators included, so code that treats
    // that kind apart gets the group together with its dividing lines.
    add(f, QStringLiteral("FileAboutTallymoor"), QStringLiteral("About Tallymoor"), {}, apple);
    add(f, {}, QStringLiteral("-"), {}, apple);
    add(f, QStringLiteral("FileCheckForUpdates"), QStringLiteral("Check For Updates..."), {}, apple);
    add(f, {}, QStringLiteral("-"), {}, apple);
    add(f, QStringLiteral("FilePreferences"), QStringLiteral("Preferences..."), QStringLiteral("Cmd+,"), Kind::Prefs);
    add(f, QStringLiteral("FileNewCompany"), QStringLiteral("New Company..."));
    add(f, QStringLiteral("FileOpenDataFolder"), QStringLiteral("Show Data Folder"));
    add(f, QStringLiteral("FileShowDataFileinFinder"), QStringLiteral("Show Data File in Finder"));
    add(f, QStringLiteral("FileOpen"), QStringLiteral("Open..."), QStringLiteral("Cmd+O"));
    add(f, {}, QStringLiteral("-"));
    add(f, QStringLiteral("FileNewTransaction"), QStringLiteral("New Transaction..."), QStringLiteral("Cmd+N"));
    add(f, QStringLiteral("FileNewAccount"), QStringLiteral("New Account..."), QStringLiteral("Cmd+Option+N"));
    add(f, QStringLiteral("FileNewPerson"), QStringLiteral("New Person..."));
    add(f, {}, QStringLiteral("-"));
    add(f, QStringLiteral("FileBackupData"), QStringLiteral("Backup Data..."));
    add(f, {}, QStringLiteral("-"));
    add(f, QStringLiteral("FileImport"), QStringLiteral("Import"));
    // Paths are lists of names, not captions, and start below the bar. The submenu item is added
    // just before the path that leads to it is used; longer paths are made by adding one more name
    // to this one.
    const QStringList imp{QStringLiteral("FileMenu"), QStringLiteral("FileImport")};
    add(imp, QStringLiteral("ImportQuickbooks"), QStringLiteral("Quickbooks® IIF File"));
    const QStringList iif = imp + QStringList{QStringLiteral("ImportQuickbooks")};
    add(iif, QStringLiteral("TransactionsIIF"), QStringLiteral("Transactions From IIF File..."));
    add(iif, QStringLiteral("DorivoriIIF"), QStringLiteral("Dorivori From IIF File..."));
    add(iif, QStringLiteral("PeopleIIF"), QStringLiteral("People From IIF File..."));
    add(imp, QStringLiteral("ImportQIFFile"), QStringLiteral("QIF File"));
    add(imp + QStringList{QStringLiteral("ImportQIFFile")}, QStringLiteral("QIFFileTransactionsfromQIFFile"),
        QStringLiteral("Transactions From QIF File..."));
    add(imp, QStringLiteral("ImportDelimitedText"), QStringLiteral("Delimited Text"));
    const QStringList delim = imp + QStringList{QStringLiteral("ImportDelimitedText")};
    // Names are matched letter for letter apart from case. Changing the spelling of one here makes
    // find() return null for code that asks by the present spelling, while a caption can change
    // without affecting any lookup.
    add(delim, QStringLiteral("DelimitedTextDeliimtedDorivori"), QStringLiteral("Delimited Dorivori..."));
    add(delim, QStringLiteral("DelimitedTextDeliimitedTransactions"), QStringLiteral("Delimited Transactions..."));
    add(delim, {}, QStringLiteral("-"));
    add(delim, QStringLiteral("DelimitedTextDelimitedPeopleVendors"), QStringLiteral("Delimited People - Vendors..."));
    add(delim, QStringLiteral("DelimitedTextDelimitedPeopleEmployees"),
        QStringLiteral("Delimited People - Employees..."));
    add(delim, QStringLiteral("DelimitedTextDelimitedPeopleCustomers"),
        QStringLiteral("Delimited People - Customers..."));
    add(delim, QStringLiteral("DelimitedTextDelimitedPeopleOther"), QStringLiteral("Delimited People - Other..."));
    add(imp, QStringLiteral("ImportPayPalHistoryPage"), QStringLiteral("PayPal® History Page"));
    add(imp + QStringList{QStringLiteral("ImportPayPalHistoryPage")}, QStringLiteral("PPtransactionhistory"),
        QStringLiteral("Transactions from PayPal History Page..."));
    add(imp, QStringLiteral("BraintreeImport"), QStringLiteral("Braintree Merchant Statement..."));
    add(imp, {}, QStringLiteral("-"));
    add(imp, QStringLiteral("ImportPeopleFromAddressBook"), QStringLiteral("People From Address Book..."));
    add(imp, {}, QStringLiteral("-"));
    add(imp, QStringLiteral("ImportBrannoscope"), QStringLiteral("Brannoscope"));
    const QStringList bran = imp + QStringList{QStringLiteral("ImportBrannoscope")};
    add(bran, QStringLiteral("BrannoscopeDebtCreditTypesasDorivori"), QStringLiteral("Debt/Credit Types as Dorivori..."));
    add(bran, QStringLiteral("BrannoscopeClientsandContactsasPeople"),
        QStringLiteral("Clients and Contacts as People..."));
    add(bran, QStringLiteral("BrannoscopeEmployeesasPeople"), QStringLiteral("Employees as People..."));
    add(bran, QStringLiteral("BrannoscopeCurrencies"), QStringLiteral("Currencies..."));
    add(bran, {}, QStringLiteral("-"));
    add(bran, QStringLiteral("BrannoscopeTransactions"), QStringLiteral("Transactions..."));
    add(f, QStringLiteral("FileExport"), QStringLiteral("Export"));
    add({QStringLiteral("FileMenu"), QStringLiteral("FileExport")}, QStringLiteral("ExportAccounttoTextFile"),
        QStringLiteral("Account to Text File..."));
    add(f, {}, QStringLiteral("-"));
    add(f, QStringLiteral("FilePageSetup"), QStringLiteral("Page Setup..."));
    add(f, QStringLiteral("FilePrint"), QStringLiteral("Print..."), QStringLiteral("Cmd+P"));
    add(f, QStringLiteral("FilePrintSelectedTransactionasCheck"), QStringLiteral("Print Selected Transaction as Check..."),
        QStringLiteral("Cmd+Shift+P"));
    add(f, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"), Kind::Quit);
}

void MenuBar1::Untitled1() {
    add({}, QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    const QStringList e{QStringLiteral("EditMenu")};
    add(e, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"));
    add(e, {}, QStringLiteral("-"));
    add(e, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"));
    add(e, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"));
    add(e, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"));
    // The name and the caption differ here: a lookup must ask for EditClear, although the user
    // reads "Delete".
    add(e, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    add(e, QStringLiteral("EditDuplicate"), QStringLiteral("Duplicate..."), QStringLiteral("Cmd+D"));
    add(e, {}, QStringLiteral("-"));
    add(e, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Cmd+A"));
    add(e, {}, QStringLiteral("-"));
    add(e, QStringLiteral("EditFind"), QStringLiteral("Find"), QStringLiteral("Cmd+F"));
}

void MenuBar1::Untitled2() {
    add({}, QStringLiteral("Company"), QStringLiteral("Company"));
    // find() compares whole names, so this step matches the title and not items such as
    // CompanyPayBills that merely begin with the same word.
    const QStringList c{QStringLiteral("Company")};
    MenuItem* name = add(c, QStringLiteral("CompanyCompanyName"), QStringLiteral("Company Name"));
    // add() sets AutoEnable to true on every item, so it can be turned off only after the call,
    // through the returned pointer.
    name->AutoEnable = false;
    name->Enabled = false;  // no handler ever enables it: it only shows the name
    add(c, QStringLiteral("CompanyCompanySettings"), QStringLiteral("Company Settings..."), QStringLiteral("Cmd+Y"));
    add(c, QStringLiteral("CompanySetPassword"), QStringLiteral("Set Password..."));
    add(c, {}, QStringLiteral("-"));
    add(c, QStringLiteral("CompanyEditHistoricalData"), QStringLiteral("Edit Historical Data..."));
    add(c, {}, QStringLiteral("-"));
    add(c, QStringLiteral("CompanyNewPayableBill"), QStringLiteral("New Payable Bill..."), QStringLiteral("Cmd+B"));
    add(c, QStringLiteral("CompanyPayBills"), QStringLiteral("Pay Bills..."), QStringLiteral("Cmd+G"));
    add(c, QStringLiteral("CompanyNewReceivablePayment"), QStringLiteral("New Receivable Payment..."),
        QStringLiteral("Cmd+R"));
    add(c, QStringLiteral("CompanyReceivePayments"), QStringLiteral("Receive Payments..."), QStringLiteral("Cmd+T"));
}

void MenuBar1::Untitled3() {
    add({}, QStringLiteral("ReportsMenu"), QStringLiteral("Reports"));
    const QStringList r{QStringLiteral("ReportsMenu")};
    add(r, QStringLiteral("ReportsCharts"), QStringLiteral("Expense/Income Charts"), QStringLiteral("Cmd+E"));
    // Separators in this menu have names, so find() can reach them, unlike the unnamed ones in the
    // File menu. What makes them separators is still the "-" text.
    add(r, QStringLiteral("UntitledSeparator8"), QStringLiteral("-"));
    add(r, QStringLiteral("ReportsGeneralLedger"), QStringLiteral("General Ledger"));
    add(r, QStringLiteral("ReportsBalanceSheet"), QStringLiteral("Balance Sheet"));
    add(r, QStringLiteral("ReportsProfitsLossStandard"), QStringLiteral("Profit and Loss Standard"));
    add(r, QStringLiteral("ReportsCashFlows"), QStringLiteral("Cash Flows"));
    add(r, QStringLiteral("UntitledSeparator20"), QStringLiteral("-"));
    add(r, QStringLiteral("ReportsTaxableIncome"), QStringLiteral("Taxable Income"));
    add(r, QStringLiteral("ReportsDeductibleExpenses"), QStringLiteral("Deductible Expenses"));
    add(r, QStringLiteral("ReportsTaxIncAndDedExp"), QStringLiteral("Taxable Income and Deductible Expenses"));
    add(r, QStringLiteral("UntitledSeparator9"), QStringLiteral("-"));
    add(r, QStringLiteral("ReportsNonTaxableIncome"), QStringLiteral("Non-Taxable Income"));
    add(r, QStringLiteral("ReportsNonDeductibleExpenses"), QStringLiteral("Non-Deductible Expenses"));
    add(r, QStringLiteral("ReportsNonTaxableIncomeNonDeductableExpenses"),
        QStringLiteral("Non-Taxable Income and Non-Deductible Expenses"));
    add(r, QStringLiteral("UntitledSeparator10"), QStringLiteral("-"));
    add(r, QStringLiteral("ReportsAllIncome"), QStringLiteral("All Income"));
    add(r, QStringLiteral("ReportsAllExpenses"), QStringLiteral("All Expenses"));
    add(r, QStringLiteral("ReportsAllIncomeAllExpenses"), QStringLiteral("All Income and All Expenses"));
    add(r, QStringLiteral("UntitledSeparator11"), QStringLiteral("-"));
    MenuItem* sub = add(r, QStringLiteral("ReportsSpecificAccountReport"), QStringLiteral("Specific Account Report"));
    // isSubmenu() looks only at the present children and turns false once the last one is removed.
    // This flag keeps the entry a submenu while its contents are being replaced.
    sub->alwaysSubmenu = true;
    add({QStringLiteral("ReportsMenu"), QStringLiteral("ReportsSpecificAccountReport")},
        QStringLiteral("SpecificAccountReportSpecificAccountItem"), QStringLiteral("Specific Account Item"));
}

void MenuBar1::Untitled4() {
    add({}, QStringLiteral("WindowMenu"), QStringLiteral("Window"));
    const QStringList w{QStringLiteral("WindowMenu")};
    add(w, QStringLiteral("WindowMinimizeWindow"), QStringLiteral("Minimize Window"), QStringLiteral("Cmd+M"));
    add(w, QStringLiteral("WindowCloseWindow"), QStringLiteral("Close Window"), QStringLiteral("Cmd+W"));
    add(w, QStringLiteral("WindowShowHideToolbar"), QStringLiteral("Show/Hide Toolbar"), QStringLiteral("Cmd+Option+T"));
    add(w, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"));
    add(w, QStringLiteral("WindowRestoreWindowPositions"), QStringLiteral("Restore Window Positions"));
    add(w, QStringLiteral("UntitledSeparator21"), QStringLiteral("-"));
    add(w, QStringLiteral("WindowMainWindow"), QStringLiteral("Main Window"), QStringLiteral("Cmd+0"));
}

void MenuBar1::Untitled5() {
    // Added last, so Help stands at the right end of the titles in a left-to-right bar.
    add({}, QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    const QStringList h{QStringLiteral("HelpMenu")};
    add(h, QStringLiteral("HelpTallymoorHelp"), QStringLiteral("Tallymoor Help"), QStringLiteral("Cmd+?"));
    add(h, QStringLiteral("UntitledSeparator14"), QStringLiteral("-"));
    add(h, QStringLiteral("HelpReportBug"), QStringLiteral("Report Bug"));
    add(h, QStringLiteral("HelpSubmitSuggestion"), QStringLiteral("Submit Suggestion"));
}
