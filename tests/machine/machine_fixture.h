// Test helpers for the machine: a ROM image built from hand-assembled bytes, a
// host that records what the machine asks of it, and a fixture that powers
// the machine on with a given ROM and clears every clock and counter.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cas.h"
#include "display.h"
#include "emu_core.h"
#include "frame.h"
#include "host.h"
#include "machine.h"
#include "typing.h"

// A 16 KB ROM, HALT (0x76) everywhere unless placed otherwise.
struct TestRom {
    uint8_t bytes[vz_rom_size];
    TestRom() { std::memset(bytes, 0x76, sizeof bytes); }
    TestRom& at(uint16_t address, std::initializer_list<uint8_t> code)
    {
        for (uint8_t b : code) bytes[address++] = b;
        return *this;
    }
    TestRom& fill(uint8_t value)
    {
        std::memset(bytes, value, sizeof bytes);
        return *this;
    }
};

// Answers the pointer query from a settable value, and keeps "files" and
// messages in memory.
class RecordingHost final : public VzHost {
public:
    HostPointer pointer() override { return pointer_state; }
    bool file_exists(const char* name) override { return existing.count(name) || files.count(name); }
    bool write_file(const char* name, const uint8_t* data, size_t size) override
    {
        files[name] = std::vector<uint8_t>(data, data + size);
        return true;
    }
    void message(const char* text) override { messages.emplace_back(text); }

    HostPointer pointer_state{false, 0, 0, 0, 0};
    std::set<std::string> existing;
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> messages;
};

class MachineTest : public ::testing::Test {
protected:
    void power_on(const TestRom& rom)
    {
        emu_init(fontrom.data(), rom.bytes);
        cycles_count = 0;
        ticks = 0;
        skip_cycles = 0;
        light_pen_btn = 0;
        cas_ticks = 0;
        cpu_trace_hook = nullptr;
        emu_vkey_cancel();
        vzcontext.vkey_text[0] = 0;
    }
    void SetUp() override
    {
        emu_set_host(&host);
        power_on(TestRom{});
    }
    void TearDown() override { emu_set_host(nullptr); }

    uint8_t read(uint16_t a) { return emu_read_byte(&vzcontext, a); }
    void write(uint16_t a, uint8_t v) { emu_write_byte(&vzcontext, a, v); }

    RecordingHost host;
    VzContext& m = vzcontext;
};
