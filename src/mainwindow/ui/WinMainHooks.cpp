#include "app/AppCore.h"
#include "base/AppServices.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/UpdateCheck.h"
#include "mainwindow/ui/WinMain.h"
#include "mainwindow/HTTPSocket.h"
#include "mainwindow/ui/Toolbar2.h"

void WinMain::installHooks() {
    AppCore::OpeningHooks& opening = AppCore::instance().opening;
    // The opening reloads the list through the shell's IRFLoadDorivori.
    opening.updateCompanyName = [] { WinMain::instance()->updatecompanyname(); };

    AppServices& services = AppServices::instance();
    services.IRFLoadDorivori = [] { WinMain::instance()->IRFLoadDorivori(); };
    services.IRFLoadTransactions = [] { WinMain::instance()->IRFLoadTransactions(); };
    services.ShowMainWindow = [] {
        WinMain* w = WinMain::instance();
        // show() leaves a minimized window minimized.
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
        w->activateWindow();
    };
    services.MainWindowVisible = [] { return WinMain::existing() && WinMain::existing()->isVisible(); };
    services.MainToolbarVisible = [] {
        WinMain* w = WinMain::existing();
        return w && w->Toolbar21 && w->Toolbar21->isVisible();
    };
    services.SetMainToolbarVisible = [](bool visible) {
        if (WinMain* w = WinMain::instance(); w->Toolbar21)
            w->Toolbar21->setVisible(visible);
    };
    services.checkforupdates = [] { Globals::checkforupdates(); };

    // The request goes out on the main window's socket.
    MainWindowSeams::seams().SendUpdateRequest = [](const QUrl& url) { WinMain::instance()->TCPSocket1->Get(url); };
}
