// The machine record, power-on and reset, and the silent host that answers
// until the program installs its own.
#include "machine.h"

#include <cstring>

#include "frame.h"
#include "host.h"
#include "speaker.h"

VzContext vzcontext;

namespace {

MemoryFill memory_fill;

// Fills `size` bytes as the memory fill says. A random fill is a xorshift
// sequence from the seed, started afresh for each area.
void fill_memory(uint8_t* at, size_t size)
{
    if (!memory_fill.random) {
        std::memset(at, memory_fill.value, size);
        return;
    }
    uint32_t x = memory_fill.seed ? memory_fill.seed : 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        at[i] = static_cast<uint8_t>(x >> 24);
    }
}

// Registers and keys as the hardware has them after power-on or reset.
void reset_common(VzContext& m)
{
    fill_memory(m.video_ram, sizeof m.video_ram);
    m.output_latch = vz_latch_at_reset;
    // The latch's reset value sets both speaker bits: the speaker rests.
    speaker_latch(m.output_latch, ticks);
    m.video_bank = vz_bank_at_reset;
    std::memset(m.key_matrix, 0, sizeof m.key_matrix);
    std::memset(m.vkey_matrix, 0, sizeof m.vkey_matrix);
    Z80Reset(&m.cpu);
    m.cpu.pc = 0x0000;
}

class SilentHost final : public VzHost {
public:
    HostPointer pointer() override { return HostPointer{false, 0, 0, 0, 0}; }
    bool file_exists(const char*) override { return false; }
    bool write_file(const char*, const uint8_t*, size_t) override { return false; }
    void message(const char*) override {}
};

SilentHost silent_host;
VzHost* current_host = &silent_host;

} // namespace

void emu_init(const uint8_t* font_image, const uint8_t* rom_image)
{
    VzContext& m = vzcontext;
    std::memcpy(m.font, font_image, sizeof m.font);
    std::memcpy(m.memory, rom_image, vz_rom_size);
    // The unused range and the bytes under the keyboard and video windows,
    // which the bus never reads from the image.
    std::memset(m.memory + vz_rom_size, vz_unused_fill, vz_ram_start - vz_rom_size);
    fill_memory(m.memory + vz_ram_start, sizeof m.memory - vz_ram_start);
    reset_common(m);
}

void sys_reset()
{
    VzContext& m = vzcontext;
    // RAM; ROM, the unused range and the windows' bytes stay.
    fill_memory(m.memory + vz_ram_start, sizeof m.memory - vz_ram_start);
    reset_common(m);
}

void emu_set_memory_fill(const MemoryFill& fill) { memory_fill = fill; }

const MemoryFill& emu_memory_fill() { return memory_fill; }

VzHost& emu_host() { return *current_host; }

void emu_set_host(VzHost* host) { current_host = host ? host : &silent_host; }
