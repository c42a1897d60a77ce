#pragma once

#include "app/AppCommands.h"
#include "app/AppCore.h"
#include "app/ui/QtUiService.h"

#include <QApplication>

#include <exception>
#include <memory>

class AppMenuBar;
class DesktopServices;
class QPrinter;
class QTimer;
class SingleInstance;
class WindowRegistry;

// The application object: one per run. Creating it builds the menu bar and
// binds the application's menu commands; Event_Open runs the start-up
// sequence. Its state and rules live in AppCore, which it forwards to.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();
    AppCore& core() { return AppCore::instance(); }
    // Made when first asked for (see the constructor).
    AppMenuBar& menus();
    AppCommands& commands() { return commands_; }

    // The page setup every printout uses.
    // Made when first asked for, then the same for the whole run.
    QPrinter* GlobalPageSetup();

    void Event_Open(const QString& companyFile = {});
    // Hands the document to the core; one that has to wait is retried on a
    // timer until the program is calm.
    void Event_OpenDocument(const QString& path);
    bool Event_HandleAppleEvent(const QString& eventClass, const QString& eventID);
    bool Event_UnhandledException(const std::exception* failure);
    void addcurrentmethod(const QString& code) { core().addcurrentmethod(code); }

    // Starts as the running instance (documents handed over by later starts
    // arrive here) and, once the event loop runs, the start-up sequence with
    // the documents given on the command line. False when a running instance
    // took the documents and this one should end at once.
    bool startUp(const QStringList& documents);
    // The start-up sequence: a company file among the documents is opened in
    // place of the remembered one, the others are handled after it.
    void runStartUp(const QStringList& documents);

    // Fills the application's services and the opening's seams from the
    // subsystems that exist (tests that reset them call it again).
    void wireServices();

    // Failures no method handled end up here instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QtUiService ui_;
    std::unique_ptr<DesktopServices> platform_;
    std::unique_ptr<WindowRegistry> windows_;
    std::unique_ptr<AppMenuBar> menus_;
    std::unique_ptr<QPrinter> pageSetup_;
    std::unique_ptr<SingleInstance> instance_;
    AppCommands commands_;
    QTimer* waitingDocuments_ = nullptr;
    // The start-up is on its way: the menus wait for its first window.
    bool startUpPosted_ = false;
};
