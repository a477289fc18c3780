// Fuzz target: the disassembler on arbitrary bytes. The first two input bytes
// give the address (so instructions also wrap past 0xFFFF), the rest lie
// there. Every instruction must decode to 1-4 bytes (plus any redundant index
// prefixes before it), read nothing beyond its last byte, and format to at
// most 24 printable characters; both entry points must agree.
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "z80_disasm.h"

namespace {

uint8_t image[65536];

struct Reads {
    const uint8_t* memory;
    uint16_t base;
    int furthest; // largest offset from base read so far
};

uint8_t tracked_read(uint16_t address, const void* user)
{
    auto* r = static_cast<Reads*>(const_cast<void*>(user));
    const int offset = static_cast<uint16_t>(address - r->base);
    if (offset > r->furthest) r->furthest = offset;
    return r->memory[address];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint16_t address = static_cast<uint16_t>(data[0] | data[1] << 8);
    std::memset(image, 0, sizeof image);
    for (size_t i = 2; i < size && i < 2 + 65536; ++i) image[static_cast<uint16_t>(address + i - 2)] = data[i];

    DecodedInstruction d{};
    Reads reads{image, address, -1};
    const int length = IF_ID(d, address, tracked_read, &reads);
    // A run of DD/FD prefixes decodes as one instruction in which only the
    // last prefix counts (each earlier one adds 4 cycles); without those
    // redundant prefixes every instruction is 1-4 bytes long.
    FUZZ_CHECK(d.extra_cycles % 4 == 0);
    int redundant = static_cast<int>(d.extra_cycles / 4);
    // ED after index prefixes cancels the last one as well.
    const bool ed_form = d.info >= ED_Prefixed.data() && d.info < ED_Prefixed.data() + ED_Prefixed.size();
    if (ed_form && (data[2] == 0xDD || data[2] == 0xFD)) ++redundant;
    FUZZ_CHECK(length - redundant >= 1 && length - redundant <= 4);
    FUZZ_CHECK(d.opcode_length >= 1 && static_cast<int>(d.opcode_length) <= length);
    FUZZ_CHECK(reads.furthest >= 0 && reads.furthest < length);

    // A canary after the text buffer catches a write past its 25 bytes.
    char text[DISASM_TEXT_SIZE + 8];
    std::memset(text, '#', sizeof text);
    DisassembleInstruction(d, text);
    const size_t n = strnlen(text, DISASM_TEXT_SIZE);
    FUZZ_CHECK(n < DISASM_TEXT_SIZE);
    for (size_t i = DISASM_TEXT_SIZE; i < sizeof text; ++i) FUZZ_CHECK(text[i] == '#');
    for (size_t i = 0; i < n; ++i) FUZZ_CHECK(text[i] >= 0x20 && text[i] < 0x7F);

    char again[DISASM_TEXT_SIZE];
    FUZZ_CHECK(Z80_Disassemble(address, again, image) == length);
    FUZZ_CHECK(std::strcmp(again, text) == 0);
    FUZZ_CHECK(Z80_Disassemble(address, nullptr, image) == length);
    return 0;
}
