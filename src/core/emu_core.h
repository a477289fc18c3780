// What the machine answers to the processor's memory and port accesses: the
// memory map, the keyboard window with the output latch, the video window, the
// joystick, the light pen, the printer and the bank/mode port. The callbacks
// themselves are declared with the processor (z80emu.h).
#pragma once
#include <cstdint>

// 1 while the light pen's button (the host's left mouse button) is held.
extern int32_t light_pen_btn;

// Keyboard value: with the sync bit, every selected row, the ESCAPE and
// BACKSPACE combinations and the cassette input. Exposed for the tests; the
// processor reaches it by reading 0x6800-0x6FFF.
uint8_t emu_keyboard_value(const struct VzContext& m, uint16_t address);

// The vertical-sync bit reads 0 for the first 7280 cycles of each frame.
constexpr uint32_t vz_vsync_cycles = 7280;
