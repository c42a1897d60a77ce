/*
 * Holds the one shared CompanionSeams, made with empty functions on the first call; callers get a
 * reference, so what one sets the others see.
 */
#include "companion/CompanionSeams.h"

CompanionSeams& CompanionSeams::instance() {
    static CompanionSeams seams;
    return seams;
}
