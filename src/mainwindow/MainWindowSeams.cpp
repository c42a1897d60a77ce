#include "mainwindow/MainWindowSeams.h"

#include "app/AppCore.h"

namespace MainWindowSeams {

Seams& seams() {
    static Seams s;
    return s;
}

void reset() { seams() = Seams(); }

QString longVersion() {
    if (auto& f = seams().LongVersion)
        return f();
    return AppCore::shortVersion();
}

QString shortVersion() {
    if (auto& f = seams().ShortVersion)
        return f();
    return AppCore::shortVersion();
}

}  // namespace MainWindowSeams
