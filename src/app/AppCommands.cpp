/*
 * Builds the table that ties menu command names to the program's services, and runs an entry when
 * its name is chosen. Each entry pairs a condition with an action, and both are evaluated at the
 * time of the call, so a service slot filled after construction makes its command available
 * without registering it again. handlesMenuCommand asks only the condition; runMenuCommand asks it
 * again, then looks at the company-password lock, and only then runs the action. Three static
 * tables supply the names that are registered in loops, together with the number or text each one
 * passes on.
 */
#include "app/AppCommands.h"

#include "app/AppCore.h"
#include "bills/BillCommands.h"
#include "import/CompanionLookups.h"
#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "base/UiService.h"
#include "base/WindowService.h"
#include "data/AccountType.h"
#include "platform/PlatformServices.h"

#include <QUrl>

namespace {

AppServices& services() { return AppServices::instance(); }

// Captures the slot by reference, so the test sees whatever the slot holds when the menu asks, not
// what it held at registration. The argument must therefore outlive the returned function: pass a
// member of the AppServices instance, not a temporary.
template <typename F>
std::function<bool()> has(const F& f) {
    return [&f] { return static_cast<bool>(f); };
}

std::function<bool()> always() {
    return [] { return true; };
}

// Open dialog without a filter: the import routine refuses a wrong kind itself.
QString chooseImportFile() { return Ui::service().chooseOpenFile({}, {}, {}, {}); }

// Acts on one window at most: the first in front-to-back order that is not floating. The result is
// false whether or not something was closed.
bool closeFrontWindow() {
    WindowService& windows = Windows::service();
    for (QObject* window : windows.frontToBack()) {
        const FrameKind kind = windows.frameKind(window);
        if (kind == FrameKind::Floating)
            continue;
        // Tested before the frame kind, so the main window goes through AppCore::closeMainWindow,
        // which may only hide it while another window carries the menus, or else asks to quit. It
        // is not closed directly here.
        if (windows.isMainWindow(window))
            AppCore::instance().closeMainWindow(window);
        else if (kind == FrameKind::Document)
            windows.close(window);
        // Reached for a front window of another kind as well, so such a window stays open and also
        // keeps the document behind it from being closed in its place.
        break;
    }
    return false;
}

}  // namespace

