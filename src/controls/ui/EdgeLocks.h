#pragma once

#include <QObject>

class QWidget;

// A control locked to edges of its parent keeps its distance to those edges
// when the parent is resized: locked left and right it stretches, locked
// right only it moves along. Locks are measured when they are set.
struct EdgeLocks {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;

    bool operator==(const EdgeLocks&) const = default;

    // Sets (or replaces) the locks of a control that has a parent.
    static void apply(QWidget* control, const EdgeLocks& locks);
    // The locks a control was given (left and top when none).
    static EdgeLocks of(const QWidget* control);
};
