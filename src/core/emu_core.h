// What the machine answers to the processor's memory and port accesses: the
// memory map, the keyboard window with the output latch, the video window, the
// joystick, the light pen, the printer, the bank/mode port and the fitted
// expansions. The callbacks themselves are declared with the processor
// (z80emu.h); their context is the machine record (VzMachine).
#pragma once
#include <cstdint>

struct VzMachine;

// Keyboard value: with the sync bit, every selected row, the ESCAPE and
// BACKSPACE combinations and the cassette input (a read may end the tape).
// Exposed for the tests; the processor reaches it by reading 0x6800-0x6FFF.
uint8_t emu_keyboard_value(VzMachine& m, uint16_t address);

// The byte the processor would fetch at `address`, read without the side
// effects of a read (the keyboard window, where no program runs, gives its
// image). A device that times its answer within an instruction reads the
// instruction's opcode with it.
uint8_t emu_peek_byte(const VzMachine& m, uint16_t address);

// The vertical-sync bit reads 0 for the first 7280 cycles of each frame.
constexpr uint32_t vz_vsync_cycles = 7280;

// The address decoder's view of the expansions fitted: which slot answers
// each port (the first to claim it) and which one the cartridge area, when
// a device keeps registers there. Power-on calls it once the slots are
// filled.
void emu_decode_expansions(VzMachine& m);

// The video chip's field sync on the processor's interrupt line, at the end
// of every frame; returns the interrupt's cycles (0 when interrupts are off).
//
// Power-on and frame execution call these two, which also makes a static
// link that takes either of them take the bus callbacks with it: the
// processor library, linked after the core, calls them by name.
int emu_frame_interrupt(VzMachine& m);
