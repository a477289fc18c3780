// Test helpers for the machine: a ROM image built from hand-assembled bytes, a
// host that records what the machine asks of it, and a fixture that powers
// a machine of its own on with a given ROM (test_machine.h) and reaches its
// bus as a frame would.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../common/test_machine.h"
#include "cas.h"
#include "display.h"
#include "emu_core.h"
#include "host.h"
#include "vz_machine.h"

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

// Answers the pointer query from a settable value, and keeps the programs
// the machine saves and the bytes it prints.
class RecordingHost final : public VzHost {
public:
    HostPointer pointer() override { return pointer_state; }
    void printer_byte(uint8_t code) override { printed.push_back(code); }
    void program_saved(const uint8_t* file, size_t size) override { saved.emplace_back(file, file + size); }

    HostPointer pointer_state{false, 0, 0, 0, 0};
    std::vector<std::vector<uint8_t>> saved;
    std::vector<uint8_t> printed;
};

class MachineTest : public ::testing::Test {
protected:
    void power_on(const TestRom& rom, const MemoryFill& fill = {}) { power_on(rom.bytes, fill); }
    void power_on(const uint8_t* rom, const MemoryFill& fill = {})
    {
        test_power_on(machine, test_config(rom, {}, fill));
    }
    void SetUp() override { power_on(TestRom{}); }

    void frame() { vz_run_frame(machine, host); }

    // Accesses of the bus, answered with `host` as in a frame.
    uint8_t read(uint16_t a) { return test_read(machine, host, a); }
    void write(uint16_t a, uint8_t v) { test_write(machine, host, a, v); }
    uint8_t port_in(uint8_t p) { return test_port_in(machine, host, p); }
    void port_out(uint8_t p, uint8_t v) { test_port_out(machine, host, p, v); }

    RecordingHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& m = machine.board;
};
