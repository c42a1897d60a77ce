/*
 * Binds import entry points to callable members of AppServices, so callers holding that struct
 * need none of the import headers.
 */
#include "import/ImportServices.h"

#include "base/AppServices.h"
#include "import/CompanionLookups.h"
#include "import/IIFImport.h"
#include "import/QIFImport.h"

namespace ImportServices {

// The lambdas capture nothing, so they stay usable after this returns; a second call merely
// reassigns them.
void install(AppServices& services) {
    services.importQuickBooksFile = [](const QString& file, const QString& mode) {
        ModDataDoers::importQuickBooksFile(file, mode);
    };
    services.importQIFFile = [](const QString& file, const QString& mode) { ModDataDoers::importQIFFile(file, mode); };
    services.DoBrannoscopeImport = [](const QString& scope) { Globals::DoBrannoscopeImport(scope); };
}

}  // namespace ImportServices
