#pragma once

#include "app/AppCore.h"

// The codes recorded so far, oldest first: the trail keeps eleven slots and
// the ones never written are empty.
inline QStringList recordedTrace() {
    QStringList codes = AppCore::instance().traceTrail();
    codes.removeAll(QString());
    return codes;
}
