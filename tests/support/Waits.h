#pragma once

#include <QTest>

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
