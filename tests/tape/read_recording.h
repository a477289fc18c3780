// A recording's file read as the host reads a dropped one (sound_file.h,
// through libsndfile) into the level detector, for the in-process tape
// tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound_file.h"
#include "tape_decode.h"

namespace tape_test {

// The levels of the recording in `file`; a file that cannot be read fails
// the test with the reason.
inline TapeLevels levels_of(const std::vector<uint8_t>& file)
{
    TapeLevelDetector d;
    SoundRead read;
    EXPECT_TRUE(read_sound_bytes(file.data(), file.size(), d, read)) << read.problem;
    return std::move(d.levels);
}

} // namespace tape_test
