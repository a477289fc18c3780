// The machine record, power-on and reset, and the silent host that answers
// until the program installs its own.
#include "machine.h"

#include <cstring>

#include "frame.h"
#include "host.h"
#include "speaker.h"

VzContext vzcontext;

namespace {

// Registers and keys as the hardware has them after power-on or reset.
void reset_common(VzContext& m)
{
    std::memset(m.video_ram, vz_fill, sizeof m.video_ram);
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
    std::memset(m.memory, vz_fill, sizeof m.memory);
    std::memcpy(m.memory, rom_image, vz_rom_size);
    reset_common(m);
}

void sys_reset()
{
    VzContext& m = vzcontext;
    // RAM and the windows' shadow bytes; ROM and the unused range stay.
    std::memset(m.memory + 0x7000, vz_fill, 0x10000 - 0x7000);
    reset_common(m);
}

VzHost& emu_host() { return *current_host; }

void emu_set_host(VzHost* host) { current_host = host ? host : &silent_host; }
