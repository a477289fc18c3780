// Fuzz target: any bytes as a .VZ file image through vz_parse, then vz_load
// of what it took out. Checks that parsing refuses exactly the images this
// machine cannot hold, takes apart the others faithfully, and that loading
// writes memory only where the program goes (plus the pointers it sets).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "machine.h"
#include "vz.h"

namespace {

bool magic_ok(const uint8_t* f)
{
    return std::memcmp(f, "VZF0", 4) == 0 || std::memcmp(f, "VZFO", 4) == 0 ||
           (f[0] == 0x20 && f[1] == 0x20 && f[2] == 0 && f[3] == 0);
}

VzContext before;
VzContext after;
VzContext expected;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* file, size_t size)
{
    char name[vz_name_max + 1];
    uint8_t type = 0xAA;
    uint16_t start = 0xAAAA, len = 0xAAAA;
    // Exactly as much room as the largest program, so ASan sees any overrun.
    std::vector<uint8_t> data(0xFFFF, 0xA5);
    const unsigned got = vz_parse(file, size, name, type, start, len, data.data());

    const bool fits = size > vz_header_size && size - vz_header_size <= 0xFFFF;
    const bool should_parse = fits && magic_ok(file) &&
                              uint32_t(file[22] | file[23] << 8) + (size - vz_header_size) <= 0xFFFF;
    FUZZ_CHECK((got != 0) == should_parse);
    FUZZ_CHECK(got == 0 || got == len);
    FUZZ_CHECK(std::strlen(name) <= vz_name_max);
    if (!got) {
        // Nothing taken out may be used; the data buffer is not touched.
        for (uint8_t b : data) FUZZ_CHECK(b == 0xA5);
        return 0;
    }
    FUZZ_CHECK(len == size - vz_header_size);
    FUZZ_CHECK(start == (file[22] | file[23] << 8));
    FUZZ_CHECK(type == file[21]);
    FUZZ_CHECK(std::memcmp(name, file + 4, std::strlen(name)) == 0);
    FUZZ_CHECK(std::strlen(name) == vz_name_max || file[4 + std::strlen(name)] == 0);
    FUZZ_CHECK(std::memcmp(data.data(), file + vz_header_size, len) == 0);

    // Load into a machine whose memory holds a pattern, and compare.
    for (size_t i = 0; i < sizeof before.memory; ++i) before.memory[i] = static_cast<uint8_t>(i * 7 + 3);
    Z80Reset(&before.cpu);
    before.cpu.pc = 0x1234;
    std::memcpy(&after, &before, sizeof after);
    const int loaded = vz_load(after, type, start, len, data.data());
    FUZZ_CHECK(loaded == (type == vz_type_basic || type == vz_type_machine_code));
    if (!loaded) {
        FUZZ_CHECK(std::memcmp(&before, &after, sizeof after) == 0);
        return 0;
    }
    // What memory must hold: the program in place and the pointers set;
    // nothing else may differ.
    const uint16_t end = static_cast<uint16_t>(start + len);
    std::memcpy(&expected, &before, sizeof expected);
    std::memcpy(expected.memory + start, data.data(), len);
    if (type == vz_type_basic) {
        vz_poke_word(expected, vzaddr::basic_start, start);
        vz_poke_word(expected, vzaddr::basic_end, end);
        vz_poke_word(expected, vzaddr::arrays_start, end);
        vz_poke_word(expected, vzaddr::free_start, end);
    } else {
        vz_poke_word(expected, vzaddr::usr_address, start);
        expected.cpu.pc = start;
    }
    FUZZ_CHECK(std::memcmp(&expected, &after, sizeof after) == 0);
    return 0;
}
