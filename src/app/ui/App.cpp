#include "app/ui/App.h"

#include "base/AppServices.h"
#include "base/CompanySetupLists.h"
#include "bills/BillCommands.h"
#include "controls/CommandRouter.h"
#include "import/CompanionLookups.h"
#include "controls/MenuBar1.h"
#include "app/WhatNowDialog.h"
#include "base/WindowService.h"
#include "controls/ui/AppMenuBar.h"
#include "app/ui/TextEditingTarget.h"
#include "app/ui/VersionWindowServices.h"
#include "app/ui/WindowRegistry.h"
#include "checks/ui/CheckPrinting.h"
#include "platform/SingleInstance.h"
#include "platform/ui/DesktopServices.h"
#include "controls/LayoutFont.h"
#include "controls/ui/PrintDialogs.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "import/ImportServices.h"
#include "import/ui/PaymentImportWindows.h"
#include "data/ModPrefs.h"
#include "companyfile/ui/CompanyFileWindows.h"
#include "companyfile/ui/WinOpenFile.h"
#include "companyfile/ui/WinSetCompanyPassword.h"
#include "bills/ui/BillWindowSeams.h"
#include "editors/ui/AccountWindows.h"
#include "editors/ui/PeopleWindows.h"
#include "editors/ui/RecurringWindows.h"
#include "editors/ui/WinEditHistoricalData.h"
#include "editors/ui/TransactionSaveSteps.h"
#include "editors/ui/WinNewTransaction.h"
#include "import/ui/DelimitedImportWindows.h"
#include "import/ui/WinImportFromAddressBook.h"
#include "mainwindow/ui/WinMain.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "reports/ui/WinReport.h"
#include "settings/ui/WinPrefs.h"
#include "companion/CompanionSeams.h"
#include "companion/ui/WinImportFromBrannoscope.h"
#include "settings/ui/WinCompanySettings.h"
#include "settings/ui/WinProcessYears.h"
#include "reports/ui/WinCharts.h"
#include "controls/ui/TextRoom.h"

#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tallymoor"));
    setApplicationVersion(AppCore::shortVersion());
    setOrganizationName(QStringLiteral("Corvane Software"));
    // The program ends only through Quit: it keeps running between windows
    // (a message closing before the next dialog opens, no company open).
    setQuitOnLastWindowClosed(false);
    LayoutFont::installApplicationFont();
    TextRoom::install();
    Ui::install(&ui_);
    platform_ = std::make_unique<DesktopServices>();
    Platform::install(platform_.get());
    windows_ = std::make_unique<WindowRegistry>();
    Windows::install(windows_.get());
    PrintDialogs::globalPageSetup() = [this] { return GlobalPageSetup(); };
    wireServices();

    // The menu bar is built when the application object is made, before
    // start-up runs, and the commands are bound to its items by name.
    CommandRouter& router = CommandRouter::instance();
    router.application = &commands_;
    router.focusChain = [] {
        QList<CommandTarget*> chain;
        QWidget* focus = QApplication::focusWidget();
        // A control with menu handlers of its own is asked before the
        // platform's text editing.
        if (auto* own = dynamic_cast<CommandTarget*>(focus))
            chain << own;
        if (TextEditingTarget* text = TextEditingTarget::forFocus(focus))
            chain << text;
        for (QWidget* w = focus; w; w = w->parentWidget())
            if (auto* target = dynamic_cast<CommandTarget*>(w); target && !chain.contains(target))
                chain << target;
        if (auto* target = dynamic_cast<CommandTarget*>(QApplication::activeWindow()); target && !chain.contains(target))
            chain << target;
        return chain;
    };
    // Making the menus asks the desktop whether it shows menus of its own,
    // which on a session without a message bus starts a process: they are
    // made when a window or a command first asks for them, and at the
    // latest once the event loop runs (after the start-up's first window,
    // when there is a start-up).
    AppMenuBar::setMaker([this] { menus(); });
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!startUpPosted_)
                menus();
        },
        Qt::QueuedConnection);

    // Documents that had to wait are tried again until they are handled.
    waitingDocuments_ = new QTimer(this);
    waitingDocuments_->setInterval(200);
    connect(waitingDocuments_, &QTimer::timeout, this, [this] {
        core().handlePendingDocuments();
        if (core().pendingDocuments().isEmpty())
            waitingDocuments_->stop();
    });
}

