// The fuzz targets' check: a broken expectation aborts, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

// A macro, so that the report names the expression and its line; assert() would vanish in the
// optimised builds that fuzzing uses.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
