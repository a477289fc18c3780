// Reading and writing .VZ program files.
#include "vz.h"

#include <cstring>

uint8_t vzbuf[65536];
char vz_name[32];
uint8_t vz_type;
uint16_t vz_start;
uint16_t vz_len;
uint8_t vz_dat[65536];
char vzfn[48];

namespace {

// "VZF0" is what we write. Older tools wrote the letter O instead of the digit
// zero, and some wrote two spaces and two zero bytes; all three load.
bool magic_accepted(const uint8_t* m)
{
    static constexpr uint8_t accepted[3][4] = {
        {'V', 'Z', 'F', '0'}, {'V', 'Z', 'F', 'O'}, {0x20, 0x20, 0x00, 0x00}};
    for (const auto& a : accepted)
        if (std::memcmp(m, a, 4) == 0) return true;
    return false;
}

// A program name becomes part of a host file name: keep letters, digits and
// harmless punctuation; anything that could be a path separator, a wildcard or
// an extension dot becomes an underscore.
char file_name_char(uint8_t c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
    if (c >= 0x01 && c <= 0x39 && c != '*' && c != '+' && c != ',' && c != '.' && c != '/')
        return static_cast<char>(c);
    return '_';
}

} // namespace

unsigned vz_parse(const uint8_t* file, size_t size, char* name, uint8_t& type, uint16_t& start,
                  uint16_t& len, uint8_t* data)
{
    type = 0;
    start = 0;
    len = 0;
    name[0] = 0;
    if (size <= vz_header_size) return 0;
    if (!magic_accepted(file)) return 0;
    // A data length that does not fit 16 bits cannot be a program of this
    // machine; refusing it keeps a huge file from passing as a short one.
    if (size - vz_header_size > 0xFFFF) return 0;
    len = static_cast<uint16_t>(size - vz_header_size);

    size_t n = 0;
    while (n < vz_name_max && file[4 + n] != 0) {
        name[n] = static_cast<char>(file[4 + n]);
        ++n;
    }
    name[n] = 0;

    type = file[21];
    start = static_cast<uint16_t>(file[22] | file[23] << 8);
    // The last byte may lie at 0xFFFE at most.
    if (uint32_t{start} + len > 0xFFFF) return 0;

    std::memcpy(data, file + vz_header_size, len);
    return len;
}

bool vz_basic_lines_complete(uint16_t start, uint16_t len, const uint8_t* data)
{
    // Each line starts with the address of the next; a zero link ends the
    // program. Every step must move forwards, so the walk ends.
    uint32_t at = start;
    const uint32_t end = uint32_t{start} + len;
    for (;;) {
        if (at + 2 > end) return false;
        const uint32_t offset = at - start;
        const uint32_t link = data[offset] | data[offset + 1] << 8;
        if (link == 0) return true;
        if (link <= at || link >= end) return false;
        at = link;
    }
}

int vz_load(VzContext& machine, uint8_t type, uint16_t start, uint16_t len, const uint8_t* data)
{
    if (uint32_t{start} + len > 0xFFFF) return 0;
    if (type != vz_type_basic && type != vz_type_machine_code) return 0;

    std::memcpy(machine.memory + start, data, len);
    const uint16_t end = static_cast<uint16_t>(start + len);
    if (type == vz_type_basic) {
        vz_poke_word(machine, vzaddr::basic_start, start);
        vz_poke_word(machine, vzaddr::basic_end, end);
        vz_poke_word(machine, vzaddr::arrays_start, end);
        vz_poke_word(machine, vzaddr::free_start, end);
    } else {
        vz_poke_word(machine, vzaddr::usr_address, start);
        machine.cpu.pc = start;
    }
    return 1;
}

int32_t vz_save(const VzContext& machine, uint8_t type, char* name, uint8_t* file)
{
    std::memset(name, 0, vz_name_max + 1);
    std::memcpy(file, "VZF0", 4);
    std::memset(file + 4, 0, vz_header_size - 4);
    file[21] = type;

    size_t k = machine.memory[vzaddr::tape_name_len];
    if (k > vz_name_max) k = vz_name_max;
    for (size_t i = 0; i < k; ++i) {
        const uint8_t c = machine.memory[vzaddr::tape_name + i];
        file[4 + i] = c; // the header keeps the name exactly as the machine has it
        name[i] = static_cast<char>(c);
    }
    for (size_t i = 0; i < vz_name_max && name[i] != 0; ++i)
        name[i] = file_name_char(static_cast<uint8_t>(name[i]));

    const uint16_t start = vz_peek_word(machine, vzaddr::basic_start);
    const uint16_t end = vz_peek_word(machine, vzaddr::basic_end);
    if (start >= end) return 0;
    file[22] = static_cast<uint8_t>(start);
    file[23] = static_cast<uint8_t>(start >> 8);
    std::memcpy(file + vz_header_size, machine.memory + start, end - start);
    return static_cast<int32_t>(end - start + vz_header_size);
}
