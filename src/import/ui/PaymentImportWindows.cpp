/*
 * Fills two service slots with openers, so callers can show either payment import window without
 * including its header.
 */
#include "import/ui/PaymentImportWindows.h"

#include "base/AppServices.h"
#include "import/ui/WinImportBraintree.h"
#include "import/ui/WinImportPayPalHistoryPage.h"

namespace PaymentImportWindows {

void install(AppServices& services) {
    services.ShowPayPalImport = [] { WinImportPayPalHistoryPage::showShared(); };
    services.ShowBraintreeImport = [] { WinImportBraintree::showShared(); };
}

}  // namespace PaymentImportWindows
