// Power-on and reset of the machine record, and the memory fill they use.
#include "vz_machine.h"

#include <cstring>
#include <type_traits>

#include "display.h"
#include "emu_core.h"
#include "speaker.h"

static_assert(std::is_trivially_copyable_v<VzContext> && std::is_trivially_copyable_v<VzClock>);

void emu_fill_memory(const MemoryFill& fill, uint8_t* at, size_t size)
{
    if (!fill.random) {
        std::memset(at, fill.value, size);
        return;
    }
    uint32_t x = fill.seed ? fill.seed : 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        at[i] = static_cast<uint8_t>(x >> 24);
    }
}

namespace {

// Registers, keys and devices as the hardware has them after power-on or
// reset, with RAM and video memory filled afresh.
void reset_common(VzMachine& m)
{
    VzContext& b = m.board;
    emu_fill_memory(m.fill, b.memory + vz_ram_start, sizeof b.memory - vz_ram_start);
    emu_fill_memory(m.fill, b.video_ram, sizeof b.video_ram);
    b.output_latch = vz_latch_at_reset;
    // The latch's reset value sets both speaker bits: the speaker rests.
    speaker_latch(b.output_latch, m.clock.ticks);
    b.video_bank = vz_bank_at_reset;
    std::memset(b.key_matrix, 0, sizeof b.key_matrix);
    std::memset(b.vkey_matrix, 0, sizeof b.vkey_matrix);
    Z80Reset(&b.cpu);
    b.cpu.pc = 0x0000;
    for (VzExpansion& e : m.expansions)
        if (e.kind && e.kind->reset) e.kind->reset(e);
}

// Puts a device into its slot, its state zeroed and its ROM in the
// cartridge area.
void fit(VzMachine& m, size_t slot, const VzFit& f)
{
    VzExpansion& e = m.expansions[slot];
    e.kind = f.kind;
    const VzExpansionKind& k = *f.kind;
    const VzRomRange rom = vz_expansion_rom_range(k);
    if (f.rom && !rom.empty()) std::memcpy(m.board.memory + rom.from, f.rom + (rom.from - k.rom_at), rom.to - rom.from);
}

} // namespace

void vz_power_on(VzMachine& m, const VzConfig& config)
{
    std::memset(&m.board, 0, sizeof m.board);
    m.clock = VzClock{};
    std::memset(m.tape.stream, 0, sizeof m.tape.stream);
    m.tape.name_len = 0;
    m.tape.data_len = 0;
    m.tape.start_tick = 0;
    m.tape.progress = 0;
    m.tape.heard_end = false;
    m.tape.recorded = false;
    m.tape.header_known = false;
    m.tape.recording = TapeLevels{};
    m.tape.heard_from = 0;
    m.typing = TypingState{};
    m.prompt = config.prompt;
    m.fill = config.fill;
    m.light_pen_button = false;
    for (VzExpansion& e : m.expansions) {
        e.kind = nullptr;
        std::memset(e.state, 0, sizeof e.state);
        for (std::vector<uint8_t>& medium : e.media) medium = {};
    }
    m.host = nullptr;

    VzContext& b = m.board;
    std::memcpy(b.font, config.font ? config.font : fontrom.data(), sizeof b.font);
    std::memcpy(b.memory, config.rom, vz_rom_size);
    // The cartridge area and the bytes under the keyboard and video windows,
    // which the bus never reads from the image; then the devices' ROMs.
    std::memset(b.memory + vz_rom_size, vz_unused_fill, vz_ram_start - vz_rom_size);
    for (size_t i = 0; i < vz_expansion_slots; ++i) {
        const VzExpansionKind* kind = config.expansions[i].kind;
        // A kind is fitted once; a snapshot tells the devices apart by kind.
        bool again = false;
        for (size_t j = 0; j < i; ++j) again |= config.expansions[j].kind == kind;
        if (kind && !again) fit(m, i, config.expansions[i]);
    }
    emu_decode_expansions(m);
    reset_common(m);
    // Sound made from here on follows the new clock.
    if (speaker_running()) speaker_start(m.clock.ticks);
}

bool vz_insert_media(VzMachine& m, const VzExpansionKind& kind, std::vector<uint8_t> bytes, size_t unit)
{
    if (unit >= vz_expansion_media) return false;
    for (VzExpansion& e : m.expansions)
        if (e.kind == &kind) {
            e.media[unit] = std::move(bytes);
            return true;
        }
    return false;
}

void vz_reset(VzMachine& m)
{
    // A save interrupted by the reset must not leave the cycle-skip window
    // open; a paste being typed stops.
    m.clock.skip_open = false;
    m.clock.skip_uncounted = 0;
    emu_vkey_cancel(m);
    reset_common(m);
}
