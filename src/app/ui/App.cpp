#include "app/ui/App.h"

#include "app/AppServices.h"
#include "app/CommandRouter.h"
#include "app/MenuBar1.h"
#include "app/WindowService.h"
#include "app/ui/AppMenuBar.h"
#include "app/ui/TextEditingTarget.h"
#include "app/ui/WindowRegistry.h"
#include "platform/SingleInstance.h"
#include "platform/ui/DesktopServices.h"
#include "data/CompanySettings.h"
#include "settings/ModPrefs.h"
#include "companyfile/ui/CompanyFileWindows.h"
#include "mainwindow/ui/WinMain.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tallymoor"));
    setApplicationVersion(AppCore::shortVersion());
    setOrganizationName(QStringLiteral("Corvane Software"));
    Ui::install(&ui_);
    platform_ = std::make_unique<DesktopServices>();
    Platform::install(platform_.get());
    windows_ = std::make_unique<WindowRegistry>();
    Windows::install(windows_.get());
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
    menus_ = std::make_unique<AppMenuBar>(MenuBar1::instance());
    CompanyFileWindows::install();
    WinMain::installHooks();
}

App::~App() {
    CommandRouter::instance().focusChain = nullptr;
    CommandRouter::instance().application = nullptr;
    menus_.reset();
    instance_.reset();
    Windows::install(nullptr);
    windows_.reset();
    Platform::install(nullptr);
    Ui::install(nullptr);
    AppServices& services = AppServices::instance();
    services.Quit = nullptr;
    services.NewPageSetup = nullptr;
    services.RunPageSetup = nullptr;
    if (core().OrdersDB)
        core().OrdersDB.reset();
}

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

void App::wireServices() {
    AppServices& services = AppServices::instance();
    services.Quit = [] {
        // Before the event loop runs quit() would be lost; start-up checks
        // quitRequested() instead. Inside the loop this ends every nested
        // loop too.
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    };
    services.LoadAccountTypes = [] { AppCore::instance().LoadAccountTypes(); };
    services.LoadPreferences = [] { ModPrefs::LoadPreferences(); };
    services.LoadCompanySettingDefaults = [] { AppCore::instance().LoadCompanySettingDefaults(); };
    services.GetCompanySetting = [](const QString& name, const QString& kind, int index) {
        return Globals::GetCompanySetting(name, kind, index);
    };
    services.ShowErrorWarnings = [] { return ModPrefs::ShowErrorWarnings; };
    services.SetShowErrorWarnings = [](bool show) { ModPrefs::ShowErrorWarnings = show; };
    services.SavePreferences = [] { ModPrefs::SavePreferences(); };
    services.LastLoadedFilePath = [] { return ModPrefs::LastLoadedFilePath; };
    services.SetToolBarHidden = [](bool hidden) { ModPrefs::ToolBarHidden = hidden; };
    services.OpenDataFolder = [] {};  // nothing to show in this edition; the item is hidden
    services.NewPageSetup = [this] { pageSetup_ = std::make_unique<QPrinter>(); };
    services.RunPageSetup = [this] {
        if (!pageSetup_)
            pageSetup_ = std::make_unique<QPrinter>();
        QPageSetupDialog dialog(pageSetup_.get(), nullptr);
        dialog.exec();
    };
}

void App::Event_Open() {
    core().Event_Open();
    menus_->refresh(false);
}

void App::Event_OpenDocument(const QString& path) { core().Event_OpenDocument(path); }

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
    try {
        Event_Open();
        // A document handed over at launch replaces the remembered file,
        // after the start-up sequence has opened it.
        for (const QString& path : documents) {
            if (core().quitRequested())
                break;
            Event_OpenDocument(path);
        }
    } catch (const std::exception& e) {
        Event_UnhandledException(&e);
    } catch (...) {
        Event_UnhandledException(nullptr);
    }
    return !core().quitRequested();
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
