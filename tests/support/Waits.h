#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

// How long a test waits for work it set going: a load, a drawing, a reply,
// a window coming up. A wait returns as soon as the work is done, so the
// deadline costs nothing when all is well; it is long so that a machine busy
// with other builds and tests does not fail a test whose work is only slow.
// A wait that asserts something does NOT happen keeps its own short,
// explicit time instead.
inline constexpr int kWorkDeadlineMs = 60'000;

// Runs the event loop until `done` holds, at most the work deadline; false
// when it never did.
template <typename Done>
[[nodiscard]] bool waitForWork(Done done) {
    return QTest::qWaitFor(done, kWorkDeadlineMs);
}

// Runs `act` once, at the first turn of the event loop at which `ready`
// holds, for a window that comes up after work that may itself take events
// (a modal window shown at the end of an opening). Gives up after the work
// deadline.
template <typename Ready, typename Act>
void whenReady(Ready ready, Act act) {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* since = new QElapsedTimer;
    since->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, since, ready, act]() mutable {
        const bool now = ready();
        if (!now && !since->hasExpired(kWorkDeadlineMs))
            return;
        poll->stop();
        poll->deleteLater();
        delete since;
        if (now)
            act();
    });
    poll->start();
}
