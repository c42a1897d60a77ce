#pragma once

#include "companion/CompanionLists.h"

#include <QString>

#include <functional>

// What the companion link and its imports call above the core: the import
// window, and the reloads of the company settings window (the settings
// window fills the last three only while it is open). An empty one does
// nothing.
struct CompanionSeams {
    static CompanionSeams& instance();

    // Fills the import window with one list or item reply, read into its
    // rows (CompanionLists::read), and shows it. importMode -1 for a list, 2
    // for items; dataType as the window reads it.
    std::function<void(const QString& payload, int dataType, int importMode, bool forSetup,
                       const CompanionLists::ReplyRows& rows)>
        ShowImportWindow;

    // Whether the user is in the middle of something a reply's windows would
    // come over (a value typed, a question up), and the wait for its end:
    // the reply waits its turn, its reading and writing too, so no window
    // of it takes the keys.
    std::function<bool()> UserBusy;
    std::function<void(QObject* owner, const std::function<void()>& then)> WhenUserFree;

    std::function<void()> loadcurrencylistbox;  // WinCompanySettings
    std::function<void()> IRFloadaccounts;      // WinCompanySettings
    std::function<void()> IRFloadPeople;        // WinCompanySettings

    void reset() { *this = CompanionSeams(); }
};
