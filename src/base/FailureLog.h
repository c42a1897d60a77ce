#pragma once

#include <QLoggingCategory>

#include <exception>

// Where the core keeps going after a failure with the value its callers
// expect (an empty balance part, an unconverted amount, "name free"), the
// failure itself is still told: one warning line with the place and, for a
// database failure, SQLite's code and message. One category per folder, so
// QT_LOGGING_RULES can quiet or raise one folder ("tallymoor.data.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcBase)
Q_DECLARE_LOGGING_CATEGORY(lcDb)  // defined in db/, which cannot use this file
Q_DECLARE_LOGGING_CATEGORY(lcFormat)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcCompanyFile)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcControls)
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace FailureLog {

// Logs a failure that the caller turns into a plain value. `where` names the
// function or step ("AccountInfo::GetMyBalance"). A db::DatabaseError is
// written with its SQLite code and message, any other std::exception with
// its what() text.
void swallowed(const QLoggingCategory& category, const char* where, const std::exception& failure);

// The text swallowed() writes, without the category (tests read it).
QString describe(const char* where, const std::exception& failure);

}  // namespace FailureLog
