/*
 * Holds one shared set of replaceable hooks and answers the version questions through it, using
 * the app's short version while the hook asked is empty.
 */
#include "mainwindow/MainWindowSeams.h"

#include "base/AppInfo.h"

namespace MainWindowSeams {

Seams& seams() {
    static Seams s;
    return s;
}

void reset() { seams() = Seams(); }

QString longVersion() {
    if (auto& f = seams().LongVersion)
        return f();
    return AppInfo::shortVersion();
}

QString shortVersion() {
    if (auto& f = seams().ShortVersion)
        return f();
    return AppInfo::shortVersion();
}

}  // namespace MainWindowSeams
