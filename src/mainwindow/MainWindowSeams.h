#pragma once

#include "mainwindow/UpdateCheck.h"

#include <QString>
#include <QUrl>

#include <functional>

// What the main window reaches of other subsystems that are built apart
// from it: each is filled by its owner, and until then does nothing (the
// long version falls back to the short one, the recurring check to the
// ledger's own). Tests replace them.
namespace MainWindowSeams {

struct Seams {
    // ---- timers
    std::function<void(bool alerts, bool force)> CheckForRecurred;  // default: ModDataDoers.CheckForRecurred
    std::function<void()> CheckDoBackup;                            // ModPrefs.CheckDoBackup
    // ---- update check and notices
    std::function<void(const QUrl&)> SendUpdateRequest;  // filled by the main window: its socket
    std::function<void(const UpdateCheck::Announcement&)> ShowUpdateWindow;  // winupdate
    std::function<void()> ShowNightlyBuild;                                  // WinNightlyBuild
    std::function<QString()> LongVersion;
    std::function<QString()> ShortVersion;  // the running version the reply is compared with
    // ---- pages and lists built by their own subsystems
    // The account-list part of IRFLoadDorivori: empty runs the window's own;
    // tests put a failing step here.
    std::function<void()> LoadAccountList;
    std::function<void()> LoadTransactions;  // IRFLoadTransactions (register host)
    std::function<void()> StartSearch;       // the toolbar search
    std::function<void()> AccountListBalanceTick;  // TimerCheckUpdateAccountListBalances
    std::function<void()> LoadRecurringItems;      // IRFLoadRecurringItems
    std::function<void()> LoadOverview;            // IRFLoadOverview
    std::function<void()> LoadPeople;              // IRFLoadPeople
};

Seams& seams();
void reset();

QString longVersion();
QString shortVersion();

}  // namespace MainWindowSeams
