#pragma once

#include "support/Waits.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

// Holds work on a thread of its own where it calls hold() (from a hook the
// code offers, or a file system the test puts under SQLite) until open():
// the moment the work is surely in flight. The first hold() only waits;
// `whenHeld` then runs on the test's thread at the next turn of its event
// loop, as an event the waiting caller takes. A gate never opened lets go
// after the work deadline.
class WorkGate {
public:
    explicit WorkGate(std::function<void()> whenHeld = {}) : whenHeld_(std::move(whenHeld)) {}
    ~WorkGate() { open(); }
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    void hold() {
        std::unique_lock lock(mutex_);
        if (held_)
            return;
        held_ = true;
        if (whenHeld_)
            QMetaObject::invokeMethod(QCoreApplication::instance(), whenHeld_, Qt::QueuedConnection);
        opened_.wait_for(lock, std::chrono::milliseconds(kWorkDeadlineMs), [this] { return open_; });
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }

private:
    std::function<void()> whenHeld_;
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool held_ = false;
    bool open_ = false;
};