App::~App() {
    AppMenuBar::setMaker(nullptr);
    CommandRouter::instance().focusChain = nullptr;
    CommandRouter::instance().application = nullptr;
    menus_.reset();
    // The companion link may be a socket; it goes while the application exists.
    Globals::resetCompanionLink();
    instance_.reset();
    Windows::install(nullptr);
    windows_.reset();
    Platform::install(nullptr);
    Ui::install(nullptr);
    AppServices& services = AppServices::instance();
    services.Quit = nullptr;
    PrintDialogs::globalPageSetup() = nullptr;
    services.NewPageSetup = nullptr;
    services.RunPageSetup = nullptr;
    // The runs still reading go before the writer, which then leaves the file
    // whole; the runs' threads are waited for again when the application
    // object goes.
    if (core().OrdersDB) {
        OpenCompany::instance().CloseCompanyFile();
        core().OrdersDB.reset();
    }
}

AppMenuBar& App::menus() {
    if (!menus_) {
        AppMenuBar::Handlers handlers;
        handlers.quit = [] { AppCore::instance().requestQuit(); };
        handlers.chosen = [](const QString& name, const QVariant& tag) {
            AppCore::instance().menuItemChosen(name, tag);
        };
        menus_ = std::make_unique<AppMenuBar>(MenuBar1::instance(), std::move(handlers));
    }
    return *menus_;
}

QPrinter* App::GlobalPageSetup() {
    if (!pageSetup_)
        pageSetup_ = std::make_unique<QPrinter>();
    return pageSetup_.get();
}

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

void App::wireServices() {
    AppServices& services = AppServices::instance();
    services.Quit = [] {
        // Ends the event loop and every nested one (a dialog's loop started
        // from here on returns at once), then closes the windows: a password
        // prompt closed this way asks no further question.
        QCoreApplication::exit(0);
        QApplication::closeAllWindows();
    };
    services.LoadAccountTypes = [] { AppCore::instance().LoadAccountTypes(); };
    services.LoadPreferences = [] { ModPrefs::LoadPreferences(); };
    services.LoadCompanySettingDefaults = [] { AppCore::instance().LoadCompanySettingDefaults(); };
    services.GetCompanySetting = [](const QString& name, const QString& kind, int index) {
        return Globals::GetCompanySetting(name, kind, index);
    };
    services.SaveCompanySetting = Globals::SaveCompanySetting;
    services.ShowErrorWarnings = [] { return ModPrefs::ShowErrorWarnings; };
    services.SetShowErrorWarnings = [](bool show) { ModPrefs::ShowErrorWarnings = show; };
    services.SavePreferences = [] { ModPrefs::SavePreferences(); };
    services.LastLoadedFilePath = [] { return ModPrefs::LastLoadedFilePath; };
    services.SetToolBarHidden = [](bool hidden) { ModPrefs::ToolBarHidden = hidden; };
    services.NewBillOrPayment = Globals::NewBillOrPayment;
    services.PayBillsOrPayments = Globals::PayBillsOrPayments;
    services.CompanionRequest = Globals::CompanionRequest;
    services.PrintCheckForTransaction = Globals::PrintCheckForTransaction;
    services.EditCheckFormat = Globals::EditCheckFormat;
    // One page setup per run, made when first asked for: every printout
    // keeps the choices made in it.
    services.NewPageSetup = [this] { GlobalPageSetup(); };
    services.RunPageSetup = [this] { PrintDialogs::service().pageSetup(*GlobalPageSetup(), nullptr); };

    // The company file: opening, switching, creating, protecting, showing.
    // Each runs as an opening, so a document handed over meanwhile waits.
    services.LoadDataBase = [](const QString& file, bool refreshMain, bool useDefaultForNew) {
        bool opened = false;
        AppCore::instance().runAsOpening(
            [&] { opened = AppCore::instance().LoadDataBase(file, refreshMain, useDefaultForNew); });
        return opened;
    };
    services.SwitchToFile = [](const QString& file) {
        AppCore::instance().runAsOpening([&] { AppCore::instance().SwitchToFile(file); });
    };
    services.SelectFileToOpen = [](bool report) {
        AppCore::instance().runAsOpening([&] { AppCore::instance().SelectFileToOpen(report); });
    };
    services.ShowOpenFileWindow = [] { WinOpenFile::showShared(); };
    WinOpenFile::roads() = {[] { AppCore::instance().DoNewCompany(false, false); },
                            [] { AppCore::instance().SelectFileToOpen(false); },
                            [](const QString& file) { AppCore::instance().SwitchToFile(file, true); }};
    services.DoNewCompany = [](bool useDefault, bool reportCancel) {
        AppCore::instance().runAsOpening([&] { AppCore::instance().DoNewCompany(useDefault, reportCancel); });
    };
    services.SetCompanyPassword = [] { WinSetCompanyPassword::SetCompanyPassword(); };
    services.ShowDataFileInFinder = [] { AppCore::instance().ShowDataFileInFinder(); };
    services.OpenDataFolder = [] { AppCore::instance().OpenDataFolder(); };
    services.CloseMainWindow = [] { AppCore::instance().closeMainWindow(Windows::service().mainWindow()); };
    ImportServices::install(services);
    PaymentImportWindows::install(services);

    // What the opening asks of the shell. The main window and the setup
    // assistant keep their seams until their windows exist.
    AppCore::OpeningHooks& opening = AppCore::instance().opening;
    opening.whatNow = WhatNowDialog::ask;
    opening.quitApplication = [] { AppCore::instance().requestQuit(); };
    opening.settleTypedRows = [] { return LBTransactionViewer::SettleTypedRows(); };
    opening.modalWindowOpen = [] {
        if (QApplication::activeModalWidget())
            return true;
        // A progress window processes events while work runs under it.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            if (qobject_cast<QProgressDialog*>(window) && window->isVisible())
                return true;
        if (WinProcessYears::existing() && WinProcessYears::existing()->isVisible())
            return true;
        // The main loop is level 1; anything deeper waits on something.
        return QThread::currentThread()->loopLevel() > 1;
    };
    opening.closeAllWindows = [](bool keepOpenFileWindows) {
        Windows::closeAllLastToFirst(keepOpenFileWindows ? WinOpenFile::shared() : nullptr);
    };
    opening.loadDorivori = [] {
        if (AppServices::instance().IRFLoadDorivori)
            AppServices::instance().IRFLoadDorivori();
    };
    CompanyFileWindows::install();
    WinMain::installHooks();
    WinPrefs::install();
    WinCompanySettings::installHooks();
    VersionWindowServices::install();
    WinReport::install();
    // The companion link and its window; the settings window refreshes its
    // account tree after a types import it asked for, and its currency and
    // people lists after the companion changed them.
    WinImportFromBrannoscope::install();
    CompanionSeams::instance().IRFloadaccounts = [] {
        if (WinCompanySettings* settings = WinCompanySettings::existing())
            settings->IRFloadaccounts();
    };
    CompanionSeams::instance().loadcurrencylistbox = [] {
        if (WinCompanySettings* settings = WinCompanySettings::existing())
            settings->loadcurrencylistbox();
    };
    CompanionSeams::instance().IRFloadPeople = [] {
        if (WinCompanySettings* settings = WinCompanySettings::existing())
            settings->IRFloadPeople();
    };
    WinCharts::install();
    WinEditHistoricalData::install();
    WinImportFromAddressBook::install();
    DelimitedImportWindows::install();
    CompanySetupSeams::instance().ShowAddressBookImport = [] { WinImportFromAddressBook::showShared(true); };
    RecurringWindows::install();
    AccountWindows::install();
    PeopleWindows::install();
    WinNewTransaction::install();
    WinViewDorivorIeparate::install();
    BillWindowSeams::install();
    TransactionSaveSteps::install();
}

