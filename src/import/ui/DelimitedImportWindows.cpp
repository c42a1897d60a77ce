/*
 * Passes one install call on to the delimited import window and the account export window.
 */
#include "import/ui/DelimitedImportWindows.h"

#include "import/ui/WinExportAccountToText.h"
#include "import/ui/WinImportDelim.h"

namespace DelimitedImportWindows {

void install() {
    WinImportDelim::install();
    WinExportAccountToText::install();
}

}  // namespace DelimitedImportWindows
