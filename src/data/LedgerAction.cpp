#include "data/LedgerAction.h"

#include "app/AppCore.h"

namespace LedgerAction {

void Fail() {
    AppCore& app = AppCore::instance();
    if (!app.hasOpenCompany())
        return;
    // A successful rollback leaves the connection's last error in place, so
    // the message still names what stopped the action.
    app.OrdersDB->rollback();
    app.DisplayDatabaseError(false);
}

}  // namespace LedgerAction
