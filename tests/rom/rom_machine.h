// Our BASIC ROM running in-process on the machine core: a fixture that boots
// it, runs frames, types through the typing engine and plays tapes by hand.
// The host writes nothing; while the speaker makes sound, the fixture takes
// its samples after every frame and keeps the loudest.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/quiet_host.h"
#include "cas.h"
#include "display.h"
#include "emu_core.h"
#include "frame.h"
#include "host.h"
#include "machine.h"
#include "rom_build.h"
#include "speaker.h"
#include "tallix_rom.h"
#include "typing.h"

class RomOnMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        emu_set_host(&host);
        emu_init(fontrom.data(), tested_rom());
        cycles_count = 0;
        skip_cycles = 0;
        cas_ticks = 0;
        emu_vkey_cancel();
        frames(100);
    }
    void TearDown() override
    {
        speaker_stop();
        emu_set_host(nullptr);
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            CpuExec(vz_frame_cycles);
            int16_t samples[4096];
            while (const size_t got = speaker_render(ticks, samples, 4096, 4))
                for (size_t k = 0; k < got; ++k) {
                    loudest = std::max(loudest, std::abs(int{samples[k]}));
                    loud_samples += std::abs(int{samples[k]}) > 256;
                }
            emu_vkey_step();
        }
    }
    void type(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(text.data(), text.size()));
        while (emu_vkey_busy()) frames(1);
        frames(5);
    }
    // Plays a tape of a program (one data bit flipped when `damage`) and runs
    // until it has played out.
    void play(const char* name, uint8_t type, uint16_t start, const std::vector<uint8_t>& data,
              bool damage = false)
    {
        ASSERT_TRUE(cas_set_data(name, type, start, static_cast<uint16_t>(data.size()), data.data()));
        if (damage) cas_buf[cas_stream_size(name, static_cast<uint16_t>(data.size())) - 5] ^= 0x10;
        cas_ticks = ticks;
        for (int i = 0; i < 50 * 120 && cas_ticks != 0; ++i) frames(1);
        ASSERT_EQ(cas_ticks, 0u) << "the tape did not play out";
        frames(10);
    }

    QuietHost host;
    int loudest = 0;      // the loudest sample heard, at volume 4
    long loud_samples = 0; // samples heard above a quarter of a click's level
};
