#include "base/OpeningHooks.h"
#include "controls/ui/LocalizedWindow.h"
#include "base/AppServices.h"
#include "base/EditorOpeners.h"
#include "data/AfterChange.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/UpdateCheck.h"
#include "mainwindow/ui/WinMain.h"
#include "base/HTTPSocket.h"
#include "base/WindowService.h"

namespace {

// Whether the main window is the window in front, a floating palette aside:
// a command on its register's chosen row must not reach a row hidden behind
// another window, whose own chosen row the user means.
bool mainWindowInFront(const WinMain* main) {
    WindowService& windows = Windows::service();
    for (QObject* window : windows.frontToBack())
        if (windows.frameKind(window) != FrameKind::Floating)
            return window == main;
    return false;
}

}  // namespace

void WinMain::installHooks() {
    OpeningHooks& opening = OpeningHooks::instance();
    // The opening reloads the list through the shell's IRFLoadDorivori.
    opening.updateCompanyName = [] { WinMain::instance()->updatecompanyname(); };

    AppServices& services = AppServices::instance();
    services.IRFLoadDorivori = [] { WinMain::instance()->IRFLoadDorivori(); };
    services.IRFLoadTransactions = [] { WinMain::instance()->IRFLoadTransactions(); };
    services.IRFLoadPeople = [] {
        if (WinMain* main = WinMain::existing())
            main->IRFLoadPeople();
    };
    services.IRFLoadRecurringItems = [] {
        if (WinMain* main = WinMain::existing())
            main->IRFLoadRecurringItems();
    };
    services.ExistingMainWindow = []() -> QWidget* { return WinMain::existing(); };
    services.MainRegisterDelete = [] {
        if (WinMain* main = WinMain::existing(); main && main->chosenRegisterRow() != -1)
            main->ListTransactions->TellDeleteTransaction();
    };
    services.MainRegisterDuplicate = [] {
        if (WinMain* main = WinMain::existing(); main && main->chosenRegisterRow() != -1)
            main->ListTransactions->DoDuplicate();
    };
    services.MainRegisterShown = [] {
        WinMain* main = WinMain::existing();
        return main && main->showsRegister() && mainWindowInFront(main);
    };
    services.ShowMainWindow = [] {
        WinMain* w = WinMain::instance();
        // show() leaves a minimized window minimized.
        LocalizedWindow::bringForward(w);
    };
    services.MainWindowVisible = [] { return WinMain::existing() && WinMain::existing()->isVisible(); };
    // The window has no native toolbar (see MainWindowFrame): with these
    // empty the show/hide toolbar command stays disabled.
    services.MainToolbarVisible = nullptr;
    services.SetMainToolbarVisible = nullptr;
    services.checkforupdates = [] { Globals::checkforupdates(); };

    // The balance timer re-reads and repaints the list after stored balances
    // were written.
    MainWindowSeams::seams().AccountListBalanceTick = [] { Globals::CheckUpdateAccountListBalances(); };
    EditorOpeners::factories().mainAccountList = []() -> EditorOpeners::AccountListSelection* {
        WinMain* w = WinMain::existing();
        return w ? w->accountListSelection() : nullptr;
    };

    // The request goes out on the main window's socket.
    MainWindowSeams::seams().SendUpdateRequest = [](const QUrl& url) { WinMain::instance()->TCPSocket1->Get(url); };
}
