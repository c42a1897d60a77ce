#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

// Frees a large store of small values (a list's rows, a load's buffers) on a
// pool thread: a hundred thousand rows freed on the main thread held it tens
// of milliseconds. Only for values that hold nothing of the GUI and whose
// sharing Qt counts atomically (texts, numbers, plain variants).
template <typename T>
void freeBehind(T&& store) {
    QThreadPool::globalInstance()->start(
        [held = std::make_shared<std::decay_t<T>>(std::forward<T>(store))]() mutable { held.reset(); });
}
