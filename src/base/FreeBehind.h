#pragma once

#include <QThreadPool>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace FreeBehindStores {
// The stores on their way to a pool thread. They go through a lock of this
// code's own: the pool's hand-over is a lock inside Qt, one a race checker
// cannot see when a pool thread takes the next work without waiting.
inline std::mutex& lock() {
    static std::mutex m;
    return m;
}
inline std::vector<std::shared_ptr<void>>& waiting() {
    static std::vector<std::shared_ptr<void>> stores;
    return stores;
}
}  // namespace FreeBehindStores

// Frees a large store of small values (a list's rows, a load's buffers) on a
// pool thread: a hundred thousand rows freed on the main thread held it tens
// of milliseconds. Only for values that hold nothing of the GUI and whose
// sharing Qt counts atomically (texts, numbers, plain variants).
template <typename T>
void freeBehind(T&& store) {
    {
        const std::lock_guard lock(FreeBehindStores::lock());
        FreeBehindStores::waiting().push_back(std::make_shared<std::decay_t<T>>(std::forward<T>(store)));
    }
    QThreadPool::globalInstance()->start([] {
        std::vector<std::shared_ptr<void>> taken;
        {
            const std::lock_guard lock(FreeBehindStores::lock());
            taken.swap(FreeBehindStores::waiting());
        }
    });
}
