// Whole-machine benchmark: frames per second of the emulated VZ running a busy
// Z80 program headless, as the frame loop runs it (vz_run_frame: a
// 70,980-cycle slice and a typing step; then a full redraw), with no pacing. Real time is 50
// frames a second; the target is 5,000.
//   machine_bench [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display.h"
#include "host.h"
#include "vz_machine.h"

namespace {

// Copies RAM through the video window while summing, reads the keyboard
// window on every step and pushes and pops, under the frame interrupt: every
// kind of bus access the machine decodes.
constexpr uint8_t busy_program[] = {
    0xF3,             // 0000 di
    0x31, 0x00, 0x90, // 0001 ld sp,9000h
    0xED, 0x56,       // 0004 im 1
    0xFB,             // 0006 ei
    0x21, 0x00, 0x80, // 0007 loop: ld hl,8000h
    0x11, 0x00, 0x70, // 000A ld de,7000h
    0x06, 0x40,       // 000D ld b,64
    0x7E,             // 000F inner: ld a,(hl)
    0x86,             // 0010 add a,(hl)
    0x12,             // 0011 ld (de),a
    0x23,             // 0012 inc hl
    0x13,             // 0013 inc de
    0x3A, 0x00, 0x68, // 0014 ld a,(6800h)
    0xE5,             // 0017 push hl
    0xE1,             // 0018 pop hl
    0x10, 0xF4,       // 0019 djnz inner
    0x18, 0xEA,       // 001B jr loop
};
constexpr uint8_t interrupt_handler[] = {0xFB, 0xC9}; // 0038 ei ; ret

uint8_t rom[vz_rom_size];
uint8_t pixels[vz_frame_bytes];
VzMachine machine;
VzSilentHost host;

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 50000;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: machine_bench [frames]\n");
        return 2;
    }
    std::memset(rom, 0x76, sizeof rom);
    std::memcpy(rom, busy_program, sizeof busy_program);
    std::memcpy(rom + 0x38, interrupt_handler, sizeof interrupt_handler);
    VzConfig config;
    config.rom = rom;
    vz_power_on(machine, config);
    // Graphics mode 6 (CG6), the largest picture to draw.
    machine.board.output_latch = latch::graphics;
    machine.board.video_bank = 0x18;

    const auto start = std::chrono::steady_clock::now();
    const uint64_t ticks_before = machine.clock.ticks;
    for (long i = 0; i < frames; ++i) {
        vz_run_frame(machine, host);
        emu_drawscreen(machine.board, pixels);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double fps = static_cast<double>(frames) / seconds;
    std::printf("machine: %ld frames in %.3f s: %.0f frames/s (%.0fx real time, %.1f emulated MHz)\n", frames,
                seconds, fps, fps / 50.0, static_cast<double>(machine.clock.ticks - ticks_before) / seconds / 1e6);
    std::printf("checksum %02X\n", pixels[12345] ^ machine.board.memory[0x8000]);
    return 0;
}
