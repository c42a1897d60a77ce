/*
 * Turns a caught exception into one warning line: swallowed() checks the caller's category and
 * writes the text that describe() builds.
 */
#include "base/FailureLog.h"

#include "db/Database.h"

Q_LOGGING_CATEGORY(lcBase, "tallymoor.base")
Q_LOGGING_CATEGORY(lcFormat, "tallymoor.format")
Q_LOGGING_CATEGORY(lcData, "tallymoor.data")
Q_LOGGING_CATEGORY(lcCompanyFile, "tallymoor.companyfile")
Q_LOGGING_CATEGORY(lcSettings, "tallymoor.settings")
Q_LOGGING_CATEGORY(lcControls, "tallymoor.controls")
Q_LOGGING_CATEGORY(lcMainWindow, "tallymoor.mainwindow")
Q_LOGGING_CATEGORY(lcPlatform, "tallymoor.platform")
Q_LOGGING_CATEGORY(lcApp, "tallymoor.app")

namespace FailureLog {

QString describe(const char* where, const std::exception& failure) {
    // The pointer form of the cast gives null for other exceptions instead of throwing.
    if (const auto* dbFailure = dynamic_cast<const db::DatabaseError*>(&failure))
        return dbFailure->describe(where);
    // Both values go into one arg() call, so a "%1" inside the failure's own text is not taken for
    // a placeholder.
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(where), QString::fromUtf8(failure.what()));
}

void swallowed(const QLoggingCategory& category, const char* where, const std::exception& failure) {
    // Checked first, so a silenced category costs no formatting. The file and line logged are
    // those of this function, which leaves `where` to name the place.
    if (category.isWarningEnabled())
        QMessageLogger(__FILE__, __LINE__, nullptr).warning(category).noquote() << describe(where, failure);
}

}  // namespace FailureLog
