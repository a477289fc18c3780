// The Tallix DOS ROM image, assembled from rom/dos/*.asm by the build: the
// 8 KB the disk controller puts at 0x4000-0x5FFF. Fitted with the
// controller (VzConfig::expansions {&disk_controller, tallix_dos}), it is
// found by either build of Tallix BASIC, whose speed it does not change:
// the disk's is the hardware's.
#pragma once
#include <cstdint>

extern const uint8_t tallix_dos[8192];
