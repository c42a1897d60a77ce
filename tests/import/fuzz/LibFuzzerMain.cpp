// A libFuzzer driver for one parser, chosen when it is built (clang only):
//   TALLYMOOR_FUZZ_TARGET = iif, qif or delimited
// Built into the test binary as well, where it compiles to nothing.

#ifdef TALLYMOOR_FUZZ_TARGET

#include "fuzz/FuzzTargets.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!ImportFuzz::TALLYMOOR_FUZZ_TARGET(data, size))
        std::abort();
    return 0;
}

#endif
