#pragma once

#include <QString>

#include <functional>

// What the opening of a company file (AppCore's opening roads) asks of the
// windows. The windows that own each part fill it (src/companyfile/ui the
// password prompt, the main window its reloads, the setup assistant its
// modal run); each default is what a program without that window would do.
struct OpeningHooks {
    static OpeningHooks& instance();

    enum class WhatNowChoice { OpenAnotherFile, CreateNewFile, Quit };
    // The what-now dialog (the shell's WhatNowDialog::ask); default:
    // shows nothing and answers Quit. `cause` is why the opening failed, as
    // the message before it said; empty when that was not said.
    std::function<WhatNowChoice(int kind, const QString& cause)> whatNow;
    // The password prompt; true when the user typed the stored password.
    std::function<bool(const QString& stored)> passwordPrompt;
    // Closes every window, last to first (the shell's window list).
    std::function<void(bool keepOpenFileWindows)> closeAllWindows;
    std::function<void()> loadDorivori;        // WinMain.IRFLoadDorivori
    std::function<void()> updateCompanyName;   // WinMain.updatecompanyname
    std::function<void(bool)> setCompanySettingsIsCreation;
    std::function<bool()> showCompanySettingsModal;  // the setup assistant
    std::function<void()> quitApplication;     // requestQuit; default: QCoreApplication::quit
    // Before the program quits or the company is closed or switched: every
    // register row typed and not saved is settled as leaving it would be;
    // false when one stays typed, and nothing goes. Default: none is typed.
    std::function<bool()> settleTypedRows;
    // True while a modal window, a progress window or a nested event
    // loop runs (the shell knows its windows); default: none does.
    std::function<bool()> modalWindowOpen;
};
