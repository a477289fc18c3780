// Frame execution: runs the processor for one frame's cycle budget, keeps the
// machine's two clocks, watches the ROM's cassette-save routine (the save trap
// and the cycle-skip window), stops a tape that has played out, and ends the
// frame with the frame interrupt.
#pragma once
#include <cstdint>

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

extern uint32_t cycles_count;   // cycles counted in the current slice
extern uint64_t ticks;          // cycles counted since start-up, never reset
extern int32_t skip_cycles;     // 1 while the cycle-skip window is open
extern uint64_t skip_uncounted; // cycles run so far in the open window
extern char fn[512];            // host file name of the last save

// Called before every instruction with its address while set (the headless
// runner's --trace). Null in normal running.
extern void (*cpu_trace_hook)(uint16_t pc);

// Runs at least `budget` counted cycles, then requests the frame interrupt.
// Returns the interrupt's cycles.
int CpuExec(uint64_t budget);

// The save trap on its own: builds the .VZ image of the program in memory and
// hands it to the host. Returns true when a file was written.
bool emu_save_trap();
