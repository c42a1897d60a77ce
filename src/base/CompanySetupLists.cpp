/*
 * Reaches the open settings window through the window service, and keeps the seams and the quit
 * question as statics built on first use.
 */
#include "base/CompanySetupLists.h"

#include "base/WindowService.h"

#include <QObject>

CompanySetupLists* CompanySetupLists::open() {
    return dynamic_cast<CompanySetupLists*>(Windows::service().companySettingsWindow());
}

CompanySetupSeams& CompanySetupSeams::instance() {
    static CompanySetupSeams seams;
    return seams;
}

namespace {
std::function<bool()>& guard() {
    static std::function<bool()> ask;
    return ask;
}
}  // namespace

namespace QuitGuard {
void set(std::function<bool()> mayQuit) {
    guard() = std::move(mayQuit);
}
bool mayQuit() {
    // An unset question lets the quit go ahead.
    return !guard() || guard()();
}
}  // namespace QuitGuard
