#pragma once

// Holds the first run of a chart load that reaches a checkpoint until the
// test releases it.

#include <QThread>

#include <atomic>
#include <functional>

struct LoadGate {
    std::atomic<bool> reached{false}, released{false};
    std::atomic<int> calls{0};
    std::function<void()> probe() {
        return [this] {
            if (calls++ != 0)
                return;
            reached = true;
            while (!released)
                QThread::msleep(1);
        };
    }
    void waitUntilReached() const {
        while (!reached)
            QThread::msleep(1);
    }
};
