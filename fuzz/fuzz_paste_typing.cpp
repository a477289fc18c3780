// Fuzz target: clipboard text into the typing engine. Any bytes as the
// clipboard's UTF-8 go through utf8_to_machine into a typing-text sized
// buffer, and the result is typed to the end by stepping the engine (the
// processor is not run: the engine's steps are what a paste drives). The
// engine may hold only keys of the machine's matrix rows 0-7 and must let go
// of everything once the text is typed.
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "vz_machine.h"
#include "wchar2char.h"

namespace {

char text[vz_vkey_text_size];
VzMachine machine;
uint8_t rom[vz_rom_size];

// A machine powered on once, its engine idle before every input.
void idle_engine()
{
    static const bool powered = [] {
        VzConfig config;
        config.rom = rom;
        vz_power_on(machine, config);
        return true;
    }();
    (void)powered;
    emu_vkey_cancel(machine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t length = 12345;
    const TextResult r =
        utf8_to_machine(reinterpret_cast<const char*>(data), size, text, sizeof text, length);
    if (r != TextResult::ok) {
        FUZZ_CHECK(length == 0 && text[0] == 0);
        return 0;
    }
    FUZZ_CHECK(length > 0 && length < sizeof text && std::strlen(text) == length);
    for (size_t i = 0; i < length; ++i)
        FUZZ_CHECK(text[i] > 0 && static_cast<unsigned char>(text[i]) <= 0x7F);

    idle_engine();
    FUZZ_CHECK(emu_vkey_type(machine, text, length));
    FUZZ_CHECK(!emu_vkey_type(machine, "X", 1)); // a paste in progress is not interrupted
    // At most a line's first key's hold and a slice between keys per character.
    const uint64_t limit = uint64_t(length) * (vkey_line_hold_slices + 2) + 2;
    uint64_t steps = 0;
    const VzContext& board = machine.board;
    while (emu_vkey_busy(machine)) {
        FUZZ_CHECK(steps++ < limit);
        emu_vkey_step(machine);
        FUZZ_CHECK(board.vkey_matrix[8] == 0);
        FUZZ_CHECK(board.vkey_text_pos >= 0 && board.vkey_text_pos <= board.vkey_text_len);
    }
    for (uint8_t row : board.vkey_matrix) FUZZ_CHECK(row == 0);
    return 0;
}
