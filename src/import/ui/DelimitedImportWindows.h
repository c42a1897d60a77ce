#pragma once

// Installs the openers of the delimited import and of the account export.
namespace DelimitedImportWindows {
void install();
}  // namespace DelimitedImportWindows
