/*
 * Gives the system's time and a running tick count, unless a pinned value stands in for either;
 * one mutex guards the pinned state of both.
 */
#include "base/Clock.h"

#include <QElapsedTimer>
#include <QMutex>

#include <optional>

namespace {
QMutex clockMutex;
QDateTime pinnedMoment;
std::optional<qint64> pinnedTicks;
qint64 stepOnReading = 0;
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
    // An invalid moment unpins, since now() tests validity.
    pinnedMoment = moment;
}

void unpin() {
    QMutexLocker lock(&clockMutex);
    pinnedMoment = QDateTime();
}

qint64 ticks() {
    QMutexLocker lock(&clockMutex);
    if (pinnedTicks) {
        // Handed out before the step: pinned at 100 with step 5, readings give 100, then 105.
        const qint64 value = *pinnedTicks;
        *pinnedTicks += stepOnReading;
        return value;
    }
    static QElapsedTimer running = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Multiplied first to keep fractions of a second: 50 ms gives 3 ticks, not 0.
    return running.elapsed() * 60 / 1000;
}

void pinTicks(qint64 value) {
    QMutexLocker lock(&clockMutex);
    pinnedTicks = value;
}

void stepTicks(qint64 count) {
    QMutexLocker lock(&clockMutex);
    // Pins an unpinned count, starting from 0.
    pinnedTicks = pinnedTicks.value_or(0) + count;
}

void stepTicksOnEveryReading(qint64 count) {
    QMutexLocker lock(&clockMutex);
    stepOnReading = count;
}

void unpinTicks() {
    QMutexLocker lock(&clockMutex);
    pinnedTicks.reset();
    stepOnReading = 0;
}

}  // namespace Clock
