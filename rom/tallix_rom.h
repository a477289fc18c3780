// The Tallix BASIC ROM images, assembled from rom/*.asm by the build: the 16 KB
// the machine sees at 0x0000-0x3FFF. tallix_rom_2_1 is the default ROM of the
// emulator, Tallix BASIC at the speed of the machine's own BASIC;
// tallix_rom_2_1_fast is the same BASIC without the pacing (--basic-speed fast).
#pragma once
#include <cstdint>

extern const uint8_t tallix_rom_2_1[16384];
extern const uint8_t tallix_rom_2_1_fast[16384];
