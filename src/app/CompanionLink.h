#pragma once

#include <QString>

#include <functional>
#include <memory>

// The link to the companion application, as the commands that talk to it
// see it. The companion subsystem implements it.
class CompanionLink {
public:
    virtual ~CompanionLink() = default;
    virtual bool IsConnected() const = 0;
    // Connects and sends the request once connected.
    virtual void DoConnect(const QString& request) = 0;
    virtual void Close() = 0;
};

namespace CompanionLinks {
// Makes a new, unconnected link; filled by the companion subsystem. Until
// then the companion commands show disabled.
std::function<std::unique_ptr<CompanionLink>()>& factory();
// Drops the held link (tests, and the end of the run).
void reset();
}  // namespace CompanionLinks

namespace Globals {
// The one link: kept while it is connected, otherwise closed and replaced
// by a new one. Null only while no factory is installed.
CompanionLink* MyIPC();
// Sends one request over MyIPC.
void CompanionRequest(const QString& request);
}  // namespace Globals
