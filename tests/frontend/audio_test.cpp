// The window's sound output: how much sound its queue may hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio.h"

namespace {

// The sound queue's bound: a run joins the queue only while the queue stays
// within 100 ms.
TEST(AudioTest, RunsJoinTheQueueOnlyWithinTheBound)
{
    struct Case {
        uint32_t queued, samples;
        bool fits;
    };
    const Case cases[] = {
        {0, 4097, true},
        {audio_max_queued_samples - 47, 47, true},
        {audio_max_queued_samples - 46, 47, false},
        {audio_max_queued_samples, 1, false},
        {audio_max_queued_samples + 100, 1, false},
        {0xFFFFFFFFu, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(audio_run_fits(c.queued, c.samples), c.fits) << c.queued << "+" << c.samples;
}

} // namespace
