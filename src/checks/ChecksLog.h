#pragma once

#include <QLoggingCategory>

// Failures check printing turns into "nothing drawn" are still logged here.
Q_DECLARE_LOGGING_CATEGORY(lcChecks)
