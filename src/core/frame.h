// Frame execution: runs the processor for one frame's cycle budget, keeps the
// machine's two clocks, watches the ROM's cassette-save routine (the save trap
// and the cycle-skip window), stops a tape that has played out, ends the
// frame with the frame interrupt and steps the typing engine.
#pragma once
#include <cstdint>

struct VzMachine;
class VzHost;

// Cycles in one 20 ms frame of the 3,549,000 Hz processor.
constexpr uint64_t vz_frame_cycles = 70980;
constexpr uint64_t vz_cycles_per_second = 3549000;

// ROM addresses inside the cassette-save routine.
constexpr uint16_t vz_save_trap_pc = 0x3575;   // type byte in C, about to be sent
constexpr uint16_t vz_skip_open_pc = 0x34C2;   // first instruction sending the start address
constexpr uint16_t vz_skip_close_pc = 0x3508;  // trailer begins

// A skip window that never closes (BREAK inside it leaves the routine without
// passing 0x3508) must still end, or its slice would run forever. The bound is
// what the longest save needs: the four address bytes, all 65,536 data bytes
// and the two checksum bytes at the tape's rate of 48 units of 983 cycles a
// byte, with a quarter to spare for a ROM whose sending loops run slower.
// That is about 3.9 billion cycles, eighteen minutes of machine time and a
// few seconds of the host's.
constexpr uint64_t vz_skip_window_bytes = 4 + 65536 + 2;
constexpr uint64_t vz_tape_byte_cycles = 48 * 983;
constexpr uint64_t vz_skip_limit_cycles = vz_skip_window_bytes * vz_tape_byte_cycles * 5 / 4;

// The machine's clocks, part of the machine record.
struct VzClock {
    uint64_t ticks;          // cycles counted since power-on
    uint32_t slice_cycles;   // cycles counted in the current slice (the beam's place in the frame)
    bool skip_open;          // the cassette-save routine's uncounted window is open
    uint64_t skip_uncounted; // cycles run so far in the open window
    // Cycles run in every uncounted window since power-on. Nothing the
    // machine does depends on it (a snapshot leaves it out): it times the
    // cassette output, whose signal the save routine still makes there.
    uint64_t skipped;
};

// Every cycle the processor has run, counted or not: the time the cassette
// output's changes are told in (VzHost::cassette_output). Within a frame it
// only grows; a power-on or a restored snapshot sets it anew.
inline uint64_t vz_run_cycles(const VzClock& clock) { return clock.ticks + clock.skipped; }

// One frame of the machine: the processor runs at least a frame's cycles
// (the last instruction may overshoot; the next frame starts afresh), the
// frame interrupt follows, then the typing engine takes its step. The host
// answers the light pen and takes printed bytes and saved programs while the
// frame runs; its sound and printer output are taken after it.
void vz_run_frame(VzMachine& m, VzHost& host);
