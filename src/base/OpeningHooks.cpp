/*
 * Hands out one shared set of hooks, built on first call.
 */
#include "base/OpeningHooks.h"

OpeningHooks& OpeningHooks::instance() {
    static OpeningHooks hooks;
    return hooks;
}
