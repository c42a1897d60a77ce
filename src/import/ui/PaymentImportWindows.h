#pragma once

struct AppServices;

namespace PaymentImportWindows {
// Fills the services that show the PayPal history and Braintree windows.
void install(AppServices& services);
}  // namespace PaymentImportWindows
