// What a fuzz target checks beyond "no crash": a property that must hold for every input. A
// broken one aborts, which the fuzzer reports as a finding and the replay test as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>

#define KW_FUZZ_CHECK(condition)                                                               \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)