// Nothing is run here; the lambdas are only stored. They capture s and core by reference, which
// works because both refer to the single application-wide instances. Anything local to this
// constructor has to be captured by value, since it is gone by the time a command runs.
AppCommands::AppCommands() {
    AppServices& s = services();
    AppCore& core = AppCore::instance();

    add(QStringLiteral("FileAboutTallymoor"), true, has(s.ShowAbout), [&s] { s.ShowAbout(); return false; });
    add(QStringLiteral("FileCheckForUpdates"), true, has(s.checkforupdates), [&s, &core] {
        core.addcurrentmethod(QStringLiteral("0000700"));
        // Set before the check is called, so the check finds the flag in place however early it
        // reads it.
        Globals::WantToAlertAfterUpdateCheck = true;
        s.checkforupdates();
        return false;
    });
    add(QStringLiteral("FilePreferences"), true, has(s.ShowPreferences), [&s] { s.ShowPreferences(); return false; });
    add(QStringLiteral("FileNewCompany"), true, has(s.DoNewCompany), [&s] { s.DoNewCompany(false, false); return false; });
    // Not guarded, so it also runs while ISLOCKED is set. The lower-case first letter shows only
    // in commandNames; lookups ignore case, so "FileOpenDataFolder" finds this entry too.
    add(QStringLiteral("fileOpenDataFolder"), false, has(s.OpenDataFolder), [&s] { s.OpenDataFolder(); return true; });
    add(QStringLiteral("FileShowDataFileinFinder"), false, has(s.ShowDataFileInFinder),
        [&s] { s.ShowDataFileInFinder(); return true; });
    // The sandboxed edition opens from its data folder's window instead.
    add(QStringLiteral("FileOpen"), true,
        [&s, &core] { return core.APPSTOREBUILD ? static_cast<bool>(s.ShowOpenFileWindow) : static_cast<bool>(s.SelectFileToOpen); },
        [&s, &core] {
            // The condition above branches on the same flag, so the slot that was tested is the
            // one called. Change both branches together.
            if (core.APPSTOREBUILD)
                s.ShowOpenFileWindow();
            else
                s.SelectFileToOpen(false);
            return false;
        });
    add(QStringLiteral("FileNewTransaction"), true, [] { return EditorOpeners::canEditTransaction(); },
        [] { Globals::EditTransaction(-1, -1); return false; });
    add(QStringLiteral("FileNewAccount"), true, [] { return EditorOpeners::canEditAccount(); },
        [] { Globals::EditAccount(-1, false); return false; });
    add(QStringLiteral("FileNewPerson"), true, [] { return EditorOpeners::canEditPerson(); },
        [] { Globals::EditPerson(-1, false); return false; });
    add(QStringLiteral("FileBackupData"), true, has(s.BackupData), [&s] { s.BackupData(); return true; });
    add(QStringLiteral("FilePageSetup"), true, has(s.RunPageSetup), [&s] { s.RunPageSetup(); return false; });

    // File imports: a cancelled dialog ends the command with nothing changed.
    add(QStringLiteral("TransactionsIIF"), true, has(s.importQuickBooksFile), [&s] {
        const QString file = chooseImportFile();
        if (file.isEmpty())
            return true;
        // The empty second argument distinguishes this import from the two below, which call the
        // same service with "dorivori" or "people".
        s.importQuickBooksFile(file, QString());
        // The condition covers only the import slot, so this follow-up slot is tested separately
        // before it is called. It comes after the import so that it runs on the data as the import
        // left it.
        if (s.IRFLoadTransactions)
            s.IRFLoadTransactions();
        return false;
    });
    add(QStringLiteral("DorivoriIIF"), true, has(s.importQuickBooksFile), [&s] {
        const QString file = chooseImportFile();
        if (file.isEmpty())
            return true;
        s.importQuickBooksFile(file, QStringLiteral("dorivori"));
        if (s.IRFLoadDorivori)
            s.IRFLoadDorivori();
        return false;
    });
    add(QStringLiteral("PeopleIIF"), true, has(s.importQuickBooksFile), [&s] {
        const QString file = chooseImportFile();
        if (file.isEmpty())
            return true;
        s.importQuickBooksFile(file, QStringLiteral("people"));
        return false;
    });
    add(QStringLiteral("QIFFileTransactionsfromQIFFile"), true, has(s.importQIFFile), [&s] {
        const QString file = chooseImportFile();
        if (file.isEmpty())
            return true;
        s.importQIFFile(file, QString());
        if (s.IRFLoadTransactions)
            s.IRFLoadTransactions();
        return true;
    });
    // QHash iterates in no defined order, so the position of these names within commandNames is
    // not fixed. The kind is copied into the lambda because the loop variable ends with each pass;
    // for example, "DelimitedTextDelimitedPeopleVendors" calls ShowDelimitedImport(3).
    for (auto it = delimitedKinds().cbegin(); it != delimitedKinds().cend(); ++it) {
        const int kind = it.value();
        add(it.key(), true, has(s.ShowDelimitedImport), [&s, kind] { s.ShowDelimitedImport(kind); return false; });
    }
    add(QStringLiteral("PPtransactionhistory"), true, has(s.ShowPayPalImport), [&s] { s.ShowPayPalImport(); return true; });
    add(QStringLiteral("braintreeImport"), true, has(s.ShowBraintreeImport), [&s] { s.ShowBraintreeImport(); return true; });
    add(QStringLiteral("ImportPeopleFromAddressBook"), true, has(s.ShowAddressBookImport),
        [&s] { s.ShowAddressBookImport(); return false; });
    for (auto it = companionRequests().cbegin(); it != companionRequests().cend(); ++it) {
        const QString request = it.value();
        // Needs both the request service and a registered link factory; with either one absent the
        // command counts as unavailable.
        add(it.key(), true, [&s] { return s.CompanionRequest && Globals::hasCompanionLinkFactory(); },
            [&s, request] { s.CompanionRequest(request); return false; });
    }
    add(QStringLiteral("BrannoscopeTransactions"), true, has(s.DoBrannoscopeImport),
        [&s] { s.DoBrannoscopeImport(QString()); return false; });
    add(QStringLiteral("ExportAccounttoTextFile"), true, has(s.ShowAccountExport), [&s] { s.ShowAccountExport(); return true; });

    // A row of the main register that another page or another window hides
    // is out of reach: the items show disabled there (a separate account
    // window handles them for its own register).
    const auto registerShown = [&s] { return s.MainRegisterShown && s.MainRegisterShown(); };
    // registerShown is copied into the condition, as the local itself ends with the constructor.
    // Since runMenuCommand asks the condition again, a register hidden after the menu was last
    // updated still keeps the deletion from running.
    add(QStringLiteral("EditClear"), true, [&s, registerShown] { return s.MainRegisterDelete && registerShown(); },
        [&s] { s.MainRegisterDelete(); return true; });
    add(QStringLiteral("EditDuplicate"), true, [&s, registerShown] { return s.MainRegisterDuplicate && registerShown(); },
        [&s] { s.MainRegisterDuplicate(); return true; });

    add(QStringLiteral("CompanyCompanySettings"), true, has(s.ShowCompanySettings),
        [&s] { s.ShowCompanySettings(); return false; });
    add(QStringLiteral("CompanySetPassword"), false, has(s.SetCompanyPassword), [&s] { s.SetCompanyPassword(); return true; });
    add(QStringLiteral("CompanyEditHistoricalData"), true, has(s.ShowHistoricalData),
        [&s] { s.ShowHistoricalData(); return false; });
    // Being compile-time constants, these two can be used in the lambdas below without being
    // captured. One pair of services covers both sides of the books, and the account type code
    // passed in selects the side.
    constexpr int payable = AccountTypes::code(AccountType::DorivoriPayable);
    constexpr int receivable = AccountTypes::code(AccountType::DorivoriReceivable);
    // The bill windows are reached through seams of their own.
    const auto newBillReady = [&s] { return s.NewBillOrPayment && BillWindows::seams().WinNewBill; };
    const auto payBillsReady = [&s] { return s.PayBillsOrPayments && BillWindows::seams().WinPayBills; };
    add(QStringLiteral("CompanyNewPayableBill"), true, newBillReady,
        [&s] { s.NewBillOrPayment(payable); return false; });
    add(QStringLiteral("CompanyPayBills"), true, payBillsReady,
        [&s] { s.PayBillsOrPayments(payable); return false; });
    add(QStringLiteral("CompanyNewReceivablePayment"), true, newBillReady,
        [&s] { s.NewBillOrPayment(receivable); return false; });
    add(QStringLiteral("CompanyReceivePayments"), true, payBillsReady,
        [&s] { s.PayBillsOrPayments(receivable); return false; });

    add(QStringLiteral("ReportsCharts"), true, has(s.ShowCharts), [&s] { s.ShowCharts(); return false; });
    // Both the number and the result derived from it are copied into the action.
    // "ReportsAllIncome" has number 8, so it opens report 8 and returns false; "ReportsCashFlows"
    // has 16, which is at least 14, and returns true.
    for (auto it = reportNumbers().cbegin(); it != reportNumbers().cend(); ++it) {
        const int number = it.value();
        // Balance Sheet and the reports after it report handled.
        const bool result = number >= 14;
        add(it.key(), true, has(s.OpenReport), [&s, number, result] { s.OpenReport(number); return result; });
    }

    add(QStringLiteral("WindowMinimizeWindow"), true, always(), [] {
        // The list can be empty, and first() requires an element, hence the test before it is
        // used.
        const QList<QObject*> windows = Windows::service().frontToBack();
        if (!windows.isEmpty())
            Windows::service().minimize(windows.first());
        return false;
    });
    add(QStringLiteral("WindowCloseWindow"), true, always(), [] { return closeFrontWindow(); });
    add(QStringLiteral("WindowShowHideToolbar"), true,
        [&s] { return s.MainToolbarVisible && s.SetMainToolbarVisible; },
        [&s] {
            // The new state is worked out once and then used for both settings, which have
            // opposite senses: a visible toolbar gives nowVisible = false, so SetToolBarHidden
            // receives true.
            const bool nowVisible = !s.MainToolbarVisible();
            s.SetMainToolbarVisible(nowVisible);
            if (s.SetToolBarHidden)
                s.SetToolBarHidden(!nowVisible);
            // Comes last so that the hidden state is already updated when the preferences are
            // written.
            if (s.SavePreferences)
                s.SavePreferences();
            return false;
        });
    add(QStringLiteral("WindowRestoreWindowPositions"), false, always(), [] {
        // Every listed window gets the same top-left point, so afterwards they lie on top of one
        // another; their sizes are not touched here.
        for (QObject* window : Windows::service().frontToBack())
            Windows::service().moveTopLeft(window, QPoint(200, 200));
        return true;
    });
    add(QStringLiteral("WindowMainWindow"), true, has(s.ShowMainWindow), [&s] { s.ShowMainWindow(); return false; });

    add(QStringLiteral("HelpTallymoorHelp"), true, always(), [] {
        Platform::services().openUrl(QUrl(AppCore::siteUrl(QStringLiteral("tallymoor/Help/"))));
        return false;
    });
    add(QStringLiteral("HelpReportBug"), true, always(), [] {
        Platform::services().openUrl(QUrl(AppCore::siteUrl(QStringLiteral("anonymous_requests/new"))));
        return false;
    });
    add(QStringLiteral("HelpSubmitSuggestion"), true, always(), [] {
        Platform::services().openUrl(QUrl(AppCore::siteUrl(QStringLiteral("forums/352104-tallymoor-feature-requests"))));
        return false;
    });
}

