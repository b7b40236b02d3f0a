#pragma once
// What a fuzz target does when a documented property does not hold: say which, and abort,
// so that libFuzzer saves the input as a reproducer like any crash.

#include <cstdio>
#include <cstdlib>

namespace morrowen {

inline void FuzzCheck(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property failed: %s\n", property);
        std::abort();
    }
}

} // namespace morrowen
