// Reading and writing .VZ program files.
#include "vz.h"

#include <algorithm>
#include <cstring>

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

} // namespace

bool vz_parse_program(const uint8_t* file, size_t size, VzProgram& out)
{
    out = VzProgram{};
    if (size <= vz_header_size) return false;
    if (!magic_accepted(file)) return false;
    // A data length that does not fit 16 bits cannot be a program of this
    // machine; refusing it keeps a huge file from passing as a short one.
    if (size - vz_header_size > 0xFFFF) return false;
    const uint16_t len = static_cast<uint16_t>(size - vz_header_size);

    size_t n = 0;
    while (n < vz_name_max && file[4 + n] != 0) {
        out.name[n] = static_cast<char>(file[4 + n]);
        ++n;
    }
    out.type = file[21];
    out.start = static_cast<uint16_t>(file[22] | file[23] << 8);
    out.len = len;
    // The last byte may lie at 0xFFFE at most.
    if (uint32_t{out.start} + len > 0xFFFF) return false;
    out.data = file + vz_header_size;
    return true;
}

unsigned vz_parse(const uint8_t* file, size_t size, char* name, uint8_t& type, uint16_t& start,
                  uint16_t& len, uint8_t* data)
{
    VzProgram p;
    const bool ok = vz_parse_program(file, size, p);
    // What the header says is kept even when the program is refused.
    std::memcpy(name, p.name, sizeof p.name);
    type = p.type;
    start = p.start;
    len = p.len;
    if (!ok) return 0;
    std::memcpy(data, p.data, p.len);
    return p.len;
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

int32_t vz_save(const VzContext& machine, uint8_t type, uint8_t* file)
{
    std::memcpy(file, "VZF0", 4);
    std::memset(file + 4, 0, vz_header_size - 4);
    file[21] = type;

    size_t k = machine.memory[vzaddr::tape_name_len];
    if (k > vz_name_max) k = vz_name_max;
    // The header keeps the name exactly as the machine has it.
    for (size_t i = 0; i < k; ++i) file[4 + i] = machine.memory[vzaddr::tape_name + i];

    const uint16_t start = vz_peek_word(machine, vzaddr::basic_start);
    const uint16_t end = vz_peek_word(machine, vzaddr::basic_end);
    if (start >= end) return 0;
    file[22] = static_cast<uint8_t>(start);
    file[23] = static_cast<uint8_t>(start >> 8);
    std::memcpy(file + vz_header_size, machine.memory + start, end - start);
    return static_cast<int32_t>(end - start + vz_header_size);
}

std::vector<uint8_t> vz_file(std::string_view name, uint8_t type, uint16_t start, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(vz_header_size, 0);
    const uint8_t magic[4] = {'V', 'Z', 'F', '0'};
    std::copy(magic, magic + 4, image.begin());
    for (size_t i = 0; i < name.size() && i < vz_name_max; ++i) image[4 + i] = static_cast<uint8_t>(name[i]);
    image[21] = type;
    image[22] = static_cast<uint8_t>(start);
    image[23] = static_cast<uint8_t>(start >> 8);
    image.insert(image.end(), data, data + size);
    return image;
}