void App::Event_Open(const QString& companyFile) {
    core().Event_Open(companyFile);
    menus().refresh(false);
}

void App::Event_OpenDocument(const QString& path) {
    core().Event_OpenDocument(path);
    if (!core().pendingDocuments().isEmpty() && !waitingDocuments_->isActive())
        waitingDocuments_->start();
}

bool App::Event_HandleAppleEvent(const QString& eventClass, const QString& eventID) {
    return core().Event_HandleAppleEvent(eventClass, eventID);
}

bool App::Event_UnhandledException(const std::exception* failure) { return core().Event_UnhandledException(failure); }

bool App::startUp(const QStringList& documents) {
    instance_ = std::make_unique<SingleInstance>();
    if (instance_->handOver(documents))
        return false;
    instance_->listen();
    connect(instance_.get(), &SingleInstance::documentsReceived, this, [this](const QStringList& paths) {
        for (const QString& path : paths)
            Event_OpenDocument(path);
    });
    connect(instance_.get(), &SingleInstance::reopenRequested, this,
            [this] { Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp")); });
    // The start-up sequence runs once the event loop runs, so that quitting
    // from its dialogs (the what-now question) ends the program.
    QTimer::singleShot(0, this, [this, documents] { runStartUp(documents); });
    // The menus come after the start-up's first window: the opening's
    // waiting window takes its events before its work, and a window with a
    // menu bar of its own asks for them before it shows.
    QMetaObject::invokeMethod(this, [this] { menus(); }, Qt::QueuedConnection);
    startUpPosted_ = true;
    return true;
}

void App::runStartUp(const QStringList& documents) {
    try {
        const AppCore::StartDocuments start = AppCore::splitStartDocuments(documents);
        Event_Open(start.companyFile);
        for (const QString& path : start.others) {
            if (core().quitRequested())
                break;
            Event_OpenDocument(path);
        }
    } catch (const std::exception& e) {
        Event_UnhandledException(&e);
    } catch (...) {
        Event_UnhandledException(nullptr);
    }
}

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Event_UnhandledException(&e);
    } catch (...) {
        Event_UnhandledException(nullptr);
    }
    return false;
}
