/*
 * Keeps one process-wide state; concurrent first calls still construct it once.
 */
#include "base/RunState.h"

RunState& RunState::instance() {
    static RunState state;
    return state;
}
