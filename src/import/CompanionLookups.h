#pragma once

#include <QString>

#include <functional>
#include <memory>

// The companion link as the import launcher drives it; the companion folder
// implements it over its local socket (MyBranSyncer).
class CompanionLink {
public:
    virtual ~CompanionLink() = default;
    virtual bool IsConnected() const = 0;
    // Sends the request now when connected, else connects and sends it once
    // the connection is made.
    virtual void DoConnect(const QString& request, bool forSetup) = 0;
    // Drops a connection being made or made, and any request kept for it.
    virtual void abort() = 0;
    // The next debts or payments request asks for every item.
    bool DoNextAsAll = false;
};

// Finding what earlier companion imports made, and starting one. The lookups
// only read; each gives its "none" value on any failure.
namespace Globals {

// The account made from a debt/credit type; -1 for "" or none.
qint64 GetAccountFromBrannoscopeDebtID(const QString& id);
// The person by companion identifier, else by address-book identifier; -1.
qint64 GetPersonFromBrannoscopeIDAndABID(const QString& companionId, const QString& abId);
// The income account for a companion item: an Income side of its
// transaction, else the account of its type, else BRNSYNCdefaultincome; 0
// on failure.
qint64 GetAccountFromDCIDandDCtype(const QString& itemId, const QString& typeId);
// 1 not imported yet, 2 still an open receivable, 0 imported and settled.
int getImportInfo(const QString& itemId);

// Starts a companion import as the sync settings choose; mode 0 opens the
// company settings on the syncing page instead. Scope "all" asks for every
// item.
void DoBrannoscopeImport(const QString& scope);
// The request the settings choose ("" for none).
QString BrannoscopeImportRequest(qint64 mainMode);

// The one companion link of the run (empty until the first request).
std::shared_ptr<CompanionLink>& MyIPC();
using CompanionLinkFactory = std::function<std::unique_ptr<CompanionLink>()>;
// How a new link is made; the companion folder installs it. Until then
// the companion commands show disabled.
void setCompanionLinkFactory(CompanionLinkFactory factory);
bool hasCompanionLinkFactory();
// The held link while it is connected; otherwise a new one in its place
// (the old one aborted first, so a request it kept is never sent twice).
// Null while no factory is installed.
CompanionLink* ConnectedOrNewLink();
// Sends one request over that link.
void CompanionRequest(const QString& request);
// Aborts and drops the held link (the end of the run, tests).
void resetCompanionLink();

}  // namespace Globals
