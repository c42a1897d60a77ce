/*
 * Reads and updates the stored check formats by their type. Reading goes straight to the open
 * company database and turns an error into a format that was not found, while both save functions
 * go through writeColumn, which runs its lookup and update inside one LedgerAction. The page setup
 * is kept as UTF-8 bytes in a blob, so read and savePageSetup must convert it the same way.
 */
#include "checks/CheckFormats.h"

#include "base/OpenCompany.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "checks/ChecksLog.h"
#include "data/LedgerAction.h"
#include "db/Database.h"

namespace CheckFormats {

namespace {
const QString kSelect = QStringLiteral("SELECT * FROM CheckPrintFormats WHERE ActualType = ? LIMIT 1");

bool writeColumn(int type, const QString& update, const QVariant& value) {
    return LedgerAction::Run([&](db::Database& db) {
        // Looking up the ID first confines the update to one row even if a type occurs twice, and
        // tells a missing row from a failed write.
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM CheckPrintFormats WHERE ActualType = ? LIMIT 1"),
                                      {type});
        if (!id.isValid()) {
            reportMissing(Missing::Saving);
            return false;
        }
        // The update text must have its value mark before its ID mark, as they are bound in this
        // order.
        db.execute(update, {value, id});
        return true;
    });
}
}  // namespace

Format read(int type) {
    Format format;
    try {
        db::Statement row = OpenCompany::instance().db().prepare(kSelect);
        row.bindInt(1, type);
        if (!row.step())
            return format;
        format.found = true;
        format.Name = row.textValue(QStringLiteral("Name"));
        format.LayoutText = row.textValue(QStringLiteral("LayoutText"));
        format.PageSetupString = QString::fromUtf8(row.blobValue(QStringLiteral("PageSetupString")));
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcChecks(), "CheckFormats::read", e);
        // The error can come after found was set, so everything is reset and no caller sees a
        // half-read format.
        format = Format();
    }
    return format;
}

bool saveLayout(int type, const QString& layoutText) {
    return writeColumn(type, QStringLiteral("UPDATE CheckPrintFormats SET LayoutText = ? WHERE ID = ?"), layoutText);
}

bool savePageSetup(int type, const QString& pageSetupText) {
    return writeColumn(type, QStringLiteral("UPDATE CheckPrintFormats SET PageSetupString = ? WHERE ID = ?"),
                       pageSetupText.toUtf8());
}

void reportMissing(Missing what) {
    const QString text = localizations::getlocalstring(QStringLiteral("This check format is missing from the company file."));
    const QString explanation = localizations::getlocalstring(
        what == Missing::Printing  ? QStringLiteral("Nothing was printed.")
        : what == Missing::Editing ? QStringLiteral("Its layout cannot be shown or edited.")
                                   : QStringLiteral("Nothing was saved."));
    Ui::service().message(text, explanation);
}

}  // namespace CheckFormats
