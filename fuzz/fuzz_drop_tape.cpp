// Fuzz target: the whole drop path. Any bytes as a dropped file go through
// emu_drop (parse, cassette stream, CLOAD typed, tape started); a refused file
// must change nothing, and an accepted one is played through cas_read from
// the first unit to the end of the tape. The signal is decoded back into
// bytes and compared with the stream a recording of the file would carry,
// built here independently from the file's header.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "tape_title.h"
#include "vz.h"
#include "vz_machine.h"

namespace {

// The byte stream as the tape must carry it, from the raw file.
std::vector<uint8_t> expected_stream(const uint8_t* file, size_t size, size_t& header_bytes)
{
    std::vector<uint8_t> s(128, 0x80);
    s.insert(s.end(), 5, 0xFE);
    s.push_back(file[21]);
    size_t f = 0;
    while (f < vz_name_max) {
        s.push_back(file[4 + f]);
        ++f;
        if (file[4 + f - 1] == 0) break;
    }
    header_bytes = s.size();
    const size_t n = size - vz_header_size;
    const uint16_t start = static_cast<uint16_t>(file[22] | file[23] << 8);
    const uint16_t end = static_cast<uint16_t>(start + n);
    const uint8_t addr[4] = {uint8_t(start), uint8_t(start >> 8), uint8_t(end), uint8_t(end >> 8)};
    uint16_t sum = 0;
    for (uint8_t b : addr) s.push_back(b), sum = uint16_t(sum + b);
    for (size_t i = 0; i < n; ++i) s.push_back(file[24 + i]), sum = uint16_t(sum + file[24 + i]);
    s.push_back(uint8_t(sum));
    s.push_back(uint8_t(sum >> 8));
    return s;
}

VzMachine machine;
uint8_t rom[vz_rom_size];

// A typing session in progress and a clock part-way through a run: a refused
// drop must leave both alone, and the tape an earlier input left.
void set_scene()
{
    static const bool powered = [] {
        VzConfig config;
        config.rom = rom;
        vz_power_on(machine, config);
        return true;
    }();
    (void)powered;
    std::memset(machine.board.vkey_matrix, 0, sizeof machine.board.vkey_matrix);
    std::memcpy(machine.board.vkey_text, "RUN\n", 5);
    machine.board.vkey_text_len = 4;
    machine.board.vkey_text_pos = 1;
    machine.typing.keydown = 1;
    machine.typing.held = 3;
    machine.typing.scans = 0;
    machine.clock.ticks = 123456789;
    machine.tape.start_tick = 0;
    machine.tape.progress = 0;
}

uint8_t cas_before[cas_stream_max];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* file, size_t size)
{
    set_scene();
    VzTape& tape = machine.tape;
    const VzContext& board = machine.board;
    std::memcpy(cas_before, tape.stream, sizeof tape.stream);
    const DropResult r = emu_drop(machine, file, size);
    FUZZ_CHECK(drop_result_text(r) != nullptr && drop_result_text(r)[0] != 0);
    if (r != DropResult::loaded) {
        FUZZ_CHECK(tape.start_tick == 0);
        FUZZ_CHECK(board.vkey_text_len == 4 && board.vkey_text_pos == 1);
        FUZZ_CHECK(machine.typing.keydown == 1 && machine.typing.held == 3);
        FUZZ_CHECK(std::memcmp(cas_before, tape.stream, sizeof tape.stream) == 0);
        return 0;
    }
    FUZZ_CHECK(size > vz_header_size);
    FUZZ_CHECK(tape.start_tick == machine.clock.ticks);
    FUZZ_CHECK(std::strcmp(board.vkey_text, "CLOAD\n") == 0);
    FUZZ_CHECK(machine.typing.keydown == 0 && board.vkey_text_pos == 0);

    size_t h = 0;
    const std::vector<uint8_t> stream = expected_stream(file, size, h);
    FUZZ_CHECK(static_cast<size_t>(tape.name_len) + 134 == h);
    FUZZ_CHECK(static_cast<size_t>(tape.data_len) == size - vz_header_size + 2);

    // Play the tape unit by unit, sampling each unit in its middle (and the
    // very first cycle, which is silent).
    FUZZ_CHECK(cas_read(tape, 0) == 0);
    const uint64_t started = tape.start_tick;
    const uint64_t body_units = 48 * (stream.size() - h);
    const uint64_t total_units = 7000 + 48 * h + 11 + body_units;
    for (uint64_t u = 0; u < total_units; ++u) {
        const uint64_t elapsed = u * cas_unit_cycles + (u ? cas_unit_cycles / 2 : 1);
        const int level = cas_read(tape, elapsed);
        FUZZ_CHECK(level == 0 || level == 1);
        FUZZ_CHECK(tape.start_tick == started); // still playing
        FUZZ_CHECK(tape.progress >= 0 && tape.progress < 100);
        int want = 0;
        if (u >= 7000) {
            uint64_t t = u - 7000;
            size_t b;
            bool silent = false;
            if (t < 48 * h) {
                b = t / 48;
            } else if ((t -= 48 * h) < 11) {
                silent = true;
                b = 0;
            } else {
                t -= 11;
                b = h + t / 48;
            }
            if (!silent) {
                const uint64_t phase = t % 48;
                const bool bit = (stream[b] >> (7 - phase / 6)) & 1;
                want = (bit ? cas_bit_1 : cas_bit_0)[phase % 6];
            }
        }
        FUZZ_CHECK(level == want);
    }
    // The first unit after the checksum ends the tape; the trailing zero byte
    // is never played.
    FUZZ_CHECK(cas_read(tape, total_units * cas_unit_cycles) == 0);
    FUZZ_CHECK(tape.start_tick == 0);
    FUZZ_CHECK(tape.progress == 100);
    return 0;
}