// Register each name once, counting names that differ only in case as the same. A second
// registration would replace the first entry in commands_ but still append to order_, so
// commandNames would list both while only the later action could run.
void AppCommands::add(const QString& name, bool guarded, std::function<bool()> available,
                      std::function<bool()> action) {
    // "FileOpen" is stored under "fileopen", and each lookup lowers its argument the same way. The
    // Command keeps the name as it was written.
    commands_.insert(name.toLower(), Command{name, guarded, std::move(available), std::move(action)});
    order_ << name;
}

// Does not consider the lock: a guarded command still counts as handled while the password prompt
// is open, and runMenuCommand is what turns it away.
bool AppCommands::handlesMenuCommand(const QString& name) const {
    const auto it = commands_.constFind(name.toLower());
    return it != commands_.constEnd() && it->available();
}

// An unknown or unavailable name returns false without a sound, even while locked, because that
// test comes before the lock.
bool AppCommands::runMenuCommand(const QString& name) {
    const auto it = commands_.constFind(name.toLower());
    if (it == commands_.constEnd() || !it->available())
        return false;
    // Returns true although the action did not run, so the refused command is reported as dealt
    // with.
    if (it->guarded && AppCore::instance().ISLOCKED) {
        Ui::service().beep();
        return true;
    }
    // The action's own result is passed on unchanged, so false can mean that the command ran and
    // returned false, not just that it was missing. The action is called in place inside
    // commands_, so it must not add entries: an insertion could move the one being run.
    return it->action();
}

