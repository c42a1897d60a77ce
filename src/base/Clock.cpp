#include "base/Clock.h"

#include <QMutex>

namespace {
QMutex clockMutex;
QDateTime pinnedMoment;
}  // namespace

namespace Clock {

QDateTime now() {
    QMutexLocker lock(&clockMutex);
    if (pinnedMoment.isValid())
        return pinnedMoment;
    return QDateTime::currentDateTime();
}

QDate today() { return now().date(); }

void pin(const QDateTime& moment) {
    QMutexLocker lock(&clockMutex);
    pinnedMoment = moment;
}

void unpin() {
    QMutexLocker lock(&clockMutex);
    pinnedMoment = QDateTime();
}

}  // namespace Clock
