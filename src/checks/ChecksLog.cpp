/*
 * Defines the logging category that the check code shares.
 */
#include "checks/ChecksLog.h"

Q_LOGGING_CATEGORY(lcChecks, "tallymoor.checks")
