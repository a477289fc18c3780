// Shared by the fuzz targets: a check that stops the run with a message when a
// property of the code under test does not hold. Under libFuzzer the abort is
// reported as a crash and the input is saved; in the replay program it fails
// the test.
#pragma once
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);    \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
