// The character-to-key table: for every 8-bit character the typing engine may
// type, the keyboard-matrix row and data bit of its key and whether SHIFT is
// held with it. The table itself is generated at build time by vkeygen.
#pragma once
#include <cstdint>

struct vkeymap {
    int32_t row;   // matrix row 0-7 (address line A0-A7), -1 when the character has no key
    int32_t col;   // data bit 0-5 within the row, -1 when no key
    int32_t shift; // 1 when SHIFT (row 2, bit 2) is held too, 0 when not, -1 when no key
};

extern const vkeymap vkey[256];