// Does not consult the command table. AppCore sets the company name item and rebuilds the account
// report submenu unless locked, and hides the update item when APPSTOREBUILD is set.
void AppCommands::enableMenuItems(MenuBar1& bar) { AppCore::instance().Event_EnableMenuItems(bar); }

QStringList AppCommands::commandNames() const { return order_; }

// An unregistered name gives false, the same answer as a registered command without a guard.
bool AppCommands::isGuarded(const QString& name) const {
    const auto it = commands_.constFind(name.toLower());
    return it != commands_.constEnd() && it->guarded;
}

// Built on the first call and shared afterwards. The constructor takes cbegin and cend from
// separate calls, which is valid only because both return the same object. The numbers also decide
// the command's result through the comparison with 14, so renumbering a report can change what its
// command returns.
const QHash<QString, int>& AppCommands::reportNumbers() {
    static const QHash<QString, int> table{
        {QStringLiteral("ReportsTaxableIncome"), 0},
        {QStringLiteral("ReportsDeductibleExpenses"), 1},
        {QStringLiteral("ReportsTaxIncAndDedExp"), 2},
        {QStringLiteral("ReportsNonTaxableIncome"), 4},
        {QStringLiteral("ReportsNonDeductibleExpenses"), 5},
        {QStringLiteral("ReportsNonTaxableIncomeNonDeductableExpenses"), 6},
        {QStringLiteral("ReportsAllIncome"), 8},
        {QStringLiteral("ReportsAllExpenses"), 9},
        {QStringLiteral("ReportsAllIncomeAllExpenses"), 10},
        {QStringLiteral("ReportsBalanceSheet"), 14},
        {QStringLiteral("ReportsProfitsLossStandard"), 15},
        {QStringLiteral("ReportsCashFlows"), 16},
        {QStringLiteral("ReportsGeneralLedger"), 18},
    };
    return table;
}

// The keys are the names the commands are looked up by, so their unusual spelling matters:
// altering it here alone would separate the command from its menu item.
const QHash<QString, int>& AppCommands::delimitedKinds() {
    static const QHash<QString, int> table{
        {QStringLiteral("DelimitedTextDeliimtedDorivori"), 0},
        {QStringLiteral("DelimitedTextDeliimitedTransactions"), 1},
        {QStringLiteral("DelimitedTextDelimitedPeopleVendors"), 3},
        {QStringLiteral("DelimitedTextDelimitedPeopleEmployees"), 4},
        {QStringLiteral("DelimitedTextDelimitedPeopleCustomers"), 5},
        {QStringLiteral("DelimitedTextDelimitedPeopleOther"), 6},
    };
    return table;
}

// The values are handed to CompanionRequest exactly as written; nothing here parses or checks
// them.
const QHash<QString, QString>& AppCommands::companionRequests() {
    static const QHash<QString, QString> table{
        {QStringLiteral("BrannoscopeDebtCreditTypesasDorivori"), QStringLiteral("01-DEBTCREDITTYPES")},
        {QStringLiteral("BrannoscopeClientsandContactsasPeople"), QStringLiteral("01-CLIENTCONTACTS")},
        {QStringLiteral("BrannoscopeEmployeesasPeople"), QStringLiteral("01-EMPLOYEES")},
        {QStringLiteral("BrannoscopeCurrencies"), QStringLiteral("01-CURRENCIES")},
    };
    return table;
}
