#pragma once

#include <QString>

#include <functional>

// The three lists of the setup assistant that other windows reload after
// they add accounts, people or transactions from it. The company settings
// window implements it; callers reach the open one and never make one.
class CompanySetupLists {
public:
    virtual ~CompanySetupLists() = default;
    virtual void IRFloadaccounts() = 0;
    virtual void IRFloadPeople() = 0;
    virtual void IRFloadtransactionAmount() = 0;

    // The open company settings window's lists, or null when none is open.
    static CompanySetupLists* open();
};

// The windows the setup assistant hands over to, marked as opened from it so
// that they reload its lists. Each is filled by the subsystem that owns the
// window; the assistant's button for an empty one shows disabled.
struct CompanySetupSeams {
    static CompanySetupSeams& instance();

    // The address book import with its IsFromCompanySetup set.
    std::function<void()> ShowAddressBookImport;
    // The delimited import shown, then given the file, its "Import as:" row
    // (kind), Next enabled and forcompanysetup.
    std::function<void(int kind, const QString& file, bool forCompanySetup)> ShowDelimitedImportFile;
    // One companion request with the link's ForMyCompanySetup set.
    std::function<void(const QString& request)> CompanionRequest;

    void reset() { *this = CompanySetupSeams(); }
};

// Asked before a quit ends the event loops: a window that may refuse (the
// setup assistant's leave question) answers false and the quit stops.
namespace QuitGuard {
void set(std::function<bool()> mayQuit);  // empty: nothing refuses
bool mayQuit();
}  // namespace QuitGuard
