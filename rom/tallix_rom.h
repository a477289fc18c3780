// The Tallix BASIC ROM image, assembled from rom/*.asm by the build: the 16 KB
// the machine sees at 0x0000-0x3FFF. It is the default ROM of the emulator.
#pragma once
#include <cstdint>

extern const uint8_t tallix_rom_2_1[16384];
