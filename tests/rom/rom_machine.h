// Our BASIC ROM running in-process on the machine core: fixtures that boot
// it, run frames, type through the typing engine and play tapes by hand
// (RomOnMachine), read the screen (RomMachine), hold keys and poke code
// (RomRealPrograms) and run machine code as USR(0) (RomEntryPoints). Each
// test has a machine of its own, powered on once (test_machine.h). The host
// writes nothing; while the speaker makes sound, the fixture takes its
// samples after every frame and keeps the loudest.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

#include "../common/quiet_host.h"
#include "../common/test_machine.h"
#include "display.h"
#include "emu_core.h"
#include "host.h"
#include "rom_build.h"
#include "rom_symbols.h"
#include "speaker.h"
#include "tallix_rom.h"
#include "vz_machine.h"

// Where a build of the ROM waits for a key, for a command and for a tape,
// from its symbol table, as the front end's build finds them for the machine.
inline CommandPrompt rom_key_wait_from(const char* symbols_file)
{
    const auto s = read_symbols_file(symbols_file);
    const TapeLoaderWait tape{true, uint16_t(s.at("rx_pulse")), uint16_t(s.at("rx_bit")),
                              uint16_t(s.at("tape_load_hunted"))};
    return CommandPrompt{true, uint16_t(s.at("getkey")), uint16_t(s.at("getkey_got")), uint16_t(s.at("CMDSP")),
                         uint16_t(s.at("CURLINE")), tape};
}

// The same for the ROM under test.
inline CommandPrompt rom_key_wait()
{
    static const CommandPrompt paced = rom_key_wait_from(TALLIX_ROM_SYMBOLS_FILE),
                               fast = rom_key_wait_from(TALLIX_ROM_FAST_SYMBOLS_FILE);
    return testing_fast_basic() ? fast : paced;
}

class RomOnMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        power_on();
        frames(100);
    }
    // Powers the machine on afresh with the ROM under test (and `prompt`).
    void power_on() { test_power_on(machine, tested_rom(), prompt); }
    void TearDown() override { speaker_stop(); }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            vz_run_frame(machine, *frame_host);
            int16_t samples[4096];
            while (const size_t got = speaker_render(machine.clock.ticks, samples, 4096, 4))
                for (size_t k = 0; k < got; ++k) {
                    loudest = std::max(loudest, std::abs(int{samples[k]}));
                    loud_samples += std::abs(int{samples[k]}) > 256;
                }
        }
    }
    // Types the text and, when it ends with RETURN, lets BASIC carry out the
    // line before the test looks: until it waits for a key again (READY, or
    // an INPUT), or for a second when it goes on running a program.
    void type(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(machine, text.data(), text.size()));
        while (emu_vkey_busy(machine)) frames(1);
        if (!text.empty() && text.back() == '\n')
            for (int i = 0; i < 50 && !emu_waiting_for_key(board, machine.prompt); ++i) frames(1);
        frames(5);
    }
    // Plays a tape of a program (one data bit flipped when `damage`) and runs
    // until it has played out.
    void play(const char* name, uint8_t type, uint16_t start, const std::vector<uint8_t>& data,
              bool damage = false)
    {
        VzTape& tape = machine.tape;
        ASSERT_TRUE(cas_set_data(tape, name, type, start, static_cast<uint16_t>(data.size()), data.data()));
        if (damage) tape.stream[cas_stream_size(name, static_cast<uint16_t>(data.size())) - 5] ^= 0x10;
        machine.tape.start_tick = machine.clock.ticks;
        for (int i = 0; i < 50 * 120 && machine.tape.start_tick != 0; ++i) frames(1);
        ASSERT_EQ(machine.tape.start_tick, 0u) << "the tape did not play out";
        frames(10);
    }

    QuietHost host;
    VzHost* frame_host = &host; // the host the frames run with
    CommandPrompt prompt = rom_key_wait(); // where the ROM waits for keys, as far as the machine is told
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& board = machine.board;
    int loudest = 0;      // the loudest sample heard, at volume 4
    long loud_samples = 0; // samples heard above a quarter of a click's level
};

// The ASCII form of a text screen cell: bit 6 set is the normal look, letters
// in the inverse look (bit 6 clear) come out in lower case.
inline char cell_char(uint8_t code)
{
    if (code & 0x80) return '#';
    char c = static_cast<char>(code & 0x3F);
    if (c < 0x20) c = static_cast<char>(c + 0x40);
    if (!(code & 0x40) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return c;
}

constexpr uint8_t escape_key = 0x40; // key_matrix row 8: the host's Escape = CTRL + minus

class RomMachine : public RomOnMachine {
protected:
    std::string row(int r) const
    {
        std::string s;
        for (int c = 0; c < 32; ++c) s += cell_char(board.video_ram[32 * r + c]);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    bool shows(const std::string& text) const
    {
        for (int r = 0; r < 16; ++r)
            if (row(r) == text) return true;
        return false;
    }
    std::string last_row() const
    {
        for (int r = 15; r > 0; --r)
            if (!row(r).empty()) return row(r);
        return row(0);
    }
    std::string screen() const
    {
        std::string s;
        for (int r = 0; r < 16; ++r) s += row(r) + "\n";
        return s;
    }
    uint16_t word(uint16_t a) const { return static_cast<uint16_t>(board.memory[a] | board.memory[a + 1] << 8); }

};

// Host keys held in the matrix: row, data bit.
constexpr std::pair<int, int> key_z{2, 4};

class RomRealPrograms : public RomMachine {
protected:
    void hold(std::pair<int, int> key, int n)
    {
        board.key_matrix[key.first] |= static_cast<uint8_t>(1 << key.second);
        frames(n);
        board.key_matrix[key.first] &= static_cast<uint8_t>(~(1 << key.second));
    }
    void escape()
    {
        board.key_matrix[8] |= escape_key;
        frames(5);
        board.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
        frames(10);
    }
    // Types while the program runs, at the typing engine's pace.
    void type_running(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(machine, text.data(), text.size()));
        while (emu_vkey_busy(machine)) frames(1);
        frames(5);
    }
    void poke(uint16_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes) board.memory[address++] = b;
    }
};

// Machine code at 0x9000 run as USR(0) from a typed command; what it finds
// it stores from 0x9300 on.
class RomEntryPoints : public RomRealPrograms {
protected:
    static constexpr uint16_t code_at = 0x9000, results = 0x9300;
    void run_code(std::initializer_list<uint8_t> bytes, const std::string& before = "")
    {
        poke(code_at, bytes);
        type(before + "POKE 30862,0:POKE 30863,144:X=USR(0)\n");
    }
    uint16_t result(int n) const { return word(static_cast<uint16_t>(results + 2 * n)); }
    void put_text(uint16_t at, const std::string& text)
    {
        for (char c : text) board.memory[at++] = static_cast<uint8_t>(c);
        board.memory[at] = 0;
    }
};

// ld (9300h+2n),hl / ld (..),de / ld (..),bc, then push af: pop hl: ld (..),hl
constexpr uint8_t ST_HL = 0x22, ST_DE_ED = 0xED, ST_DE = 0x53, ST_BC = 0x43;
