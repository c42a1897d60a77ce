#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// What the application shell calls of other subsystems: the company-file
// operations, the preferences, imports and the windows that later parts of
// the program build. Each is filled by the subsystem that owns it (the
// application wires the ones that exist at start-up); a menu command whose
// service is still empty shows disabled instead of doing nothing.
struct AppServices {
    static AppServices& instance();

    // ---- start-up and company files -------------------------------------
    std::function<void()> LoadAccountTypes;
    std::function<void()> LoadPreferences;
    std::function<void()> LoadCompanySettingDefaults;
    // True only when this call opened a file.
    std::function<bool(const QString& file, bool refreshMain, bool useDefaultForNew)> LoadDataBase;
    // Commits and closes the open file, closes every window and opens `file`.
    std::function<void(const QString& file)> SwitchToFile;
    std::function<void(bool reportNone)> SelectFileToOpen;
    // The sandboxed edition's open-file window, shown without waiting.
    std::function<void()> ShowOpenFileWindow;
    std::function<void(bool useDefault, bool reportCancel)> DoNewCompany;
    std::function<void()> SetCompanyPassword;
    std::function<void()> ShowDataFileInFinder;  // App.ShowDataFileInFinder
    std::function<void()> OpenDataFolder;        // App.OpenDataFolder
    std::function<void()> BackupData;
    std::function<QVariant(const QString& name, const QString& kind, int defaultIndex)> GetCompanySetting;
    // Stores and commits one company setting; false when the write failed.
    std::function<bool(const QString& name, const QVariant& value)> SaveCompanySetting;

    // ---- preferences ------------------------------------------------------
    std::function<bool()> ShowErrorWarnings;
    std::function<void(bool)> SetShowErrorWarnings;
    std::function<void()> SavePreferences;
    std::function<QString()> LastLoadedFilePath;
    std::function<void(bool hidden)> SetToolBarHidden;
    // The maker's web site; help and support pages hang below it.
    std::function<QString()> SiteBaseAddress;

    // ---- windows of other subsystems ---------------------------------------
    std::function<void()> ShowAbout;
    std::function<void()> ShowPreferences;
    std::function<void()> ShowCompanySettings;  // in settings mode
    // Settings mode, opened on one row of its page list (4: companion syncing).
    std::function<void(int row)> ShowCompanySettingsRow;
    std::function<void()> ShowHistoricalData;
    std::function<void()> ShowProcessYears;  // WinProcessYears with DoDelayedStart set
    std::function<void()> ShowCharts;
    std::function<void(int reportType)> OpenReport;  // a new report window
    std::function<void(int accountID)> OpenAccountReport;
    std::function<void(int kind)> ShowDelimitedImport;  // kind = row of its "Import as:" pop-up
    std::function<void()> ShowPayPalImport;
    std::function<void()> ShowBraintreeImport;
    std::function<void()> ShowAddressBookImport;
    std::function<void()> ShowAccountExport;
    std::function<void()> ShowMainWindow;
    std::function<bool()> MainWindowVisible;
    // The user closed the main window (its close button): it hides, or the
    // program quits when no other window leads back to it.
    std::function<void()> CloseMainWindow;
    std::function<bool()> MainToolbarVisible;
    std::function<void(bool)> SetMainToolbarVisible;
    std::function<void()> MainRegisterDelete;     // WinMain.ListTransactions.TellDeleteTransaction
    std::function<void()> MainRegisterDuplicate;  // WinMain.ListTransactions.DoDuplicate
    // Whether the main window shows its register: only then do Delete and
    // Duplicate reach its chosen row (another page hides it).
    std::function<bool()> MainRegisterShown;
    std::function<void()> IRFLoadTransactions;    // WinMain
    std::function<void()> IRFLoadDorivori;        // WinMain
    std::function<void()> IRFLoadPeople;          // WinMain, while it exists
    std::function<void()> IRFLoadRecurringItems;  // WinMain, while it exists
    // WinMain.existing: the main window once it is made, else null; the
    // editors and sheets of other folders are made on it.
    std::function<QWidget*()> ExistingMainWindow;

    // ---- imports, companion, bills, updates --------------------------------
    std::function<void(const QString& file, const QString& mode)> importQuickBooksFile;
    std::function<void(const QString& file, const QString& unused)> importQIFFile;
    std::function<void(const QString& mode)> DoBrannoscopeImport;
    // Sends one request over Globals.MyIPC, replacing an unconnected link.
    std::function<void(const QString& request)> CompanionRequest;
    std::function<void(int accountType)> NewBillOrPayment;
    std::function<void(int accountType)> PayBillsOrPayments;
    std::function<void()> checkforupdates;
    std::function<QString(int accountID)> AccountName;  // AccountInfo.GetMyName

    // The shared page setup: a new one with the system's defaults, and the
    // page-setup dialog run on it (the application installs both).
    std::function<void()> NewPageSetup;
    std::function<void()> RunPageSetup;
    // Check printing (src/checks/ui): a transaction printed as a check, and
    // the check format window as a sheet on `parent`.
    std::function<void(qint64 transactionID)> PrintCheckForTransaction;
    std::function<void(QWidget* parent, int formatType)> EditCheckFormat;
    // Hardware addresses of developer machines, joined by commas (a
    // preference, empty by default); they show the hidden Braintree item.
    std::function<QString()> DeveloperHardwareAddresses;

    // Ends the program at once (the application installs it).
    std::function<void()> Quit;

    // The main window, or null also while no hook is installed.
    QWidget* mainWindow() const { return ExistingMainWindow ? ExistingMainWindow() : nullptr; }

    void reset() { *this = AppServices(); }
};
