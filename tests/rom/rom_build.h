// Which build of Tallix BASIC the ROM tests run on: the paced one (the
// default ROM) or, with TALLIX_TEST_BASIC_SPEED=fast in the environment (a
// second run of the suite registered with CTest), the fast one. The tests
// must pass on both: pacing changes how long things take, never what they do.
#pragma once
#include <cstdlib>
#include <cstring>

#include "tallix_rom.h"

inline bool testing_fast_basic()
{
    const char* speed = std::getenv("TALLIX_TEST_BASIC_SPEED");
    return speed && std::strcmp(speed, "fast") == 0;
}

inline const uint8_t* tested_rom() { return testing_fast_basic() ? tallix_rom_2_1_fast : tallix_rom_2_1; }
