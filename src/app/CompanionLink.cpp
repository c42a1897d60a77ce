/*
 * Keeps one link for the process, reused while connected and otherwise replaced through the
 * factory before a request goes out.
 */
#include "app/CompanionLink.h"

namespace {
std::unique_ptr<CompanionLink>& held() {
    static std::unique_ptr<CompanionLink> link;
    return link;
}
}  // namespace

std::function<std::unique_ptr<CompanionLink>()>& CompanionLinks::factory() {
    static std::function<std::unique_ptr<CompanionLink>()> make;
    return make;
}

void CompanionLinks::reset() {
    if (held())
        held()->Close();
    held().reset();
}

CompanionLink* Globals::MyIPC() {
    std::unique_ptr<CompanionLink>& link = held();
    if (link && link->IsConnected())
        return link.get();
    // With no factory, the held link comes back unconnected, or null.
    if (!CompanionLinks::factory())
        return link.get();
    // A link still trying to connect would send its kept request as well.
    if (link)
        link->Close();
    // The assignment destroys the old link, so pointers MyIPC returned earlier dangle.
    link = CompanionLinks::factory()();
    return link.get();
}

void Globals::CompanionRequest(const QString& request) {
    if (CompanionLink* link = MyIPC())
        link->DoConnect(request);
}
