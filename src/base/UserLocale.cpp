/*
 * Gives the pinned locale if one is set, else the system's, under one mutex.
 */
#include "base/UserLocale.h"

#include <QMutex>

#include <optional>

namespace {
QMutex localeMutex;
std::optional<QLocale> pinnedLocale;
}  // namespace

namespace UserLocale {

// Returned by value, so the caller's copy outlives the lock.
QLocale get() {
    QMutexLocker lock(&localeMutex);
    if (pinnedLocale)
        return *pinnedLocale;
    return QLocale::system();
}

void pin(const QLocale& locale) {
    QMutexLocker lock(&localeMutex);
    pinnedLocale = locale;
}

void unpin() {
    QMutexLocker lock(&localeMutex);
    pinnedLocale.reset();
}

}  // namespace UserLocale
