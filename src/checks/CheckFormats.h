#pragma once

#include <QString>

// The rows of CheckPrintFormats, one per check format type (0 the full
// check, 1-4 the preprinted layouts), found by ActualType alone.
namespace CheckFormats {

struct Format {
    bool found = false;  // false: no row for the type, or the table is unreadable
    QString Name;
    QString LayoutText;
    QString PageSetupString;  // the text held in the blob
};
// The first row of the type; a refusal by the database is logged and reads
// as no row, so a drawing just stops.
Format read(int type);

// Write the layout or the page setup of the type's first row and commit,
// as one action. A failed write is rolled back and shown; a type with no
// row is reported. Either way the result is false and nothing is stored.
bool saveLayout(int type, const QString& layoutText);
bool savePageSetup(int type, const QString& pageSetupText);

// Tells the user that the type has no row, and what could not be done.
enum class Missing { Saving, Printing, Editing };
void reportMissing(Missing what);

}  // namespace CheckFormats
